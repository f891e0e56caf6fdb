/*
 * Loads the tag tree from the server and shows each root as a heading with its children as
 * buttons, at most one of which a click leaves chosen per root. The chosen ids live in a list
 * owned by the caller, which clicks and resetAll edit in place. After either, the buttons are
 * restyled from that list and then selectionChanged is emitted, so listeners find the list already
 * updated.
 */
#include "pages/jizhang/tag_choose.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "registry.h"
#include "service/http_service.h"
#include "utils/clear_layout.h"
#include "utils/guarded.h"
#include "utils/text_style.h"
#include "widgets/flow_layout.h"

namespace {

const QColor blueAccent(0x44, 0x8A, 0xFF);
const QColor deepOrange(0xFF, 0x57, 0x22);
const QColor blue(0x21, 0x96, 0xF3);

// Goes through QVariant so that an id sent as a number or as numeric text is read alike; a missing
// id gives 0.
qint64 idOf(const QJsonValue &tag) { return tag[QStringLiteral("id")].toVariant().toLongLong(); }

void showSelected(QPushButton *button, bool selected) {
    button->setProperty("selected", selected);
    button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                    " border-radius: 4px; padding: 0 12px; font-size: 12px; }")
                                         .arg(blue.name())
                                   : QStringLiteral("QPushButton { background: transparent; color: black; border: none;"
                                                    " padding: 0 12px; font-size: 12px; }"));
}

QPushButton *childButton(const QJsonObject &child, QWidget *parent) {
    auto *button = new QPushButton(child.value(QStringLiteral("name")).toString(), parent);
    button->setObjectName(QStringLiteral("tagChoice"));
    // showSelection reads this property back to match the button with the selection.
    button->setProperty("tagId", idOf(child));
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The list behind `selection` is borrowed and must outlive this widget. Loading starts last, once
// groups_ is in the layout for redraw to fill.
TagChoose::TagChoose(QList<qint64> *selection, QWidget *parent)
    : QWidget(parent), selection_(selection), groups_(new QVBoxLayout) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *heading = new QLabel(QStringLiteral("标签选择"), this);
    heading->setAlignment(Qt::AlignCenter);
    setTextStyle(heading, 16, true, blueAccent);
    layout->addWidget(heading);
    layout->addSpacing(20);
    groups_->setContentsMargins(0, 0, 0, 0);
    groups_->setSpacing(0);
    layout->addLayout(groups_);
    loadData();
}

void TagChoose::resetAll() {
    selection_->clear();
    showSelection();
    Q_EMIT selectionChanged();
}

// Works as a toggle within one root. With children 11, 12 and 13 and a selection of {11, 21},
// choosing 12 drops 11 and gives {21, 12}; choosing 12 again gives {21}. Ids of other roots stay.
void TagChoose::choose(QList<qint64> &selection, const QJsonObject &root, qint64 id) {
    if (selection.removeAll(id) > 0)
        return;
    for (const QJsonValue &child : root.value(QStringLiteral("children")).toArray())
        selection.removeAll(idOf(child));
    selection.append(id);
}

QCoro::Task<> TagChoose::loadData() {
    const QJsonValue tree =
        co_await guarded(this, [] { return Registry::find<HttpService>().get(QStringLiteral("/jizhang/tags/tree")); });
    tree_ = tree.toArray();
    redraw();
    Q_EMIT loaded();
}

void TagChoose::redraw() {
    clearLayout(groups_);
    for (const QJsonValue &value : tree_) {
        const QJsonObject root = value.toObject();
        auto *group = new QWidget(this);
        group->setObjectName(QStringLiteral("tagGroup"));
        auto *layout = new QVBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 10);
        layout->setSpacing(8);
        auto *name = new QLabel(root.value(QStringLiteral("name")).toString(), group);
        setTextStyle(name, 14, true, deepOrange);
        layout->addWidget(name);
        auto *buttons = new QWidget(group);
        auto *flow = new FlowLayout(1, 1, buttons);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QJsonValue &child : root.value(QStringLiteral("children")).toArray()) {
            const qint64 id = idOf(child);
            QPushButton *button = childButton(child.toObject(), buttons);
            // The lambda keeps its own copy of the root, so a click knows the sibling tags without
            // looking them up in tree_.
            connect(button, &QPushButton::clicked, this, [this, root, id] {
                choose(*selection_, root, id);
                showSelection();
                Q_EMIT selectionChanged();
            });
            flow->addWidget(button);
        }
        layout->addWidget(buttons);
        groups_->addWidget(group);
    }
    // New buttons have no selected look yet; this marks ids that were in the list before the tree
    // arrived. An id without a button stays in the list unseen.
    showSelection();
}

void TagChoose::showSelection() {
    // Goes over all the buttons, since choosing one tag may have dropped a sibling.
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("tagChoice")))
        showSelected(button, selection_->contains(button->property("tagId").toLongLong()));
}
