/*
 * Shows a short notice line that can open a longer text. The constructor builds the row and keeps
 * the detail, and a left-button release later pushes a new ShowHtmlContent page made from it onto
 * the Navigator.
 */
#include "components/notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "components/show_html_content.h"
#include "navigator.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"

MessageTips::MessageTips(const QString &title, const QString &detail, const QIcon &icon, QWidget *parent)
    : QWidget(parent), detail_(detail) {
    if (title.isEmpty()) {
        // Hidden, a layout gives it neither room nor the spacing around it.
        hide();
        // No row is built, so an untitled notice has no children even if it is shown later.
        return;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.isNull() ? iconPixmap(IconKind::Tips, 15, theme::tips) : icon.pixmap(15, 15));
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("tipsTitle"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: %1;").arg(theme::tips.name()));
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    // The hand cursor depends on the same condition as the release handler: a detail to open.
    if (!detail.isEmpty())
        setCursor(Qt::PointingHandCursor);
}

void MessageTips::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || detail_.isEmpty())
        return;
    Registry::find<Navigator>().push(new ShowHtmlContent(detail_));
}
