/*
 * Splits a one-string command line into arguments and resolves a program name to a runnable file.
 * Splitting is one pass from left to right: the program name is cut off first under its own rule,
 * and the index that step returns is where the argument loop goes on. The lookup is separate: it
 * gathers candidate paths in order of preference and returns the first that can be executed.
 * Nothing is kept between calls, and a failed lookup leaves its reason in the last error.
 */
#include "platform/system/CommandLine.h"

#include "platform/system/SysErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace Sys {

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The first argument: quotes delimit it, nothing is escaped.
qsizetype TakeProgramName(const QString &line, QString &name)
{
    // Returns the index just past the name. For "a b" c, the name is a b and the index 5, the
    // blank after the closing quote. An unclosed quote takes the rest of the line.
    qsizetype i = 0;
    if (i < line.size() && line[i] == QLatin1Char('"')) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
        const qsizetype end = close < 0 ? line.size() : close;
        name = line.mid(1, end - 1);
        return close < 0 ? end : end + 1;
    }
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    name = line.left(i);
    return i;
}

bool IsRunnableFile(const QString &path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute bit too, so the access check alone would accept them.
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString OwnExecutableFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

QStringList CommandLineToArgs(const QString &commandLine)
{
    QStringList args;
    QString program;
    qsizetype i = TakeProgramName(commandLine, program);
    args << program;

    for (;;) {
        while (i < commandLine.size() && IsBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size())
            break;
        QString arg;
        bool quoted = false;
        while (i < commandLine.size() && (quoted || !IsBlank(commandLine[i]))) {
            const QChar c = commandLine[i];
            if (c == QLatin1Char('\\')) {
                qsizetype count = 0;
                while (i < commandLine.size() && commandLine[i] == QLatin1Char('\\')) {
                    ++count;
                    ++i;
                }
                const bool beforeQuote =
                    i < commandLine.size() && commandLine[i] == QLatin1Char('"');
                if (!beforeQuote) {
                    arg += QString(count, QLatin1Char('\\'));
                    continue;
                }
                // Three backslashes and a quote add 3 / 2 = 1 backslash, and the odd one makes the
                // quote literal. Two add one backslash and leave the quote for the next turn,
                // which toggles the quoted part.
                arg += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    arg += QLatin1Char('"');
                    ++i;
                }
                continue;
            }
            if (c == QLatin1Char('"')) {
                const bool doubled =
                    quoted && i + 1 < commandLine.size() && commandLine[i + 1] == QLatin1Char('"');
                if (doubled) {
                    arg += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += c;
            ++i;
        }
        // An empty pair of quotes still adds an empty argument, because the loop above was
        // entered; trailing blanks add none.
        args << arg;
    }
    return args;
}

QString FindProgram(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) {
        Fail(ERROR_FILE_NOT_FOUND);
        return {};
    }
    QStringList candidates;
    const bool hasExtension = !QFileInfo(path).suffix().isEmpty();
    // Both forms of a name are tried in one folder before the next: "tool" gives tool, then
    // tool.exe. "tool.v2" already has a suffix and gets no second form.
    const auto addCandidate = [&](const QString &full) {
        candidates << full;
        if (!hasExtension)
            candidates << full + QStringLiteral(".exe");
    };
    if (path.contains(QLatin1Char('/'))) {
        addCandidate(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    } else {
        addCandidate(OwnExecutableFolder() + QLatin1Char('/') + path);
        const QStringList folders =
            qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &folder : folders)
            addCandidate(QDir(folder).absoluteFilePath(path));
    }
    for (const QString &candidate : candidates) {
        if (IsRunnableFile(candidate))
            return candidate;
    }
    const bool existsButNotRunnable = QFileInfo(candidates.first()).isFile();
    Fail(existsButNotRunnable ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return {};
}

} // namespace Sys
