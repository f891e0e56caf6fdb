#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class CurrecyDropDown;
class JoinedToggleButtons;
class QJsonObject;
class QLabel;
class QLineEdit;
class DateField;
class QPushButton;
class RemarkField;
class QVBoxLayout;
class TapTooltip;
class ZichanAccountTrasferState;

// "账户资金转入/转出", the panel of the account detail's side drawer: the form of a transfer into or
// out of the account, and the account's transfers between two dates, deleted, once confirmed, by a long press
// or from the right-click menu.
class ZichanAccountTrasfer : public QWidget {
    Q_OBJECT
public:
    explicit ZichanAccountTrasfer(const QString &accountId, QWidget *parent = nullptr);

    [[nodiscard]] ZichanAccountTrasferState &state() const { return *state_; }

Q_SIGNALS:
    // "取消": the drawer holding the panel closes.
    void cancelRequested();

private:
    QWidget *createForm();
    QWidget *createQuery();
    void redraw();
    void redrawRecords();
    // Deletes a record once the user agrees.
    void confirmRemove(const QJsonObject &record);

    ZichanAccountTrasferState *state_;
    TapTooltip *tooltip_;
    JoinedToggleButtons *direction_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLabel *amountError_ = nullptr;
    CurrecyDropDown *currency_ = nullptr;
    DateField *date_ = nullptr;
    RemarkField *remark_ = nullptr;
    DateField *beginDate_ = nullptr;
    DateField *endDate_ = nullptr;
    QWidget *records_ = nullptr;
    QWidget *helpRow_ = nullptr;
    QVBoxLayout *recordRows_ = nullptr;
    QPushButton *loadMore_ = nullptr;
    QLabel *empty_ = nullptr;
};
