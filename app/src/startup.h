#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// The start-up sequence after the application object exists, in its fixed order: window, local
// stores (kept in `dataDir`), services, controllers, root application, and after the first paint
// the credential store. Returns the main window, or null when the user closed it before start-up
// was done.
QCoro::Task<QWidget *> startApplication(QString dataDir);

// Start-up steps that tests run on their own.
QWidget *createMainWindow();
QCoro::Task<> initServices();
void initControllers();
void showMyApp(QWidget *window);
