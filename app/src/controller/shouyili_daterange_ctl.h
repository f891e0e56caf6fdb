#pragma once

#include <QObject>
#include <QString>

// The date range the returns charts share ("yyyy-MM-dd" texts, "" for open).
class ShouyiliDateRangeController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString beginDate;
    QString endDate;
};
