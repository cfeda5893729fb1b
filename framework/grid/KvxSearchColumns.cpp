/*
 * Turns the two design texts of a view's extra columns into pairs of alias and caption.
 * ParseSuplimColumns splits the list, takes each alias with ColumnAlias and looks its caption up
 * in one working copy of the display text. ColumnDisplayCaption cuts what it finds out of that
 * copy, so a repeated alias gets the next caption left.
 */
#include "framework/grid/KvxSearchColumns.h"

#include <QStringList>

namespace KvxSearchColumns {

namespace {

const QString kAs = QStringLiteral(" as ");
const QString kItemSeparator = QStringLiteral("/*lc*/,");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString ColumnAlias(const QString &item)
{
    // "cast(x as numeric) as PRICE" gives PRICE, since the search runs from the end.
    const qsizetype at = item.lastIndexOf(kAs);
    if (at < 0)
        return {};
    return item.mid(at + kAs.size()).trimmed();
}

QString ColumnDisplayCaption(QString &display, const QString &alias)
{
    if (alias.isEmpty())
        return alias;
    const QString open = u'<' + alias + u' ';
    const QString close = u' ' + alias + u'>';
    const qsizetype start = display.indexOf(open);
    if (start >= 0) {
        const qsizetype textStart = start + open.size();
        const qsizetype end = display.indexOf(close, textStart);
        // "<QTY Amount QTY>" gives "Amount". Without the closing mark display stays uncut and the
        // alias serves as caption.
        if (end >= 0) {
            const QString caption = display.mid(textStart, end - textStart).trimmed();
            display.remove(start, end + close.size() - start);
            return caption;
        }
    }
    return alias.trimmed();
}

std::vector<TSuplimColumn> ParseSuplimColumns(const QString &suplimCols,
                                              const QString &suplimColsDisplay)
{
    QString list = suplimCols.trimmed();
    if (list.startsWith(kCrLf))
        list.remove(0, kCrLf.size());
    if (list.endsWith(kCrLf))
        list.chop(kCrLf.size());
    list = list.trimmed();
    QString display = suplimColsDisplay.trimmed();
    std::vector<TSuplimColumn> columns;
    if (list.isEmpty())
        return columns;
    for (const QString &item : list.split(kItemSeparator)) {
        const QString alias = ColumnAlias(item);
        if (alias.isEmpty())
            break;
        columns.push_back({alias, ColumnDisplayCaption(display, alias)});
    }
    return columns;
}

QString ColumnTitle(const QString &caption)
{
    // "UNIT PRICE" becomes "Unit price".
    QString title = caption.toLower();
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

} // namespace KvxSearchColumns
