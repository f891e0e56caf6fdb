#pragma once

#include <QColor>
#include <QIcon>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

// A row whose content slides left under the mouse (or a finger) to uncover actions at its right
// end, which together take a share of the row's width. Let go past half of them, the row stays
// open, else it closes. Pressing an action closes the row, then runs it. A tap on the content of
// a closed row is a tap; on an open row it closes it, as does a press anywhere else. Presses on the
// content's own controls (a tick box) stay theirs. The same actions make the row's right-click
// menu. The content must paint its own background: the actions lie under it.
class SwipeRow : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString text;
        QIcon icon;
        QColor background;
        std::function<void()> run;
        QString objectName;
        QString menuText = {};  // the action in the right-click menu; its `text` when empty
    };

    SwipeRow(QWidget *content, QList<Action> actions, double share, QWidget *parent = nullptr);

    [[nodiscard]] bool isOpen() const { return offset_ > 0; }
    // How far the content is slid to the left, in pixels.
    [[nodiscard]] int offset() const { return offset_; }
    [[nodiscard]] int actionsWidth() const;
    void open() { setOffset(actionsWidth()); }
    void close() { setOffset(0); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    void tapped();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Presses are left to travel on (a pull-down of the list around may still use them); moves and
    // the release come back here, to the row, as long as the content does not take them.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setOffset(int offset);
    void place();

    QWidget *content_;
    QWidget *actions_;
    double share_;
    int offset_ = 0;
    int pressOffset_ = 0;
    std::optional<QPointF> pressAt_;  // global position of a press on the content, while held
    bool dragging_ = false;  // the press became a sideways drag
    bool moved_ = false;     // the press went too far to be a tap
};
