#pragma once

class QString;
class QWidget;

// A list row: its title (14) over its subtitle (12, grey), and `trailing` at the end; the labels
// are named "entryTitle" and "entrySubtitle".
QWidget *listEntry(const QString &title, const QString &subtitle, QWidget *trailing);
