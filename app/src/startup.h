#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// The start-up sequence after the application object exists, in its fixed order: window, local
// stores (kept in `dataDir`), services, controllers, root application. Returns the main window.
QCoro::Task<QWidget *> startApplication(QString dataDir);

// Start-up steps that tests run on their own.
QWidget *createMainWindow();
QCoro::Task<> initServices();
void initControllers();
void showMyApp(QWidget *window);
