#pragma once

#include <QWidget>

class Navigator;
class QStackedWidget;

// The root application: the one navigation stack of every screen, starting at "/".
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    static QString title();
    static QString initialRoute() { return QStringLiteral("/"); }

    [[nodiscard]] Navigator &navigator() const { return *navigator_; }

private:
    QStackedWidget *stack_;
    Navigator *navigator_;
};
