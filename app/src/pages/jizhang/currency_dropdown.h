#pragma once

#include <QComboBox>
#include <functional>

// The small currency dropdown of the bookkeeping forms: 人民币, 美元, 港币 by name, codes CNY, USD,
// HKD. It shows the code its owner holds (人民币 for none or an unknown code) and reports the code
// the user picks; the owner keeps the value and passes it back when it redraws.
class CurrecyDropDown : public QComboBox {
    Q_OBJECT
public:
    struct Currency {
        QString name;
        QString code;
    };
    static const QList<Currency> &currencies();

    CurrecyDropDown(const QString &value, std::function<void(const QString &)> onChange, QWidget *parent = nullptr);

    // Shows `code`, 人民币 when it is empty or unknown; calls no one.
    void setValue(const QString &code);
    [[nodiscard]] QString value() const;

private:
    std::function<void(const QString &)> onChange_;
};
