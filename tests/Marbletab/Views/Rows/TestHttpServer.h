#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A small HTTP/1.1 server on the loopback interface, plain or TLS, for the link-preview tests:
// one answer per request from a handler, answers that never come, and long bodies written in
// pieces while the client keeps reading.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // lower-case names
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Never answer (the client's deadline must end it).
        bool hang = false;
        // After `body`, this many more bytes of filler, written as the client reads them.
        qint64 fillerBytes = 0;
    };
    using Handler = std::function<Response(const Request&)>;

    // TLS when `tls` is set (with the certificate of tests' data folder); on 127.0.0.1 unless
    // another loopback address is given.
    explicit TestHttpServer(Handler handler, bool tls = false, const QHostAddress& address = QHostAddress::LocalHost,
                            QObject* parent = nullptr);
    ~TestHttpServer() override;

    QUrl url(const QString& path) const;
    quint16 port() const { return server_->serverPort(); }
    const QList<Request>& requests() const { return requests_; }
    // Bytes of body written to clients so far.
    qint64 bodyBytesSent() const { return bodyBytesSent_; }
    // Connections whose close the server has not seen yet.
    int openConnections() const { return openConnections_; }
    // The certificate clients must trust for the TLS server.
    static QSslConfiguration trustingConfiguration();

private:
    void accept(QTcpSocket* socket);

    Handler handler_;
    bool tls_;
    QTcpServer* server_;
    QList<Request> requests_;
    qint64 bodyBytesSent_ = 0;
    int openConnections_ = 0;
};
