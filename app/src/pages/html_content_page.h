#pragma once

#include "components/show_setting_html.h"

// The three settings text pages. Each only names its settings key and title, so they share one
// file rather than three near-empty pairs.

// Route "/about_us".
class AboutUs : public SettingValueHtml {
    Q_OBJECT
public:
    explicit AboutUs(QWidget *parent = nullptr);
};

// Route "/user_policy".
class PrivatePolicy : public SettingValueHtml {
    Q_OBJECT
public:
    explicit PrivatePolicy(QWidget *parent = nullptr);
};

// Route "/user_agreement".
class UserAgreement : public SettingValueHtml {
    Q_OBJECT
public:
    explicit UserAgreement(QWidget *parent = nullptr);
};
