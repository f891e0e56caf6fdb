/*
 * Builds a list row from two stacked labels and a widget supplied by the caller, with everything
 * parented to the returned entry.
 */
#include "components/list_entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "utils/text_style.h"

namespace {
const QColor subtitleGrey(0x75, 0x75, 0x75);
}

QWidget *listEntry(const QString &title, const QString &subtitle, QWidget *trailing) {
    auto *entry = new QWidget;
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 6, 16, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, entry);
    titleLabel->setObjectName(QStringLiteral("entryTitle"));
    setTextStyle(titleLabel, 14);
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new QLabel(subtitle, entry);
    subtitleLabel->setObjectName(QStringLiteral("entrySubtitle"));
    setTextStyle(subtitleLabel, 12, false, subtitleGrey);
    texts->addWidget(subtitleLabel);
    // A stretch of 1 against 0 gives the spare width to the texts and keeps the trailing widget at
    // the end.
    row->addLayout(texts, 1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    return entry;
}
