#pragma once

#include <QFrame>
#include <QList>

class QToolButton;

// A white card that opens and closes: a dense head row with the icon and bold title, and the
// child views below it while open.
class ExpantionTitleCard : public QFrame {
    Q_OBJECT
public:
    ExpantionTitleCard(const QString &title, const QList<QWidget *> &children, bool initiallyExpanded = false,
                       QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expansionChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *head_ = nullptr;
    QToolButton *arrow_;
    QWidget *body_;
    bool expanded_ = false;
};
