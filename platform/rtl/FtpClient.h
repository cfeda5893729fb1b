#pragma once
// The FTP client component on libcurl, with the settings and calls the upgrade uses: connect
// and log in, list a folder with details (raw lines and parsed entries), download a file, and
// disconnect. The connection made by Connect is kept by the client and reused by the transfers
// until Disconnect. Failures raise EFtpError naming what was asked for (the host, the folder or
// the file) with the server's answer when it refused, else curl's reason. A download stops at
// MaxDownloadSize bytes and a listing at MaxListingSize, as a failure.
//
// Keep-alive is TCP keep-alive on the sockets (idle time and interval in whole seconds); the
// transfer time-out is both the limit for each server reply and the longest a transfer may
// stall without receiving a byte.

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FtpListing.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class EFtpError : public Exception
{
public:
    using Exception::Exception;
};

enum TIdFTPTransferType { ftASCII, ftBinary };

class TFtpClient : public TComponent
{
    Q_OBJECT
public:
    explicit TFtpClient(TComponent *owner);
    ~TFtpClient() override;

    QString Host;
    int Port = 21;
    bool Passive = true;
    TIdFTPTransferType TransferType = ftBinary;
    QString Username = QStringLiteral("anonymous");
    QString Password = QStringLiteral("anonymous@");
    int TransferTimeout = 60000; // ms
    int ConnectTimeout = 0;      // ms; 0 leaves the system's own limit
    bool NATKeepAliveUseKeepAlive = true;
    int NATKeepAliveIdleTimeMS = 15000;
    int NATKeepAliveIntervalMS = 15000;
    qint64 MaxDownloadSize = qint64(1) << 30;
    qint64 MaxListingSize = qint64(16) << 20;

    // Connects to Host and logs in; a client that is connected already connects anew.
    void Connect();
    bool Connected() const;
    // Closes the connection; nothing happens when there is none.
    void Disconnect();

    // Lists a folder (a path below the login folder) with details: the raw lines go to
    // ListResult and the entries of the lines that parse go to DirectoryListing.
    void List(const QString &folder);
    QStringList ListResult;
    QList<TFtpListItem> DirectoryListing;

    // Downloads a file into localFile, which is replaced atomically only when the transfer
    // completes; a file that cannot be written raises EFileError.
    void Get(const QString &remoteFile, const QString &localFile);

private:
    struct TSession;

    TSession &Session();
    // The address of a path below the login folder, every part percent-encoded.
    QByteArray UrlOf(const QString &path) const;

    std::unique_ptr<TSession> FSession;
};
