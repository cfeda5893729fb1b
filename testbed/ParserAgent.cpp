#include "testbed/ParserAgent.h"

#include "testbed/OraParser.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Ticks.h"
#include "platform/system/UnixSocket.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace ParserAgent {

namespace {

// How long a late answer waits before its reply appears: past the translator's deadline on
// a test clock, and a moment on a real one.
constexpr unsigned kLateMs = 1500;

void WriteReply(const QString &fileName, const QString &text)
{
    // Written whole under another name and renamed: the reader may look at any moment. The
    // reply lives for one exchange, so it is not flushed to the disk first.
    const QString temp = fileName + QStringLiteral(".part");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const bool written =
        file.write(QByteArrayLiteral("\xEF\xBB\xBF")) == 3 && file.write(text.toUtf8()) >= 0;
    file.close();
    if (!written || std::rename(QFile::encodeName(temp).constData(),
                                QFile::encodeName(fileName).constData()) != 0)
        QFile::remove(temp);
}

} // namespace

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

void Answer(const QString &stem, TMode mode)
{
    const QString reply = stem + QStringLiteral(".XML");
    switch (mode) {
    case TMode::Silent:
        return;
    case TMode::Error:
        WriteReply(reply, QStringLiteral("error: the parser refused the text\n"));
        return;
    case TMode::Empty:
        WriteReply(reply, QString());
        return;
    case TMode::Late:
    case TMode::Normal:
        break;
    }
    if (QFile::exists(stem + QStringLiteral(".SQLPG"))) {
        WriteReply(reply, QStringLiteral("ERROR: PostgreSQL input is not parsed here\n"));
        return;
    }
    QString source;
    QFile input(stem + QStringLiteral(".SQL"));
    if (!input.open(QIODevice::ReadOnly)) {
        WriteReply(reply, QStringLiteral("ERROR: no input file\n"));
        return;
    }
    source = DecodeLegacyText(input.readAll());
    WriteReply(reply, OraParser::ParseToXml(source));
}

bool Serve(const QString &folder, TMode mode, const std::function<void()> &ready, QString &error)
{
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot make the folder ") + folder;
        return false;
    }
    Sys::TUnixSocketServer server;
    if (!server.Listen(folder + QStringLiteral("/ParserAgent"))) {
        error = QStringLiteral("cannot listen in ") + folder;
        return false;
    }
    ready();
    static const QRegularExpression request(QStringLiteral("^getInput ([0-9]+)$"));
    for (;;) {
        Sys::TUnixSocket connection = server.Accept([] { return true; });
        if (!connection.IsOpen())
            continue;
        QByteArray line;
        if (!connection.ReadLine(line, Sys::WaitForMs(10000)))
            continue;
        const QRegularExpressionMatch match = request.match(QString::fromLatin1(line));
        if (!match.hasMatch()) {
            connection.WriteLine("ERROR unknown request", Sys::WaitForMs(1000));
            continue;
        }
        const QString stem = folder + u'/' + match.captured(1);
        if (mode == TMode::Silent) {
            // Holds the caller until it gives up and closes.
            connection.ReadLine(line, [] { return true; });
            continue;
        }
        if (mode == TMode::Late) {
            connection.WriteLine("OK", Sys::WaitForMs(1000));
            connection.Close();
            Sleep(kLateMs);
            Answer(stem, mode);
            continue;
        }
        Answer(stem, mode);
        connection.WriteLine("OK", Sys::WaitForMs(1000));
    }
}

} // namespace ParserAgent
