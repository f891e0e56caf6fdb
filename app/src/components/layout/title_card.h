#pragma once

#include <QFrame>

// A white card: a head row with the important-label icon and the bold title (or a title view),
// a thin rule, then the content inset by 10.
class TitleCard : public QFrame {
    Q_OBJECT
public:
    TitleCard(const QString &title, QWidget *content, QWidget *titleView = nullptr, QWidget *parent = nullptr);
};
