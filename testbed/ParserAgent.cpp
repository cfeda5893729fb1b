#include "testbed/ParserAgent.h"

#include "testbed/OraParser.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/OwnFolder.h"
#include "platform/system/UnixSocket.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <cstring>
#include <malloc.h>

namespace ParserAgent {

namespace {

// How long a late answer waits before its reply appears: past the translator's deadline on
// a test clock, and a moment on a real one.
constexpr unsigned kLateMs = 1500;

// The text in UTF-8 after its byte order mark, encoded once into a buffer of its final size.
QByteArray Utf8WithMark(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf8);
    QByteArray bytes(3 + encoder.requiredSpace(text.size()), Qt::Uninitialized);
    std::memcpy(bytes.data(), "\xEF\xBB\xBF", 3);
    char *const end = encoder.appendToBuffer(bytes.data() + 3, text);
    bytes.truncate(end - bytes.constData());
    return bytes;
}

void WriteReply(const Sys::TOwnFolder &folder, const QString &name, const QString &text)
{
    // Written whole under another name and renamed: the reader may look at any moment. The
    // reply lives for one exchange, so it is not flushed to the disk first. A file left at the
    // temporary name (or planted there) is removed first: the reply is always a new file.
    const QString temp = name + QStringLiteral(".part");
    folder.Remove(temp);
    QString reason;
    if (!folder.WriteNew(temp, Utf8WithMark(text), reason) || !folder.Rename(temp, name))
        folder.Remove(temp);
}

} // namespace

void KeepFreedMemory()
{
    // The agent parses one package after another. Left to itself, the allocator hands large
    // blocks (every block above 32 MB) back to the system and maps them anew for the next parse,
    // and faulting those pages in again cost a large package more than its parse: a parse of
    // 50,000 lines faulted about 80 MB in afresh each time, one of 5,000 lines about 2 MB, and
    // the agent's time grew twice as fast as its input.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

bool ParseMode(const QString &text, TMode &mode)
{
    static const std::pair<const char *, TMode> modes[] = {
        {"normal", TMode::Normal}, {"silent", TMode::Silent}, {"late", TMode::Late},
        {"error", TMode::Error},   {"empty", TMode::Empty},
    };
    for (const auto &[name, value] : modes) {
        if (text == QLatin1String(name)) {
            mode = value;
            return true;
        }
    }
    return false;
}

void Answer(const Sys::TOwnFolder &folder, const QString &id, TMode mode)
{
    const QString reply = id + QStringLiteral(".XML");
    switch (mode) {
    case TMode::Silent:
        return;
    case TMode::Error:
        WriteReply(folder, reply, QStringLiteral("error: the parser refused the text\n"));
        return;
    case TMode::Empty:
        WriteReply(folder, reply, QString());
        return;
    case TMode::Late:
    case TMode::Normal:
        break;
    }
    if (folder.Exists(id + QStringLiteral(".SQLPG"))) {
        WriteReply(folder, reply, QStringLiteral("ERROR: PostgreSQL input is not parsed here\n"));
        return;
    }
    QByteArray input;
    QString reason;
    if (folder.ReadOwn(id + QStringLiteral(".SQL"), input, reason) !=
        Sys::TOwnFolder::TRead::Read) {
        WriteReply(folder, reply, QStringLiteral("ERROR: no input file (%1)\n").arg(reason));
        return;
    }
    WriteReply(folder, reply, OraParser::ParseToXml(DecodeLegacyText(input)));
}

bool Serve(const QString &folderPath, TMode mode, const std::function<void()> &ready,
           QString &error)
{
    if (!QDir().mkpath(QFileInfo(folderPath).path())) {
        error = QStringLiteral("cannot make the folder above ") + folderPath;
        return false;
    }
    Sys::TOwnFolder folder;
    if (!folder.Open(folderPath, Sys::TOwnFolder::TOpen::MakeWhenMissing, error))
        return false;
    Sys::TUnixSocketServer server;
    if (!server.Listen(folder.HandlePath(QStringLiteral("ParserAgent")))) {
        error = QStringLiteral("cannot listen in ") + folderPath;
        return false;
    }
    ready();
    static const QRegularExpression request(QStringLiteral("^getInput ([0-9]+)$"));
    for (;;) {
        Sys::TUnixSocket connection = server.Accept([] { return true; });
        if (!connection.IsOpen())
            continue;
        // Another user's program never gets an answer, nor makes this agent read a file.
        if (!connection.PeerIsSameUser()) {
            connection.WriteLine("ERROR another user's request", Sys::WaitForMs(1000));
            continue;
        }
        QByteArray line;
        if (!connection.ReadLine(line, Sys::WaitForMs(10000)))
            continue;
        const QRegularExpressionMatch match = request.match(QString::fromLatin1(line));
        if (!match.hasMatch()) {
            connection.WriteLine("ERROR unknown request", Sys::WaitForMs(1000));
            continue;
        }
        const QString id = match.captured(1);
        if (mode == TMode::Silent) {
            // Holds the caller until it gives up and closes.
            connection.ReadLine(line, [] { return true; });
            continue;
        }
        if (mode == TMode::Late) {
            connection.WriteLine("OK", Sys::WaitForMs(1000));
            connection.Close();
            Sleep(kLateMs);
            Answer(folder, id, mode);
            continue;
        }
        Answer(folder, id, mode);
        connection.WriteLine("OK", Sys::WaitForMs(1000));
    }
}

} // namespace ParserAgent
