#pragma once

#include <QString>

// Shows `text` near the bottom of the window for `duration` seconds, after any toast already
// showing or waiting.
void showToastForAllPlatform(const QString &text, double duration = 2);
