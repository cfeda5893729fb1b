// Feeds arbitrary texts to the command-line splitter. Any text splits into at least the program
// name, and the name holds no blank unless it was quoted. The input is also read as a list of
// arguments (split at NUL bytes): written out by the quoting rules the splitter documents, they
// must split back into the same list. A crash or a sanitizer report is a bug too.

#include "platform/system/CommandLine.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// One argument after the program name, quoted: n backslashes before a quote, or before the
// closing quote, are doubled; a quote of the argument is escaped with one more backslash.
QString QuoteArgument(const QString &arg)
{
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : arg) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted += QString(2 * backslashes + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(2 * backslashes, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList args = Sys::CommandLineToArgs(line);
    if (args.isEmpty())
        std::abort();
    if (!line.startsWith(QLatin1Char('"')) &&
        (args.first().contains(QLatin1Char(' ')) || args.first().contains(QLatin1Char('\t'))))
        std::abort();

    const QStringList wanted = line.split(QChar(0));
    // The program name is taken literally, so a quote cannot be part of it.
    if (wanted.first().contains(QLatin1Char('"')))
        return 0;
    QString written = QLatin1Char('"') + wanted.first() + QLatin1Char('"');
    for (qsizetype i = 1; i < wanted.size(); ++i)
        written += QLatin1Char(' ') + QuoteArgument(wanted[i]);
    if (Sys::CommandLineToArgs(written) != wanted)
        std::abort();
    return 0;
}
