#pragma once

#include <QString>

// The platform's name as the backend is told it: "macOS", "Linux" or "Windows".
QString getRunInPlatName();
