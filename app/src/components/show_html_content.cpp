/*
 * Builds the whole notice page in its constructor: an app bar, the caller's HTML taking the
 * remaining height, and a button that sends the navigator back.
 */
#include "components/show_html_content.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "navigator.h"
#include "registry.h"

ShowHtmlContent::ShowHtmlContent(const QString &html, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("系统公告")));

    auto *text = new QTextBrowser(this);
    text->setObjectName(QStringLiteral("noticeHtml"));
    text->setFrameShape(QFrame::NoFrame);
    // A clicked link must not replace the notice with its target.
    text->setOpenLinks(false);
    text->document()->setDocumentMargin(20);
    // Set before setHtml(), because a default style sheet has no effect on content already in the
    // document.
    text->document()->setDefaultStyleSheet(QStringLiteral("p { word-spacing: 10px; }"));
    text->setHtml(html);
    layout->addWidget(text, 1);

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("noticeBack"));
    back->setMinimumHeight(40);
    connect(back, &QPushButton::clicked, this, [] { Registry::find<Navigator>().back(); });
    layout->addWidget(back);
}
