#pragma once

#include <QWidget>

// The notice page: "系统公告" over an HTML text across the window, and a "返回" button.
class ShowHtmlContent : public QWidget {
    Q_OBJECT
public:
    explicit ShowHtmlContent(const QString &html, QWidget *parent = nullptr);
};
