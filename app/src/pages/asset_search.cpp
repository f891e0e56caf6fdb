/*
 * Shows a search field above a stack of four bodies: blank, busy, message and suggestion list.
 * Typing goes to AssetSearchState, whose changed signal makes redraw choose the body and fill it.
 * Clicking a suggestion hands its record to Navigator::back, which passes it to the callback given
 * to open.
 */
#include "pages/asset_search.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "navigator.h"
#include "pages/asset_search_state.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"

namespace {

// A record with SecurityTypeName "基金" and Name "ABC" reads "【基金】ABC"; a missing field leaves its
// place empty.
QString lineOf(const QJsonObject &suggestion) {
    return QStringLiteral("【") + suggestion.value(QLatin1String("SecurityTypeName")).toString() +
           QStringLiteral("】") + suggestion.value(QLatin1String("Name")).toString();
}

// The layout reparents the child to the box, so child->parentWidget() is the box afterwards. The
// box has no parent until the caller places it.
QWidget *centred(QWidget *child) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

}  // namespace

// state_ is created in the initializer list because buildAppBar connects the query field to it.
AssetSearch::AssetSearch(QWidget *parent) : QWidget(parent), state_(new AssetSearchState(this)) {
    QPalette sheet = palette();
    sheet.setColor(QPalette::Window, theme::card);
    setPalette(sheet);
    // Fills the page with the card colour set above; a plain child widget would otherwise let its
    // parent's background show through.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    body_ = new QStackedWidget(this);
    results_ = buildResults();
    progress_ = buildProgress();
    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("assetSearchMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("font-size: 15px;"));
    message_->setAlignment(Qt::AlignCenter);
    body_->addWidget(results_);
    body_->addWidget(progress_);
    // The stack holds the box around message_, not the label, so redraw has to select
    // message_->parentWidget().
    body_->addWidget(centred(message_));
    body_->addWidget(buildSuggestions());
    layout->addWidget(body_, 1);

    connect(state_, &AssetSearchState::changed, this, &AssetSearch::redraw);
    // Needs every body to exist already; it brings the view in line with the state before the
    // first signal.
    redraw();
}

// onPicked runs once when the page is closed through Navigator::back. It does not run if the push
// is refused because a search page is already on top, or if offAllNamed clears the stack.
void AssetSearch::open(PickCallback onPicked) {
    auto *page = new AssetSearch;
    Registry::find<Navigator>().push(page, [onPicked = std::move(onPicked)](const QVariant &result) {
        // The back arrow calls back() without a result, which arrives as an invalid QVariant and
        // becomes nullopt; a picked record arrives as a QJsonObject.
        if (result.metaType() == QMetaType::fromType<QJsonObject>())
            onPicked(result.toJsonObject());
        else
            onPicked(std::nullopt);
    });
    // Valid even after a refused push, since the navigator then deletes the page later, not at
    // once.
    page->query_->setFocus();
}

QWidget *AssetSearch::buildAppBar() {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("assetSearchBar"));
    bar->setMinimumHeight(48);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border off the child widgets, which would inherit a bare rule.
    bar->setStyleSheet(QStringLiteral("#assetSearchBar { border-bottom: 1px solid %1; }").arg(theme::rule.name()));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("assetSearchBack"));
    back->setIcon(icon(IconKind::Back, 22, theme::text));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [] { Registry::find<Navigator>().back(); });

    query_ = new QLineEdit(bar);
    query_->setObjectName(QStringLiteral("assetSearchQuery"));
    query_->setPlaceholderText(QStringLiteral("搜索"));
    query_->setFrame(false);
    query_->setStyleSheet(QStringLiteral("font-size: 16px; background: transparent;"));
    // textChanged also fires for changes made in code, so the clear button reaches setQuery with
    // an empty text.
    connect(query_, &QLineEdit::textChanged, state_, &AssetSearchState::setQuery);
    connect(query_, &QLineEdit::returnPressed, state_, &AssetSearchState::submit);

    layout->addWidget(back);
    layout->addWidget(query_, 1);
    // Must follow the creation of query_, which buildActions connects to.
    layout->addWidget(buildActions());
    return bar;
}

QWidget *AssetSearch::buildActions() {
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("assetSearchClear"));
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(QStringLiteral("清除"));
    clear->setAutoRaise(true);
    clear->setStyleSheet(QStringLiteral("font-size: 22px;"));
    connect(clear, &QToolButton::clicked, query_, &QLineEdit::clear);
    return clear;
}

QWidget *AssetSearch::buildSuggestions() {
    suggestions_ = new QListWidget;
    suggestions_->setObjectName(QStringLiteral("assetSearchSuggestions"));
    suggestions_->setFrameShape(QFrame::NoFrame);
    suggestions_->setStyleSheet(
        QStringLiteral("QListWidget { font-size: 15px; } QListWidget::item { padding: 12px 16px; border-bottom: 1px solid %1; }")
            .arg(theme::rule.name()));
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row serves as index into the state's array, which works because fillSuggestions adds
        // one item per suggestion in the same order. Sorting or filtering the list widget would
        // return the wrong record.
        const QJsonObject picked = state_->suggestions().at(suggestions_->row(item)).toObject();
        Registry::find<Navigator>().back(QVariant(picked));
    });
    return suggestions_;
}

QWidget *AssetSearch::buildResults() {
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("assetSearchResults"));
    return empty;
}

QWidget *AssetSearch::buildProgress() {
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("assetSearchProgress"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    return centred(busy);
}

// Clears first, as the list is refilled on each redraw that has suggestions to show.
void AssetSearch::fillSuggestions() {
    suggestions_->clear();
    for (const QJsonValue &suggestion : state_->suggestions())
        suggestions_->addItem(lineOf(suggestion.toObject()));
}

void AssetSearch::redraw() {
    switch (state_->body()) {
    case AssetSearchState::Body::Nothing:
        body_->setCurrentWidget(results_);
        break;
    case AssetSearchState::Body::Waiting:
        body_->setCurrentWidget(progress_);
        break;
    case AssetSearchState::Body::Failed:
        message_->setText(QStringLiteral("Error: ") + state_->errorText());
        body_->setCurrentWidget(message_->parentWidget());
        break;
    case AssetSearchState::Body::Suggestions:
        // A search that succeeded but kept nothing shares the message body with failures, with its
        // own text and no "Error: " prefix.
        if (state_->suggestions().isEmpty()) {
            message_->setText(QStringLiteral("查不到对应的资产"));
            body_->setCurrentWidget(message_->parentWidget());
        } else {
            fillSuggestions();
            body_->setCurrentWidget(suggestions_);
        }
        break;
    }
}
