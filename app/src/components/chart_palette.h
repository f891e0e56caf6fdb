#pragma once

#include <QColor>
#include <QList>

// The twelve colours charts give their first series or sections, in order (Material accents).
inline const QList<QColor> &chartPalette() {
    static const QList<QColor> palette{
        QColor(0x448AFF), QColor(0xFF5252), QColor(0x4CAF50), QColor(0xFF9800), QColor(0x009688), QColor(0xFF4081),
        QColor(0xE040FB), QColor(0xFFC107), QColor(0x18FFFF), QColor(0x536DFE), QColor(0x673AB7), QColor(0x64FFDA)};
    return palette;
}
