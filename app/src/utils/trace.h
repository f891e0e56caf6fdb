#pragma once

#include <QString>

// One plain line on standard output: the only output the app writes besides its windows
// (transport failures, a store that cannot be used).
void trace(const QString &line);
