/*
 * Runs a small HTTP or HTTPS server on the local host whose replies are set by FBehaviour. Listen
 * sets up the plain or TLS server and passes waiting connections to Accept, which gathers bytes
 * until the headers are complete. Handle then picks the status and body, and Answer writes them
 * and closes, so a connection carries one request. Handle may instead leave the caller waiting or
 * put the answer off with a timer.
 */
#include "testbed/RestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

const QByteArray kHealthPath("/datasnap/rest/tserverMethods/getConfig");
constexpr qsizetype kMaxRequestSize = 64 * 1024;

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Splitting at LF leaves a CR on each line, which trimmed() removes: "authorization: Basic abc\r"
// gives "Basic abc". The first match wins, and a missing header looks the same as an empty one.
QByteArray HeaderValue(const QByteArray &request, const QByteArray &name)
{
    const QList<QByteArray> lines = request.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

TRestServer::TRestServer(const TServerBehaviour &behaviour, QObject *parent)
    : QObject(parent)
    , FBehaviour(behaviour)
{}

TRestServer::~TRestServer() = default;

bool TRestServer::Listen(quint16 port, bool https, const QString &certFile, const QString &keyFile,
                         QString &error)
{
    if (https) {
        QFile cert(certFile);
        QFile key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1 or %2").arg(certFile, keyFile);
            return false;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(config);
        FServer = std::move(server);
    } else {
        FServer = std::make_unique<QTcpServer>();
    }
    // Connected before listening starts; the loop drains the queue, since one signal may stand for
    // several connections.
    connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = FServer->nextPendingConnection())
            Accept(socket);
    });
    if (!FServer->listen(QHostAddress::LocalHost, port)) {
        error = FServer->errorString();
        return false;
    }
    return true;
}

// Stops new connections only; sockets already accepted keep running.
void TRestServer::Close()
{
    if (FServer)
        FServer->close();
}

void TRestServer::Accept(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Shared with the lambda, because a request may arrive in several pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() > kMaxRequestSize) {
            Answer(socket, 400, {});
            return;
        }
        if (!buffer->contains("\r\n\r\n"))
            return;
        // Handle must run once per connection, so bytes arriving later are not read; a request
        // body is not waited for.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        Handle(socket, *buffer);
    });
}

void TRestServer::Handle(QTcpSocket *socket, const QByteArray &request)
{
    if (FBehaviour.Hang) {
        // Tests wait for this line to know that a client is now kept waiting.
        std::printf("%s: request held without an answer\n", qPrintable(FBehaviour.ServiceName));
        std::fflush(stdout);
        return;
    }
    // Accept has seen the blank line, so a CR exists here. "GET /x HTTP/1.1" splits into three
    // parts, and the path must match exactly: a query string makes it a 404.
    const QList<QByteArray> requestLine = request.left(request.indexOf('\r')).split(' ');
    const bool isHealth =
        requestLine.size() >= 2 && requestLine[0] == "GET" && requestLine[1] == kHealthPath;
    int status = 200;
    QByteArray body;
    // The order matters: a set status overrides both checks and sends an empty body, even for 200,
    // and missing credentials give 401 even on an unknown path.
    if (FBehaviour.StatusCode != 0)
        status = FBehaviour.StatusCode;
    else if (!Authorized(request))
        status = 401;
    else if (!isHealth)
        status = 404;
    else
        body = "{\"result\":[{\"service\":\"" + FBehaviour.ServiceName.toUtf8() + "\"}]}";

    if (FBehaviour.AnswerDelayMs <= 0) {
        Answer(socket, status, body);
        return;
    }
    // The socket deletes itself on disconnect, so a client that leaves during the delay turns this
    // pointer null.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(FBehaviour.AnswerDelayMs, this, [guarded, status, body] {
        if (guarded)
            Answer(guarded, status, body);
    });
}

bool TRestServer::Authorized(const QByteArray &request) const
{
    if (!FBehaviour.RequireAuth)
        return true;
    const QByteArray value = HeaderValue(request, "Authorization");
    if (!value.startsWith("Basic "))
        return false;
    // Compared after decoding: user "a" with password "b" is sent as "YTpi" and decodes to "a:b".
    const QByteArray expected = (FBehaviour.User + QLatin1Char(':') + FBehaviour.Password).toUtf8();
    return QByteArray::fromBase64(value.mid(6).trimmed()) == expected;
}

void TRestServer::Answer(QTcpSocket *socket, int status, const QByteArray &body)
{
    QByteArray response =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n";
    if (status == 401)
        response += "WWW-Authenticate: Basic realm=\"KXQ\"\r\n";
    response += "\r\n" + body;
    socket->write(response);
    // Closes only after the pending bytes are written.
    socket->disconnectFromHost();
}
