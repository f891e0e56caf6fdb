#pragma once

#include <QString>

class QWidget;

// The standard title bar of a page: 40 high, the title centred, `leading` at its start or, when
// there is a page to go back to, a back arrow; `trailing`, if any, at its end.
QWidget *createAppbar(const QString &title, QWidget *leading = nullptr, QWidget *trailing = nullptr);
