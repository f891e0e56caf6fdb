#pragma once

class QFrame;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

// Frames the index screens share.

// Gives `page` the app bar `title` over one vertically scrolling column of cards, and returns
// that column.
QVBoxLayout *createScrollingPage(QWidget *page, const QString &title);

// The "业绩表现" card: its title carries an orange help icon that shows, when tapped, how the
// returns were computed; `chart` is its content.
QFrame *createShouyiCard(QWidget *chart);
