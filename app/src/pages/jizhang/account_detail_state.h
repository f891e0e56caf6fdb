#pragma once

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// One account, or several merged ones (the account id text "3,7"): its totals in its own or a
// chosen currency, the eye that masks them, the price update of its financial assets and what the
// side drawer holds.
class JizhangAccountDetailState : public QObject {
    Q_OBJECT
public:
    static inline const QString mask = QStringLiteral("******");
    static inline const QString transferDrawer = QStringLiteral("transfer");
    static inline const QString tagManageDrawer = QStringLiteral("tag_manage");

    // The total profit as shown: its text, and its colour (invalid for plain text), bold when coloured.
    struct ProfitText {
        QString text;
        QColor color;
    };

    explicit JizhangAccountDetailState(QString accountId, QObject *parent = nullptr);

    // Starts the summary load in the currency last chosen for this account, else in its base
    // currency; does not wait for it.
    void _loadData();
    // The summary in `currency`; none or "" asks for the base currency with the bare key.
    QCoro::Task<> _loadAccountInfo(QString currency);
    // Shows the received figures, or the mask while the eye is closed.
    void switchAccountMoney();
    // The dropdown's choice, remembered for the account: the figures in that currency, once they come.
    void chooseCurrency(const QString &code);
    void toggleEye();
    // Prices every financial asset from the market data, one security at a time, and stores them;
    // a failed request ends it with the button back, for another try.
    QCoro::Task<> updatePrices();
    // Pull-down refresh, and the return from asset management: the summary again, as _loadData
    // asks for it; the eye stays as it is.
    void refreshAll();
    void setDrawerMode(const QString &mode);

    // "0" and masked texts plain; above zero "+" and red; any other number (0.00 included) green.
    static ProfitText getZykText(const QString &yk);

    [[nodiscard]] const QString &accountId() const { return accountId_; }
    [[nodiscard]] const QJsonObject &summary() const { return summary_; }
    // A shown figure of the summary ("jzc", "total", "zfz", "fzl", "yk"): "0" while absent.
    [[nodiscard]] QString shown(const QString &key) const;
    [[nodiscard]] bool eyeShown() const { return eyeShown_; }
    // The currency of the figures shown, as their reply names it.
    [[nodiscard]] const QString &currency() const { return currency_; }
    // Whether the account holds anything: the last received total, read as a number, above 0.
    [[nodiscard]] bool hasAssets() const;
    [[nodiscard]] const QString &drawerMode() const { return drawerMode_; }
    [[nodiscard]] bool updating() const { return updating_; }
    [[nodiscard]] double progress() const { return progress_; }

Q_SIGNALS:
    void changed();
    // A refresh has started its reload: the pull-down indicator can end.
    void refreshEnded();

private:
    // The prices looked up and stored; false when the account holds no financial assets.
    QCoro::Task<bool> storeLatestPrices();

    QString accountId_;
    QJsonObject summary_;
    bool eyeShown_ = true;
    QString currency_ = QStringLiteral("CNY");
    quint64 summaryLoads_ = 0;  // only the latest summary request's reply is shown
    QString assetsTotal_ = QStringLiteral("0");
    QString drawerMode_ = transferDrawer;
    bool updating_ = false;
    double progress_ = 0.0;
};
