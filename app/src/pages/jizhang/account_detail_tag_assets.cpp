/*
 * Shows an account's assets by tag: a row of root tags, a ring of group shares, a row of child
 * tags and a list of assets with a bar for each share. Taps and the eye go to
 * AccountTagAssetsViewState, whose changed signal leads back to redraw, which refreshes these
 * parts from the state. Tag buttons are kept while their tags stay the same, whereas the asset
 * rows are built anew each time.
 */
#include "pages/jizhang/account_detail_tag_assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/list_entry.h"
#include "components/ring_chart.h"
#include "pages/jizhang/account_detail_tag_assets_state.h"
#include "utils/clear_layout.h"
#include "utils/icons.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "utils/utils.h"

namespace {

constexpr int tagRowHeight = 40;
const QColor blue(0x21, 0x96, 0xF3);
const QColor lightBlue(0xBB, 0xDE, 0xFB);

// The thin bar under an asset, filled to its share.
class ShareBar : public QWidget {
public:
    // Clamping keeps the fill inside the widget: 1.2 fills the bar and −0.1 leaves it empty. A
    // share of 0.25 on a bar 200 wide paints 50 pixels.
    explicit ShareBar(double share) : share_(std::clamp(share, 0.0, 1.0)) {
        setObjectName(QStringLiteral("shareBar"));
        setFixedHeight(3);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), lightBlue);
        p.fillRect(QRectF(0, 0, width() * share_, height()), blue);
    }

private:
    double share_;
};

QPushButton *tagButton(const QString &name) {
    auto *button = new QPushButton(name);
    button->setObjectName(QStringLiteral("tagButton"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; padding: 4px 10px;"
                                         " font-size: 12px; font-weight: bold; color: black; background: none; }"
                                         "QPushButton:checked { color: white; background: %1; }")
                              .arg(blue.name()));
    return button;
}

QList<RingSlice> slicesOf(const QList<QJsonObject> &groups) {
    QList<RingSlice> slices;
    slices.reserve(groups.size());
    for (const QJsonObject &group : groups)
        slices.append({AccountTagAssetsViewState::groupLabel(group), getDoubleFrom(group.value(QStringLiteral("rate")))});
    return slices;
}

}  // namespace

AccountTagAssetsView::AccountTagAssetsView(const QString &accountId, QWidget *parent)
    : QWidget(parent), state_(new AccountTagAssetsViewState(accountId, this)) {
    setObjectName(QStringLiteral("tagAssetsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Sets roots_.buttons through the reference parameter. Both tag rows must be created before
    // the first redraw, which fills these layouts.
    layout->addWidget(createTagRow(QStringLiteral("rootRow"), roots_.buttons));
    layout->addSpacing(20);
    ring_ = new RingChart({.holeRadius = 40, .thickness = 40, .sectionGap = 5, .nearLabel = 1.6, .farLabel = 2.0,
                           .edges = false, .animationMs = 150});
    ring_->setObjectName(QStringLiteral("tagRing"));
    ring_->setFixedHeight(ringHeight);
    layout->addWidget(ring_);
    layout->addSpacing(20);
    layout->addWidget(createTagRow(QStringLiteral("childRow"), children_.buttons));
    layout->addSpacing(20);

    auto *header = new QHBoxLayout;
    auto *sign = new QLabel(this);
    sign->setPixmap(iconPixmap(IconKind::Assessment, 20, theme::primary));
    header->addWidget(sign);
    auto *title = new QLabel(QStringLiteral("资产明细"), this);
    setTextStyle(title, 14, true);
    header->addWidget(title);
    header->addStretch();
    eye_ = new QToolButton(this);
    eye_->setObjectName(QStringLiteral("tagAssetsEye"));
    eye_->setAutoRaise(true);
    eye_->setCursor(Qt::PointingHandCursor);
    connect(eye_, &QToolButton::clicked, state_, &AccountTagAssetsViewState::toggleEye);
    header->addWidget(eye_);
    layout->addLayout(header);

    auto *rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("tagAssetRows"));
    // fillRows clears this layout on each redraw, so a widget meant to last belongs in the outer
    // layout.
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout->addWidget(rows);

    connect(state_, &AccountTagAssetsViewState::changed, this, &AccountTagAssetsView::redraw);
    // Draws the state as it stands, then starts the load; changed is already connected, so the
    // result reaches redraw.
    redraw();
    state_->loadTagsData();
}

QWidget *AccountTagAssetsView::createTagRow(const QString &objectName, QHBoxLayout *&buttons) {
    auto *strip = new QWidget;
    buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(objectName);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(tagRowHeight);
    // The card's white shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns auto-fill on for the strip.
    strip->setAutoFillBackground(false);
    return scroll;
}

// Serves both rows, with tap as the state's method for the row being filled. Buttons are rebuilt
// only when the tags differ from those they were made for, so the index each button captured stays
// valid; otherwise only the check marks move.
void AccountTagAssetsView::fillTagRow(TagRow &row, const QList<QJsonObject> &tags, qsizetype selected,
                                      void (AccountTagAssetsViewState::*tap)(qsizetype)) {
    if (tags != row.tags) {
        row.tags = tags;
        clearLayout(row.buttons);
        for (qsizetype i = 0; i < tags.size(); ++i) {
            QPushButton *button = tagButton(tags[i].value(QStringLiteral("name")).toString());
            // Its look follows the state, not the press: the redraw marks the chosen one.
            connect(button, &QPushButton::clicked, this, [this, button, tap, i] {
                // A checkable button has already flipped when clicked arrives, so this flips it
                // back before the state is told. With tag 0 chosen and tag 2 pressed, 2 is
                // unchecked again here and gets its mark from the loop below once the state
                // reports 2 as selected.
                button->setChecked(!button->isChecked());
                (state_->*tap)(i);
            });
            row.buttons->addWidget(button);
        }
        // Keeps the buttons to the left. It must come after them, because the loop below takes
        // layout item i to be the button of tag i and uses the cast result without a null check.
        row.buttons->addStretch();
    }
    // Runs even when the buttons were kept. A selected index outside the list, such as -1, leaves
    // them all unchecked.
    for (qsizetype i = 0; i < tags.size(); ++i)
        qobject_cast<QPushButton *>(row.buttons->itemAt(int(i))->widget())->setChecked(i == selected);
}

void AccountTagAssetsView::fillRows() {
    clearLayout(rows_);
    const QList<QJsonObject> &rows = state_->rows();
    if (rows.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("查无数据"));
        empty->setObjectName(QStringLiteral("noTagAssets"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 12, 0, 12);
        setTextStyle(empty, 14);
        rows_->addWidget(empty);
        // Without assets the message stands alone, and the spacing around the list is left out.
        return;
    }
    rows_->addSpacing(10);
    for (const QJsonObject &row : rows) {
        auto *amount = new QLabel(AccountTagAssetsViewState::amountText(row));
        amount->setObjectName(QStringLiteral("assetAmount"));
        setTextStyle(amount, 13);
        rows_->addWidget(listEntry(row.value(QStringLiteral("name")).toString(),
                                   AccountTagAssetsViewState::shareText(row.value(QStringLiteral("rate"))), amount));
        auto *bar = new QWidget;
        auto *inset = new QHBoxLayout(bar);
        inset->setContentsMargins(10, 0, 10, 0);
        // The same rate feeds the share text and the bar: 0.25 fills a quarter of the width left
        // between the insets.
        inset->addWidget(new ShareBar(getDoubleFrom(row.value(QStringLiteral("rate")))));
        rows_->addWidget(bar);
    }
    rows_->addSpacing(50);
}

// Passes each tag row its own tags, selection and tap method. The asset rows are refilled here
// too, so a toggled eye reaches the amounts through the same path as newly loaded data.
void AccountTagAssetsView::redraw() {
    fillTagRow(roots_, state_->roots(), state_->selectedRoot(), &AccountTagAssetsViewState::tapRoot);
    fillTagRow(children_, state_->children(), state_->selectedChild(), &AccountTagAssetsViewState::tapChild);
    ring_->setSlices(slicesOf(state_->groups()));
    eye_->setIcon(icon(state_->eyeShown() ? IconKind::Eye : IconKind::EyeOff, 18, theme::text));
    fillRows();
}
