#pragma once

#include <QString>

#include "utils/save_in_flight.h"  // the edit pages' saves

class QPushButton;
class QWidget;

// The edit pages' title bar: 40 high, the title centred, and the "保存" action at its end.
struct EditBar {
    QWidget *bar;
    QPushButton *save;
};

EditBar createEditBar(const QString &title);
