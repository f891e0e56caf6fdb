#pragma once

#include <QWidget>

// A panel that slides over the left (or right) of a window, above a dimmed backdrop; a tap on the
// backdrop closes it. Only closing it says `closed`: a drawer hidden with its page (another page
// opened over it) is still open, and shows again with the page.
class SideDrawer : public QWidget {
    Q_OBJECT
public:
    SideDrawer(QWidget *content, int width, QWidget *over, Qt::Edge edge = Qt::LeftEdge);

    void open();
    void close();
    [[nodiscard]] bool isOpen() const { return isVisible(); }

Q_SIGNALS:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QWidget *panel_;
    Qt::Edge edge_;
};
