#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QLabel;
class QScrollBar;
class QTableWidget;
class QWidget;

// A table whose first column (or first few) stays in place while the others scroll sideways when
// the table is narrower than its minimum width; rows that do not fit its height scroll up and down
// in both parts together. Cells show texts, or widgets their owner puts in them (fields, buttons).
// Numeric columns can carry a sort arrow; the table only reports heading and cell clicks, its owner
// orders the rows.
class FrozenColumnTable : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int width = 0;  // 0: takes the room the fixed columns leave
        bool sortable = true;
        Qt::Alignment alignment = {};  // none: the first column left, the others centred
    };
    struct Cell {
        QString text;
        QColor color = {};  // invalid: the usual text colour
        bool bold = false;
    };

    // The first `frozenColumns` columns stay in place.
    FrozenColumnTable(QList<Column> columns, int minimumWidth, int rowHeight, QWidget *parent = nullptr,
                      int frozenColumns = 1);

    void setRows(const QList<QList<Cell>> &rows);
    // Shows `widget` in a cell of the rows set last, over its text; the table owns it.
    void setCellWidget(int row, int column, QWidget *widget);
    [[nodiscard]] QWidget *cellWidget(int row, int column) const;
    // Shows `widget` in place of the heading text of `column`; it moves with its column.
    void setHeadingWidget(int column, QWidget *widget);
    // The text shown under the headings while the table has no rows ("" shows nothing).
    void setEmptyText(const QString &text);
    [[nodiscard]] QString emptyText() const;
    // Each cell on one line, a text too long for its column cut with an ellipsis.
    void setSingleLineCells();
    void setSortIndicator(int column, bool ascending);
    [[nodiscard]] QString text(int row, int column) const;
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] QString heading(int column) const;
    // The widget that shows the heading of `column` and the centre of the heading in it, to click.
    [[nodiscard]] std::pair<QWidget *, QPoint> headingAt(int column) const;
    // The widget that shows the cell and the cell's centre in it, to click.
    [[nodiscard]] std::pair<QWidget *, QPoint> cellAt(int row, int column) const;
    // The scroll bar that moves the rows of both parts.
    [[nodiscard]] QScrollBar *verticalScrollBar() const;

Q_SIGNALS:
    // The heading of a sortable column was clicked.
    void headingClicked(int column);
    void cellClicked(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QTableWidget *createTable(qsizetype firstColumn, qsizetype count);
    [[nodiscard]] QTableWidget *tableOf(int column) const;
    [[nodiscard]] int sectionOf(int column) const;
    [[nodiscard]] Qt::Alignment alignmentOf(int column) const;
    void followScrolling();
    void layoutColumns();
    void placeEmptyText();
    void placeHeadingWidgets();

    QList<Column> columns_;
    int frozenColumns_;
    QList<std::pair<int, QWidget *>> headingWidgets_;
    int minimumWidth_;
    int rowHeight_;
    QTableWidget *frozen_;
    QWidget *frozenFoot_;  // keeps the frozen rows level with the others above a sideways scroll bar
    QTableWidget *scrolling_;
    QLabel *empty_;
    int sortColumn_ = -1;
    bool sortAscending_ = false;
};
