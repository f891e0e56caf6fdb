/*
 * Styles a widget by changing copies of its font and palette and setting them back, so the family
 * and the other colour roles are kept.
 */
#include "utils/text_style.h"

#include <QPalette>
#include <QWidget>

void setTextStyle(QWidget *widget, int pixelSize, bool bold, std::optional<QColor> color) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    widget->setFont(font);
    if (color)
        setTextColor(widget, *color);
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    // Both roles are set because labels draw with WindowText and entry fields with Text.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
