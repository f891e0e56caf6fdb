/*
 * Shows the invitation lines and the contact image in a scrolling page. A long press and the
 * context menu share one save action, which does not copy the label's pixmap but renders the image
 * resource again through imageBytes, at a larger size, and passes the PNG bytes to saveLocalImage.
 */
#include "pages/feedback.h"

#include <QBuffer>
#include <QIcon>
#include <QScrollArea>

#include "components/layout/app_bar.h"
#include "utils/save_image.h"
#include "utils/theme.h"
#include "widgets/context_menu.h"
#include "widgets/long_press.h"

namespace {

// Shown at this size; saved at twice it, sharp enough for a phone to scan.
const QSize imageSize(300, 400);

QLabel *invitationLine(const QString &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(theme::primary.name()));
    return label;
}

}  // namespace

FeedBackPage::FeedBackPage(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("交流与反馈")));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildContent());
    layout->addWidget(scroll, 1);
}

QWidget *FeedBackPage::buildContent() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    for (const QString &line : {QStringLiteral("欢迎加入交流群"), QStringLiteral("与一群志同道合的人一起"),
                                QStringLiteral("一个人或许走的快，一群人才能走的远"), QStringLiteral("欢迎您的意见与建议")})
        column->addWidget(invitationLine(line));
    column->addSpacing(10);  // 20 in all after the last line

    auto *image = new QLabel(content);
    image->setObjectName(QStringLiteral("feedbackImage"));
    // Rendered for the screen's pixel ratio, so the image keeps its 300 by 400 layout size and is
    // still sharp on a dense display.
    image->setPixmap(QIcon(imageResource).pixmap(imageSize, devicePixelRatioF()));
    image->setToolTip(QStringLiteral("长按保存图片"));
    column->addWidget(image, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Captures nothing, as imageBytes is static, so the same lambda can serve both triggers
    // without depending on the page.
    const auto save = [] { saveLocalImage(imageBytes()); };
    connect(new LongPress(image), &LongPress::longPressed, this, save);
    ContextMenu::of(image).add(QStringLiteral("保存图片"), save);
    return content;
}

QByteArray FeedBackPage::imageBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Asks the icon for 600 by 800, twice the shown size; drawing from the resource again avoids
    // enlarging the shown pixels. If no image could be drawn, save writes nothing and the result
    // is empty.
    QIcon(imageResource).pixmap(imageSize * 2).toImage().save(&buffer, "PNG");
    return bytes;
}
