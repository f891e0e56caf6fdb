#pragma once

#include <QWidget>

class FrozenColumnTable;
class IndustryPie;
class QLabel;
class QPushButton;
class ShouyiChart;
class ZhishuDetailState;

// "指数详细信息": basic information, industry pie, returns chart, funds and top 100 constituents
// of the index given by the route's `code` and `provider`.
class ZhishuDetailPage : public QWidget {
    Q_OBJECT
public:
    ZhishuDetailPage(const QString &code, const QString &provider, QWidget *parent = nullptr);

    [[nodiscard]] ZhishuDetailState &state() const { return *state_; }

    // Height of the funds table for `count` funds: a row each (at least one) up to six, then fixed.
    static int foundsTableHeight(qsizetype count);

private:
    QWidget *createInfo();
    FrozenColumnTable *createChenfengguTable();
    FrozenColumnTable *createFounderTable();
    void redraw();

    ZhishuDetailState *state_;
    QLabel *noIndustries_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *code_ = nullptr;
    QLabel *changeType_ = nullptr;
    QPushButton *site_ = nullptr;
    QLabel *digest_ = nullptr;
    IndustryPie *pie_ = nullptr;
    ShouyiChart *chart_ = nullptr;
    FrozenColumnTable *founds_ = nullptr;
    FrozenColumnTable *chengfengu_ = nullptr;
};
