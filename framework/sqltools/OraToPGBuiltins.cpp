// The built-ins written with Oracle's semantics where PostgreSQL's function of the same name
// computes another result: a rule rewrites the call, or a helper function (kHelpers in
// OraToPGMaps.cpp) computes it; a form neither covers is reported. Format models are written
// element by element from an allowlist of elements both dialects read alike.

#include "framework/sqltools/OraToPGTools.h"

#include <QRegularExpression>

namespace {

struct TFormatElement
{
    const char16_t *Oracle;
    // A name (month, day, meridian), whose letter case sets the case of what is written.
    bool Named;
};

// Longest first where one element begins another.
constexpr TFormatElement kDateElements[] = {
    {u"YYYY", false}, {u"YY", false},   {u"MONTH", true}, {u"MON", true}, {u"MM", false},
    {u"MI", false},   {u"DDD", false},  {u"DD", false},   {u"DAY", true}, {u"DY", true},
    {u"HH24", false}, {u"HH12", false}, {u"HH", false},   {u"SS", false}, {u"AM", true},
    {u"PM", true},    {u"IW", false},   {u"Q", false},    {u"WW", false}, {u"W", false},
    {u"J", false}};

// A name element's case as Oracle reads it: two capitals write capitals, one a capital first.
QString NamedCase(const QString &written)
{
    if (written.size() > 1 && written.at(0).isUpper() && written.at(1).isUpper())
        return written.toUpper();
    if (written.at(0).isUpper())
        return written.at(0) + written.mid(1).toLower();
    return written.toLower();
}

// The body of a quoted literal, quotes undoubled; false when the text is no literal.
bool LiteralBody(const QString &text, QString &body)
{
    const QString trimmed = text.trimmed();
    if (!IsTextLiteral(trimmed))
        return false;
    body = trimmed.mid(1, trimmed.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

// A position or a count PostgreSQL takes as an integer: Oracle truncates a number's fraction.
QString WholeNumber(const QString &argument)
{
    bool isInt = false;
    argument.trimmed().toInt(&isInt);
    return isInt ? argument : QStringLiteral("trunc(") + argument + QStringLiteral(")::int");
}

QString Quoted(const QString &body)
{
    return u'\'' + QString(body).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

bool OracleDateFormat(const QString &format, QString &pg)
{
    pg.clear();
    bool fm = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Fractions of a second written with as many digits as FF1 to FF6 name; FF alone writes
        // the value's own precision, which the format does not show.
        if (format.mid(i, 2).toUpper() == u"FF") {
            const QChar digits = i + 2 < format.size() ? format.at(i + 2) : QChar();
            if (digits < u'1' || digits > u'6')
                return false;
            pg += QStringLiteral("FF") + digits;
            i += 3;
            continue;
        }
        if (QStringLiteral(" -/,.;:").contains(c)) {
            pg += c;
            ++i;
            continue;
        }
        if (c == u'"') {
            const qsizetype close = format.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            pg += format.mid(i, close - i + 1);
            i = close + 1;
            continue;
        }
        // Oracle's FM holds until the next FM; PostgreSQL's takes the next element only.
        if (format.mid(i, 2).toUpper() == u"FM") {
            fm = !fm;
            i += 2;
            continue;
        }
        bool matched = false;
        for (const TFormatElement &element : kDateElements) {
            const QString name = QString::fromUtf16(element.Oracle);
            const QString written = format.mid(i, name.size());
            if (written.toUpper() != name)
                continue;
            pg += (fm ? QStringLiteral("FM") : QString()) +
                  (element.Named ? NamedCase(written) : name);
            i += name.size();
            matched = true;
            break;
        }
        if (!matched)
            return false;
    }
    return true;
}

bool ReadableDateFormat(const QString &format, bool fractions)
{
    // Longest first where one element begins another, as the reader takes them.
    static const QRegularExpression elements(QStringLiteral(
        "^(?:FX|FM|YYYY|RRRR|YY|RR|MONTH|MON|MM|DD|HH24|HH12|HH|MI|SS|AM|PM|A\\.M\\.|P\\.M\\.|"
        "(FF[1-9]?)|\"[^\"]*\"|[^A-Z0-9\"])*$"));
    const QRegularExpressionMatch match = elements.match(format.toUpper());
    return match.hasMatch() && (fractions || !format.toUpper().contains(QStringLiteral("FF")));
}

bool OracleNumberFormat(const QString &format, QString &pg, QString &pgZero)
{
    QString body = format.toUpper();
    const bool fm = body.startsWith(u"FM");
    if (fm)
        body = body.mid(2);
    static const QRegularExpression model(QStringLiteral("^[90][90,]*(\\.[90]*)?$|^\\.[90]+$"));
    if (!model.match(body).hasMatch())
        return false;
    const QString prefix = fm ? QStringLiteral("FM") : QString();
    pg = prefix + body;
    // Oracle writes a zero value's integer part as 0 even under 9s.
    const qsizetype point = body.contains(u'.') ? body.indexOf(u'.') : body.size();
    const QString integer = body.left(point);
    QString zero = body;
    if (!integer.contains(u'0') && integer.contains(u'9'))
        zero[integer.lastIndexOf(u'9')] = u'0';
    pgZero = prefix + zero;
    return true;
}

bool TOracleToPostGre::TranslateOracleBuiltin(const QString &name, const QStringList &args,
                                              TXmlElement call, TStringResult &result)
{
    const auto report = [&](const QString &what) {
        WarnNotTranslated(what);
        return true;
    };
    const auto helper = [&](const QString &function, const QStringList &arguments) {
        result.PG = function + u'(' + arguments.join(QStringLiteral(", ")) + u')';
        return true;
    };
    const bool windowed = ChildOf(call, QStringLiteral("over_clause"));
    QList<TXmlElement> nodes;
    for (TXmlElement arg = ChildOf(ChildOf(ChildOf(call, QStringLiteral("generic_function")),
                                           QStringLiteral("functionArgs")),
                                   QStringLiteral("expression"));
         arg; arg = arg->NextSibling())
        nodes << arg;
    // The argument at `i` converted to the type of the one at `model`, as Oracle converts.
    const auto like = [&](qsizetype model, qsizetype i) {
        return ConvertedLike(nodes[model], args[model], nodes[i], args[i], name);
    };
    if (nodes.size() != args.size())
        return false;
    if (name == u"GREATEST" || name == u"LEAST") {
        // Every argument is compared as the first one's type; NULL when any argument is NULL.
        QStringList compared = args;
        if (!compared.isEmpty() && ValueClass(nodes[0], args[0]) != TValueClass::Null)
            for (qsizetype i = 1; i < args.size(); ++i)
                compared[i] = like(0, i);
        return helper(QStringLiteral("kxq_") + name.toLower(), compared);
    }
    if (name == u"DECODE" && args.size() >= 3) {
        // The expression and each search compared as the first search's type (the first one
        // that is not NULL), NULL equal to NULL; every result of the first result's type, a
        // text where it is NULL.
        qsizetype search = 1;
        const auto isNull = [&](qsizetype i) {
            return ValueClass(nodes[i], args[i]) == TValueClass::Null;
        };
        while (search + 3 < args.size() && isNull(search))
            search += 2;
        const bool textResults = isNull(2);
        const auto compared = [&](qsizetype i) {
            return isNull(search) ? args[i] : like(search, i);
        };
        const auto value = [&](qsizetype i) {
            return textResults ? TextOf(nodes[i], args[i]) : like(2, i);
        };
        const QString expression = compared(0);
        result.PG = QStringLiteral("CASE");
        qsizetype i = 1;
        for (; i + 1 < args.size(); i += 2)
            result.PG += QStringLiteral(" WHEN ") + expression +
                         QStringLiteral(" IS NOT DISTINCT FROM ") + compared(i) +
                         QStringLiteral(" THEN ") + value(i + 1);
        if (i < args.size())
            result.PG += QStringLiteral(" ELSE ") + value(i);
        result.PG += QStringLiteral(" END");
        return true;
    }
    // Oracle sums a text (a DECODE whose first result is NULL gives one) as the number it
    // reads; PostgreSQL has no sum of texts.
    if ((name == u"SUM" || name == u"AVG") && args.size() == 1 &&
        ValueClass(nodes[0]) == TValueClass::Text) {
        const QString value = args[0];
        const qsizetype space = value.indexOf(u' ');
        const QString head = value.left(space + 1);
        const bool quantified = head == u"DISTINCT " || head == u"ALL ";
        const QString number =
            QStringLiteral("kxq_num(") + (quantified ? value.mid(space + 1) : value) + u')';
        return helper(name, {(quantified ? head : QString()) + number});
    }
    // NVL's second value as the first's type.
    if (name == u"NVL" && args.size() == 2) {
        result.PG =
            QStringLiteral("COALESCE(") + args[0] + QStringLiteral(", ") + like(0, 1) + u')';
        return true;
    }
    if (name == u"COALESCE") {
        QStringList values = args;
        SameClassResults(nodes, values, name);
        return helper(QStringLiteral("COALESCE"), values);
    }
    // A moment's TRUNC and ROUND by a format the helpers know; D, DY and DAY start the week on
    // the day the Oracle session's territory sets, which the translation cannot see.
    if ((name == u"TRUNC" || name == u"ROUND") && args.size() == 2) {
        static const QStringList both = {
            QStringLiteral("DD"),    QStringLiteral("DDD"),  QStringLiteral("J"),
            QStringLiteral("HH"),    QStringLiteral("HH12"), QStringLiteral("HH24"),
            QStringLiteral("MI"),    QStringLiteral("MM"),   QStringLiteral("MON"),
            QStringLiteral("MONTH"), QStringLiteral("Q"),    QStringLiteral("YYYY"),
            QStringLiteral("SYYYY"), QStringLiteral("YYY"),  QStringLiteral("YY"),
            QStringLiteral("Y"),     QStringLiteral("YEAR"), QStringLiteral("SYEAR")};
        static const QStringList truncOnly = {QStringLiteral("IW"), QStringLiteral("WW"),
                                              QStringLiteral("W"), QStringLiteral("CC"),
                                              QStringLiteral("SCC")};
        QString format;
        bool number = false;
        if (LiteralBody(args[1], format) && (format.trimmed().toDouble(&number), !number) &&
            !both.contains(format.trimmed().toUpper()) &&
            !(name == u"TRUNC" && truncOnly.contains(format.trimmed().toUpper())))
            return report(name + QStringLiteral(" cu formatul ") + args[1]);
    }
    if (name == u"MOD" && args.size() == 2)
        return helper(QStringLiteral("kxq_mod"), args);
    // INSTR with a start (negative: from the end, backwards) and an occurrence; a number
    // argument is read as its text.
    if (name == u"INSTR") {
        if (args.size() < 2 || args.size() > 4)
            return report(QStringLiteral("INSTR cu ") + QString::number(args.size()) +
                          QStringLiteral(" argumente"));
        QStringList texts = args;
        for (int i = 0; i < 2; ++i)
            texts[i] = OracleText(texts[i]);
        return helper(QStringLiteral("kxq_instr"), texts);
    }
    // The day's name in English, the date language the translation assumes.
    if (name == u"NEXT_DAY" && args.size() == 2)
        return helper(QStringLiteral("kxq_next_day"), args);
    if (name == u"MEDIAN" && args.size() == 1)
        return helper(QStringLiteral("kxq_median"), args);
    if (name == u"ADD_MONTHS" && args.size() == 2)
        return helper(QStringLiteral("kxq_add_months"), args);
    if (name == u"LAST_DAY" && args.size() == 1)
        return helper(QStringLiteral("kxq_last_day"), args);
    if (name == u"MONTHS_BETWEEN" && args.size() == 2)
        return helper(QStringLiteral("kxq_months_between"), args);
    if (name == u"NVL2") {
        if (args.size() != 3)
            return report(QStringLiteral("NVL2"));
        // The third value as the second's type.
        result.PG = QStringLiteral("CASE WHEN (") + args[0] +
                    QStringLiteral(") IS NOT NULL THEN ") + args[1] + QStringLiteral(" ELSE ") +
                    like(1, 2) + QStringLiteral(" END");
        return true;
    }
    if (name == u"CONCAT" && args.size() == 2) {
        const auto text = [](const QString &arg) {
            return IsTextLiteral(arg)
                       ? arg
                       : QStringLiteral("coalesce(") + OracleText(arg) + QStringLiteral(", '')");
        };
        result.PG = QStringLiteral("NULLIF(") + text(args[0]) + QStringLiteral(" || ") +
                    text(args[1]) + QStringLiteral(", '')");
        return true;
    }
    // Oracle's STDDEV and VARIANCE of one value are 0; PostgreSQL's are NULL.
    if ((name == u"STDDEV" || name == u"VARIANCE") && args.size() == 1) {
        if (windowed)
            return report(name + QStringLiteral(" OVER"));
        result.PG = QStringLiteral("(CASE WHEN count(") + args[0] +
                    QStringLiteral(") = 1 THEN 0 ELSE ") + name.toLower() + u'(' + args[0] +
                    QStringLiteral(") END)");
        return true;
    }
    // Oracle's regular expressions: "." and brackets take no newline, REGEXP_REPLACE replaces
    // every match and reads a NULL replacement as nothing, and no result is the empty text.
    if (name == u"REGEXP_LIKE") {
        QString flags;
        if (args.size() == 3 && !LiteralBody(args[2], flags))
            return report(QStringLiteral("REGEXP_LIKE cu optiuni calculate"));
        if (args.size() < 2 || args.size() > 3 || !QStringLiteral("ic").contains(flags))
            return report(QStringLiteral("REGEXP_LIKE cu optiunile ") + flags);
        return helper(QStringLiteral("regexp_like"),
                      {args[0], args[1], Quoted(QStringLiteral("p") + flags)});
    }
    if (name == u"REGEXP_SUBSTR") {
        if (args.size() < 2 || args.size() > 4)
            return report(QStringLiteral("REGEXP_SUBSTR cu ") + QString::number(args.size()) +
                          QStringLiteral(" argumente"));
        result.PG = QStringLiteral("NULLIF(regexp_substr(") + args[0] + QStringLiteral(", ") +
                    args[1] + QStringLiteral(", ") +
                    WholeNumber(args.value(2, QStringLiteral("1"))) + QStringLiteral(", ") +
                    WholeNumber(args.value(3, QStringLiteral("1"))) + QStringLiteral(", 'p'), '')");
        return true;
    }
    if (name == u"REGEXP_REPLACE") {
        if (args.size() < 2 || args.size() > 5)
            return report(QStringLiteral("REGEXP_REPLACE cu ") + QString::number(args.size()) +
                          QStringLiteral(" argumente"));
        const QString replacement =
            args.size() > 2 ? QStringLiteral("coalesce(") + args[2] + QStringLiteral(", '')")
                            : QStringLiteral("''");
        const QString rest = args.size() > 3 ? WholeNumber(args[3]) + QStringLiteral(", ") +
                                                   WholeNumber(args.value(4, QStringLiteral("0"))) +
                                                   QStringLiteral(", 'p'")
                                             : QStringLiteral("'gp'");
        result.PG = QStringLiteral("NULLIF(regexp_replace(") + args[0] + QStringLiteral(", ") +
                    args[1] + QStringLiteral(", ") + replacement + QStringLiteral(", ") + rest +
                    QStringLiteral("), '')");
        return true;
    }
    if (name == u"TO_NUMBER" && args.size() >= 2) {
        if (args.size() > 2)
            return report(QStringLiteral("TO_NUMBER cu parametri NLS"));
        return helper(QStringLiteral("kxq_to_number"), {OracleText(args[0]), args[1]});
    }
    if (name == u"TO_CHAR" && args.size() >= 2) {
        QString format, pg, pgZero;
        if (args.size() > 2)
            return report(QStringLiteral("TO_CHAR cu parametri NLS"));
        if (!LiteralBody(args[1], format))
            return report(QStringLiteral("TO_CHAR cu format calculat"));
        if (OracleNumberFormat(format, pg, pgZero))
            return helper(QStringLiteral("kxq_to_char"), {args[0], Quoted(pg), Quoted(pgZero)});
        if (!OracleDateFormat(format, pg))
            return report(QStringLiteral("TO_CHAR cu formatul ") + args[1]);
        return helper(QStringLiteral("to_char"), {args[0], Quoted(pg)});
    }
    // Read as Oracle reads a text by a format (kxq_read_moment); a format whose elements the
    // reader does not know is reported, one computed at run time is read there.
    if (name == u"TO_DATE" || name == u"TO_TIMESTAMP") {
        const bool date = name == u"TO_DATE";
        if (args.size() > 2)
            return report(name + QStringLiteral(" cu parametri NLS"));
        if (args.size() == 1 && date)
            return helper(QStringLiteral("kxq_date"), {args[0]});
        if (args.size() != 2)
            return report(name + QStringLiteral(" fara format"));
        QString format;
        if (LiteralBody(args[1], format) && !ReadableDateFormat(format, !date))
            return report(name + QStringLiteral(" cu formatul ") + args[1]);
        return helper(date ? QStringLiteral("kxq_to_date") : QStringLiteral("kxq_to_timestamp"),
                      {TextOf(nodes[0], args[0]), args[1]});
    }
    if (name == u"LISTAGG") {
        // Every value as Oracle's text, in the order of WITHIN GROUP; no separator is none.
        const QString value = ReplaceFirst(args.value(0), QStringLiteral("ALL "), QString());
        if (args.isEmpty() || args.size() > 2 || value.startsWith(QStringLiteral("DISTINCT ")))
            return report(QStringLiteral("LISTAGG cu DISTINCT sau fara argumente"));
        if (windowed)
            return report(QStringLiteral("LISTAGG ... OVER"));
        QString order;
        if (const TXmlNode *within = ChildOf(ChildOf(call, QStringLiteral("within_group")),
                                             QStringLiteral("order_by_clause"))) {
            const TStringResult items = GetOrderByItems(within);
            result.Ora += QStringLiteral(" WITHIN GROUP (ORDER BY ") + items.Ora + u')';
            order = QStringLiteral(" ORDER BY ") + items.PG;
        }
        result.PG = QStringLiteral("string_agg(") + OracleText(value) + QStringLiteral(", ") +
                    args.value(1, QStringLiteral("NULL")) + order + u')';
        return true;
    }
    return false;
}
