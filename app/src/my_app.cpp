#include "my_app.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "navigator.h"
#include "registry.h"
#include "utils/app_title.h"

MyApp::MyApp(QWidget *parent) : QWidget(parent), stack_(new QStackedWidget(this)) {
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    navigator_ = new Navigator(stack_, this);
    Registry::putUnowned(*navigator_);
    navigator_->toNamed(initialRoute());
}

MyApp::~MyApp() { Registry::remove(*navigator_); }

QString MyApp::title() { return appTitle(); }
