/*
 * Turns check-list lines into states and back, and derives the names that go with them, working on
 * strings alone. The line builders and the recogniser must agree: a changed line form needs the
 * matching test changed too, or saved lists will be misread.
 */
#include "framework/forms/KvxCtrl32GlobalPGText.h"

namespace KvxPGCheckText {

TPGActionLine RecognisePGActionLine(const QString &line, const QString &doneMark)
{
    TPGActionLine result;
    result.Line = line;
    // A bracket at position 0 means no programmer prefix. In "user1.[Print]" the bracket is at 6
    // and ".[" at 5, so the user is "user1"; a ".[" found after the first bracket is ignored.
    const qsizetype bracket = line.indexOf(QLatin1Char('['));
    if (bracket > 0) {
        const qsizetype prefixEnd = line.indexOf(QLatin1String(".["));
        result.State = TPGActionState::Programming;
        result.User =
            line.left(prefixEnd >= 0 && prefixEnd < bracket ? prefixEnd : bracket).trimmed();
        return result;
    }
    // Tested before the dots, so a line with both marks is finished. An empty mark would be found
    // in nearly any line, hence the guard.
    if (!doneMark.isEmpty() && line.indexOf(doneMark, 1) > 0) {
        result.State = TPGActionState::Done;
        return result;
    }
    const qsizetype points = line.indexOf(QLatin1String("..."));
    if (points >= 0) {
        result.State = TPGActionState::Testing;
        // Skips the three dots: "[Print]...user2" has them at 7, and the text from 10 on is
        // "user2".
        result.User = line.mid(points + 3).trimmed();
        return result;
    }
    result.State = TPGActionState::Ready;
    return result;
}

TPGActionLine FindPGActionLine(const QStringList &lines, const QString &key,
                               const QString &doneMark)
{
    // The brackets make the whole key match: "Print" does not find "[PrintAll]".
    const QString marked = QLatin1Char('[') + key + QLatin1Char(']');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || !line.contains(marked))
            continue;
        TPGActionLine found = RecognisePGActionLine(line, doneMark);
        found.Index = static_cast<int>(i);
        return found;
    }
    return {};
}

QString ProgrammingLine(const QString &user, const QString &key)
{
    return user + QStringLiteral(".[") + key + QLatin1Char(']');
}

QString ReadyLine(const QString &key)
{
    return QLatin1Char('[') + key + QLatin1Char(']');
}

QString TestingLine(const QString &key, const QString &user)
{
    return ReadyLine(key) + QStringLiteral("...") + user;
}

QString DoneLine(const QString &key, const QString &doneMark)
{
    return ReadyLine(key) + doneMark;
}

QString PGActionDisplayName(const QString &caption)
{
    QString name = caption;
    if (const qsizetype open = name.indexOf(QLatin1Char('[')); open >= 0)
        name.remove(0, open + 1);
    // Searched after the cut, so a "]" ahead of the first "[" does not count: "a] [b] c" gives
    // "b". A caption without brackets stays whole.
    if (const qsizetype close = name.indexOf(QLatin1Char(']')); close >= 0)
        name.truncate(close);
    return name;
}

QString PGActionsFileName(const QString &folder, bool listKind)
{
    QString name = folder;
    if (!name.endsWith(QLatin1Char('\\')) && !name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('\\');
    name += QStringLiteral("PGActions");
    if (listKind)
        name += QStringLiteral("LST");
    return name + QStringLiteral(".txt");
}

QString LockHolderOf(const QByteArray &bytes)
{
    // Stopping at the line end drops the CR LF written after the holder's name, so it compares
    // equal to the plain user name; empty bytes give an empty name.
    qsizetype end = 0;
    while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n')
        ++end;
    return QString::fromUtf8(bytes.left(end));
}

} // namespace KvxPGCheckText
