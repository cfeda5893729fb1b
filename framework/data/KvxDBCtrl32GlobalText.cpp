// The pure text routines of the data layer's globals, apart from the module's objects.

#include "framework/data/KvxDBCtrl32Global.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace KvxDBCtrl32Global {

namespace {

const QString AdminMarker = QStringLiteral("<admin>");
const QString WhereMarker = QStringLiteral("<where_filter>");
const QString AndMarker = QStringLiteral("<and_filter>");
const QString PkMarker = QStringLiteral("<pk_code>");

QString FillAdmin(QString sql)
{
    return sql.replace(AdminMarker, AdminSchema, Qt::CaseInsensitive);
}

// Whether text, just before pos, ends with word (any case).
bool EndsWithAt(const QString &text, qsizetype pos, QLatin1StringView word)
{
    // The length test comes first, so a position nearer the start than the word's length gives
    // false instead of a negative offset. The character at pos is not compared: for "my_pkg_x"
    // with pos 6, the second underscore, the three characters before it match "pkg".
    return pos >= word.size() && QStringView(text)
                                         .mid(pos - word.size(), word.size())
                                         .compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString RewritePackageNames(const QString &text)
{
    QString source = text;
    // Upper-casing the prefixes first lets the loop below search with a plain case-sensitive
    // indexOf.
    source.replace(QStringLiteral("pkg_"), QStringLiteral("PKG_"), Qt::CaseInsensitive);
    static const QString prefix = QStringLiteral("PKG_");
    QString result;
    result.reserve(source.size());
    qsizetype from = 0;
    while (from < source.size()) {
        const qsizetype package = source.indexOf(prefix, from);
        if (package < 0)
            break;
        // The prefix and the name's first character stay as they are.
        const qsizetype nameStart = std::min(package + prefix.size() + 1, source.size());
        // For "S.PKG_A.P" the prefix is at 2, so the search starts at 7 and finds the point there;
        // "S.PKG_A" and "_" are written and the scan goes on at "P". A prefix without a later
        // point ends the loop, and the rest is copied unchanged.
        const qsizetype point = source.indexOf(u'.', nameStart);
        if (point < 0)
            break;
        result += QStringView(source).mid(from, point - from);
        result += u'_';
        from = point + 1;
    }
    result += QStringView(source).mid(from);
    return result;
}

QString ApplyOwnerPrefix(const QString &owner, const QString &sql)
{
    const QString prefix = owner.contains(u'.') ? owner : owner + u'.';
    if (!sql.contains(u'.'))
        return prefix + sql;
    // The text brings its own point after "<owner>": the schema goes in without a second one.
    QString schema = prefix;
    // Only the trailing point goes, so "<owner>.T" with owner S gives "S.T" and not "S..T". An
    // owner with an inner point, such as A.B, is put in whole.
    if (schema.endsWith(u'.'))
        schema.chop(1);
    QString result = sql;
    result.replace(OwnerMarker, schema, Qt::CaseInsensitive);
    return FillAdmin(result);
}

QString FillFilterMarkers(const QString &sql, bool filtering, const QString &filter)
{
    const bool withFilter = filtering && !filter.isEmpty();
    const QString where = withFilter ? QStringLiteral(" WHERE ") + filter : QString();
    const QString andFilter = withFilter ? QStringLiteral(" AND ") + filter : QString();
    const QString pkCode = filtering ? filter : QString();
    // The pairs hold references, so each value must be a named string that outlives the loop; a
    // temporary placed here would dangle.
    const std::pair<const QString &, const QString &> markers[] = {
        {WhereMarker, where}, {AndMarker, andFilter}, {PkMarker, pkCode}};
    // One pass over the view's text: a filter that itself holds a marker's letters (a text
    // search for "<pk_code>") stays as the user wrote it.
    QString result;
    result.reserve(sql.size() + filter.size());
    qsizetype from = 0;
    for (qsizetype at = sql.indexOf(u'<'); at >= 0; at = sql.indexOf(u'<', at)) {
        const auto marker = std::find_if(std::begin(markers), std::end(markers), [&](auto &m) {
            return QStringView(sql).mid(at, m.first.size()).compare(m.first, Qt::CaseInsensitive) ==
                   0;
        });
        if (marker == std::end(markers)) {
            // An ordinary "<", as in "A < B", is only stepped over. Since from does not move, it
            // is copied with the next stretch of text.
            ++at;
            continue;
        }
        result += QStringView(sql).mid(from, at - from);
        result += marker->second;
        // Both positions count in sql, not in result, so inserted text is not scanned again. With
        // filter X=1, "T<where_filter>" copies "T", adds " WHERE X=1" and goes on after the
        // marker.
        at += marker->first.size();
        from = at;
    }
    result += QStringView(sql).mid(from);
    return result;
}

TExpandedSQL ExpandSQLText(const QString &sql, bool hasFilter, const QString &filter)
{
    TExpandedSQL expanded;
    QString result = sql;
    // The marker goes together with its point, so "<owner>.T" becomes plain "T"; an "<owner>" that
    // no point follows stays in the text.
    result.remove(OwnerMarker + u'.', Qt::CaseInsensitive);
    result = FillAdmin(result);
    // Base has to be taken before FillFilterMarkers runs, because that call also replaces
    // "<pk_code>", which Base keeps.
    expanded.Base = result;
    expanded.Base.remove(WhereMarker, Qt::CaseInsensitive);
    expanded.Base.remove(AndMarker, Qt::CaseInsensitive);
    expanded.Result = FillFilterMarkers(result, hasFilter, filter);
    return expanded;
}

QString DecodeExpression(const QString &displayColumns, const QString &separator)
{
    QString expression = displayColumns;
    // "A;B" becomes "A || Chr(13) || B" for "#", and "A ||';'|| B" for any other separator.
    return expression.replace(u';', separator == u"#" ? QStringLiteral(" || Chr(13) || ")
                                                      : QStringLiteral(" ||';'|| "));
}

QString VersionText(const QString &text)
{
    QString version = text;
    // Without this test a whole number would lose its own zeros, 100 turning into 1. With a point,
    // 12.3400 goes to 12.34 and then 12,34, while 5.00 goes to "5." and then 5.
    if (version.contains(u'.')) {
        while (version.endsWith(u'0'))
            version.chop(1);
        if (version.endsWith(u'.'))
            version.chop(1);
    }
    return version.replace(u'.', u',');
}

QString JournalLiteral(const QString &value)
{
    QStringList parts;
    QString quoted;
    bool inQuotes = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The look-back reads value and not quoted, so it still sees the preceding letters when
        // quoted has just been emptied. An underscore after other words stays inside the quotes.
        const bool hidden = c == u'<' || c == u'$' ||
                            (c == u'_' && (EndsWithAt(value, i, QLatin1StringView("pkg")) ||
                                           EndsWithAt(value, i, QLatin1StringView("autonomous"))));
        if (hidden) {
            // The open literal is closed before the CHR() part, which keeps the parts in order:
            // a<b gives 'a'||CHR(60)||'b'. Two hidden characters in a row put no empty literal
            // between them.
            if (inQuotes)
                parts << u'\'' + quoted + u'\'';
            quoted.clear();
            inQuotes = false;
            parts << QStringLiteral("CHR(") + QString::number(c.unicode()) + u')';
            continue;
        }
        quoted += c;
        if (c == u'\'')
            quoted += c;
        inQuotes = true;
    }
    // An empty value has no parts yet and must still give a literal, ''. A value that ends in a
    // hidden character gets nothing more after its CHR().
    if (inQuotes || parts.isEmpty())
        parts << u'\'' + quoted + u'\'';
    return parts.join(QStringLiteral("||"));
}

QString JournalInsert(const QString &currentTime, const TJournalRow &row, qint64 codMaster,
                      const QString &tableName, const QString &userName)
{
    // The user is a number where the host keeps one; anything else goes in as text.
    bool number = false;
    // " 42 " is written as the bare number 42 and an empty user as NULL. A user of blanks only is
    // neither, so it becomes a quoted text.
    row.User.trimmed().toLongLong(&number);
    const QString user = number               ? row.User.trimmed()
                         : row.User.isEmpty() ? QStringLiteral("NULL")
                                              : JournalLiteral(row.User);
    // currentTime goes in as it stands, so the caller must pass an SQL expression and not a bare
    // date text. The closing semicolon lets several rows follow one another in one block.
    return QStringLiteral("Insert into Pass_MODIF "
                          "(datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,"
                          "explic)\rValues (") +
           currentTime + QStringLiteral(", ") + user + u',' + QString::number(codMaster) + u',' +
           JournalLiteral(tableName) + u',' + JournalLiteral(row.Field) + u',' +
           JournalLiteral(row.OldValue) + u',' + JournalLiteral(row.NewValue) + u',' +
           JournalLiteral(u'[' + userName + u']' + row.Explanation) + QStringLiteral(");\r");
}

} // namespace KvxDBCtrl32Global
