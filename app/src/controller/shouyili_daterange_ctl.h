#pragma once

#include <QObject>
#include <QString>

// The date range the returns charts share ("yyyy-MM-dd" texts, "" for open): the last one chosen
// in any returns chart or set by a screen as it opens, read by screens when they submit a request.
class ShouyiliDateRangeController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString beginDate;
    QString endDate;

    void updateDate(const QString &begin, const QString &end) {
        beginDate = begin;
        endDate = end;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};
