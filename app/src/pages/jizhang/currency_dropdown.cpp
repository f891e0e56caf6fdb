/*
 * Fills a combo box from one fixed list, showing the names and keeping each code as its item's
 * data, and hands the code of a pick to the owner's callback. The starting value and later picks
 * both go through setValue, which also settles unknown codes.
 */
#include "pages/jizhang/currency_dropdown.h"

namespace {

const QString defaultCode = QStringLiteral("CNY");

}  // namespace

const QList<CurrecyDropDown::Currency> &CurrecyDropDown::currencies() {
    static const QList<Currency> list{{QStringLiteral("人民币"), QStringLiteral("CNY")},
                                      {QStringLiteral("美元"), QStringLiteral("USD")},
                                      {QStringLiteral("港币"), QStringLiteral("HKD")}};
    return list;
}

CurrecyDropDown::CurrecyDropDown(const QString &value, std::function<void(const QString &)> onChange,
                                 QWidget *parent)
    : QComboBox(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("currencyDropdown"));
    setFrame(false);
    setPlaceholderText(QStringLiteral("请选择货币"));
    for (const Currency &currency : currencies())
        addItem(currency.name, currency.code);
    setValue(value);
    // `activated` comes only from the user, so an owner's setValue never calls back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        setValue(itemData(index).toString());
        if (onChange_)
            onChange_(this->value());
    });
}

void CurrecyDropDown::setValue(const QString &code) {
    const int index = findData(code);
    // findData gives -1 for a code that is not listed, so "EUR" lands on the row of CNY, index 0.
    // defaultCode has to stay in currencies(), or the fallback would be -1 too.
    setCurrentIndex(index >= 0 ? index : findData(defaultCode));
}

QString CurrecyDropDown::value() const { return currentData().toString(); }
