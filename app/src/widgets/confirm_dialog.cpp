/*
 * Covers a window with a dimmed child widget that holds a panel with a title, content and two
 * buttons. "确定" passes the dialog to the action, which may dismiss it or give its request to
 * closeAfter. While that request is out, saving_ blocks a second "确定", but the dialog can still be
 * dismissed, so the code after the wait checks that it exists. An event filter on the window keeps
 * the cover at the window's size.
 */
#include "widgets/confirm_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "utils/save_in_flight.h"

ConfirmDialog *ConfirmDialog::open(QWidget *over, const QString &title, const QString &middleText, Action action) {
    auto *text = new QLabel(middleText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    return open(over, title, text, std::move(action));
}

ConfirmDialog *ConfirmDialog::open(QWidget *over, const QString &title, QWidget *content, Action action) {
    // The parent is the top-level window of `over`, so the cover also blocks the widgets around
    // `over`.
    auto *dialog = new ConfirmDialog(over->window(), title, content, std::move(action));
    dialog->show();
    dialog->raise();
    // With the focus inside the dialog, keys the button does not use travel up to keyPressEvent,
    // so Esc works straight away.
    dialog->findChild<QPushButton *>(QStringLiteral("confirmOk"))->setFocus();
    return dialog;
}

ConfirmDialog *ConfirmDialog::confirmDelete(QWidget *over, const QString &what, Action action) {
    return open(over, QStringLiteral("删除确认"), QStringLiteral("删除%1?").arg(what), std::move(action));
}

// With no names the text is the kind alone.
QString deletedNames(const QString &kind, const QStringList &names) {
    QString text = kind;
    for (const QString &name : names)
        text += QStringLiteral("「%1」").arg(name);
    return text;
}

ConfirmDialog::ConfirmDialog(QWidget *window, const QString &title, QWidget *content, Action action)
    : QWidget(window), panel_(new QFrame(this)), action_(std::move(action)) {
    setObjectName(QStringLiteral("confirmDialog"));
    setGeometry(window->rect());
    window->installEventFilter(this);

    panel_->setObjectName(QStringLiteral("confirmPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(QStringLiteral("#confirmPanel { background: white; border-radius: 12px; }"));
    panel_->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(16);
    auto *titleLabel = new QLabel(title, panel_);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(titleLabel);
    // The layout makes the panel the parent of the content, so the content is destroyed with the
    // dialog.
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"), panel_);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto *confirm = new QPushButton(QStringLiteral("确定"), panel_);
    confirm->setObjectName(QStringLiteral("confirmOk"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ConfirmDialog::dismiss);
    // An empty action makes the button do nothing; the saving_ test covers Enter too, which clicks
    // this same button.
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (action_ && !saving_)
            action_(*this);
    });
    panel_->adjustSize();
    // Subtracting the panel's own centre turns a centre into a top-left corner: for a 280 × 200
    // panel in an 800 × 800 window, (399, 399) - (139, 99) gives (260, 300).
    panel_->move(rect().center() - panel_->rect().center());
}

void ConfirmDialog::dismiss() {
    hide();
    // Deletion waits for the event loop, because dismiss is called from the dialog's own event
    // handlers and from its button's signal.
    deleteLater();
}

QCoro::Task<> ConfirmDialog::closeAfter(QCoro::Task<> write) {
    // The dialog may be deleted while the write is out, so it is reached through a QPointer
    // afterwards. If the write throws, the exception skips dismiss, and inFlight clears saving_ on
    // the way out, so "确定" works again.
    const QPointer<ConfirmDialog> self(this);
    SaveInFlight inFlight(this, saving_);
    co_await std::move(write);
    if (self)
        dismiss();
}

void ConfirmDialog::mousePressEvent(QMouseEvent *event) {
    // Presses on the panel's bare areas also reach this handler, since a QFrame passes them to its
    // parent; the geometry test keeps them from closing the dialog.
    if (!panel_->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ConfirmDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The buttons are no dialog's default buttons and leave Enter to the dialog.
        auto *cancel = panel_->findChild<QPushButton *>(QStringLiteral("confirmCancel"));
        (focusWidget() == cancel ? cancel : panel_->findChild<QPushButton *>(QStringLiteral("confirmOk")))->click();
    } else {
        QWidget::keyPressEvent(event);
    }
}

bool ConfirmDialog::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the dialog's buttons and never reach the screen under it.
    const QList<QPushButton *> buttons = panel_->findChildren<QPushButton *>();
    const qsizetype current = buttons.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    const qsizetype count = buttons.size();
    // Wraps both ways: with two buttons, Tab from index 1 gives (1 + 1) % 2 = 0, and Shift+Tab
    // from 0 gives (0 + 1) % 2 = 1. When a form field has the focus the index is -1, and either
    // key leads to button 0.
    buttons[(current + (next ? 1 : count - 1)) % count]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ConfirmDialog::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

bool ConfirmDialog::eventFilter(QObject *watched, QEvent *event) {
    // No layout of the window manages this overlay, so it follows the window's size by itself; the
    // event still goes on to the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        panel_->move(rect().center() - panel_->rect().center());
    }
    return QWidget::eventFilter(watched, event);
}
