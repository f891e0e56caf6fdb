/*
 * Builds one table out of two QTableWidgets side by side, the left one for the frozen columns and
 * the right one for the rest. Callers use overall column numbers; tableOf() and sectionOf() turn
 * them into a part and a column within it, and the click handlers turn them back. The two vertical
 * scroll bars drive each other, so a row stays level across both parts. Column widths are worked
 * out again on each resize, and heading widgets are then moved to match.
 */
#include "widgets/frozen_column_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

namespace {

QString tableStyle() {
    return QStringLiteral("QTableWidget { border: none; gridline-color: #EDEDED; background: white; }"
                          "QHeaderView::section { background: #F5F5F5; border: none; border-bottom: 1px solid #EDEDED;"
                          " padding: 0 6px; font-weight: bold; color: #616161; }");
}

}  // namespace

FrozenColumnTable::FrozenColumnTable(QList<Column> columns, int minimumWidth, int rowHeight, QWidget *parent,
                                     int frozenColumns)
    : QWidget(parent), columns_(std::move(columns)), frozenColumns_(frozenColumns), minimumWidth_(minimumWidth),
      rowHeight_(rowHeight) {
    // The order matters: createTable() reads the columns and row height set above, and
    // followScrolling() needs both parts and the foot to exist.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    frozen_ = createTable(0, frozenColumns_);
    frozen_->setObjectName(QStringLiteral("frozenPart"));
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrolling_ = createTable(frozenColumns_, columns_.size() - frozenColumns_);
    scrolling_->setObjectName(QStringLiteral("scrollingPart"));
    scrolling_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrolling_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *frozenColumn = new QVBoxLayout;
    frozenColumn->setSpacing(0);
    frozenColumn->addWidget(frozen_);
    frozenFoot_ = new QWidget(this);
    frozenFoot_->setFixedHeight(0);
    frozenColumn->addWidget(frozenFoot_);
    row->addLayout(frozenColumn);
    row->addWidget(scrolling_, 1);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    empty_->hide();
    followScrolling();
}

void FrozenColumnTable::followScrolling() {
    QScrollBar *frozenRows = frozen_->verticalScrollBar();
    QScrollBar *rows = scrolling_->verticalScrollBar();
    // Linked both ways, so that a wheel turn over either part moves both. This does not loop,
    // because setValue() emits valueChanged only when the value really changes.
    connect(rows, &QScrollBar::valueChanged, frozenRows, &QScrollBar::setValue);
    connect(frozenRows, &QScrollBar::valueChanged, rows, &QScrollBar::setValue);
    QScrollBar *sideways = scrolling_->horizontalScrollBar();
    // A range above zero means the sideways bar is showing and takes height from the right part.
    // The foot takes the same height from the left part; otherwise that part would show more rows,
    // have a shorter scroll range and stop early at the bottom.
    connect(sideways, &QScrollBar::rangeChanged, this, [this, sideways](int, int maximum) {
        frozenFoot_->setFixedHeight(maximum > 0 ? sideways->sizeHint().height() : 0);
    });
    // The heading widgets of the scrolling part move with its headings.
    connect(sideways, &QScrollBar::valueChanged, this, &FrozenColumnTable::placeHeadingWidgets);
}

// Makes one part, holding `count` columns from the overall column `firstColumn` on. Both scroll
// bars matter to the caller: the vertical one is off here, and the constructor turns it on for the
// right part only, so a single bar serves both.
QTableWidget *FrozenColumnTable::createTable(qsizetype firstColumn, qsizetype count) {
    auto *table = new QTableWidget(0, int(count), this);
    table->setStyleSheet(tableStyle());
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->verticalHeader()->hide();
    // Fixed row heights keep the two parts level; rows sized to their contents could differ
    // between them.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight_);
    QHeaderView *header = table->horizontalHeader();
    header->setFixedHeight(rowHeight_);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    for (qsizetype i = 0; i < count; ++i) {
        auto *item = new QTableWidgetItem(columns_[firstColumn + i].heading);
        item->setTextAlignment(alignmentOf(int(firstColumn + i)));
        table->setHorizontalHeaderItem(int(i), item);
    }
    // Qt reports the column within this part, so the offset is added back: with 2 frozen columns,
    // section 1 of the right part is column 3.
    connect(table, &QTableWidget::cellClicked, this,
            [this, firstColumn](int row, int section) { Q_EMIT cellClicked(row, int(firstColumn) + section); });
    connect(header, &QHeaderView::sectionClicked, this, [this, firstColumn](int section) {
        const int column = int(firstColumn) + section;
        if (columns_[column].sortable)
            Q_EMIT headingClicked(column);
    });
    return table;
}

QTableWidget *FrozenColumnTable::tableOf(int column) const { return column < frozenColumns_ ? frozen_ : scrolling_; }

// The reverse of the offset added in the click handlers: with 2 frozen columns, column 3 is
// section 1 of the right part.
int FrozenColumnTable::sectionOf(int column) const {
    return column < frozenColumns_ ? column : column - frozenColumns_;
}

Qt::Alignment FrozenColumnTable::alignmentOf(int column) const {
    // A column's own setting gives only the horizontal side; vertical centring is added for it
    // here.
    if (columns_[column].alignment)
        return columns_[column].alignment | Qt::AlignVCenter;
    return column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

// Both parts must get the same row count, since rowCount() asks only the frozen one and the linked
// scroll bars rely on equal ranges.
void FrozenColumnTable::setRows(const QList<QList<Cell>> &rows) {
    frozen_->setRowCount(int(rows.size()));
    scrolling_->setRowCount(int(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Cells beyond the last column are ignored.
        for (qsizetype c = 0; c < std::min(rows[r].size(), columns_.size()); ++c) {
            const Cell &cell = rows[r][c];
            auto *item = new QTableWidgetItem(cell.text);
            // Enabled alone: the cell is drawn in normal colours but can be neither selected nor
            // edited.
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(alignmentOf(int(c)));
            if (cell.color.isValid())
                item->setForeground(cell.color);
            if (cell.bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            // The table takes ownership of the item and deletes the one it replaces.
            tableOf(int(c))->setItem(int(r), sectionOf(int(c)), item);
        }
    }
    placeEmptyText();
}

void FrozenColumnTable::setCellWidget(int row, int column, QWidget *widget) {
    tableOf(column)->setCellWidget(row, sectionOf(column), widget);
}

QWidget *FrozenColumnTable::cellWidget(int row, int column) const {
    return tableOf(column)->cellWidget(row, sectionOf(column));
}

void FrozenColumnTable::setHeadingWidget(int column, QWidget *widget) {
    // The text is blanked so that it does not show around or behind the widget.
    tableOf(column)->horizontalHeaderItem(sectionOf(column))->setText(QString());
    widget->setParent(tableOf(column)->horizontalHeader()->viewport());
    // setParent() hides a widget, so it has to be shown again.
    widget->show();
    // The list holds plain pointers and is walked on every placement, so a heading widget must
    // live as long as the table.
    headingWidgets_.append({column, widget});
    placeHeadingWidgets();
}

// A header does not lay out widgets itself, so each is set over its section by hand. This has to
// run after anything that moves sections: sideways scrolling, new column widths or a newly added
// widget. Positions turn negative as columns scroll off to the left, and the viewport clips them.
void FrozenColumnTable::placeHeadingWidgets() {
    for (const auto &[column, widget] : headingWidgets_) {
        const QHeaderView *header = tableOf(column)->horizontalHeader();
        const int section = sectionOf(column);
        widget->setGeometry(header->sectionViewportPosition(section), 0, header->sectionSize(section), rowHeight_);
    }
}

void FrozenColumnTable::setEmptyText(const QString &text) {
    empty_->setText(text);
    placeEmptyText();
}

// isHidden() tells whether the label itself was hidden, so the answer is right even before the
// table is on screen.
QString FrozenColumnTable::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

void FrozenColumnTable::setSingleLineCells() {
    for (QTableWidget *table : {frozen_, scrolling_}) {
        table->setWordWrap(false);
        table->setTextElideMode(Qt::ElideRight);
    }
}

// Called whenever the rows, the text or the size change. The label is no part of the layout, so it
// is placed by hand one row high, just under the headings, and raised above both parts.
void FrozenColumnTable::placeEmptyText() {
    empty_->setVisible(rowCount() == 0 && !empty_->text().isEmpty());
    empty_->setGeometry(0, rowHeight_, width(), rowHeight_);
    empty_->raise();
}

void FrozenColumnTable::setSortIndicator(int column, bool ascending) {
    sortColumn_ = column;
    sortAscending_ = ascending;
    // Every heading is rewritten from its stored text, which also removes the arrow from the
    // column sorted before.
    for (int c = 0; c < columns_.size(); ++c) {
        const QString arrow = c != column ? QString() : ascending ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        tableOf(c)->horizontalHeaderItem(sectionOf(c))->setText(columns_[c].heading + arrow);
    }
}

QString FrozenColumnTable::text(int row, int column) const {
    const QTableWidgetItem *item = tableOf(column)->item(row, sectionOf(column));
    // A cell that was never filled has no item and reads as empty.
    return item ? item->text() : QString();
}

int FrozenColumnTable::rowCount() const { return frozen_->rowCount(); }

QString FrozenColumnTable::heading(int column) const {
    return tableOf(column)->horizontalHeaderItem(sectionOf(column))->text();
}

// The point is in viewport coordinates and follows sideways scrolling: a section at 120, 80 wide,
// in rows 40 high gives (160, 20).
std::pair<QWidget *, QPoint> FrozenColumnTable::headingAt(int column) const {
    QHeaderView *header = tableOf(column)->horizontalHeader();
    const int section = sectionOf(column);
    return {header->viewport(),
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, rowHeight_ / 2)};
}

std::pair<QWidget *, QPoint> FrozenColumnTable::cellAt(int row, int column) const {
    QTableWidget *table = tableOf(column);
    const QRect cell = table->visualRect(table->model()->index(row, sectionOf(column)));
    return {table->viewport(), cell.center()};
}

QScrollBar *FrozenColumnTable::verticalScrollBar() const { return scrolling_->verticalScrollBar(); }

void FrozenColumnTable::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutColumns();
    placeEmptyText();
}

void FrozenColumnTable::layoutColumns() {
    // Below the minimum width the flexible columns keep the share they had at it and the table
    // scrolls; above it they take all the spare room.
    int fixed = 0;
    int flexibleCount = 0;
    for (const Column &column : columns_) {
        fixed += column.width;
        flexibleCount += column.width == 0 ? 1 : 0;
    }
    // With a minimum of 500 and columns of 100, 0 and 0, a table 300 wide gives the flexible ones
    // (500 - 100) / 2 = 200 each and scrolls; at 700 they get 300 each. The inner max stops fixed
    // widths beyond the total from giving a negative share.
    const int flexible = flexibleCount == 0 ? 0 : std::max(0, std::max(width(), minimumWidth_) - fixed) / flexibleCount;
    int frozenWidth = 0;
    for (int c = 0; c < columns_.size(); ++c) {
        const int w = columns_[c].width == 0 ? flexible : columns_[c].width;
        tableOf(c)->setColumnWidth(sectionOf(c), w);
        if (c < frozenColumns_)
            frozenWidth += w;
    }
    // The frozen part is exactly as wide as its columns, which leaves the rest of the row to the
    // scrolling part.
    frozen_->setFixedWidth(frozenWidth);
    placeHeadingWidgets();
}
