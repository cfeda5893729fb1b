/*
 * Turns script text with markers into finished SQL text by plain string work, keeping no state
 * between calls. The two fillers work apart: FillFieldCode changes the script in place and can
 * refuse it, while FillFieldPlaceholders returns a new text and asks its callback for each value.
 * What the callback gives goes in as it stands, so it has to be a complete literal already. The
 * three literal functions build such values, and NumberLiteral also helps FillFieldCode to read a
 * decimal comma.
 */
#include "framework/data/KvxDBDataSourceText.h"

#include <cmath>
#include <vector>

namespace KvxDBDataSourceText {

bool FillFieldCode(QString &script, const QString &codeText)
{
    static const QString placeholder = QStringLiteral("<FIELD>");
    if (!script.contains(placeholder, Qt::CaseInsensitive))
        return true;
    // Only digits may reach the SQL text this way.
    const QString text = codeText.trimmed();
    bool ok = false;
    qint64 code = text.toLongLong(&ok);
    if (!ok) {
        // A decimal value with nothing after its point ("3.00", "3,00") is a whole number too.
        const double value = NumberLiteral(text, false).toDouble(&ok);
        // "3,5" fails the trunc comparison, and so does NaN, which differs from itself. The bound
        // lies below 2^63 (about 9.22e18), so the cast that follows cannot overflow.
        if (!ok || value != std::trunc(value) || std::abs(value) >= 9.0e18)
            return false;
        code = static_cast<qint64>(value);
    }
    // Written from the parsed integer and not from codeText: " 007" goes in as 7.
    script.replace(placeholder, QString::number(code), Qt::CaseInsensitive);
    return true;
}

namespace {

// A piece of the script: raw text still to be searched, or a value already written.
struct TPiece
{
    QString Text;
    bool Written = false;
};

// Where a marker first stands in the raw pieces: piece index and offset; piece -1 when absent.
struct TAt
{
    int Piece = -1;
    qsizetype Offset = -1;
    bool operator<(const TAt &other) const
    {
        return Piece != other.Piece ? Piece < other.Piece : Offset < other.Offset;
    }
};

TAt FirstRaw(const std::vector<TPiece> &pieces, const QString &marker)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].Written)
            continue;
        const qsizetype at = pieces[i].Text.indexOf(marker);
        if (at >= 0)
            return {static_cast<int>(i), at};
    }
    return {};
}

} // namespace

QString FillFieldPlaceholders(const QString &script, const TFieldLiteral &literalOf)
{
    static const QString open = QStringLiteral("[<");
    static const QString close = QStringLiteral(">]");
    std::vector<TPiece> pieces{{script, false}};
    for (;;) {
        const TAt start = FirstRaw(pieces, open);
        if (start.Piece < 0)
            break;
        const TAt end = FirstRaw(pieces, close);
        // A name must stand whole in one piece of raw text after its "[<".
        if (end.Piece != start.Piece || !(start < end))
            break;
        const QString &raw = pieces[static_cast<size_t>(start.Piece)].Text;
        const qsizetype nameAt = start.Offset + open.size();
        const QString name = raw.mid(nameAt, end.Offset - nameAt);
        const std::optional<QString> literal = literalOf(name);
        if (!literal)
            break;
        // Rebuilt from the first spelling but searched without regard to case. With the literal 5,
        // "a=[<ID>] or b=[<id>]" becomes the pieces "a=", "5", " or b=", "5" and an empty rest,
        // after a single call of literalOf.
        const QString token = open + name + close;
        std::vector<TPiece> next;
        next.reserve(pieces.size() + 2);
        for (TPiece &piece : pieces) {
            if (piece.Written) {
                next.push_back(std::move(piece));
                continue;
            }
            qsizetype from = 0;
            for (qsizetype at; (at = piece.Text.indexOf(token, from, Qt::CaseInsensitive)) >= 0;
                 from = at + token.size()) {
                next.push_back({piece.Text.mid(from, at - from), false});
                next.push_back({*literal, true});
            }
            next.push_back({piece.Text.mid(from), false});
        }
        // Ends the life of raw, which refers into the old pieces. Each round takes at least one
        // "[<" out of the raw text, so the loop comes to an end.
        pieces = std::move(next);
    }
    QString result;
    for (const TPiece &piece : pieces)
        result += piece.Text;
    return result;
}

QString NumberLiteral(const QString &text, bool isNull)
{
    if (isNull)
        return QStringLiteral("0");
    QString result = text;
    const qsizetype comma = result.indexOf(u',');
    if (comma >= 0)
        result[comma] = u'.';
    return result;
}

QString DateLiteral(const QString &toTimestamp, const QString &dayMinuteText, bool isNull)
{
    if (isNull)
        return QStringLiteral(" to_date ('01.01.1900','dd.mm.yyyy') ");
    return u' ' + toTimestamp + QStringLiteral("('") + dayMinuteText +
           QStringLiteral("', 'DD.MM.YYYY hh24:mi') ");
}

QString TextLiteral(const QString &text)
{
    QString doubled = text;
    // Doubled before the outer quotes are added, or those would be doubled too: O'Neil becomes
    // 'O''Neil'.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

} // namespace KvxDBDataSourceText
