/*
 * Gives the app's title text, inline so that many files can include it.
 */
#pragma once

#include <QString>

inline QString appTitle() { return QStringLiteral("岚溪理财"); }
