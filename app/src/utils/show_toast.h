#pragma once

#include <QString>

// Shows `text` near the bottom of the window for `duration` seconds at least (a longer text stays
// until it can be read), after any toast already showing or waiting.
void showToastForAllPlatform(const QString &text, double duration = 2);
// The same for a failure: the toast looks like an error.
void showErrorToast(const QString &text, double duration = 2);
