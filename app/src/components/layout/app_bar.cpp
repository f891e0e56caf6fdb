#include "components/layout/app_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "navigator.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"

namespace {

// The back arrow shows only while the bar's page has a page below it, which is known once the
// page is on the stack.
class AppBar : public QWidget {
public:
    explicit AppBar(QToolButton *back) : back_(back) {
        if (Navigator *navigator = Registry::tryFind<Navigator>()) {
            connect(back, &QToolButton::clicked, navigator, [navigator] { navigator->back(); });
            connect(navigator, &Navigator::stackChanged, this, &AppBar::updateBack);
        }
    }

protected:
    void showEvent(QShowEvent *event) override {
        updateBack();
        QWidget::showEvent(event);
    }

private:
    void updateBack() {
        Navigator *navigator = Registry::tryFind<Navigator>();
        back_->setVisible(navigator && navigator->hasPageBelow(this));
    }

    QToolButton *back_;
};

QToolButton *backButton() {
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("appBarBack"));
    button->setIcon(icon(IconKind::Back, 22, theme::text));
    button->setAutoRaise(true);
    button->hide();
    return button;
}

}  // namespace

QWidget *createAppbar(const QString &title, QWidget *leading, QWidget *trailing) {
    QToolButton *back = leading ? nullptr : backButton();
    QWidget *bar = back ? new AppBar(back) : new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(40);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 18px;"));
    // Title and leading control share one cell, so the title stays centred on the whole bar.
    grid->addWidget(label, 0, 0, Qt::AlignCenter);
    grid->addWidget(leading ? leading : back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (trailing)
        grid->addWidget(trailing, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    return bar;
}
