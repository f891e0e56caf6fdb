#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's bookkeeping accounts: the list as the backend sends it, the merge mode with its
// ticks, and the form that adds or edits one account.
class JizhangAccountListState : public QObject {
    Q_OBJECT
public:
    // The form's contents, as the drawer shows them.
    struct Form {
        QString name;
        QString amount;
        QString date;
        QString remark;
        QString currency = QStringLiteral("CNY");
    };

    explicit JizhangAccountListState(QObject *parent = nullptr);

    // The field checks: the message shown under the field, or "" when it passes.
    static QString nameError(const QString &name);
    static QString amountError(const QString &amount);
    // An account id as it travels on in routes and paths.
    static QString idText(const QJsonObject &account);
    // The net assets the backend last stored for the account, with their currency ("" while it
    // has none).
    static QString netAssetsText(const QJsonObject &account);

    QCoro::Task<> _loadData();
    // A pull-down: the reload, then the pull strip is told it is done.
    QCoro::Task<> _onRefresh();

    // "开启多账户合并统计" switches merge mode on; "确认" opens the ticked accounts together, and
    // leaving them ends merge mode.
    void onMergePressed();
    void cancelMerge();
    void setChecked(qsizetype index, bool checked);
    void openDetail(qsizetype index) const;

    // The add button and "修改": the form for a new account, or filled from one.
    void startAdd();
    void startEdit(qsizetype index);
    void resetForm();
    QCoro::Task<> doSave();
    // Deletes the account with this id (as received) and reloads the list.
    QCoro::Task<> deleteAccount(QJsonValue id);

    // Typing keeps the field's message until the text passes its check, then drops it at once.
    void setName(const QString &text);
    void setAmount(const QString &text);
    void setRemark(const QString &text) { form_.remark = text; }
    void setCurrency(const QString &code);
    void setDate(const QString &text);

    [[nodiscard]] const QList<QJsonObject> &accounts() const { return accounts_; }
    [[nodiscard]] bool mergeMode() const { return mergeMode_; }
    [[nodiscard]] bool isChecked(qsizetype index) const;
    [[nodiscard]] const QString &formMode() const { return formMode_; }
    [[nodiscard]] const QString &editedId() const { return editedId_; }
    [[nodiscard]] const Form &form() const { return form_; }
    [[nodiscard]] const QString &nameMessage() const { return nameMessage_; }
    [[nodiscard]] const QString &amountMessage() const { return amountMessage_; }

Q_SIGNALS:
    // The list, merge mode or a tick changed.
    void changed();
    // The form's contents or its messages changed.
    void formChanged();
    void refreshEnded();
    // A save went through: the drawer closes.
    void saved();

private:
    // Drops a field's `message` once its text's check, `checked`, has nothing to say.
    void forgetMended(QString &message, const QString &checked);
    QList<QJsonObject> accounts_;
    bool mergeMode_ = false;
    QString formMode_;
    QString editedId_;
    Form form_;
    QString nameMessage_;
    QString amountMessage_;
    bool saving_ = false;  // the form's save is out (SaveInFlight)
};
