#pragma once

class QFrame;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

// Frames the screens made of cards share (index, strategy and account screens).

// One vertically scrolling column of cards on the page's background.
struct CardColumn {
    QScrollArea *scroll;
    QVBoxLayout *column;
};
CardColumn createCardColumn();

// Gives `page` the app bar `title` over one vertically scrolling column of cards, and returns
// that column.
QVBoxLayout *createScrollingPage(QWidget *page, const QString &title);

// The "业绩表现" card: its title carries an orange help icon that shows, when tapped, how the
// returns were computed; `chart` is its content.
QFrame *createShouyiCard(QWidget *chart);
