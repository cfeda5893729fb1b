// Oracle's implicit conversions where PostgreSQL has none or another: a text compared with, or
// multiplied or divided by, a number is read as a number; a CHAR compared with a text that is no
// literal keeps its blanks. Where an operand's type is known here the conversion is written;
// where only the server knows it, a helper's overloads choose there (kxq_num, kxq_text_as).

#include "framework/sqltools/OraToPGTools.h"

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
    if (MomentKind(aNode) != TMoment::None)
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
    if ((momentA == TMoment::Timestamp && isText(b)) ||
        (momentB == TMoment::Timestamp && isText(a))) {
        WarnNotTranslated(QStringLiteral("conversie implicita text in TIMESTAMP"));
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

bool TOracleToPostGre::IsOracleTimestamp(TXmlElement aNode)
{
    aNode = Unparenthesized(aNode);
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"simple_object_name_t") {
        const QString name = ChildText(ChildOf(aNode, QStringLiteral("column_referenced_expr")),
                                       QStringLiteral("objectName"), QStringLiteral("full_name"))
                                 .trimmed();
        const QString upper = name.toUpper();
        return upper == u"SYSTIMESTAMP" || upper == u"CURRENT_TIMESTAMP" ||
               upper == u"LOCALTIMESTAMP" ||
               NameType(name).trimmed().toUpper().startsWith(u"TIMESTAMP");
    }
    if (type == u"function_t")
        return ChildText(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                 QStringLiteral("functionCall")),
                         QStringLiteral("functionName"), QStringLiteral("full_name"))
                   .trimmed()
                   .toUpper() == u"TO_TIMESTAMP";
    return false;
}

TOracleToPostGre::TMoment TOracleToPostGre::OracleMoment(TXmlElement aNode)
{
    aNode = Unparenthesized(aNode);
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"arithmetic_plus_t" || type == u"arithmetic_minus_t") {
        // Days added to or taken from a DATE or a TIMESTAMP give a DATE in Oracle.
        const TXmlNode *binary = ChildOf(aNode, QStringLiteral("binary_expr"));
        const TXmlNode *first = ChildOf(binary, QStringLiteral("first_expr"));
        const TXmlNode *second = ChildOf(binary, QStringLiteral("second_expr"));
        const auto moment = [this](TXmlElement node) {
            return OracleMoment(node) != TMoment::None || OperandKind(node) == TOperand::Moment;
        };
        if (moment(first) && IsKnownNumber(second))
            return TMoment::Date;
        if (type == u"arithmetic_plus_t" && IsKnownNumber(first) && moment(second))
            return TMoment::Date;
        return TMoment::None;
    }
    if (type == u"simple_object_name_t") {
        const QString name = ReferencedName(aNode);
        if (name.toUpper() == u"SYSDATE")
            return TMoment::Date;
        QString declared = NameType(name).toUpper().remove(u' ');
        // A field of a table's %ROWTYPE record has the column's type.
        const QString record = FRoutineLocalTypes.value(name.section(u'.', 0, 0).toUpper());
        if (declared.isEmpty() && name.count(u'.') == 1 &&
            record.toUpper().endsWith(QStringLiteral("%ROWTYPE")))
            for (const auto &[column, columnType] :
                 FTables.value(record.section(u'%', 0, 0).trimmed().toUpper()))
                if (column == name.section(u'.', 1).toUpper())
                    declared = columnType.toUpper().remove(u' ');
        if (declared == u"DATE")
            return TMoment::Date;
        // A TIMESTAMP of another precision writes as many digits; with a zone, another format.
        if (declared == u"TIMESTAMP" || declared == u"TIMESTAMP(6)")
            return TMoment::Timestamp;
        return TMoment::None;
    }
    if (type == u"function_t") {
        const QString name = CalledName(aNode);
        if (name == u"TO_DATE")
            return TMoment::Date;
        if (name == u"TO_TIMESTAMP")
            return TMoment::Timestamp;
        const TXmlNode *first = FirstCallArgument(aNode);
        // These give a DATE of any moment; the others a value of their first argument's type.
        static const QSet<QString> dates = {QStringLiteral("TRUNC"), QStringLiteral("ROUND"),
                                            QStringLiteral("ADD_MONTHS"),
                                            QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY")};
        static const QSet<QString> passing = {
            QStringLiteral("MAX"),      QStringLiteral("MIN"),      QStringLiteral("NVL"),
            QStringLiteral("COALESCE"), QStringLiteral("GREATEST"), QStringLiteral("LEAST")};
        if (dates.contains(name))
            return OracleMoment(first) != TMoment::None ? TMoment::Date : TMoment::None;
        if (passing.contains(name))
            return OracleMoment(first);
    }
    return TMoment::None;
}

QString TOracleToPostGre::TextOf(TXmlElement aNode, const QString &pg)
{
    if (aNode) {
        switch (OracleMoment(aNode)) {
        case TMoment::Date:
            return QStringLiteral("kxq_date_text(") + pg + u')';
        case TMoment::Timestamp:
            return QStringLiteral("kxq_timestamp_text(") + pg + u')';
        case TMoment::None:
            break;
        }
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
