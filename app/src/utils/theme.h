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
}  // namespace theme
