#pragma once

#include <QString>

// A number as the shortest decimal that reads back as the same double, never in exponent form:
// 12.1, not 12.099999999999999; 0.00001, not 1e-05. Every figure shown as received goes through it.
QString numberText(double value);
