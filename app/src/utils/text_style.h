#pragma once

#include <QColor>
#include <optional>

class QWidget;

// Sets a widget's text size (pixels), weight and colour through its font and palette. Busy
// screens use this instead of a style sheet: a widget with a style sheet, and every widget inside
// it, is drawn through the style-sheet engine, which makes building and restyling many labels slow.
void setTextStyle(QWidget *widget, int pixelSize, bool bold = false, std::optional<QColor> color = std::nullopt);
void setTextColor(QWidget *widget, const QColor &color);
