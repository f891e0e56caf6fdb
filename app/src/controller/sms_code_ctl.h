#pragma once

#include <QObject>
#include <QString>

// What the login screen and the SMS code input share: the number, the code, and whether a code
// has been requested.
class SmsCodeController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString mobile;
    QString code;
    bool codeRequested = false;
};
