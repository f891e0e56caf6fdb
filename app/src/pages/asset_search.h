#pragma once

#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

class AssetSearchState;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// The security search, opened over the asset form: live suggestions while the user types; the
// page closes with the picked suggestion record, or with nothing when the user goes back.
class AssetSearch : public QWidget {
    Q_OBJECT
public:
    using PickCallback = std::function<void(const std::optional<QJsonObject> &picked)>;

    explicit AssetSearch(QWidget *parent = nullptr);

    // Pushes a search page; `onPicked` gets the picked record, or nothing, when it closes.
    static void open(PickCallback onPicked);

    [[nodiscard]] AssetSearchState &state() const { return *state_; }

private:
    QWidget *buildAppBar();
    QWidget *buildActions();
    QWidget *buildSuggestions();
    QWidget *buildResults();
    QWidget *buildProgress();
    void fillSuggestions();
    void redraw();

    AssetSearchState *state_;
    QLineEdit *query_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QWidget *results_ = nullptr;
    QWidget *progress_ = nullptr;
    QLabel *message_ = nullptr;
    QListWidget *suggestions_ = nullptr;
};
