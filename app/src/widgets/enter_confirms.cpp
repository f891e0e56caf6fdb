/*
 * An event filter on the form turns a Return or keypad Enter that reaches the form into a click on
 * the confirm button.
 */
#include "widgets/enter_confirms.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees the Enter a field ignored on its way up through the form.
class EnterConfirms : public QObject {
public:
    EnterConfirms(QWidget *form, QAbstractButton *confirm) : QObject(form), confirm_(confirm) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !confirm_)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        // A disabled button ignores click(), but the key still counts as handled and goes no
        // further up.
        confirm_->click();
        return true;
    }

private:
    // Null once the button is destroyed; keys then pass through.
    QPointer<QAbstractButton> confirm_;
};

}  // namespace

void confirmOnEnter(QWidget *form, QAbstractButton *confirm) { new EnterConfirms(form, confirm); }
