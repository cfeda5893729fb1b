#include "platform/rtl/FtpClient.h"

#include "platform/rtl/CurlEasy.h"

#include <QSaveFile>
#include <QUrl>

#include <functional>

namespace {

using TWriteSink = std::function<bool(const char *data, size_t size)>;

size_t WriteToSink(char *data, size_t size, size_t count, void *sink)
{
    const size_t bytes = size * count;
    return (*static_cast<TWriteSink *>(sink))(data, bytes) ? bytes : 0;
}

long Seconds(int ms)
{
    return long((ms + 999) / 1000);
}

} // namespace

struct TFtpClient::TSession
{
    TCurlHandle Curl;
    char Detail[CURL_ERROR_SIZE] = {};

    // One request on the session's connection; raises EFtpError when it fails.
    void Perform(const QByteArray &url, bool noBody, TWriteSink sink)
    {
        Detail[0] = '\0';
        CURL *curl = Curl.get();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_NOBODY, noBody ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToSink);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK)
            throw EFtpError(CurlEasy::CurlMessage(code, Detail));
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
    session->Perform(UrlOf({}), true, [](const char *, size_t) { return true; });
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
    Session().Perform(UrlOf(path), false, [&raw](const char *data, size_t size) {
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
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        throw EFtpError(
            QStringLiteral("Cannot write file \"%1\": %2").arg(localFile, file.errorString()));
    TSession &session = Session();
    curl_easy_setopt(session.Curl.get(), CURLOPT_TRANSFERTEXT, TransferType == ftASCII ? 1L : 0L);
    session.Perform(UrlOf(remoteFile), false, [&file](const char *data, size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    if (!file.commit())
        throw EFtpError(
            QStringLiteral("Cannot write file \"%1\": %2").arg(localFile, file.errorString()));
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
