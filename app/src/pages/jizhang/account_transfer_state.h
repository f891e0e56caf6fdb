#pragma once

#include <QDate>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Cash moved into or out of one account: the form of the next transfer, and the recorded
// transfers between two dates, a page at a time, newest first.
class ZichanAccountTrasferState : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultCurrency = QStringLiteral("CNY");
    static constexpr qint64 defaultRangeSeconds = 90 * 24 * 3600;

    // Starts with today in the form and the last 90 days as the range.
    explicit ZichanAccountTrasferState(QString accountId, QObject *parent = nullptr);

    // The amount check: its message, or nothing when the amount can be sent.
    static std::optional<QString> validatePrice(const QString &amount);

    // Checks the form and sends it; on success clears amount and remark and reloads the list.
    QCoro::Task<> save();
    // Clears amount and remark; the direction, the currency and the date stay.
    void resetForm();
    // The records after `lastId` (0: the first page, which replaces the list).
    QCoro::Task<> _loadListPage(qint64 lastId);
    // The next page after the last record listed, while the backend has more.
    QCoro::Task<> load_more();
    // Deletes the transfer, without asking, and reloads the first page.
    QCoro::Task<> removeItem(qint64 id);

    // 0 "转入", 1 "转出"; choosing resets the form.
    void setDirection(int direction);
    void setCurrency(const QString &code);
    void setAmount(const QString &text) { amount_ = text; }
    void setDate(const QString &text);
    void setRemark(const QString &text) { remark_ = text; }
    void setBeginDate(const QString &text);
    void setEndDate(const QString &text);

    [[nodiscard]] const QString &accountId() const { return accountId_; }
    [[nodiscard]] int direction() const { return direction_; }
    [[nodiscard]] const QString &currency() const { return currency_; }
    [[nodiscard]] const QString &amount() const { return amount_; }
    [[nodiscard]] const QString &date() const { return date_; }
    [[nodiscard]] const QString &remark() const { return remark_; }
    [[nodiscard]] const QString &beginDate() const { return beginDate_; }
    [[nodiscard]] const QString &endDate() const { return endDate_; }
    // What the begin-date picker shows first: 90 days before the panel opened.
    [[nodiscard]] QDate defaultBegin() const { return defaultBegin_; }
    [[nodiscard]] const QJsonArray &records() const { return records_; }
    [[nodiscard]] bool hasNext() const { return hasNext_; }

Q_SIGNALS:
    void changed();
    // The amount check failed: its message goes under the field.
    void amountRefused(const QString &message);
    // A transfer was recorded or deleted: the account's figures are no longer those shown.
    void transfersChanged();

private:
    QString accountId_;
    int direction_ = 0;
    QString currency_ = defaultCurrency;
    QString amount_;
    QString date_;
    QString remark_;
    QDate defaultBegin_;
    QString beginDate_;
    QString endDate_;
    QJsonArray records_;
    bool hasNext_ = false;
    bool saving_ = false;  // a save or a delete is out (SaveInFlight)
};
