/*
 * Pure string work with no shared state. One group rewrites action captions and takes check-list
 * lines apart: a line is split, its key may be read as a tag, and the pieces are put back around
 * the caption. The other turns field changes into SQL text, row by row, inside one block.
 */
#include "framework/shell/KvxWindowsActionsText.h"

namespace KvxWindowsActionsText {

namespace {

QString Quoted(const QString &value)
{
    QString text = value;
    // O'Neil becomes 'O''Neil'; an empty value still gives a pair of quotes.
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

// The user as the statement's number: persmodif is a numeric column, so anything that is no
// whole number would break the insert.
QString UserNumber(const QString &user)
{
    bool ok = false;
    const qlonglong number = user.trimmed().toLongLong(&ok, 10);
    // Printing the parsed number normalises the text: " 007 " gives 7, while empty or overflowing
    // text gives NULL.
    return ok ? QString::number(number) : QStringLiteral("NULL");
}

} // namespace

QString WithoutFirstAmpersand(const QString &caption)
{
    QString text = caption;
    const qsizetype at = text.indexOf(u'&');
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

QString PendingCaption(const QString &caption, const QString &mark)
{
    QString text = caption;
    const qsizetype dots = text.indexOf(QStringLiteral("..."));
    if (dots >= 0)
        text.truncate(dots);
    // Tested after the cut, so a "?." behind the dots does not count.
    if (text.contains(QStringLiteral("?.")))
        text.remove(0, 4);
    return mark + text;
}

TCheckListLine SplitCheckListLine(const QString &line)
{
    TCheckListLine result;
    const qsizetype open = line.indexOf(u'[');
    if (open < 0)
        return result;
    // Searching past the "[" skips any earlier "]". For "a[12]b", open is 1 and close 4, so the
    // key is "12".
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return result;
    result.NamesAction = true;
    result.Prefix = line.left(open);
    result.Key = line.mid(open + 1, close - open - 1);
    result.Suffix = line.mid(close + 1);
    return result;
}

bool CheckListTag(const QString &key, int &tag)
{
    if (key.isEmpty())
        return false;
    // toInt alone would accept blanks around the number and a leading "+".
    for (const QChar c : key)
        if (!c.isDigit() && c != u'-')
            return false;
    bool ok = false;
    const int value = key.toInt(&ok, 10);
    if (ok)
        tag = value;
    // "1-2" passes the scan but fails here, as does overflow; tag then keeps its old value.
    return ok;
}

QString ListedCaption(const TCheckListLine &line, const QString &caption, qsizetype markLength)
{
    // The front is cut by length alone, without checking that the mark is there.
    return line.Prefix + caption.mid(markLength) + line.Suffix;
}

QString ChangeLogInsert(const TChangeLogRow &row)
{
    return QStringLiteral("Insert into Pass_MODIF "
                          "(datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,"
                          "explic)\rValues (SysDate, ") +
           UserNumber(row.User) + QStringLiteral(",-1,") + Quoted(row.Table) + u',' +
           Quoted(row.Field) + u',' + Quoted(row.OldValue) + u',' + Quoted(row.NewValue) + u',' +
           Quoted(row.Explanation) + QStringLiteral(");\r");
}

QString ChangeLogBlock(const std::vector<TChangeLogRow> &rows)
{
    QString block = QStringLiteral("BEGIN\r");
    for (const TChangeLogRow &row : rows)
        block += ChangeLogInsert(row);
    // With no rows the block holds only the commit.
    return block + QStringLiteral("Commit; END;");
}

} // namespace KvxWindowsActionsText
