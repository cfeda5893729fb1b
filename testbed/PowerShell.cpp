// Stands in for PowerShell for the event-log viewer: takes
// "-NoProfile -NonInteractive -EncodedCommand <Base64 of UTF-16LE script>", runs the one script
// it knows (the newest entries of an event source) against the platform's event log and prints
// its lines in UTF-8, CR LF after each, as the real one does. Anything else prints nothing and
// ends with exit code 1.

#include "platform/system/EventLog.h"
#include "testbed/EventLogScript.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace {

bool SwitchIs(const char *arg, const char *name)
{
    return QString::fromLocal8Bit(arg).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool DecodeScript(const char *encoded, QString &script)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2 != 0)
        return false;
    script = QString::fromUtf16(reinterpret_cast<const char16_t *>(decoded.decoded.constData()),
                                decoded.decoded.size() / 2);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QString script;
    const bool wellFormed = argc == 5 && SwitchIs(argv[1], "-NoProfile") &&
                            SwitchIs(argv[2], "-NonInteractive") &&
                            SwitchIs(argv[3], "-EncodedCommand") && DecodeScript(argv[4], script);
    QString source;
    int count = 0;
    if (!wellFormed || !EventLogScript::Parse(script, source, count))
        return 1;

    QList<Sys::TEventLogRecord> records;
    // Errors are silenced by the script: a log that cannot be read lists nothing.
    if (!Sys::ReadEventLog(source, count, records))
        return 0;
    QByteArray output;
    for (const Sys::TEventLogRecord &record : records)
        output += EventLogScript::FormatEntry(record).toUtf8() + "\r\n";
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    return 0;
}
