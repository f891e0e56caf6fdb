#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// Opens `dialog` and waits for the user: what `read` gives of it when accepted, nothing when
// cancelled or when the dialog went with its parent meanwhile.
template <typename Dialog, typename Value>
QCoro::Task<std::optional<Value>> dialogAnswer(Dialog *created, Value (Dialog::*read)() const) {
    // Deleted only after its answer is read: the signal reaches this coroutine queued, and a dialog
    // deleted on close would take that pending call with it.
    QPointer<Dialog> dialog = created;
    dialog->open();
    const int result = co_await qCoro(static_cast<QDialog *>(dialog.data()), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return (dialog.data()->*read)();
}
