/*
 * Accepts connections on a port the system picks, reads each request up to the blank line after
 * its headers, records it, and writes back what the handler returns. The constructor chooses a
 * plain or a TLS listener behind one QTcpServer pointer, so the rest of the code treats both
 * alike. Each accepted socket gets its own buffer and deletes itself after disconnecting.
 * Everything runs from Qt signals, so an event loop must be turning for a request to be answered.
 */
#include "TestHttpServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray dataFile(const char* name)
{
    QFile file(QStringLiteral(TOVAN_ROWS_TEST_DATA "/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer(Handler handler, bool tls, const QHostAddress& address, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , tls_(tls)
{
    if (tls) {
        auto* server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(dataFile("localhost-cert.pem")));
        configuration.setPrivateKey(QSslKey(dataFile("localhost-key.pem"), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        server_ = server;
    } else {
        server_ = new QTcpServer(this);
    }
    server_->listen(address);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several queued connections, so the queue is emptied. With
        // QSslServer a socket enters the queue after its handshake, so accept() can read plain
        // text from it.
        while (QTcpSocket* socket = server_->nextPendingConnection())
            accept(socket);
    });
}

TestHttpServer::~TestHttpServer() = default;

QUrl TestHttpServer::url(const QString& path) const
{
    // The path goes in last: a "%20" inside it would otherwise be taken as a place marker by a
    // later arg().
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(tls_ ? "https" : "http", server_->serverAddress().toString())
                    .arg(server_->serverPort())
                    .arg(path));
}

QSslConfiguration TestHttpServer::trustingConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(QSslCertificate(dataFile("localhost-cert.pem")));
    return configuration;
}

void TestHttpServer::accept(QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    ++openConnections_;
    connect(socket, &QTcpSocket::disconnected, this, [this] { --openConnections_; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        // The head may arrive in pieces, so nothing is parsed until its blank line is there. For
        // "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" the index is 24, and 28 bytes are then dropped.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        buffer->remove(0, end + 4);
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Recorded before the handler runs, so a request that is never answered still shows in
        // requests().
        requests_.append(request);
        const Response response = handler_(request);
        if (response.hang)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
        if (!response.contentType.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // The announced length includes the filler: a 100-byte body with 1000 filler bytes
        // announces 1100.
        head += "Content-Length: " + QByteArray::number(response.body.size() + response.fillerBytes) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->write(response.body);
        bodyBytesSent_ += response.body.size();
        if (response.fillerBytes == 0)
            return socket->disconnectFromHost(); // after what is written has gone out
        // The filler goes out in small paced pieces for as long as the client keeps the
        // connection, so a client that stops reading is seen to stop the transfer.
        auto* pacer = new QTimer(socket);
        auto remaining = std::make_shared<qint64>(response.fillerBytes);
        connect(pacer, &QTimer::timeout, this, [this, socket, pacer, remaining] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return pacer->stop();
            if (*remaining <= 0) {
                pacer->stop();
                return socket->disconnectFromHost();
            }
            // A filler of 70,000 bytes goes out as 32,768, 32,768 and 4,464; the next tick finds
            // nothing left and closes the connection.
            const qint64 piece = std::min<qint64>(*remaining, 32 * 1024);
            socket->write(QByteArray(piece, ' '));
            *remaining -= piece;
            bodyBytesSent_ += piece;
        });
        pacer->start(1);
    });
}
