#include "pages/html_content_page.h"

AboutUs::AboutUs(QWidget *parent) : SettingValueHtml(QStringLiteral("about"), QStringLiteral("关于"), parent) {}

PrivatePolicy::PrivatePolicy(QWidget *parent)
    : SettingValueHtml(QStringLiteral("privacy"), QStringLiteral("隐私政策"), parent) {}

UserAgreement::UserAgreement(QWidget *parent)
    : SettingValueHtml(QStringLiteral("agreement"), QStringLiteral("用户协议"), parent) {}
