/*
 * Writes a line as UTF-8 and flushes at once, so it is not held back when output is piped.
 */
#include "utils/trace.h"

#include <cstdio>

void trace(const QString &line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}
