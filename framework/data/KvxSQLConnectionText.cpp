#include "framework/data/KvxSQLConnectionText.h"

#include "framework/data/KvxDBCtrl32Global.h"

#include <QRegularExpression>
#include <QStringList>

namespace KvxSQLConnectionText {

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Whether text holds word (upper case) at pos, not followed by more of a name.
bool WordAt(const QString &text, qsizetype pos, QLatin1StringView word)
{
    if (!QStringView(text).mid(pos).startsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype end = pos + word.size();
    return end >= text.size() || !IsWordChar(text[end]);
}

// Removes [from, to) from both the command and its upper-cased copy, which stay in step.
void RemoveBoth(QString &text, QString &upper, qsizetype from, qsizetype to)
{
    text.remove(from, to - from);
    upper.remove(from, to - from);
}

// Removes the word at pos and everything after it up to and including the next ";"; without
// a ";" after it only the word goes.
void RemoveThroughSemicolon(QString &text, QString &upper, qsizetype pos, qsizetype wordLength)
{
    const qsizetype semicolon = upper.indexOf(u';', pos + wordLength);
    RemoveBoth(text, upper, pos, semicolon < 0 ? pos + wordLength : semicolon + 1);
}

} // namespace

bool StartsProceduralBlock(const QString &text)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    for (;;) {
        while (pos < size && text[pos].unicode() <= 32)
            ++pos;
        if (QStringView(text).mid(pos).startsWith(u"--")) {
            const qsizetype end = text.indexOf(u'\n', pos);
            if (end < 0)
                return false;
            pos = end + 1;
            continue;
        }
        if (QStringView(text).mid(pos).startsWith(u"/*")) {
            const qsizetype end = text.indexOf(u"*/", pos + 2);
            if (end < 0)
                return false;
            pos = end + 2;
            continue;
        }
        break;
    }
    return WordAt(text, pos, QLatin1StringView("BEGIN")) ||
           WordAt(text, pos, QLatin1StringView("DECLARE")) ||
           QStringView(text).mid(pos).startsWith(u"<<");
}

bool StripAutonomousTransaction(QString &command)
{
    QString upper = command.toUpper();
    // toUpper can change the length of a few characters (ß); positions must stay shared.
    if (upper.size() != command.size())
        return false;
    static const QString word = QStringLiteral("AUTONOMOUS_TRANSACTION");
    const qsizetype wordPos = upper.indexOf(word);
    if (wordPos < 0)
        return false;
    RemoveThroughSemicolon(command, upper, wordPos, word.size());

    const qsizetype pragma = upper.indexOf(QStringLiteral("PRAGMA"));
    if (pragma >= 0 && pragma < wordPos) {
        RemoveBoth(command, upper, pragma, wordPos);
        // An empty DECLARE on the pragma's line goes with it.
        qsizetype back = pragma;
        while (back > 0 && upper[back - 1] != u' ')
            --back;
        while (back > 0 && upper[back - 1] == u' ')
            --back;
        if (pragma > 0 && back >= 7 && QStringView(upper).mid(back - 7, 7) == u"DECLARE")
            RemoveBoth(command, upper, back - 7, pragma);
    }

    static const QString commit = QStringLiteral("COMMIT");
    const qsizetype commitPos = upper.indexOf(commit);
    if (commitPos >= 0)
        RemoveThroughSemicolon(command, upper, commitPos, commit.size());
    return true;
}

TDirectCommand TranslateDirectCommand(const QString &command, const QString &admin, bool postgreSQL,
                                      bool oraSyntax, bool skipTranslation)
{
    TDirectCommand result;
    result.Text = command;
    result.Text.replace(QStringLiteral("<owner>"), admin, Qt::CaseInsensitive);
    if (!postgreSQL) {
        if (!skipTranslation) {
            result.Text.remove(QStringLiteral("<PERFORM>"), Qt::CaseInsensitive);
            result.Text.remove(QStringLiteral("<NULL>"), Qt::CaseInsensitive);
        }
        return result;
    }
    if (oraSyntax)
        return result;
    if (!skipTranslation) {
        result.Text.replace(QStringLiteral("<PERFORM>"), QStringLiteral(" PERFORM "),
                            Qt::CaseInsensitive);
        result.Text.replace(QStringLiteral("<NULL>"), QStringLiteral("Null,"), Qt::CaseInsensitive);
        // Only a text that starts a block is one: a BEGIN inside a name, a literal or a comment
        // does not make a plain statement a block.
        if (StartsProceduralBlock(result.Text))
            result.Text = QStringLiteral(" DO LANGUAGE plpgsql $$ \r") +
                          KvxDBCtrl32Global::RewritePackageNames(result.Text) +
                          QStringLiteral("\r $$; ");
    }
    result.Autonomous = StripAutonomousTransaction(result.Text);
    return result;
}

QString ParamsScriptBlock(const QString &script, int &statements)
{
    statements = 0;
    QString block = QStringLiteral("begin \r");
    const QStringList lines = script.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &raw : lines) {
        qsizetype first = 0;
        qsizetype last = raw.size();
        while (first < last && raw[first].unicode() < 33)
            ++first;
        while (last > first && raw[last - 1].unicode() < 33)
            --last;
        QString line = raw.mid(first, last - first);
        if (line.isEmpty() || line.startsWith(u'-'))
            continue;
        const qsizetype comment = line.indexOf(QStringLiteral("--"));
        if (comment >= 0)
            line.truncate(comment);
        block += line + QStringLiteral("\r\n");
        ++statements;
    }
    return block + QStringLiteral("end;");
}

} // namespace KvxSQLConnectionText
