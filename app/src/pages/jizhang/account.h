#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class CurrecyDropDown;
class DateField;
class JizhangAccountListState;
class QLabel;
class QLineEdit;
class QPushButton;
class RemarkField;
class QToolButton;
class QVBoxLayout;
class PullToRefresh;
class SideDrawer;

// "理财记账": the user's accounts as cards, reloaded by pulling them down. A card opens its
// account; slid left it offers 修改 and 删除; in merge mode cards are ticked to open several
// accounts together. The add button and 修改 open the account form in a drawer from the right.
class JizhangAccountList : public QWidget {
    Q_OBJECT
public:
    explicit JizhangAccountList(QWidget *parent = nullptr);

    [[nodiscard]] JizhangAccountListState &state() const { return *state_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createAccountCards();
    QWidget *createCard(qsizetype index);
    QWidget *createMergeRow();
    SideDrawer *createAddAccountDrawer();
    QWidget *createForm();
    QCoro::Task<> refresh();
    void confirmDelete(qsizetype index);
    void redraw();
    void redrawForm();
    void placeAddButton();

    JizhangAccountListState *state_;
    PullToRefresh *pull_;
    QVBoxLayout *cards_;
    QToolButton *addButton_;
    SideDrawer *drawer_;
    QLineEdit *name_;
    QLabel *nameError_;
    QLineEdit *amount_;
    QLabel *amountError_;
    CurrecyDropDown *currency_;
    DateField *date_;
    RemarkField *remark_;
};
