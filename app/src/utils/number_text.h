#pragma once

#include <QString>

// A number as the shortest decimal that reads back as the same double, never in exponent form:
// 12.1, not 12.099999999999999; 0.00001, not 1e-05. Every figure shown as received goes through it.
QString numberText(double value);

// A plain decimal text as money reads: its whole part grouped by thousands, "2804246.66" →
// "2,804,246.66", "-1234" → "-1,234", "+12345" → "+12,345". Any other text (a mask, "-") comes
// back as it is, so that it can take whatever a figure's place shows.
QString withThousandsSeparators(const QString &text);
