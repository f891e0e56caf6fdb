/*
 * Collects the bytes of each connection until a whole HTTP request is there, logs it and sends
 * back one response before closing. The log entry is made before any decision about answering, so
 * stalled requests are counted too. It all runs on socket signals and timers, which means a test
 * must keep its event loop turning, and delays must be set before the client connects or sends.
 */
#include "test_responder.h"

#include <QTcpSocket>
#include <QTimer>

QByteArray TestResponder::Request::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    // A missing header and one with an empty value look the same here; indexOf() tells them apart
    // with -1.
    return {};
}

qsizetype TestResponder::Request::indexOf(const QByteArray &name) const {
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TestResponder::TestResponder() {
    // Port 0 lets the system choose a free port, which baseUrl() then reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            if (readDelayMs_ > 0) {
                // With a full read buffer Qt stops taking data from the system, so the rest of a
                // large upload really waits; 0 later lifts the limit.
                socket->setReadBufferSize(64 * 1024);
                QTimer::singleShot(readDelayMs_, socket, [this, socket] {
                    socket->setReadBufferSize(0);
                    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                    // Data that came during the delay has already been signalled while nobody
                    // listened, so it must be read by hand once.
                    readFrom(socket);
                });
            } else {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        }
    });
}

QString TestResponder::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(server_.serverPort()); }

void TestResponder::reply(int status, const QByteArray &body, const QByteArray &contentType) {
    status_ = QByteArray::number(status) + (status == 200 ? " OK" : " Failed");
    body_ = body;
    contentType_ = contentType;
}

void TestResponder::readFrom(QTcpSocket *socket) {
    // Appended in place: a copy of the whole buffer at every read made a large upload quadratic.
    if (!buffers_.contains(socket))
        connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
    QByteArray &buffer = buffers_[socket];
    buffer.append(socket->readAll());
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without the header the text is empty and converts to 0, so the request counts as complete
    // after its head.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    requests.append(request);
    if (stalled_)
        return;
    const QByteArray path = request.target.split('?').first();
    // A scripted path is answered with 200 and JSON, whatever status and type reply() has set.
    const bool scripted = envelopes_.contains(path);
    const QByteArray body = scripted ? envelopes_.value(path) : body_;
    const QByteArray response = "HTTP/1.1 " + (scripted ? QByteArray("200 OK") : status_) + "\r\nContent-Type: " +
                                (scripted ? QByteArray("application/json") : contentType_) + "\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // The response is captured by value, so a later reply() does not change it, and a destroyed
    // socket cancels the timer.
    QTimer::singleShot(answerDelayMs_, socket, [socket, response] {
        socket->write(response);
        socket->disconnectFromHost();
    });
}

QList<TestResponder::Request> TestResponder::requestsTo(const QByteArray &path) const {
    QList<Request> found;
    for (const Request &request : requests)
        if (request.target.split('?').first() == path)
            found << request;
    return found;
}
