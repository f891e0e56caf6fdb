#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTextBrowser;
class SettingValueHtmlState;

// A page showing one settings text of the backend as HTML under a title. "确认" closes it with
// the result true (the login screen takes that as accepting the terms); the back arrow gives none.
class SettingValueHtml : public QWidget {
    Q_OBJECT
public:
    SettingValueHtml(const QString &settingKey, const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] SettingValueHtmlState &state() const { return *state_; }

private:
    QWidget *buildBottomBar();
    void redraw();

    SettingValueHtmlState *state_;
    QStackedWidget *body_;
    QWidget *busy_;
    QLabel *error_;
    QTextBrowser *text_;
};
