/*
 * Scans a SQL text once from left to right and answers where its named parameters stand, so that
 * they can be listed by distinct name or replaced. FindSQLParams passes over quoted runs and
 * comments with the skip functions, which take the start of a run and answer the position after
 * it. The references are positions in that one text, so ReplaceSQLParams must get the same text,
 * unchanged.
 */
#include "platform/db/SqlPreprocessor.h"

#include <QHash>
#include <QSet>

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Position just after a quoted run that started at `i` (the opening quote); doubled quotes
// stay inside, and with `backslash` a backslash escapes the next character.
qsizetype SkipQuoted(const QString &s, qsizetype i, QChar quote, bool backslash)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        const QChar c = s[i];
        if (backslash && c == u'\\') {
            // A backslash as the last character takes `i` past the end; the loop then stops and
            // the size is answered.
            i += 2;
            continue;
        }
        if (c == quote) {
            if (i + 1 < n && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

qsizetype SkipBlockComment(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    int depth = 0;
    while (i < n) {
        if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return n;
}

// The length of a dollar-quote opener "$tag$" at `i`, 0 when there is none there.
qsizetype DollarTag(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && s[j] != u'$') {
        // A tag cannot start with a digit, so "$1" opens nothing. "$$" skips this block and has
        // length 2; "$tag$" has length 5.
        if (!IsNameStart(s[j]))
            return 0;
        while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
            ++j;
    }
    return j < n && s[j] == u'$' ? j - i + 1 : 0;
}

} // namespace

std::vector<TSQLParamRef> FindSQLParams(const QString &sql)
{
    std::vector<TSQLParamRef> refs;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            // The E must be a word of its own: in E'a\'b' the backslash escapes the quote, while
            // in nameE'...' the E ends a longer word and the backslash is plain text.
            const bool escaped = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                                 (i < 2 || !IsNamePart(sql[i - 2]));
            i = SkipQuoted(sql, i, u'\'', escaped);
        } else if (c == u'"') {
            i = SkipQuoted(sql, i, u'"', false);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            i = SkipBlockComment(sql, i);
        } else if (c == u'$' && (i == 0 || !IsNamePart(sql[i - 1]))) {
            const qsizetype tagLength = DollarTag(sql, i);
            if (tagLength == 0) {
                ++i;
                continue;
            }
            // The closing tag must equal the opening one, so a "$$" within "$tag$ ... $tag$" ends
            // nothing.
            const QStringView tag(sql.constData() + i, tagLength);
            const qsizetype end = sql.indexOf(tag, i + tagLength);
            i = end < 0 ? n : end + tagLength;
        } else if (c == u':') {
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                i += 2; // a cast or an assignment
                continue;
            }
            // In ":::x" the first two colons are taken as a cast; the third still has a colon
            // before it and starts no marker.
            if (i + 1 < n && IsNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
                qsizetype j = i + 1;
                while (j < n && IsNamePart(sql[j]))
                    ++j;
                // For "id = :key" this stores the name "key" with Start 5 and Length 4.
                refs.push_back({sql.mid(i + 1, j - i - 1), i, j - i});
                i = j;
                continue;
            }
            ++i;
        } else if (IsNamePart(c)) {
            // A whole word, so that a "$" inside a name never opens a dollar quote.
            while (i < n && IsNamePart(sql[i]))
                ++i;
        } else {
            ++i;
        }
    }
    return refs;
}

QStringList SQLParamNames(const std::vector<TSQLParamRef> &refs)
{
    QStringList names;
    QSet<QString> seen;
    for (const TSQLParamRef &ref : refs) {
        // Names are matched without regard to case and the first spelling is kept: ":Id" and ":ID"
        // give the one entry "Id".
        if (!seen.contains(ref.Name.toUpper())) {
            seen.insert(ref.Name.toUpper());
            names << ref.Name;
        }
    }
    return names;
}

QString ReplaceSQLParams(const QString &sql, const std::vector<TSQLParamRef> &refs,
                         const std::function<QString(const QString &name, int index)> &marker)
{
    // Keyed by the upper-case name, so that all spellings of a parameter share one index.
    QHash<QString, int> indexes;
    for (const QString &name : SQLParamNames(refs))
        indexes.insert(name.toUpper(), static_cast<int>(indexes.size()));
    QString result;
    result.reserve(sql.size() + 8 * static_cast<qsizetype>(refs.size()));
    qsizetype from = 0;
    // The references must come in ascending order of Start, as FindSQLParams gives them. What
    // `marker` answers is not scanned again, so a colon in it does no harm.
    for (const TSQLParamRef &ref : refs) {
        result += QStringView(sql).mid(from, ref.Start - from);
        result += marker(ref.Name, indexes.value(ref.Name.toUpper()));
        from = ref.Start + ref.Length;
    }
    result += QStringView(sql).mid(from);
    return result;
}
