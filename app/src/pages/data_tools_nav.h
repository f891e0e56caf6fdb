#pragma once

#include <QWidget>

// The data-tools menu: the data tools and outside reading.
class DataToolNav : public QWidget {
    Q_OBJECT
public:
    explicit DataToolNav(QWidget *parent = nullptr);
};
