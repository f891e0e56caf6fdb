#pragma once

#include <QIcon>
#include <QWidget>
#include <functional>

// A menu row: leading icon, title and a right arrow; a tap anywhere on it runs its action.
class NavRow : public QWidget {
    Q_OBJECT
public:
    NavRow(const QIcon &icon, const QString &title, std::function<void()> onTap, const QColor &titleColour = {},
           QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTap_;
};
