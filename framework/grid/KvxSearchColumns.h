#pragma once
// The supplementary columns of a view, as its design file names them: SuplimCols is a list of
// select items ("expression as ALIAS") joined by "/*lc*/,", SuplimColsDisplay holds the
// caption of each alias between "<ALIAS " and " ALIAS>". Pure text, so that what a design file
// may hold can be fuzzed without a grid.

#include <QString>
#include <vector>

namespace KvxSearchColumns {

struct TSuplimColumn
{
    QString Alias;
    QString Caption;
};

// The trimmed text after the last " as " of a select item (an expression may hold its own
// "cast(x as numeric)"); empty when the item has none.
QString ColumnAlias(const QString &item);
// The caption between "<" + alias + " " and " " + alias + ">" in display, trimmed, which is cut
// out of display; the alias when display names none.
QString ColumnDisplayCaption(QString &display, const QString &alias);
// The columns of the list in order; an item without an alias ends the list.
std::vector<TSuplimColumn> ParseSuplimColumns(const QString &suplimCols,
                                              const QString &suplimColsDisplay);
// A caption as a column title: lower-cased with its first letter upper-cased.
QString ColumnTitle(const QString &caption);

} // namespace KvxSearchColumns
