#include "platform/rtl/FtpClient.h"

#include "platform/rtl/CurlEasy.h"

#include "platform/rtl/Files.h"

#include <QUrl>

#include <exception>
#include <functional>

namespace {

// Receives one piece of a transfer; false stops the transfer.
using TWriteSink = std::function<bool(const char *data, size_t size)>;

long Seconds(int ms)
{
    return long((ms + 999) / 1000);
}

QString SizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

struct TFtpClient::TSession
{
    TCurlHandle Curl;
    char Detail[CURL_ERROR_SIZE] = {};
    // The server's last reply line of the request under way.
    QByteArray LastReply;

    // One request on the session's connection, receiving at most `limit` bytes. Raises
    // EFtpError with `what` and the reason: the limit, the server's answer when it said no,
    // or curl's message; whatever the sink raises is raised again once curl has let go.
    void Perform(const QByteArray &url, bool noBody, qint64 limit, const QString &what,
                 const TWriteSink &sink)
    {
        struct TTransfer
        {
            const TWriteSink &Sink;
            qint64 Limit;
            qint64 Received = 0;
            bool OverLimit = false;
            std::exception_ptr Failure;
        } transfer{sink, limit, 0, false, nullptr};
        // curl is C: nothing may be thrown through it, so a failure is kept and stops the
        // transfer.
        curl_write_callback write = [](char *data, size_t size, size_t count, void *context) {
            auto &t = *static_cast<TTransfer *>(context);
            const size_t bytes = size * count;
            t.Received += qint64(bytes);
            if (t.Received > t.Limit) {
                t.OverLimit = true;
                return size_t(0);
            }
            try {
                return t.Sink(data, bytes) ? bytes : size_t(0);
            } catch (...) {
                t.Failure = std::current_exception();
                return size_t(0);
            }
        };
        Detail[0] = '\0';
        LastReply.clear();
        CURL *curl = Curl.get();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, noBody ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        // Refused at once when the server tells the size beforehand.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limit));
        const CURLcode code = curl_easy_perform(curl);
        if (transfer.Failure)
            std::rethrow_exception(transfer.Failure);
        if (transfer.OverLimit || code == CURLE_FILESIZE_EXCEEDED)
            throw EFtpError(
                QStringLiteral("%1: it is larger than the limit of %2").arg(what, SizeText(limit)));
        if (code == CURLE_OK)
            return;
        // When the server said no, its own words (the last reply, 400 and above) say more than
        // curl's; an earlier refusal that curl passed over must not be blamed for another fault.
        const bool refused = code == CURLE_REMOTE_ACCESS_DENIED ||
                             code == CURLE_REMOTE_FILE_NOT_FOUND || code == CURLE_LOGIN_DENIED ||
                             code == CURLE_FTP_COULDNT_RETR_FILE ||
                             code == CURLE_FTP_COULDNT_SET_TYPE;
        const QString reason =
            refused && LastReply.size() >= 3 && LastReply[0] >= '4' && LastReply[0] <= '5'
                ? QStringLiteral("the server answered \"%1\"").arg(QString::fromUtf8(LastReply))
                : CurlEasy::CurlMessage(code, Detail);
        throw EFtpError(what + QStringLiteral(": ") + reason);
    }

    // Keeps the last line of the server's replies.
    static int Debug(CURL *, curl_infotype type, char *data, size_t size, void *session)
    {
        if (type != CURLINFO_HEADER_IN)
            return 0;
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty())
            static_cast<TSession *>(session)->LastReply = line.left(500);
        return 0;
    }
};

TFtpClient::TFtpClient(TComponent *owner)
    : TComponent(owner)
{}

TFtpClient::~TFtpClient() = default;

void TFtpClient::Connect()
{
    Disconnect();
    CurlEasy::InitCurlOnce();
    auto session = std::make_unique<TSession>();
    session->Curl.reset(curl_easy_init());
    CURL *curl = session->Curl.get();
    if (!curl)
        throw EFtpError(QStringLiteral("Cannot create an FTP session"));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, session->Detail);
    // The server's replies reach Debug only with the verbose output on.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &TSession::Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, session.get());
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // No proxy, whatever the environment names.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const QByteArray user = Username.toUtf8();
    const QByteArray password = Password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    // "-" lets the server connect back to the address of the control connection.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, Passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, Seconds(TransferTimeout));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Seconds(TransferTimeout));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, NATKeepAliveUseKeepAlive ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, Seconds(NATKeepAliveIdleTimeMS));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, Seconds(NATKeepAliveIntervalMS));
    // Logs in and goes no further: a request without a body on the login folder.
    session->Perform(UrlOf({}), true, MaxListingSize,
                     QStringLiteral("Cannot connect to %1:%2").arg(Host).arg(Port),
                     [](const char *, size_t) { return true; });
    FSession = std::move(session);
}

bool TFtpClient::Connected() const
{
    return FSession != nullptr;
}

void TFtpClient::Disconnect()
{
    FSession.reset();
}

void TFtpClient::List(const QString &folder)
{
    ListResult.clear();
    DirectoryListing.clear();
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QByteArray raw;
    Session().Perform(UrlOf(path), false, MaxListingSize,
                      QStringLiteral("Cannot list the folder \"%1\"").arg(folder),
                      [&raw](const char *data, size_t size) {
                          raw.append(data, qsizetype(size));
                          return true;
                      });
    const QString text = QString::fromUtf8(raw);
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        ListResult.append(line);
        TFtpListItem item;
        if (FtpListing::ParseListingLine(line, item))
            DirectoryListing.append(item);
    }
}

void TFtpClient::Get(const QString &remoteFile, const QString &localFile)
{
    TSession &session = Session();
    curl_easy_setopt(session.Curl.get(), CURLOPT_TRANSFERTEXT, TransferType == ftASCII ? 1L : 0L);
    const QString what = QStringLiteral("Cannot download \"%1\"").arg(remoteFile);
    // The file is replaced only when the whole transfer arrived.
    AtomicWriteFile(localFile, [&](const TByteSink &write) {
        session.Perform(UrlOf(remoteFile), false, MaxDownloadSize, what,
                        [&write](const char *data, size_t size) {
                            write(data, qsizetype(size));
                            return true;
                        });
    });
}

TFtpClient::TSession &TFtpClient::Session()
{
    if (!FSession)
        throw EFtpError(QStringLiteral("Not connected"));
    return *FSession;
}

QByteArray TFtpClient::UrlOf(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(Host);
    url.setPort(Port);
    url.setPath(QLatin1Char('/') + path, QUrl::DecodedMode);
    return url.toEncoded();
}
