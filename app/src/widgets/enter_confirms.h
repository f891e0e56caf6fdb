#pragma once

class QAbstractButton;
class QWidget;

// Enter in a field of `form` presses `confirm`, as in a desktop dialog. Keys a field takes for
// itself (a new line in a multi-line remark) stay its own.
void confirmOnEnter(QWidget *form, QAbstractButton *confirm);
