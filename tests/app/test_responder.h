#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <utility>

// A tiny HTTP server on loopback for the client's transport cases: it records each request as it
// came (headers in their order) and answers with the reply set for it, or not at all.
class TestResponder : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        [[nodiscard]] QByteArray header(const QByteArray &name) const;
        [[nodiscard]] qsizetype indexOf(const QByteArray &name) const;
    };

    TestResponder();

    // The next replies: HTTP status and body (a JSON envelope unless said otherwise).
    void reply(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
    void replyEnvelope(const QByteArray &envelope) { reply(200, envelope); }
    // The envelope for requests to one path (without the query); others get the reply above.
    void replyEnvelopeFor(const QByteArray &path, const QByteArray &envelope) { envelopes_[path] = envelope; }
    [[nodiscard]] qsizetype count(const QByteArray &path) const;
    // Accept requests but never answer them.
    void stall() { stalled_ = true; }

    [[nodiscard]] QString baseUrl() const;
    QList<Request> requests;

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer server_;
    QByteArray status_ = "200 OK";
    QByteArray body_ = R"({"code":200,"data":null})";
    QByteArray contentType_ = "application/json";
    bool stalled_ = false;
    QHash<QByteArray, QByteArray> envelopes_;
};
