#include "pages/html_content_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "lanxi_version.h"
#include "utils/text_style.h"

AboutUs::AboutUs(QWidget *parent) : SettingValueHtml(QStringLiteral("about"), QStringLiteral("关于"), parent) {
    // The version is the app's own, so it shows whether or not the backend's text comes.
    auto *version = new QLabel(QStringLiteral("版本：") + QStringLiteral(LANXI_VERSION), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);
    version->setContentsMargins(0, 8, 0, 8);
    setTextStyle(version, 13, false, QColor(Qt::gray));
    // Between the text and the bottom bar.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->count() - 1, version);
}

PrivatePolicy::PrivatePolicy(QWidget *parent)
    : SettingValueHtml(QStringLiteral("privacy"), QStringLiteral("隐私政策"), parent) {}

UserAgreement::UserAgreement(QWidget *parent)
    : SettingValueHtml(QStringLiteral("agreement"), QStringLiteral("用户协议"), parent) {}
