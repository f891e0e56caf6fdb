#include "components/layout/app_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "navigator.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"

namespace {

QWidget *backButton() {
    Navigator *navigator = Registry::tryFind<Navigator>();
    if (!navigator || navigator->depth() < 2)
        return nullptr;
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("appBarBack"));
    button->setIcon(icon(IconKind::Back, 22, theme::text));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, navigator, [navigator] { navigator->back(); });
    return button;
}

}  // namespace

QWidget *createAppbar(const QString &title, QWidget *leading) {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(40);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(4, 0, 4, 0);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 18px;"));
    // Title and leading control share one cell, so the title stays centred on the whole bar.
    grid->addWidget(label, 0, 0, Qt::AlignCenter);
    if (QWidget *start = leading ? leading : backButton())
        grid->addWidget(start, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return bar;
}
