// The filter language: one reading of a cell text (ParseFilterText) that two back ends walk, the
// SQL writer (FilterToSQL) and the local filter of the grid's own records (TLocalFilter). The
// date reading, the number reading and the pick-list rule below serve both.

#include "framework/grid/KvxDBFilterLang.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/PackedRow.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>
#include <optional>

namespace KvxDBFilterMath {

namespace {

constexpr qsizetype RawLength = 500;
constexpr qsizetype SqlToLength = 500;
constexpr qsizetype LocalToLength = 255;

// --- Shared readings -------------------------------------------------------------------------

// A leading "<>", else ">", else "<" taken off text.
QString TakeOperator(QString &text)
{
    for (const char *op : {"<>", ">", "<"}) {
        const QLatin1StringView mark(op);
        if (text.startsWith(mark)) {
            text.remove(0, mark.size());
            return mark;
        }
    }
    return {};
}

// The number in the locale's number format, written back with "." for SQL; none when it does not
// read. What reaches SQL is the number read, never the typed text: the reading skips characters
// (control characters around it, say) that must not end up in the statement.
std::optional<QString> ReadNumber(const QString &text, double *value = nullptr)
{
    double number = 0;
    if (!TryStrToFloat(text, number, FormatSettings) || !std::isfinite(number))
        return std::nullopt;
    if (value)
        *value = number;
    TFormatSettings sql = FormatSettings;
    sql.DecimalSeparator = u'.';
    return FloatToStr(number, sql);
}

struct TDateParts
{
    int Day = 0;
    int Month = 0;
    int Year = 0;
};

// Day, month and year of a date text: the number of "." decides which parts it holds (two: day,
// month, year; one: month and year; none: the year alone; more: none). Parts that do not read as
// integers give 0 for all three; otherwise a year below 1000 is in this century.
TDateParts ReadDateParts(const QString &text)
{
    TDateParts parts;
    const QStringList pieces = text.split(u'.');
    bool ok = true;
    auto read = [&ok](const QString &piece) {
        int value = 0;
        if (!TryStrToInt(piece, value))
            ok = false;
        return value;
    };
    switch (pieces.size()) {
    case 3:
        parts = {read(pieces[0]), read(pieces[1]), read(pieces[2])};
        break;
    case 2:
        parts = {0, read(pieces[0]), read(pieces[1])};
        break;
    case 1:
        parts = {0, 0, read(pieces[0])};
        break;
    default:
        break;
    }
    if (!ok)
        return {};
    if (parts.Year < 1000)
        parts.Year += 2000;
    return parts;
}

int DaysInMonth(int year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// The start of a range: a missing day and month are the first.
TDateParts FillFrom(TDateParts parts)
{
    if (parts.Day == 0)
        parts.Day = 1;
    if (parts.Month == 0)
        parts.Month = 1;
    return parts;
}

// The end of a range: a missing month is December, a missing day the month's last.
TDateParts FillTo(TDateParts parts)
{
    if (parts.Month == 0)
        parts.Month = 12;
    if (parts.Day == 0)
        parts.Day = DaysInMonth(parts.Year, parts.Month);
    return parts;
}

std::optional<TDateTime> EncodeParts(const TDateParts &parts)
{
    TDateTime date = 0;
    if (!TryEncodeDate(parts.Year, parts.Month, parts.Day, date))
        return std::nullopt;
    return date;
}

// Day "." month "." year; the comparison forms write day and month without leading zeros.
QString WriteDate(const TDateParts &parts, bool shortForm)
{
    if (shortForm)
        return QStringLiteral("%1.%2.%3").arg(parts.Day).arg(parts.Month).arg(parts.Year);
    return QStringLiteral("%1.%2.%3")
        .arg(parts.Day, 2, 10, QLatin1Char('0'))
        .arg(parts.Month, 2, 10, QLatin1Char('0'))
        .arg(parts.Year);
}

// The yes/no value of an item: "1" when it holds a "D" (as in "DA").
QString YesNoValue(const TFilterItem &item)
{
    return item.From.contains(u'D') || item.To.contains(u'D') ? QStringLiteral("1")
                                                              : QStringLiteral("0");
}

// The pick-list shape of a yes/no column: two entries, the first exactly "0==".
bool IsYesNoList(const TStrings &list)
{
    return list.Count() == 2 && list[0] == QLatin1String("0==");
}

// The value the pick list gives an item: a "value==text" entry is matched by its text and gives
// its value; a plain entry gives its position (from 0 when the first entry begins with "0",
// else from 1). Exact items match an equal text, others a text containing From.
std::optional<QString> PickListValue(const TFilterItem &item, const TStrings &list)
{
    const int base = list[0].startsWith(u'0') ? 0 : 1;
    for (int i = 0; i < list.Count(); ++i) {
        const QString entry = list[i];
        const bool paired = entry.contains(QLatin1String("=="));
        const QString text = (paired ? KvxDBGridRoutines::ItemText(entry) : entry).toUpper();
        if (item.Exact ? text == item.From : text.contains(item.From))
            return paired ? KvxDBGridRoutines::ItemValue(entry) : QString::number(i + base);
    }
    return std::nullopt;
}

bool HasPickList(int dataType, const TStrings *pickList)
{
    return (dataType == 0 || dataType == 3) && pickList && pickList->Count() > 0;
}

// --- SQL writer ------------------------------------------------------------------------------

struct TSqlWriter
{
    QString FieldName;
    int DataType = 0;
    const TStrings *PickList = nullptr;
    bool LocalForms = false;
    bool Pg = false;
    // Where the writer's warnings go; the caller shows them once the condition is made.
    TKvxNotices *Warnings = nullptr;

    QString NV() const
    {
        return (LocalForms ? QStringLiteral("NVL(") : QStringLiteral("COALESCE(")) + FieldName +
               QStringLiteral(",0)");
    }
    QString Between(const QString &e, const QString &lo, const QString &hi) const
    {
        if (Pg)
            return e + QStringLiteral(">=") + lo + QStringLiteral(" AND ") + e +
                   QStringLiteral("<=") + hi;
        return e + QStringLiteral(" BETWEEN ") + lo + QStringLiteral(" AND ") + hi;
    }
    QString Day() const
    {
        if (Pg)
            return QStringLiteral("to_date(To_Char(") + FieldName +
                   QStringLiteral(", 'DD.MM.YYYY'),'DD.MM.YYYY')");
        return QStringLiteral("trunc(") + FieldName + u')';
    }
    static QString DateLiteral(const QString &date)
    {
        return QStringLiteral("to_date('") + date + QStringLiteral("', 'dd.mm.yyyy')");
    }
    static QString Timestamp(const TDateParts &parts)
    {
        return QStringLiteral("to_timestamp('") + WriteDate(parts, false) +
               QStringLiteral(" 00:00:00','dd.mm.yyyy hh24:mi:ss')");
    }

    void Warn(const QString &text) const { Warnings->push_back({text, FieldName, mtWarning}); }
    void WarnDate(const QString &date) const
    {
        const QString text = MLCtrl32 ? MLCtrl32->mlEroareInConditiaS->Text()
                                      : QStringLiteral("Eroare in conditia %s!");
        Warn(Format(text, {date}));
    }

    // Condition and caption piece of one item; both empty when it yields none.
    void Item(const TFilterItem &item, QString &sql, QString &piece) const
    {
        if (HasPickList(DataType, PickList)) {
            if (IsYesNoList(*PickList)) {
                Number(YesNoValue(item), QString(), false, false, sql, piece);
                return;
            }
            if (const auto value = PickListValue(item, *PickList))
                Code(*value, sql, piece);
            return;
        }
        switch (DataType) {
        case 0:
            Text(item, sql, piece);
            break;
        case 1:
            Number(item.From, item.To, item.Slash, item.Exact, sql, piece);
            break;
        case 2:
            Date(item, sql, piece);
            break;
        case 3:
            Number(YesNoValue(item), QString(), false, false, sql, piece);
            break;
        default:
            break;
        }
    }

    // The code a value list gives for its text. PostgreSQL compares a text column only with a
    // text: there the code goes quoted, as the column stores it, and a numeric column reads
    // the quoted code as its own type. The other form compares with the number.
    void Code(const QString &value, QString &sql, QString &piece) const
    {
        if (!Pg || DataType != 0) {
            Number(value, QString(), false, true, sql, piece);
            return;
        }
        QString quoted = value;
        quoted.replace(u'\'', QLatin1String("''"));
        sql = FieldName + QStringLiteral("='") + quoted + u'\'';
        piece = u'=' + value;
    }

    // A text compared whole: only the single quote is special inside an SQL literal.
    static QString Literal(const QString &text)
    {
        QString out = text;
        out.replace(u'\'', QLatin1String("''"));
        return out;
    }

    // A text inside a LIKE pattern stands for itself: its backslash, "%" and "_" are escaped,
    // so that only the wildcards the filter language adds are wildcards. Neither dialect may be
    // left to its default: Oracle has no escape character, and PostgreSQL's backslash would
    // eat the user's. The local forms have no escape character at all; no caller uses
    // them for text.
    QString Pattern(const QString &text, bool &escaped) const
    {
        if (LocalForms)
            return Literal(text);
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (c == u'\\' || c == u'%' || c == u'_') {
                out += u'\\';
                escaped = true;
            }
            out += c;
        }
        return Literal(out);
    }

    // The LIKE of u with a pattern; the ESCAPE clause only where the pattern needs it, so
    // that an ordinary text gives the condition it always gave.
    QString Like(const QString &u, const QString &before, const QString &text,
                 const QString &after) const
    {
        bool escaped = false;
        const QString pattern = Pattern(text, escaped);
        return u + QStringLiteral(" like '") + before + pattern + after + u'\'' +
               (escaped ? QStringLiteral(" ESCAPE '\\'") : QString());
    }

    // A text as the caption's label shows it: its markup characters escaped, so that a
    // backslash or a "$" the user typed is seen as typed.
    static QString Shown(const QString &text)
    {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            if (QStringView(u"\\$%~^&@").contains(c))
                out += u'\\';
            out += c;
        }
        return out;
    }

    void Text(const TFilterItem &item, QString &sql, QString &piece) const
    {
        const QString x = Literal(item.From);
        const QString y = Literal(item.To);
        const QString u = QStringLiteral("UPPER(") + FieldName +
                          (Pg ? QStringLiteral("::text") : QString()) + QStringLiteral(")");
        const QString percent = QStringLiteral("%");
        if (item.Slash && !x.isEmpty() && !y.isEmpty()) {
            // Compared as text, not matched: the "%" is part of the bounds.
            sql = Between(u, u'\'' + x + QStringLiteral("%'"), u'\'' + y + QStringLiteral("%'"));
            piece =
                QStringLiteral("'incepe cu ") + Shown(x) + QStringLiteral(" pana la ") + Shown(y);
        } else if (item.Slash && y.isEmpty()) {
            sql = Like(u, QString(), item.From, percent);
            piece = QStringLiteral("'incepe cu ") + Shown(x);
        } else if (item.Slash) {
            sql = Like(u, percent, item.To, QString());
            piece = QStringLiteral("'se termina cu ") + Shown(y);
        } else if (item.Exact) {
            sql = u + QStringLiteral(" = '") + x + u'\'';
            piece = u'=' + Shown(x);
        } else {
            sql = Like(u, percent, item.From, percent);
            piece = QStringLiteral("'contine ") + Shown(x);
        }
    }

    void Number(QString from, const QString &to, bool slash, bool exact, QString &sql,
                QString &piece) const
    {
        auto read = [](const QString &text) {
            auto written = ReadNumber(text);
            if (!written)
                throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
            return *written;
        };
        if (from.isEmpty()) {
            const QString y = read(to);
            sql = FieldName + QStringLiteral("<=") + y;
            piece = QStringLiteral("<=") + y;
            return;
        }
        const QString op = TakeOperator(from);
        double lo = 0;
        const auto x = ReadNumber(from, &lo);
        if (!x)
            throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(from));
        if (op == QLatin1String("<>")) {
            sql = FieldName + QStringLiteral("<>") + *x;
            piece = QStringLiteral(" <> ") + *x;
        } else if (!op.isEmpty()) {
            const QString cmp = op + (exact ? QStringLiteral("=") : QString());
            sql = NV() + cmp + *x;
            piece = u' ' + cmp + u' ' + *x;
        } else if (!to.isEmpty()) {
            double hi = 0;
            const auto y = ReadNumber(to, &hi);
            if (!y)
                throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(to));
            if (hi < lo) {
                Warn(MLCtrl32 ? MLCtrl32->mlEroareInConditie->Text()
                              : QStringLiteral("Eroare in conditie!"));
                return;
            }
            sql = Between(FieldName, *x, *y);
            piece = *x + QStringLiteral("..") + *y;
        } else if (slash) {
            sql = FieldName + QStringLiteral(">=") + *x;
            piece = QStringLiteral(">=") + *x;
        } else if (DataType == 3) {
            sql = NV() + u'=' + *x;
            piece = (exact ? QStringLiteral("=") : QStringLiteral("'contine ")) + *x;
        } else if (exact) {
            sql = FieldName + u'=' + *x;
            piece = u'=' + *x;
        } else {
            sql = FieldName + (Pg ? QStringLiteral("::VARCHAR") : QString()) +
                  QStringLiteral(" LIKE '%") + *x + QStringLiteral("%'");
            piece = QStringLiteral("'contine ") + *x;
        }
    }

    // A validated range from BETWEEN(D, L(from), L(to)); messages for an invalid end or a start
    // after the end.
    void Range(const TDateParts &from, const TDateParts &to, QString &sql, QString &piece) const
    {
        const QString fromText = WriteDate(from, false);
        const auto start = EncodeParts(from);
        if (!start) {
            WarnDate(fromText);
            return;
        }
        const QString toText = WriteDate(to, false);
        const auto end = EncodeParts(to);
        if (!end) {
            WarnDate(toText);
            return;
        }
        if (*start > *end) {
            const QString text = MLCtrl32 ? MLCtrl32->mlEroareInConditieSs->Text()
                                          : QStringLiteral("Eroare in conditie! %s>%s");
            Warn(Format(text, {DateToStr(*start), DateToStr(*end)}));
            return;
        }
        sql = Between(Day(), DateLiteral(fromText), DateLiteral(toText));
        piece = fromText + QStringLiteral("..") + toText;
    }

    void Date(const TFilterItem &item, QString &sql, QString &piece) const
    {
        QString fromText = item.From;
        const QString op = TakeOperator(fromText);
        const TDateParts from = ReadDateParts(fromText);
        if (!op.isEmpty() && from.Day != 0 && from.Month != 0) {
            if (!EncodeParts(from))
                return;
            const QString cmp =
                op + (item.Exact && op != QLatin1String("<>") ? QStringLiteral("=") : QString());
            const QString date = WriteDate(from, true);
            sql = Day() + u' ' + cmp + u' ' + DateLiteral(date);
            piece = cmp + date;
            return;
        }
        if (item.Slash && !fromText.isEmpty() && !item.To.isEmpty()) {
            Range(FillFrom(from), FillTo(ReadDateParts(item.To)), sql, piece);
        } else if (item.Slash && item.To.isEmpty()) {
            const TDateParts start = FillFrom(from);
            const QString text = WriteDate(start, false);
            if (!EncodeParts(start))
                return WarnDate(text);
            sql = Day() + QStringLiteral(" >= ") + DateLiteral(text);
            piece = QStringLiteral(">=") + text;
        } else if (item.Slash) {
            const TDateParts end = FillTo(ReadDateParts(item.To));
            const QString text = WriteDate(end, false);
            if (!EncodeParts(end))
                return WarnDate(text);
            sql = Day() + QStringLiteral(" <= ") + DateLiteral(text);
            piece = QStringLiteral("<=") + text;
        } else if (from.Day != 0) {
            const QString text = WriteDate(from, false);
            const auto day = EncodeParts(from);
            if (!day)
                return WarnDate(text);
            if (Pg) {
                // The whole day, whatever the time of day a time stamp holds.
                TDateParts next;
                DecodeDate(*day + 1, next.Year, next.Month, next.Day);
                sql = FieldName + QStringLiteral(" >= ") + Timestamp(from) +
                      QStringLiteral(" AND ") + FieldName + QStringLiteral(" < ") + Timestamp(next);
            } else {
                sql = Day() + QStringLiteral(" = ") + DateLiteral(text);
            }
            piece = u'=' + text;
        } else {
            // A month of a year, or a whole year.
            Range(FillFrom(from), FillTo(from), sql, piece);
        }
    }
};

} // namespace

// --- Parse ----------------------------------------------------------------------------------

TFilterParse ParseFilterText(const QString &text, bool local)
{
    TFilterParse parse;
    QStringView rest(text);
    if (!local) {
        const qsizetype at = rest.indexOf(u'@');
        if (at >= 0) {
            parse.HasRaw = true;
            parse.Raw = rest.mid(at + 1).left(RawLength).toString();
            return parse;
        }
        // A null mark goes together with the separator after it.
        if (rest.startsWith(NullMark)) {
            parse.NullAllowed = true;
            rest = rest.mid(qMin<qsizetype>(2, rest.size()));
        } else if (rest.startsWith(u"!?")) {
            parse.NotNull = true;
            rest = rest.mid(qMin<qsizetype>(3, rest.size()));
        }
    }
    const qsizetype toLength = local ? LocalToLength : SqlToLength;
    while (!rest.isEmpty()) {
        TFilterItem item;
        qsizetype semicolon = rest.indexOf(u';');
        if (!local && semicolon == rest.size() - 1) {
            rest.chop(1);
            semicolon = -1;
        }
        qsizetype amp = rest.indexOf(u'&');
        qsizetype end = rest.size();
        if (semicolon >= 0) {
            // The earlier of the two separators ends the item.
            item.Join = amp >= 0 && amp < semicolon ? TFilterJoin::And : TFilterJoin::Or;
            end = item.Join == TFilterJoin::And ? amp : semicolon;
        } else {
            if (!local && amp >= 0 && amp == rest.size() - 1) {
                rest.chop(1);
                amp = -1;
                end = rest.size();
            }
            if (amp >= 0) {
                end = amp;
                item.Join = TFilterJoin::And;
            }
        }
        QStringView body = rest.left(end);
        rest = rest.mid(qMin(end + 1, rest.size()));
        if (body.startsWith(u'!')) {
            item.Not = true;
            body = body.mid(1);
        }
        QString plain = body.toString();
        if (plain.contains(u'=')) {
            item.Exact = true;
            plain.remove(u'=');
        }
        const qsizetype slash = plain.indexOf(RangeMark);
        if (slash >= 0) {
            item.Slash = true;
            item.From = plain.left(slash);
            item.To = plain.mid(slash + 1, toLength);
        } else {
            item.From = std::move(plain);
        }
        if (item.From.isEmpty() && item.To.isEmpty())
            break;
        parse.Items.push_back(std::move(item));
    }
    return parse;
}

// --- The SQL condition -------------------------------------------------------------------------

TKvxNotices FilterConditionSQL(const QString &title, const QString &fieldName,
                               const QString &filterText, int dataType, QString &caption,
                               const TStrings *pickList, bool localFilterForms, QString &sql)
{
    TKvxNotices warnings;
    caption.clear();
    sql.clear();
    try {
        const TFilterParse parse = ParseFilterText(filterText, false);
        if (parse.HasRaw) {
            caption = QStringLiteral("@11 $1") + TSqlWriter::Shown(parse.Raw);
            sql = parse.Raw;
        } else {
            caption = QStringLiteral(" $5@9 ") + title + QStringLiteral("~=~@11 $1");
            const TSqlWriter writer{fieldName,
                                    dataType,
                                    pickList,
                                    localFilterForms,
                                    KvxDBRoutines::g_IsPostgreSQL && !localFilterForms,
                                    &warnings};
            for (const TFilterItem &item : parse.Items) {
                QString condition;
                QString piece;
                try {
                    writer.Item(item, condition, piece);
                } catch (...) {
                    condition.clear();
                    piece.clear();
                }
                if (!condition.isEmpty()) {
                    if (item.Not)
                        condition = QStringLiteral("NOT(") + condition + u')';
                    sql += condition;
                    if (item.Join == TFilterJoin::Or)
                        sql += QStringLiteral(" OR ");
                    else if (item.Join == TFilterJoin::And)
                        sql += QStringLiteral(" AND ");
                }
                if (item.Not)
                    caption += dataType == 0 ? QStringLiteral("NU") : QStringLiteral("<>");
                caption += u' ' + piece + QStringLiteral(" $5");
                if (item.Join == TFilterJoin::Or)
                    caption += QStringLiteral("$5 sau $1");
                else if (item.Join == TFilterJoin::And)
                    caption += QStringLiteral("$5 si $1");
            }
        }
        if (!sql.isEmpty()) {
            for (const QLatin1StringView tail :
                 {QLatin1StringView(" AND "), QLatin1StringView(" OR ")})
                if (sql.endsWith(tail))
                    sql.chop(tail.size());
            sql = fieldName + QStringLiteral(" is not null and (") + sql + u')';
            if (parse.NullAllowed)
                sql = fieldName + QStringLiteral(" is null or (") + sql + u')';
        } else if (parse.NullAllowed || parse.NotNull) {
            sql = fieldName + QStringLiteral(" is ") +
                  (parse.NotNull ? QStringLiteral("not") : QString()) + QStringLiteral(" null ");
        } else {
            caption.clear();
        }
    } catch (...) {
        caption.clear();
        sql.clear();
    }
    return warnings;
}

void FilterToSQL(const QString &title, const QString &fieldName, const QString &filterText,
                 int dataType, QString &caption, const TStrings *pickList, bool localFilterForms,
                 QString &sql)
{
    KvxUserTalk::ShowNotices(FilterConditionSQL(title, fieldName, filterText, dataType, caption,
                                                pickList, localFilterForms, sql));
}

// --- FilterCellKey ---------------------------------------------------------------------------

void FilterCellKey(int dataType, QChar &key)
{
    const auto control = [](char16_t c) { return c == 8 || c == 13 || c == 27; };
    const auto among = [](char16_t c, const char *set) {
        for (; *set; ++set)
            if (c == static_cast<unsigned char>(*set))
                return true;
        return false;
    };
    bool accepted = false;
    switch (dataType) {
    case 0:
    case 3: {
        char16_t c = key.unicode();
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
        accepted = control(c) || (c >= 32 && c <= 36) || (c >= 38 && c <= 125);
        break;
    }
    case 1: {
        if (key == u'.')
            key = FormatSettings.DecimalSeparator;
        const char16_t c = key.unicode();
        accepted = c <= 255 && (control(c) || (c >= u'0' && c <= u'9') || among(c, "!&-;<=>@") ||
                                c == RangeMark || c == FormatSettings.DecimalSeparator);
        break;
    }
    case 2: {
        const char16_t c = key.unicode();
        accepted = control(c) || (c >= u'0' && c <= u'9') || among(c, "!&.;<=>@/");
        break;
    }
    default:
        break;
    }
    if (!accepted)
        key = QChar(0);
}

QString FilterCellRefusal(int dataType, QChar typed)
{
    const QString shown =
        QStringLiteral("\"%1\" nu se poate scrie in filtrul acestei coloane: ").arg(typed);
    switch (dataType) {
    case 1:
        return shown + QStringLiteral("o coloana numerica primeste cifre, separatorul zecimal "
                                      "\"%1\", intervalul \"/\" si semnele ! & - ; < = > @ "
                                      "(\"=\" doar la inceput, sau dupa ! < >).")
                           .arg(FormatSettings.DecimalSeparator);
    case 2:
        return shown + QStringLiteral("o coloana de date primeste cifre, \".\" si \"/\" si "
                                      "semnele ! & ; < = > @.");
    default:
        return shown + QStringLiteral("textul filtrului nu poate contine \"%\" si nici litere "
                                      "din afara alfabetului englez.");
    }
}

// --- Local filter ----------------------------------------------------------------------------

namespace {

using TItem = TLocalFilter::TItem;
using TTest = TLocalFilter::TTest;

constexpr double Huge = std::numeric_limits<double>::infinity();

// A verdict that holds whatever the record; a fixed failure is not inverted by "!".
void Fix(TItem &item, bool value, bool negatable)
{
    item.Test = TTest::Fixed;
    item.Value = value;
    item.Negatable = negatable;
}

void LocalNumber(TItem &item, QString from, const QString &to, bool slash, bool exact)
{
    double x = 0;
    double y = 0;
    if (from.isEmpty()) {
        if (!ReadNumber(to, &y))
            return Fix(item, true, false);
        item.Test = TTest::NumberLe;
        item.X = y;
        return;
    }
    const QString op = TakeOperator(from);
    if (!ReadNumber(from, &x))
        return Fix(item, true, false);
    item.X = x;
    if (op == QLatin1String("<>")) {
        item.Test = TTest::NumberNe;
    } else if (op == QLatin1String(">")) {
        item.Test = exact ? TTest::NumberGe : TTest::NumberGt;
    } else if (op == QLatin1String("<")) {
        item.Test = exact ? TTest::NumberLe : TTest::NumberLt;
    } else if (!to.isEmpty()) {
        if (!ReadNumber(to, &y))
            return Fix(item, true, false);
        // A reversed range accepts every record (the SQL side warns instead).
        if (y < x)
            return Fix(item, true, true);
        item.Test = TTest::NumberBetween;
        item.Y = y;
    } else if (slash) {
        item.Test = TTest::NumberGe;
    } else if (exact) {
        item.Test = TTest::NumberEq;
    } else {
        item.Test = TTest::NumberText;
        item.Text = from;
    }
}

// Days from lo to hi (an open end is infinite); an end that is not a calendar date, or a start
// after the end, leaves the verdict true.
void DayRange(TItem &item, std::optional<double> lo, std::optional<double> hi)
{
    if (!lo || !hi || *lo > *hi)
        return Fix(item, true, true);
    item.Test = TTest::DayBetween;
    item.X = *lo;
    item.Y = *hi;
}

void LocalDate(TItem &item, const TFilterItem &source)
{
    QString fromText = source.From;
    const QString op = TakeOperator(fromText);
    const TDateParts from = ReadDateParts(fromText);
    const auto open = [](double end) { return std::optional<double>(end); };
    if (!op.isEmpty() && from.Day != 0 && from.Month != 0) {
        const auto day = EncodeParts(from);
        if (!day)
            return Fix(item, true, true);
        if (op == QLatin1String("<>")) {
            item.Test = TTest::DayNe;
            item.X = *day;
        } else if (op == QLatin1String(">")) {
            DayRange(item, *day + (source.Exact ? 0 : 1), open(Huge));
        } else {
            DayRange(item, open(-Huge), *day - (source.Exact ? 0 : 1));
        }
    } else if (source.Slash && !fromText.isEmpty() && !source.To.isEmpty()) {
        DayRange(item, EncodeParts(FillFrom(from)), EncodeParts(FillTo(ReadDateParts(source.To))));
    } else if (source.Slash && source.To.isEmpty()) {
        DayRange(item, EncodeParts(FillFrom(from)), open(Huge));
    } else if (source.Slash) {
        DayRange(item, open(-Huge), EncodeParts(FillTo(ReadDateParts(source.To))));
    } else if (from.Day != 0) {
        const auto day = EncodeParts(from);
        DayRange(item, day, day);
    } else {
        DayRange(item, EncodeParts(FillFrom(from)), EncodeParts(FillTo(from)));
    }
}

bool Judge(const TItem &item, double number, QStringView text)
{
    switch (item.Test) {
    case TTest::Fixed:
        return item.Value;
    case TTest::TextBegins:
        return text.startsWith(item.Text);
    case TTest::TextEquals:
        return text == item.Text;
    case TTest::TextContains:
        return text.contains(item.Text);
    case TTest::NumberNe:
        return number != item.X;
    case TTest::NumberGt:
        return number > item.X;
    case TTest::NumberGe:
        return number >= item.X;
    case TTest::NumberLt:
        return number < item.X;
    case TTest::NumberLe:
        return number <= item.X;
    case TTest::NumberEq:
        return number == item.X;
    case TTest::NumberBetween:
        return number >= item.X && number <= item.Y;
    case TTest::NumberText:
        return text.contains(item.Text);
    case TTest::DayBetween:
        return std::trunc(number) >= item.X && std::trunc(number) <= item.Y;
    case TTest::DayNe:
        return std::trunc(number) != item.X;
    }
    return true;
}

// Items combine strictly left to right, each by the joining mark of the one before it.
bool Combine(const std::vector<TItem> &items, double number, QStringView text, bool readFailed)
{
    bool result = true;
    TFilterJoin join = TFilterJoin::None;
    for (const TItem &item : items) {
        bool verdict = true;
        if (item.Test == TTest::Fixed || !readFailed) {
            verdict = Judge(item, number, text);
            if (item.Not && item.Negatable)
                verdict = !verdict;
        }
        if (join == TFilterJoin::Or)
            result = result || verdict;
        else if (join == TFilterJoin::And)
            result = result && verdict;
        else
            result = verdict;
        join = item.Join;
    }
    return result;
}

QChar UpperChar(char16_t c)
{
    return c >= u'a' && c <= u'z' ? QChar(c - 32) : c < 128 ? QChar(c) : QChar(c).toUpper();
}

// The field's text upper-cased into a buffer that keeps its capacity between records.
QStringView UpperText(const QString &text)
{
    thread_local QString buffer;
    buffer.resize(text.size());
    QChar *out = buffer.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = UpperChar(text[i].unicode());
    return QStringView(buffer);
}

// The same from stored UTF-8: an ASCII text, nearly every one, is widened as it is upper-cased,
// without a QString of its own.
QStringView UpperUtf8(std::string_view text)
{
    if (!IsAscii(text))
        return UpperText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    thread_local QString buffer;
    buffer.resize(static_cast<qsizetype>(text.size()));
    QChar *out = buffer.data();
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = UpperChar(static_cast<unsigned char>(text[i]));
    return QStringView(buffer);
}

} // namespace

TLocalFilter::TLocalFilter(const QString &text, int dataType, const TStrings *pickList)
    : TLocalFilter(ParseFilterText(text, true), dataType, pickList)
{}

TLocalFilter::TLocalFilter(const TFilterParse &parse, int dataType, const TStrings *pickList)
{
    const bool picked = HasPickList(dataType, pickList);
    if (picked || dataType == 3)
        FRead = TRead::Number;
    else if (dataType == 0)
        FRead = TRead::Text;
    else if (dataType == 1)
        FRead = TRead::Number;
    else if (dataType == 2)
        FRead = TRead::Date;
    for (const TFilterItem &source : parse.Items) {
        TItem item;
        item.Not = source.Not;
        item.Join = source.Join;
        if (picked) {
            const auto value = IsYesNoList(*pickList) ? std::optional(YesNoValue(source))
                                                      : PickListValue(source, *pickList);
            if (value)
                LocalNumber(item, *value, QString(), false, true);
            else
                Fix(item, false, false);
        } else if (dataType == 3) {
            LocalNumber(item, YesNoValue(source), QString(), false, true);
        } else if (dataType == 0) {
            if (source.Slash)
                item.Test = TTest::TextBegins;
            else
                item.Test = source.Exact ? TTest::TextEquals : TTest::TextContains;
            item.Text = source.From;
            // An empty beginning never matches.
            if (source.Slash && source.From.isEmpty())
                Fix(item, false, true);
        } else if (dataType == 1) {
            LocalNumber(item, source.From, source.To, source.Slash, source.Exact);
        } else if (dataType == 2) {
            LocalDate(item, source);
        } else {
            Fix(item, false, false);
        }
        FNeedsText = FNeedsText || item.Test == TTest::NumberText;
        FItems.push_back(std::move(item));
    }
    FNeedsText = FNeedsText || FRead == TRead::Text;
}

bool TLocalFilter::Accepts(const TField &field) const
{
    if (FItems.empty())
        return true;
    double number = 0;
    QString text;
    bool failed = false;
    try {
        if (FRead == TRead::Number)
            number = field.AsFloat();
        else if (FRead == TRead::Date)
            number = field.AsDateTime();
        if (FNeedsText)
            text = field.AsString();
    } catch (...) {
        failed = true;
    }
    return Combine(FItems, number, FNeedsText ? UpperText(text) : QStringView(), failed);
}

bool TLocalFilter::AcceptsText(QStringView upperText) const
{
    return Combine(FItems, 0, upperText, false);
}

bool TLocalFilter::AcceptsNumber(double value, QStringView upperText) const
{
    return Combine(FItems, value, upperText, false);
}

bool TLocalFilter::AcceptsDate(double dateTime) const
{
    return Combine(FItems, dateTime, QStringView(), false);
}

bool TLocalFilter::AcceptsUtf8(std::string_view text) const
{
    return Combine(FItems, 0, UpperUtf8(text), false);
}

} // namespace KvxDBFilterMath
