#pragma once

#include <QString>

class QWidget;
class QFrame;

// Pieces shared by the card views: the white card frame and its head row.
QFrame *styleAsCard(QFrame *card);
// The thin grey line under a card's head.
QFrame *horizontalRule(QWidget *parent);
QWidget *cardHeadRow(const QString &title, QWidget *titleView = nullptr);
