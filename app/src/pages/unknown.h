#pragma once

#include <QWidget>

// The page for a name that matches no route: a blank box.
class UnknownRoutePage : public QWidget {
    Q_OBJECT
public:
    explicit UnknownRoutePage(QWidget *parent = nullptr);
};
