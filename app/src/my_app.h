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
    // What the back arrow does, from the keyboard or the mouse: an open side drawer closes first;
    // else the top page's back arrow is pressed (it may ask before leaving).
    void goBack();

protected:
    // Esc, Alt+Left and the mouse's back button anywhere in the window go back, unless a dialog
    // over the window takes them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStackedWidget *stack_;
    Navigator *navigator_;
};
