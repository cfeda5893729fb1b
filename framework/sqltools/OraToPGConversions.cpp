// Oracle's implicit conversions where PostgreSQL has none or another: a text compared with, or
// multiplied or divided by, a number is read as a number; a CHAR compared with a text that is no
// literal keeps its blanks. Where an operand's type is known here the conversion is written;
// where only the server knows it, a helper's overloads choose there (kxq_num, kxq_text_as).

#include "framework/sqltools/OraToPGTools.h"

#include <QRegularExpression>

namespace {

// The built-ins whose result is a text whatever their arguments.
bool IsTextBuiltinResult(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("TO_CHAR"),       QStringLiteral("SUBSTR"),
        QStringLiteral("UPPER"),         QStringLiteral("LOWER"),
        QStringLiteral("INITCAP"),       QStringLiteral("TRIM"),
        QStringLiteral("LTRIM"),         QStringLiteral("RTRIM"),
        QStringLiteral("REPLACE"),       QStringLiteral("LPAD"),
        QStringLiteral("RPAD"),          QStringLiteral("TRANSLATE"),
        QStringLiteral("CHR"),           QStringLiteral("CONCAT"),
        QStringLiteral("REGEXP_SUBSTR"), QStringLiteral("REGEXP_REPLACE"),
        QStringLiteral("USER")};
    return names.contains(name);
}

// True when PostgreSQL's own input could read the literal as a date or a time: digits with a
// date's or a time's separators (a plain number aside), or one of its special words.
bool MayReadAsMoment(const QString &literal)
{
    static const QRegularExpression number(
        QStringLiteral("^'\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*'$"));
    static const QRegularExpression moment(QStringLiteral("[0-9].*[-/.: ]|[-/.: ].*[0-9]"));
    static const QSet<QString> words = {QStringLiteral("NOW"),       QStringLiteral("TODAY"),
                                        QStringLiteral("TOMORROW"),  QStringLiteral("YESTERDAY"),
                                        QStringLiteral("EPOCH"),     QStringLiteral("INFINITY"),
                                        QStringLiteral("-INFINITY"), QStringLiteral("ALLBALLS")};
    const QString text = literal.trimmed();
    if (words.contains(text.mid(1, text.size() - 2).trimmed().toUpper()))
        return true;
    return moment.match(text).hasMatch() && !number.match(text).hasMatch();
}

} // namespace

TXmlElement Unparenthesized(TXmlElement aNode)
{
    while (GetNodeAttribute(aNode, QStringLiteral("expr_type")) == u"parenthesis_t")
        aNode = ChildOf(ChildOf(aNode, QStringLiteral("parenthesis_expr")),
                        QStringLiteral("first_expr"));
    return aNode;
}

QString ReferencedName(TXmlElement aNode)
{
    return ChildText(ChildOf(aNode, QStringLiteral("column_referenced_expr")),
                     QStringLiteral("objectName"), QStringLiteral("full_name"))
        .trimmed();
}

QString CalledName(TXmlElement aNode)
{
    return ChildText(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                             QStringLiteral("functionCall")),
                     QStringLiteral("functionName"), QStringLiteral("full_name"))
        .trimmed()
        .toUpper();
}

TXmlElement FirstCallArgument(TXmlElement aNode)
{
    return ChildOf(ChildOf(ChildOf(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                           QStringLiteral("functionCall")),
                                   QStringLiteral("generic_function")),
                           QStringLiteral("functionArgs")),
                   QStringLiteral("expression"));
}

TOracleToPostGre::TOperand TOracleToPostGre::OperandKind(TXmlElement aNode)
{
    aNode = Unparenthesized(aNode);
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (IsKnownNumber(aNode))
        return TOperand::Number;
    if (IsMoment(OracleMoment(aNode)))
        return TOperand::Moment;
    if (type == u"concatenate_t")
        return TOperand::Text;
    if (type == u"simple_constant_t") {
        const QString value = ChildText(ChildOf(aNode, QStringLiteral("constant_expr")),
                                        QStringLiteral("literal"), QStringLiteral("value"))
                                  .trimmed();
        if (value.toUpper() == u"NULL" || value == u"''")
            return TOperand::Null;
        return value.startsWith(u'\'') ? TOperand::TextLiteral : TOperand::Other;
    }
    if (type == u"simple_object_name_t") {
        const QString name = ChildText(ChildOf(aNode, QStringLiteral("column_referenced_expr")),
                                       QStringLiteral("objectName"), QStringLiteral("full_name"))
                                 .trimmed();
        const QString declared = NameType(name).toUpper().remove(u' ');
        if (declared.isEmpty())
            return name.toUpper() == u"NULL" ? TOperand::Null : TOperand::Unknown;
        if (IsTextType(declared))
            return TOperand::Text;
        if (declared.startsWith(u"DATE") || declared.startsWith(u"TIMESTAMP"))
            return TOperand::Moment;
        return TOperand::Other;
    }
    if (type == u"function_t") {
        const QString name = ChildText(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                               QStringLiteral("functionCall")),
                                       QStringLiteral("functionName"), QStringLiteral("full_name"))
                                 .trimmed()
                                 .toUpper();
        if (IsTextBuiltinResult(name))
            return TOperand::Text;
    }
    return TOperand::Unknown;
}

QString TOracleToPostGre::NumberOperand(TXmlElement aNode, const QString &pg)
{
    const TOperand kind = OperandKind(aNode);
    if (kind == TOperand::Number || kind == TOperand::Null || pg.trimmed().isEmpty())
        return pg;
    return QStringLiteral("kxq_num(") + pg + u')';
}

void TOracleToPostGre::ComparedOperands(TXmlElement first, TXmlElement second, QString &left,
                                        QString &right)
{
    if (!first || !second)
        return;
    const TOperand a = OperandKind(first);
    const TOperand b = OperandKind(second);
    const auto isText = [](TOperand k) {
        return k == TOperand::Text || k == TOperand::TextLiteral;
    };
    const auto wrap = [](const QString &pg) { return QStringLiteral("kxq_num(") + pg + u')'; };
    // A DATE with a text: Oracle reads the text by the session's format (kxq_date); a
    // TIMESTAMP's format no helper reads.
    const TMoment momentA = OracleMoment(first);
    const TMoment momentB = OracleMoment(second);
    if (momentA == TMoment::Date && isText(b)) {
        right = QStringLiteral("kxq_date(") + right + u')';
        return;
    }
    if (momentB == TMoment::Date && isText(a)) {
        left = QStringLiteral("kxq_date(") + left + u')';
        return;
    }
    const auto stamp = [](TMoment k) {
        return k == TMoment::Timestamp || k == TMoment::TimestampTz;
    };
    if ((stamp(momentA) && isText(b)) || (stamp(momentB) && isText(a))) {
        WarnNotTranslated(momentA == TMoment::TimestampTz || momentB == TMoment::TimestampTz
                              ? QStringLiteral("conversie implicita text in TIMESTAMP WITH TIME "
                                               "ZONE")
                              : QStringLiteral("conversie implicita text in TIMESTAMP"));
        return;
    }
    // A number with a text, or with what may be one: Oracle reads the text as a number.
    if (a == TOperand::Number && (isText(b) || b == TOperand::Unknown)) {
        right = wrap(right);
        return;
    }
    if (b == TOperand::Number && (isText(a) || a == TOperand::Unknown)) {
        left = wrap(left);
        return;
    }
    // A text with a name whose type only the server knows: a number there takes the text as a
    // number. The name is read twice, which a column or a field allows. A CHAR keeps to its
    // own rule below, which compares its blanks as Oracle does.
    const bool charFirst = IsCharOperand(first);
    const bool charSecond = IsCharOperand(second);
    const auto isName = [](TXmlElement node) {
        return GetNodeAttribute(node, QStringLiteral("expr_type")) == u"simple_object_name_t";
    };
    // The name itself goes through kxq_compared, which gives a CHAR its blanks (Oracle compares
    // a CHAR with a VARCHAR2 so) and any other value back as it is.
    if (a == TOperand::Text && !charFirst && b == TOperand::Unknown && isName(second)) {
        left = QStringLiteral("kxq_text_as(") + right + QStringLiteral(", ") + left + u')';
        right = QStringLiteral("kxq_compared(") + right + u')';
        return;
    }
    if (b == TOperand::Text && !charSecond && a == TOperand::Unknown && isName(first)) {
        right = QStringLiteral("kxq_text_as(") + left + QStringLiteral(", ") + right + u')';
        left = QStringLiteral("kxq_compared(") + left + u')';
        return;
    }
    // A literal PostgreSQL could read as a moment with a name whose type only the server knows:
    // PostgreSQL would read it by its own date styles; kxq_text_as reads it as Oracle converts
    // it to the name's type (a DATE by the session's format, a number, a text or a CHAR as it
    // is). The name stays as written, which keeps a column's index. Any other literal reads
    // alike in both, or fails in both.
    if (a == TOperand::TextLiteral && b == TOperand::Unknown && isName(second) &&
        MayReadAsMoment(left)) {
        left = QStringLiteral("kxq_text_as(") + right + QStringLiteral(", ") + left + u')';
        return;
    }
    if (b == TOperand::TextLiteral && a == TOperand::Unknown && isName(first) &&
        MayReadAsMoment(right)) {
        right = QStringLiteral("kxq_text_as(") + left + QStringLiteral(", ") + right + u')';
        return;
    }
    // A CHAR compares blank-padded with a literal or another CHAR in both dialects; with any
    // other text Oracle compares its blanks too, which PostgreSQL's cast to text drops.
    if (charFirst && !charSecond && !IsTextLiteral(right.trimmed()))
        left = QStringLiteral("kxq_char(") + left + u')';
    else if (charSecond && !charFirst && !IsTextLiteral(left.trimmed()))
        right = QStringLiteral("kxq_char(") + right + u')';
    // Oracle's text literals are CHARs: two of them compare blank-padded.
    else if (a == TOperand::TextLiteral && b == TOperand::TextLiteral &&
             IsTextLiteral(left.trimmed()) && IsTextLiteral(right.trimmed())) {
        left = left.trimmed() + QStringLiteral("::bpchar");
        right = right.trimmed() + QStringLiteral("::bpchar");
    }
}

namespace {

// The moment a declared Oracle type holds; None for any other declared type, Unknown for none.
TOracleToPostGre::TMoment MomentOfType(const QString &declared)
{
    using TMoment = TOracleToPostGre::TMoment;
    const QString type = declared.toUpper().remove(u' ');
    if (type.isEmpty())
        return TMoment::Unknown;
    if (type == u"DATE")
        return TMoment::Date;
    // WITH LOCAL TIME ZONE is written by the session's TIMESTAMP format.
    if (type.startsWith(u"TIMESTAMP"))
        return type.endsWith(u"WITHTIMEZONE") ? TMoment::TimestampTz : TMoment::Timestamp;
    return TMoment::None;
}

// The precision a declared TIMESTAMP type names; 6, Oracle's default, without one.
int DigitsOfType(const QString &declared)
{
    const QString type = declared.toUpper().remove(u' ');
    bool ok = false;
    const int digits = type.section(u'(', 1).section(u')', 0, 0).toInt(&ok);
    return type.startsWith(u"TIMESTAMP(") && ok ? digits : 6;
}

// The type a CAST names, as written.
QString CastType(TXmlElement aNode)
{
    return ChildText(ChildOf(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                     QStringLiteral("functionCall")),
                             QStringLiteral("cast_function")),
                     QStringLiteral("datatype"), QStringLiteral("value"));
}

bool IsCast(TXmlElement aNode)
{
    return GetNodeAttribute(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                    QStringLiteral("functionCall")),
                            QStringLiteral("type")) == u"cast_t";
}

// The built-ins that give a number or a text whatever their arguments: no moment.
bool IsNoMomentBuiltin(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("TO_CHAR"),    QStringLiteral("TO_NUMBER"),
        QStringLiteral("LENGTH"),     QStringLiteral("INSTR"),
        QStringLiteral("COUNT"),      QStringLiteral("SUM"),
        QStringLiteral("AVG"),        QStringLiteral("ABS"),
        QStringLiteral("MOD"),        QStringLiteral("CEIL"),
        QStringLiteral("FLOOR"),      QStringLiteral("SIGN"),
        QStringLiteral("POWER"),      QStringLiteral("SQRT"),
        QStringLiteral("SUBSTR"),     QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),      QStringLiteral("TRIM"),
        QStringLiteral("LTRIM"),      QStringLiteral("RTRIM"),
        QStringLiteral("LPAD"),       QStringLiteral("RPAD"),
        QStringLiteral("REPLACE"),    QStringLiteral("CONCAT"),
        QStringLiteral("EXTRACT"),    QStringLiteral("MONTHS_BETWEEN"),
        QStringLiteral("INITCAP"),    QStringLiteral("TRANSLATE"),
        QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK")};
    return names.contains(name);
}

// The built-ins that give a value of their first argument's type.
bool PassesFirstArgument(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("MAX"),      QStringLiteral("MIN"),
                                        QStringLiteral("NVL"),      QStringLiteral("COALESCE"),
                                        QStringLiteral("GREATEST"), QStringLiteral("LEAST")};
    return names.contains(name);
}

} // namespace

TOracleToPostGre::TMoment TOracleToPostGre::OracleMoment(TXmlElement aNode)
{
    aNode = Unparenthesized(aNode);
    if (!aNode)
        return TMoment::Unknown;
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"arithmetic_plus_t" || type == u"arithmetic_minus_t") {
        const TXmlNode *binary = ChildOf(aNode, QStringLiteral("binary_expr"));
        const TXmlNode *first = ChildOf(binary, QStringLiteral("first_expr"));
        const TXmlNode *second = ChildOf(binary, QStringLiteral("second_expr"));
        const TMoment a = OracleMoment(first);
        const TMoment b = OracleMoment(second);
        const bool minus = type == u"arithmetic_minus_t";
        // Moments apart are days or an interval; days added to or taken from any moment give a
        // DATE in Oracle (a text added is read as days).
        if (minus && IsMoment(a) && IsMoment(b))
            return TMoment::None;
        if (IsMoment(a) && (!minus || b == TMoment::None))
            return TMoment::Date;
        if (!minus && IsMoment(b))
            return TMoment::Date;
        return a == TMoment::None && b == TMoment::None ? TMoment::None : TMoment::Unknown;
    }
    if (type == u"arithmetic_times_t" || type == u"arithmetic_divide_t" ||
        type == u"arithmetic_modulo_t" || type == u"unary_minus_t" || type == u"unary_plus_t" ||
        type == u"concatenate_t" || type == u"simple_constant_t")
        return TMoment::None;
    if (type == u"simple_object_name_t") {
        const QString name = ReferencedName(aNode);
        const QString upper = name.toUpper();
        if (upper == u"SYSDATE" || upper == u"CURRENT_DATE")
            return TMoment::Date;
        if (upper == u"SYSTIMESTAMP" || upper == u"CURRENT_TIMESTAMP")
            return TMoment::TimestampTz;
        if (upper == u"LOCALTIMESTAMP")
            return TMoment::Timestamp;
        if (upper == u"ROWNUM" || upper == u"NULL" || upper.startsWith(u"SQL%") ||
            upper.endsWith(u".NEXTVAL") || upper.endsWith(u".CURRVAL"))
            return TMoment::None;
        return MomentOfType(NameType(name));
    }
    if (type == u"case_t") {
        // Every result of a CASE has the first's type in Oracle.
        const TXmlNode *clause = ChildOf(ChildOf(aNode, QStringLiteral("case_expr")),
                                         QStringLiteral("when_then_clause"));
        return OracleMoment(ChildOf(clause, QStringLiteral("result_expression")));
    }
    if (type != u"function_t")
        return TMoment::Unknown;
    if (IsCast(aNode))
        return MomentOfType(CastType(aNode));
    const QString name = CalledName(aNode);
    if (name == u"TO_DATE" || name == u"ADD_MONTHS" || name == u"LAST_DAY" || name == u"NEXT_DAY")
        return TMoment::Date;
    if (name == u"TO_TIMESTAMP")
        return TMoment::Timestamp;
    if (name == u"TO_TIMESTAMP_TZ")
        return TMoment::TimestampTz;
    if (IsNoMomentBuiltin(name))
        return TMoment::None;
    const TXmlNode *first = FirstCallArgument(aNode);
    // TRUNC and ROUND of any moment give a DATE, of a number a number.
    if (name == u"TRUNC" || name == u"ROUND") {
        const TMoment argument = OracleMoment(first);
        return IsMoment(argument) ? TMoment::Date : argument;
    }
    // These give a value of their first argument's type.
    if (PassesFirstArgument(name))
        return OracleMoment(first);
    // A routine of the source by the type it returns.
    if (const auto signature = FRoutineSignatures.constFind(RoutineKey(name));
        signature != FRoutineSignatures.cend())
        return MomentOfType(signature->Returns);
    return TMoment::Unknown;
}

int TOracleToPostGre::FractionDigits(TXmlElement aNode)
{
    aNode = Unparenthesized(aNode);
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"simple_object_name_t")
        return DigitsOfType(NameType(ReferencedName(aNode)));
    if (type != u"function_t")
        return 6;
    if (IsCast(aNode))
        return DigitsOfType(CastType(aNode));
    const QString name = CalledName(aNode);
    // TO_TIMESTAMP gives Oracle's widest TIMESTAMP, of nine digits.
    if (name == u"TO_TIMESTAMP" || name == u"TO_TIMESTAMP_TZ")
        return 9;
    if (PassesFirstArgument(name))
        return FractionDigits(FirstCallArgument(aNode));
    if (const auto signature = FRoutineSignatures.constFind(RoutineKey(name));
        signature != FRoutineSignatures.cend())
        return DigitsOfType(signature->Returns);
    return 6;
}

QString TOracleToPostGre::TextOf(TXmlElement aNode, const QString &pg)
{
    const TMoment kind = aNode ? OracleMoment(aNode) : TMoment::Unknown;
    if (kind == TMoment::Date)
        return QStringLiteral("kxq_date_text(") + pg + u')';
    if (kind == TMoment::Timestamp || kind == TMoment::TimestampTz) {
        const int digits = FractionDigits(aNode);
        // A TIMESTAMP(0) is written without fractions; which form Oracle's "X" then takes is
        // not proven here.
        if (digits < 1)
            WarnNotTranslated(QStringLiteral("conversie implicita in text a TIMESTAMP(0)"));
        return (kind == TMoment::TimestampTz ? QStringLiteral("kxq_timestamp_tz_text(")
                                             : QStringLiteral("kxq_timestamp_text(")) +
               pg + (digits == 6 ? QString() : QStringLiteral(", ") + QString::number(digits)) +
               u')';
    }
    return OracleText(pg);
}

QString TOracleToPostGre::DateOf(TXmlElement aNode, const QString &pg)
{
    const TOperand kind = OperandKind(aNode);
    if (kind == TOperand::Moment || kind == TOperand::Null || pg.trimmed().isEmpty())
        return pg;
    return QStringLiteral("kxq_date(") + pg + u')';
}

QString TOracleToPostGre::ConvertedTo(const QString &oracleType, TXmlElement aNode,
                                      const QString &pg)
{
    if (IsTextType(oracleType))
        return TextOf(aNode, pg);
    const QString type = oracleType.toUpper().remove(u' ');
    if (type == u"DATE")
        return DateOf(aNode, pg);
    // Oracle reads a text into a TIMESTAMP by the session's timestamp format, leniently; no
    // helper reads it so, and PostgreSQL's own parser reads other forms.
    const TOperand kind = OperandKind(aNode);
    if (type.startsWith(u"TIMESTAMP") && (kind == TOperand::Text || kind == TOperand::TextLiteral))
        WarnNotTranslated(QStringLiteral("conversie implicita text in ") + oracleType.trimmed());
    return pg;
}

TOracleToPostGre::TValueClass TOracleToPostGre::ValueClass(TXmlElement aNode, const QString &pg)
{
    // A literal's class shows in its text.
    const QString text = pg.trimmed();
    if (text == u"''" || text.toUpper() == u"NULL")
        return TValueClass::Null;
    if (IsTextLiteral(text))
        return TValueClass::Text;
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (number.match(text).hasMatch())
        return TValueClass::Number;
    aNode = Unparenthesized(aNode);
    switch (OracleMoment(aNode)) {
    case TMoment::Date:
        return TValueClass::Date;
    // With a zone or without, a TIMESTAMP takes no number and a text only by a format.
    case TMoment::Timestamp:
    case TMoment::TimestampTz:
        return TValueClass::Timestamp;
    case TMoment::None:
    case TMoment::Unknown:
        break;
    }
    switch (OperandKind(aNode)) {
    case TOperand::Number:
        return TValueClass::Number;
    case TOperand::Text:
    case TOperand::TextLiteral:
        return TValueClass::Text;
    case TOperand::Null:
        return TValueClass::Null;
    default:
        break;
    }
    if (GetNodeAttribute(aNode, QStringLiteral("expr_type")) != u"function_t")
        return TValueClass::Unknown;
    // The choosing built-ins give their model argument's type.
    QList<TXmlElement> args;
    for (TXmlElement arg = FirstCallArgument(aNode); arg; arg = arg->NextSibling())
        args << arg;
    const QString name = CalledName(aNode);
    if (name == u"DECODE" && args.size() >= 3) {
        const TValueClass first = ValueClass(args[2]);
        return first == TValueClass::Null ? TValueClass::Text : first;
    }
    if (name == u"NVL2" && args.size() == 3)
        return ValueClass(args[1]);
    if ((name == u"NVL" || name == u"GREATEST" || name == u"LEAST") && !args.isEmpty())
        return ValueClass(args[0]);
    return TValueClass::Unknown;
}

QString TOracleToPostGre::ConvertedLike(TXmlElement model, const QString &modelPg,
                                        TXmlElement aNode, const QString &pg, const QString &what)
{
    const TValueClass from = ValueClass(aNode, pg);
    if (from == TValueClass::Null || pg.trimmed().isEmpty() || aNode == model)
        return pg;
    const bool moment = from == TValueClass::Date || from == TValueClass::Timestamp;
    // Oracle has no conversion between a number and a moment.
    const auto refused = [&] {
        WarnNotTranslated(what + QStringLiteral(" cu tipuri incompatibile"));
        return pg;
    };
    switch (ValueClass(model, modelPg)) {
    case TValueClass::Number:
        return moment ? refused() : from == TValueClass::Number ? pg : NumberOperand(aNode, pg);
    case TValueClass::Text:
    case TValueClass::Null:
        return TextOf(aNode, pg);
    case TValueClass::Date:
        return from == TValueClass::Number ? refused() : DateOf(aNode, pg);
    case TValueClass::Timestamp:
        if (from == TValueClass::Number)
            return refused();
        if (from == TValueClass::Text)
            WarnNotTranslated(QStringLiteral("conversie implicita text in TIMESTAMP"));
        return pg;
    case TValueClass::Unknown:
        break;
    }
    // A literal is a text, which the server would otherwise read as the model's type.
    const QString value = IsTextLiteral(pg.trimmed()) ? pg + QStringLiteral("::text") : pg;
    return QStringLiteral("kxq_as(") + modelPg + QStringLiteral(", ") + value + u')';
}

void TOracleToPostGre::SameClassResults(const QList<TXmlElement> &nodes, QStringList &pgs,
                                        const QString &what)
{
    QSet<int> classes;
    bool unknown = false;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const TValueClass c = ValueClass(nodes[i], pgs[i]);
        if (c == TValueClass::Unknown)
            unknown = true;
        else if (c != TValueClass::Null)
            // DATE and TIMESTAMP are one family.
            classes << static_cast<int>(c == TValueClass::Timestamp ? TValueClass::Date : c);
    }
    if (classes.size() > 1) {
        WarnNotTranslated(what + QStringLiteral(" cu tipuri incompatibile"));
        return;
    }
    if (!unknown || !classes.contains(static_cast<int>(TValueClass::Text)))
        return;
    // Beside a value of a type only the server knows, a text literal is refused there unless
    // that value is a text too.
    QString model;
    for (qsizetype i = 0; i < nodes.size() && model.isEmpty(); ++i)
        if (ValueClass(nodes[i], pgs[i]) == TValueClass::Unknown)
            model = pgs[i];
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (IsTextLiteral(pgs[i].trimmed()))
            pgs[i] =
                QStringLiteral("kxq_text_beside(") + model + QStringLiteral(", ") + pgs[i] + u')';
}
