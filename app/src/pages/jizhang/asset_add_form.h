#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AssetAddFormState;
class CurrecyDropDown;
class JoinedToggleButtons;
class QLabel;
class QLineEdit;
class QScrollArea;
class TagChoose;

// The checks of an asset's price and quantity, shared with the asset table's save: nothing when
// the text is accepted, else the message shown under the field.
std::optional<QString> validatePrice(const QString &text);
std::optional<QString> validateNum(const QString &text);

// "账户资产管理": adds one asset, a listed security picked through the search or another asset
// typed in, with its tags, to the account the form was opened with. `onAdded` runs after each add
// the server accepted.
class AssetAddForm : public QWidget {
    Q_OBJECT
public:
    AssetAddForm(QString accountIdText, std::function<void()> onAdded, QWidget *parent = nullptr);

    [[nodiscard]] AssetAddFormState &state() const { return *state_; }

Q_SIGNALS:
    // "取消": the host closes its drawer.
    void cancelled();

private:
    QWidget *financeFields();
    QWidget *otherFields();
    QWidget *fundingField();
    void redraw();
    void clearErrors();
    void add();
    // Opens the security search; a pick is priced and taken into the form.
    void pick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:

    AssetAddFormState *state_;
    std::function<void()> onAdded_;
    QScrollArea *scroll_ = nullptr;
    JoinedToggleButtons *kind_ = nullptr;
    QList<QWidget *> fieldsOf_;  // the rows of each kind, by kind
    QLineEdit *financeName_ = nullptr;
    QLabel *code_ = nullptr;
    QLabel *financePrice_ = nullptr;
    QLineEdit *otherName_ = nullptr;
    QLabel *otherNameError_ = nullptr;
    QLineEdit *otherPrice_ = nullptr;
    QLabel *otherPriceError_ = nullptr;
    CurrecyDropDown *currency_ = nullptr;
    QLineEdit *num_ = nullptr;
    QLabel *numError_ = nullptr;
    JoinedToggleButtons *funding_ = nullptr;
    QLabel *fundingNote_ = nullptr;
    TagChoose *tags_ = nullptr;
};
