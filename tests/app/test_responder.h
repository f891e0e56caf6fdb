#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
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
    [[nodiscard]] qsizetype count(const QByteArray &path) const { return requestsTo(path).size(); }
    // The requests to one path (without the query), in the order they came.
    [[nodiscard]] QList<Request> requestsTo(const QByteArray &path) const;
    // Accept requests but never answer them.
    void stall() { stalled_ = true; }
    // Answer each request this long after it arrived.
    void answerAfter(int ms) { answerDelayMs_ = ms; }
    // Read nothing from a new connection for this long, so a large request body waits in the
    // socket buffers, as a slow uplink would keep it.
    void readAfter(int ms) { readDelayMs_ = ms; }

    [[nodiscard]] QString baseUrl() const;
    QList<Request> requests;

private:
    void readFrom(QTcpSocket *socket);

    QTcpServer server_;
    QByteArray status_ = "200 OK";
    QByteArray body_ = R"({"code":200,"data":null})";
    QByteArray contentType_ = "application/json";
    bool stalled_ = false;
    int answerDelayMs_ = 0;
    int readDelayMs_ = 0;
    QHash<QByteArray, QByteArray> envelopes_;
    QHash<const QTcpSocket *, QByteArray> buffers_;  // what each connection sent and is not answered yet
};
