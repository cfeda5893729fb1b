#include "framework/grid/KvxDBDataViewInfoFragment.h"

#include <QList>

namespace KvxDBDataViewInfo {

namespace {

enum class TTokenKind { Word, QuotedName, Text, Open, Close, Other };

struct TToken
{
    TTokenKind Kind;
    qsizetype Start;
    qsizetype End;
    int Level; // the parenthesis level the token stands at (an opening one: the level outside)
};

bool AsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool AsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// PostgreSQL's server reads its text as bytes: every byte from 0x80 up, and so every character
// beyond ASCII in any encoding it serves, goes on a name and on a dollar quote's tag.
bool PgNameStart(QChar c)
{
    return AsciiLetter(c) || c == u'_' || c.unicode() >= 0x80;
}

bool NameStart(QChar c, bool postgreSQL)
{
    return postgreSQL ? PgNameStart(c) : c.isLetter() || c == u'_';
}

// "$" goes on a name in both dialects, "#" in Oracle's only (an operator in PostgreSQL).
bool NameChar(QChar c, bool postgreSQL)
{
    if (postgreSQL)
        return PgNameStart(c) || AsciiDigit(c) || c == u'$';
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool LineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The end of a quoted text that opens at `at` with `quote`: the index after its closing quote,
// or -1 when it does not close. A doubled quote is one quote of the text; with backslashes,
// a backslash takes the character after it.
qsizetype QuotedEnd(const QString &s, qsizetype at, QChar quote, bool backslashes)
{
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        if (backslashes && s[i] == u'\\') {
            ++i;
            continue;
        }
        if (s[i] != quote)
            continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// PostgreSQL continues a quoted text with the next one when only blanks and line comments,
// at least one line break among them, stand between the two: the index of the next text's
// opening quote, or -1. The continuation keeps the first text's kind, so an E'' text's
// backslashes go on taking the character after them. Servers before 16 do not take a vertical
// tab for a blank (verticalTab says whether to).
qsizetype Continuation(const QString &s, qsizetype at, bool verticalTab)
{
    const qsizetype n = s.size();
    const auto blank = [verticalTab](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\f' || (verticalTab && c == u'\v');
    };
    const auto comment = [&s, n](qsizetype i) {
        return i + 1 < n && s[i] == u'-' && s[i + 1] == u'-';
    };
    qsizetype i = at;
    while (i < n && (blank(s[i]) || comment(i))) {
        if (blank(s[i])) {
            ++i;
            continue;
        }
        while (i < n && !LineBreak(s[i]))
            ++i;
    }
    if (i >= n || !LineBreak(s[i]))
        return -1;
    ++i;
    for (;;) {
        if (i < n && (blank(s[i]) || LineBreak(s[i]))) {
            ++i;
        } else if (comment(i)) {
            // After the line break a comment joins only when a line break ends it.
            qsizetype end = i;
            while (end < n && !LineBreak(s[end]))
                ++end;
            if (end >= n)
                return -1;
            i = end + 1;
        } else {
            break;
        }
    }
    return i < n && s[i] == u'\'' ? i : -1;
}

// The end of PostgreSQL's E'' text opening at `at`, with the texts that continue it: -1 when
// it does not close, -2 when servers read its continuation differently.
qsizetype EscapedTextEnd(const QString &s, qsizetype at)
{
    for (;;) {
        const qsizetype end = QuotedEnd(s, at, u'\'', true);
        if (end < 0)
            return -1;
        const qsizetype more = Continuation(s, end, false);
        if (Continuation(s, end, true) != more)
            return -2;
        if (more < 0)
            return end;
        at = more;
    }
}

// PostgreSQL's "$tag$" at `at`: its length, or 0 when there is none. The tag is a name that
// holds no "$".
qsizetype DollarTag(const QString &s, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < s.size() && PgNameStart(s[i]))
        while (i < s.size() && (PgNameStart(s[i]) || AsciiDigit(s[i])))
            ++i;
    return i < s.size() && s[i] == u'$' ? i + 1 - at : 0;
}

// Whether c is a digit of the base.
bool RadixDigit(QChar c, int base)
{
    if (base == 16)
        return AsciiDigit(c) || (c.toLower() >= u'a' && c.toLower() <= u'f');
    return c >= u'0' && c.unicode() < u'0' + base;
}

// The end of a number at `at`: PostgreSQL's digits with single "_" between them and its
// 0x, 0o and 0b integers (servers before 16 refuse both), else digits.
qsizetype NumberEnd(const QString &s, qsizetype at, bool postgreSQL)
{
    const qsizetype n = s.size();
    qsizetype i = at;
    int base = 10;
    if (postgreSQL && s[i] == u'0' && i + 1 < n) {
        const QChar r = s[i + 1].toLower();
        const int radix = r == u'x' ? 16 : r == u'o' ? 8 : r == u'b' ? 2 : 10;
        const qsizetype first = i + 2 + (i + 2 < n && s[i + 2] == u'_' ? 1 : 0);
        if (radix != 10 && first < n && RadixDigit(s[first], radix)) {
            base = radix;
            i = first;
        }
    }
    while (i < n && (RadixDigit(s[i], base) ||
                     (postgreSQL && s[i] == u'_' && i + 1 < n && RadixDigit(s[i + 1], base))))
        ++i;
    return i;
}

// The closing character of Oracle's q'c...c' quote.
QChar QClose(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

// Oracle's q'c...c' (also nq'...') quote whose word ends at `quote`: the index after it, -1
// when it does not close, 0 when the word opens none.
qsizetype OracleQEnd(const QString &s, qsizetype wordStart, qsizetype quote)
{
    const QString word = s.mid(wordStart, quote - wordStart).toLower();
    if ((word != u"q" && word != u"nq") || quote + 1 >= s.size())
        return 0;
    const QString close = QString(QClose(s[quote + 1])) + u'\'';
    const qsizetype at = s.indexOf(close, quote + 2);
    return at < 0 ? -1 : at + 2;
}

// The end of a block comment at `at`: PostgreSQL's nest; in Oracle's a comment inside a
// comment, which the two read differently, counts as unbalanced. -1 when it does not close.
qsizetype BlockCommentEnd(const QString &s, qsizetype at, bool postgreSQL)
{
    if (!postgreSQL) {
        const qsizetype close = s.indexOf(QLatin1String("*/"), at + 2);
        if (close < 0 ||
            QStringView(s).sliced(at + 2, close - at - 1).contains(QLatin1String("/*")))
            return -1;
        return close + 2;
    }
    int depth = 1;
    for (qsizetype i = at + 2; i + 1 < s.size();) {
        if (s[i] == u'/' && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && s[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return -1;
}

const QString kQuotes = QStringLiteral("ghilimele neinchise");
const QString kComment = QStringLiteral("comentariu neinchis");

// Reads the fragment into tokens (blanks and comments are none), or answers why it does not
// balance.
QString Scan(const QString &s, bool postgreSQL, bool endsLine, QList<TToken> &tokens)
{
    const qsizetype n = s.size();
    int level = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        TTokenKind kind = TTokenKind::Other;
        qsizetype end = i + 1;
        if (c.isNull())
            return QStringLiteral("un caracter nul");
        if (c == u' ' || c == u'\t' || LineBreak(c) || c == u'\f') {
            ++i;
            continue;
        }
        if (c == u'-' && next == u'-') {
            while (end < n && !LineBreak(s[end]))
                ++end;
            if (end == n && !endsLine)
                return kComment;
            i = end;
            continue;
        }
        if (c == u'/' && next == u'*') {
            end = BlockCommentEnd(s, i, postgreSQL);
            if (end < 0)
                return kComment;
            i = end;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            kind = c == u'"' ? TTokenKind::QuotedName : TTokenKind::Text;
            end = QuotedEnd(s, i, c, false);
        } else if (postgreSQL && c == u'$') {
            if (const qsizetype tag = DollarTag(s, i)) {
                kind = TTokenKind::Text;
                const qsizetype close = s.indexOf(s.mid(i, tag), i + tag);
                end = close < 0 ? -1 : close + tag;
            } else {
                while (end < n && AsciiDigit(s[end])) // a parameter, or a "$" alone
                    ++end;
            }
        } else if (NameStart(c, postgreSQL)) {
            kind = TTokenKind::Word;
            while (end < n && NameChar(s[end], postgreSQL))
                ++end;
            if (end < n && s[end] == u'\'') {
                // E'' takes backslashes; Oracle's q'' its own delimiters; any other word
                // (N, B, X, U&) is followed by a text of the plain kind.
                qsizetype text = 0;
                if (postgreSQL && end == i + 1 && (c == u'E' || c == u'e'))
                    text = EscapedTextEnd(s, end);
                else if (!postgreSQL)
                    text = OracleQEnd(s, i, end);
                if (text == -2)
                    return QStringLiteral("un tab vertical intre doua texte");
                if (text != 0) {
                    kind = TTokenKind::Text;
                    end = text;
                }
            }
        } else if (AsciiDigit(c)) {
            end = NumberEnd(s, i, postgreSQL);
        } else if (c == u'(' || c == u'[') {
            kind = TTokenKind::Open;
        } else if (c == u')' || c == u']') {
            kind = TTokenKind::Close;
            if (--level < 0)
                return QStringLiteral("o paranteza inchisa fara sa fi fost deschisa");
        } else if (c == u';') {
            return QStringLiteral("un separator de instructiuni (;)");
        }
        if (end < 0)
            return kQuotes;
        tokens.append({kind, i, end, level});
        if (kind == TTokenKind::Open)
            ++level;
        i = end;
    }
    return level == 0 ? QString() : QStringLiteral("paranteze neinchise");
}

bool IsWord(const QString &s, const TToken &token, QLatin1String word)
{
    return token.Kind == TTokenKind::Word && QStringView(s)
                                                     .sliced(token.Start, token.End - token.Start)
                                                     .compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString FragmentFault(const QString &s, bool postgreSQL, bool endsLine)
{
    QList<TToken> tokens;
    return Scan(s, postgreSQL, endsLine, tokens);
}

QString DesignFragmentFault(const QString &s, bool postgreSQL, TFragmentPlace place)
{
    QList<TToken> tokens;
    if (const QString fault = Scan(s, postgreSQL, place == TFragmentPlace::Filter, tokens);
        !fault.isEmpty())
        return fault;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TToken &token = tokens[i];
        // After AS any word is a column's name.
        const bool label = i > 0 && IsWord(s, tokens[i - 1], QLatin1String("as"));
        if (token.Level == 0 && !label) {
            for (const QLatin1String word :
                 {QLatin1String("union"), QLatin1String("intersect"), QLatin1String("except"),
                  QLatin1String("minus"), QLatin1String("from")}) {
                const bool refused = word == QLatin1String("minus") ? !postgreSQL
                                     : word == QLatin1String("from")
                                         ? place == TFragmentPlace::Columns
                                         : true;
                if (refused && IsWord(s, token, word))
                    return QString(word).toUpper() + QStringLiteral(" in afara parantezelor");
            }
        }
    }
    return {};
}

} // namespace KvxDBDataViewInfo
