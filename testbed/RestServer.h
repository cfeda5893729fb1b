#pragma once
// The REST server of the testbed instance: answers HTTP or HTTPS GET requests on 127.0.0.1, one
// request per connection, with the behaviours the tests choose (a hung server, a late answer,
// a fixed status code). Only the health address gets 200; other paths get 404.

#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

struct TServerBehaviour
{
    bool RequireAuth = false;
    QString User;
    QString Password;
    bool Hang = false;     // accept and read, never answer
    int AnswerDelayMs = 0; // wait this long before answering
    int StatusCode = 0;    // answer every request with this code when not 0
    QString ServiceName;   // named in the answer's body
};

class TRestServer : public QObject
{
public:
    explicit TRestServer(const TServerBehaviour &behaviour, QObject *parent = nullptr);
    ~TRestServer() override;

    // HTTPS reads the certificate and key (PEM) from the given files.
    bool Listen(quint16 port, bool https, const QString &certFile, const QString &keyFile,
                QString &error);
    void Close();

private:
    void Accept(QTcpSocket *socket);
    void Handle(QTcpSocket *socket, const QByteArray &request);
    bool Authorized(const QByteArray &request) const;
    static void Answer(QTcpSocket *socket, int status, const QByteArray &body);

    TServerBehaviour FBehaviour;
    std::unique_ptr<QTcpServer> FServer;
};
