/*
 * Chooses the platform name at compile time; any target besides macOS and Windows reports Linux.
 */
#include "utils/platform.h"

QString getRunInPlatName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}
