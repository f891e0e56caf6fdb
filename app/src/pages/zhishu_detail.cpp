/*
 * Shows one index as a column of cards: information, industries, returns, funds and constituents.
 * The constructor builds the widgets, connects the state's signals, draws once and then starts the
 * load; changed runs redraw, which copies the whole state into the widgets, while shouyiChanged
 * feeds only the chart. A click on a table heading does not sort anything here: it asks the state
 * to sort, and the rows come back through redraw.
 */
#include "pages/zhishu_detail.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/layout/title_card.h"
#include "components/shouyi_chart.h"
#include "pages/zhishu_detail_state.h"
#include "pages/zhishu_industry_pie.h"
#include "pages/zhishu_layout.h"
#include "pages/zhishu_records.h"
#include "utils/theme.h"
#include "utils/utils.h"
#include "widgets/flow_layout.h"
#include "widgets/frozen_column_table.h"

namespace {

// Both tables use this height, and foundsTableHeight multiplies it, so a change here also resizes
// the funds table.
constexpr int rowHeight = 40;
constexpr int pieHeight = 300;
constexpr int chengfenguHeight = 500;
constexpr int pairWidth = 150;

// Keeps the order of the list, because the number that headingClicked reports is used by the state
// as an index into that same list. A column counts as sortable exactly when its sort key is not
// empty.
QList<FrozenColumnTable::Column> tableColumns(const QList<ZhishuColumn> &columns) {
    QList<FrozenColumnTable::Column> result;
    for (const ZhishuColumn &column : columns)
        result.append({column.heading, column.width, !column.sortKey.isEmpty(), Qt::AlignLeft});
    return result;
}

// Builds one cell per column for each row, in the order of columns, so rows and headings line up
// only when both come from the same column list.
QList<QList<FrozenColumnTable::Cell>> tableRows(const QList<QJsonObject> &rows, const QList<ZhishuColumn> &columns) {
    QList<QList<FrozenColumnTable::Cell>> result;
    for (const QJsonObject &row : rows) {
        QList<FrozenColumnTable::Cell> cells;
        for (const ZhishuColumn &column : columns) {
            const QJsonValue value = row.value(column.cellKey);
            // Figures show their plain text, "-" for null; names, codes and periods as they are.
            const bool figure = !column.sortKey.isEmpty() && column.cellKey != QLatin1String("type");
            // The type column sorts but holds text, so it is kept away from figureText. On the
            // plain path, toString gives an empty cell for a missing value or one that is not a
            // string.
            cells.append({figure ? zhishu::figureText(value) : value.toString()});
        }
        result.append(cells);
    }
    return result;
}

QLabel *pairValue(QWidget *parent, const QString &objectName) {
    auto *value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

// Moves value into a new box beside its grey caption. A width of 0 leaves the box free to grow,
// which the site and the digest use; the other pairs are fixed so that they line up in the flow.
QWidget *pair(const QString &name, QWidget *value, int width) {
    auto *box = new QWidget;
    if (width > 0)
        box->setFixedWidth(width);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    auto *label = new QLabel(name, box);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(label, 0, Qt::AlignTop);
    value->setParent(box);
    row->addWidget(value, 1);
    return box;
}

}  // namespace

ZhishuDetailPage::ZhishuDetailPage(const QString &code, const QString &provider, QWidget *parent)
    : QWidget(parent), state_(new ZhishuDetailState(code, provider, this)) {
    QVBoxLayout *column = createScrollingPage(this, QStringLiteral("指数详细信息"));
    column->addWidget(new TitleCard(QStringLiteral("基本信息"), createInfo()));
    pie_ = new IndustryPie;
    pie_->setFixedHeight(pieHeight);
    noIndustries_ = new QLabel(QStringLiteral("暂无数据"));
    noIndustries_->setObjectName(QStringLiteral("noIndustries"));
    noIndustries_->setAlignment(Qt::AlignCenter);
    noIndustries_->setFixedHeight(80);
    noIndustries_->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    noIndustries_->hide();
    // Pie and note share one card, and redraw shows exactly one of the two.
    auto *industries = new QWidget;
    auto *industriesColumn = new QVBoxLayout(industries);
    industriesColumn->setContentsMargins(0, 0, 0, 0);
    industriesColumn->addWidget(pie_);
    industriesColumn->addWidget(noIndustries_);
    column->addWidget(new TitleCard(QStringLiteral("行业配置"), industries));
    // The chart can ask for a range before the detail has arrived; the state then keeps the range
    // and loads it afterwards.
    chart_ = new ShouyiChart(state_->shouyiData(), [state = state_](const QString &begin, const QString &end) {
        state->loadShouyidata(begin, end);
    });
    chart_->setObjectName(QStringLiteral("shouyiChart"));
    column->addWidget(createShouyiCard(chart_));
    founds_ = createFounderTable();
    column->addWidget(new TitleCard(QStringLiteral("相关基金"), founds_));
    chengfengu_ = createChenfengguTable();
    column->addWidget(new TitleCard(QStringLiteral("成分股(top 100)"), chengfengu_));
    column->addSpacing(50);
    column->addStretch();

    // Both connections are made before _loadData starts, so no result can be announced while
    // nobody listens.
    connect(state_, &ZhishuDetailState::changed, this, &ZhishuDetailPage::redraw);
    connect(state_, &ZhishuDetailState::shouyiChanged, chart_, [this] { chart_->setData(state_->shouyiData()); });
    // Draws the still empty state. As info is empty too, the pie stays visible and the note
    // hidden, so "no data" is not claimed before the reply.
    redraw();
    state_->open();
    state_->_loadData();
}

// With rows of 40, no funds gives 40 * 1 + 65 = 105, the same as one fund; three give 185 and six
// give 305. From seven on the height is 300, slightly less than for six.
int ZhishuDetailPage::foundsTableHeight(qsizetype count) {
    constexpr qsizetype fixedFrom = 7;
    constexpr int fixedHeight = 300;
    return count >= fixedFrom ? fixedHeight : rowHeight * int(std::max<qsizetype>(count, 1)) + 65;
}

// Creates the value widgets that redraw writes to, so it has to run before the first redraw. The
// short fields flow and wrap as pairs, while the digest sits below them in its own row, where its
// text can wrap over the full width.
QWidget *ZhishuDetailPage::createInfo() {
    auto *box = new QWidget;
    auto *flow = new FlowLayout(10, 4, box);
    name_ = pairValue(box, QStringLiteral("infoName"));
    code_ = pairValue(box, QStringLiteral("infoCode"));
    changeType_ = pairValue(box, QStringLiteral("infoChangeType"));
    flow->addWidget(pair(QStringLiteral("名称"), name_, pairWidth));
    flow->addWidget(pair(QStringLiteral("代码"), code_, pairWidth));
    flow->addWidget(pair(QStringLiteral("调仓"), changeType_, pairWidth));
    site_ = new QPushButton;
    site_->setObjectName(QStringLiteral("infoSite"));
    site_->setFlat(true);
    site_->setCursor(Qt::PointingHandCursor);
    site_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                             .arg(theme::primary.name()));
    // The button's caption is the address itself, read at click time, so a click opens what redraw
    // wrote last.
    connect(site_, &QPushButton::clicked, this, [this] { openUrl(site_->text()); });
    flow->addWidget(pair(QStringLiteral("官网"), site_, 0));
    digest_ = pairValue(box, QStringLiteral("infoDigest"));
    digest_->setWordWrap(true);
    auto *all = new QWidget;
    auto *stack = new QVBoxLayout(all);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(box);
    stack->addWidget(pair(QStringLiteral("简介"), digest_, 0));
    return all;
}

FrozenColumnTable *ZhishuDetailPage::createFounderTable() {
    auto *table = new FrozenColumnTable(tableColumns(ZhishuDetailState::founderColumns()), 600, rowHeight);
    table->setObjectName(QStringLiteral("foundsTable"));
    connect(table, &FrozenColumnTable::headingClicked, this, [this](int column) {
        // Clicking the current sort column flips the direction, and another column starts
        // ascending. The funds start on column 2 ascending, so a first click there turns them
        // descending.
        const bool same = column == state_->foundSortColumn();
        state_->_sortForFound(column, same ? !state_->foundAscending() : true);
    });
    return table;
}

FrozenColumnTable *ZhishuDetailPage::createChenfengguTable() {
    auto *table = new FrozenColumnTable(tableColumns(ZhishuDetailState::chengfenguColumns()), 1500, rowHeight);
    table->setObjectName(QStringLiteral("chengfenguTable"));
    // Fixed, unlike the funds table, whose height redraw sets from the number of rows.
    table->setFixedHeight(chengfenguHeight);
    connect(table, &FrozenColumnTable::headingClicked, this, [this](int column) {
        // The state starts on column 3, descending. A first click on the weight heading, column 2,
        // is therefore a change of column and sorts ascending.
        const bool same = column == state_->chengfenguSortColumn();
        state_->_sort(column, same ? !state_->chengfenguAscending() : true);
    });
    return table;
}

// Rewrites every field from the state and keeps nothing from the last call, so it may run at any
// time after construction. A field missing from info becomes empty text.
void ZhishuDetailPage::redraw() {
    const QJsonObject &info = state_->info();
    name_->setText(info.value(QStringLiteral("name")).toString());
    code_->setText(info.value(QStringLiteral("code")).toString());
    changeType_->setText(info.value(QStringLiteral("change_type")).toString());
    site_->setText(info.value(QStringLiteral("site")).toString());
    digest_->setText(info.value(QStringLiteral("digest")).toString());
    pie_->setIndustries(state_->industries());
    // An index that publishes no industry weights says so, once its information has come.
    const bool none = state_->industries().isEmpty() && !info.isEmpty();
    pie_->setVisible(!none);
    noIndustries_->setVisible(none);

    // The height is set on each redraw because a load can change the number of funds.
    founds_->setFixedHeight(foundsTableHeight(state_->founds().size()));
    founds_->setRows(tableRows(state_->founds(), ZhishuDetailState::founderColumns()));
    founds_->setSortIndicator(state_->foundSortColumn(), state_->foundAscending());
    chengfengu_->setRows(tableRows(state_->chengfengu(), ZhishuDetailState::chengfenguColumns()));
    // The first sort column (3) does not sort: until the user sorts, no heading carries an arrow.
    const int column = state_->chengfenguSortColumn();
    // QList::value returns a default column for a number out of range; its empty sort key then
    // counts as unsorted.
    const bool sorts = !ZhishuDetailState::chengfenguColumns().value(column).sortKey.isEmpty();
    chengfengu_->setSortIndicator(sorts ? column : -1, state_->chengfenguAscending());
}
