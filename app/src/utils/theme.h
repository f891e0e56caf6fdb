#pragma once

#include <QColor>

// The app's one light colour scheme.
namespace theme {
inline const QColor primary{0x21, 0x96, 0xF3};
inline const QColor background{0xFA, 0xFA, 0xFA};
inline const QColor card{Qt::white};
inline const QColor rule{0xED, 0xED, 0xED};
inline const QColor tips{0xFF, 0x98, 0x00};  // orange
inline const QColor text{0x21, 0x21, 0x21};

// A change's colour, as the Chinese market reads it: a rise red, a fall green, no change neutral
// grey, so that a flat quote or a zero total is not taken for a fall.
inline const QColor rise{0xF4, 0x43, 0x36};
inline const QColor fall{0x4C, 0xAF, 0x50};
inline const QColor flat{0x9E, 0x9E, 0x9E};
inline QColor changeColor(double change) { return change > 0 ? rise : change < 0 ? fall : flat; }
}  // namespace theme
