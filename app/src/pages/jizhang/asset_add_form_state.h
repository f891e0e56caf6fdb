#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "utils/decimal_text.h"

// The asset entry form: the kind, the fields of the asset and the tags chosen for it. A financial
// asset's name, code and price come from a security picked in the search; another asset's are typed.
class AssetAddFormState : public QObject {
    Q_OBJECT
public:
    enum Kind { Finance = 0, Other = 1 };
    // "资金来源": what pays for the asset, in the order the form offers them.
    enum Funding { FromCash = 0, NewTransfer = 1, NotCounted = 2 };
    static inline const QString cashName = QStringLiteral("现金");
    static constexpr int nameMaxLength = 30;  // a picked security's name is cut to this
    static inline const QString placeholder = QStringLiteral("搜索自动填充");

    // What the checks of the shown fields said, one message per refused field.
    struct Refusals {
        std::optional<QString> name;
        std::optional<QString> price;
        std::optional<QString> num;
        [[nodiscard]] bool any() const { return name || price || num; }
    };

    AssetAddFormState(QString accountIdText, QObject *parent = nullptr);

    [[nodiscard]] int kind() const { return kind_; }
    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] const QString &price() const { return price_; }
    [[nodiscard]] const QString &num() const { return num_; }
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] const QString &currency() const { return currency_; }
    [[nodiscard]] const QJsonObject &picked() const { return picked_; }
    // The asset's currency: a security's market's, or the one chosen for another asset.
    [[nodiscard]] QString assetCurrency() const;
    // The user's choice once made, until the next reset; before that 账户现金 when the account's
    // cash in the asset's currency covers quantity × price, else 新转入.
    [[nodiscard]] int funding() const;
    // The account's cash in each currency, as last loaded.
    [[nodiscard]] const QMap<QString, DecimalText> &cash() const { return cash_; }
    // The tag chooser edits this list in place.
    [[nodiscard]] QList<qint64> *tagIds() { return &tagIds_; }

    // Another kind resets the form.
    void setKind(int kind);
    void setName(const QString &text) { name_ = text; }
    void setPrice(const QString &text) { price_ = text; }
    void setNum(const QString &text) { num_ = text; }
    // An empty choice counts as CNY.
    void setCurrency(const QString &code);
    void setFunding(int funding);

    // Reads the account's cash, its "现金" assets, for the default funding.
    QCoro::Task<> loadCash();

    // Looks up the picked security's price and takes the security into the form; a price that
    // cannot be had is said in a toast and changes nothing. A look-up that answers after the form
    // was reset (another kind chosen, an add) or a newer pick is dropped.
    QCoro::Task<> takePick(QJsonObject record);

    [[nodiscard]] Refusals check() const;
    // Sends the asset, the checks passed. On acceptance resets the form and says so in `added`; a
    // refusal (shown by the client) keeps everything.
    QCoro::Task<> add();
    // Empties the asset's fields; the kind and the currency stay. The host clears the tags through
    // the chooser, which shows them.
    void reset();

    // The body of the add request.
    [[nodiscard]] QJsonObject creationRecord() const;

Q_SIGNALS:
    void changed();
    // Asks the host to clear the tags through the chooser.
    void tagsReset();
    void added();

private:
    QString accountIdText_;
    int kind_ = Finance;
    QString name_;
    QString price_;
    QString num_ = QStringLiteral("1");
    QString code_;
    QString currency_ = QStringLiteral("CNY");
    QJsonObject picked_;
    QList<qint64> tagIds_;
    std::optional<int> chosenFunding_;
    QMap<QString, DecimalText> cash_;
    quint64 picks_ = 0;  // counts the picks and the resets: a look-up is used only while it is the latest
    bool saving_ = false;  // the add is out (SaveInFlight)
};
