/*
 * Builds one checkable button per label and puts them in a QButtonGroup under the label's index as
 * id. The group, exclusive by default, unchecks the old button when another is checked. Reading
 * and setting the selection go through it, so no index is stored separately.
 */
#include "widgets/joined_toggle_buttons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include "utils/theme.h"

JoinedToggleButtons::JoinedToggleButtons(const QStringList &labels, int selected, int fontSize, QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString primary = theme::primary.name();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("toggle%1").arg(i));
        button->setText(labels[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString radius = i == 0 ? QStringLiteral("border-top-left-radius: 4px; border-bottom-left-radius: 4px;")
                               : i == labels.size() - 1
                                   ? QStringLiteral("border-top-right-radius: 4px; border-bottom-right-radius: 4px;")
                                   : QString();
        // Buttons after the first drop their left border, so neighbours share a single 1px line.
        button->setStyleSheet(QStringLiteral("QToolButton { font-size: %1px; padding: 4px 8px; color: %2; "
                                             "border: 1px solid %2; %3 %4 background: white; }"
                                             "QToolButton:checked { color: white; background: %2; }")
                                  .arg(QString::number(fontSize), primary, radius,
                                       i > 0 ? QStringLiteral("border-left: none;") : QString()));
        group_->addButton(button, int(i));
        row->addWidget(button);
    }
    setSelected(selected);
    // idClicked follows clicks, not setChecked, which is why setSelected stays silent.
    connect(group_, &QButtonGroup::idClicked, this, &JoinedToggleButtons::pressed);
}

// Gives -1 while no button is checked, as with an empty label list.
int JoinedToggleButtons::selected() const { return group_->checkedId(); }

void JoinedToggleButtons::setSelected(int index) {
    // An index without a button gives null here, and the current choice stays.
    if (QAbstractButton *button = group_->button(index))
        button->setChecked(true);
}
