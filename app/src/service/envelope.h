#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// What a backend reply body says: {code, message, data[, has_next]}. Qt Core only; HttpService
// acts on it (toast, login page) and hands the value to the caller.
struct Envelope {
    enum class Outcome {
        Value,      // code 200
        NotObject,  // the body is not a JSON object
        LoggedOut,  // code 401
        Refused,    // any other code, or none
    };
    Outcome outcome = Outcome::NotObject;
    // For Value: `data` (null when absent), or the whole envelope of a paged list (has_next set).
    QJsonValue value;
    // For Refused: the message to show the user.
    QString message;

    static Envelope read(const QByteArray &body);
};
