#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

// A one-line notice in orange. Takes no room when the title is empty; a tap opens the detail in
// the notice page when there is one.
class MessageTips : public QWidget {
    Q_OBJECT
public:
    explicit MessageTips(const QString &title, const QString &detail = {}, const QIcon &icon = {},
                         QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString detail_;
};
