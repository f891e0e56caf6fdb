/*
 * Hands each message to the Toast found in the registry, looked up anew on every call.
 */
#include "utils/show_toast.h"

#include "registry.h"
#include "widgets/toast.h"

void showToastForAllPlatform(const QString &text, double duration) {
    Registry::find<Toast>().show(text, duration);
}

void showErrorToast(const QString &text, double duration) {
    Registry::find<Toast>().show(text, duration, Toast::Kind::Error);
}
