// The expression layer: one expression element of the parse tree in, its Oracle text and its
// PostgreSQL text out. The rules are textual; an element of an unexpected shape gives empty
// texts, so the statement around it is written with a gap rather than an error.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include <QRegularExpression>

namespace {

QString Upper(const QString &text)
{
    return text.toUpper();
}

bool IsWholeInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (!trimmed.at(i).isDigit() && !(i == 0 && trimmed.at(i) == u'-' && trimmed.size() > 1))
            return false;
    return true;
}

// A concatenation operand already written as Oracle's text (TextOf): NULL reads as the empty
// text, as Oracle's "||" reads it.
QString NullSafeText(const QString &text)
{
    return QStringLiteral("coalesce(") + text + QStringLiteral(",'')");
}

// The Oracle type the name is declared with, as a local or parameter of the current routine or
// as a package global; empty when neither declares it.
QString DeclaredTypeOf(TOracleToPostGre &translator, const QString &name)
{
    return translator.NameType(name);
}

// True when the declared type is one of PL/SQL's integer types, whose values write alike.
bool IsIntegerType(const QString &declared)
{
    const QString compact = declared.toUpper().remove(u' ');
    return compact.startsWith(u"INTEGER") || compact.startsWith(u"PLS_INTEGER") ||
           compact.startsWith(u"BINARY_INTEGER");
}

// The numeric built-ins whose result is a number whatever their arguments.
bool IsNumberBuiltin(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("ABS"),           QStringLiteral("CEIL"),      QStringLiteral("FLOOR"),
        QStringLiteral("SIGN"),          QStringLiteral("MOD"),       QStringLiteral("POWER"),
        QStringLiteral("SQRT"),          QStringLiteral("EXP"),       QStringLiteral("LN"),
        QStringLiteral("LOG"),           QStringLiteral("SUM"),       QStringLiteral("AVG"),
        QStringLiteral("COUNT"),         QStringLiteral("LENGTH"),    QStringLiteral("INSTR"),
        QStringLiteral("ASCII"),         QStringLiteral("TO_NUMBER"), QStringLiteral("BITAND"),
        QStringLiteral("ROW_NUMBER"),    QStringLiteral("RANK"),      QStringLiteral("DENSE_RANK"),
        QStringLiteral("NTILE"),         QStringLiteral("STDDEV"),    QStringLiteral("VARIANCE"),
        QStringLiteral("MONTHS_BETWEEN")};
    return names.contains(name);
}

} // namespace

// True when the expression is a number whatever the values: a number literal, a numeric local,
// parameter or global, arithmetic of such, a built-in that gives numbers. A column, a record's
// field or a call may hold a moment or a text, whose "+" and "-" Oracle computes otherwise.
bool TOracleToPostGre::IsKnownNumber(TXmlElement aNode)
{
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"parenthesis_t")
        return IsKnownNumber(ChildOf(ChildOf(aNode, QStringLiteral("parenthesis_expr")),
                                     QStringLiteral("first_expr")));
    if (type == u"arithmetic_times_t" || type == u"arithmetic_divide_t" ||
        type == u"arithmetic_modulo_t")
        return true;
    if (type == u"arithmetic_plus_t" || type == u"arithmetic_minus_t") {
        const TXmlNode *binary = ChildOf(aNode, QStringLiteral("binary_expr"));
        const TXmlNode *first = ChildOf(binary, QStringLiteral("first_expr"));
        const TXmlNode *second = ChildOf(binary, QStringLiteral("second_expr"));
        // Two DATEs are days apart; with a TIMESTAMP, an interval.
        if (type == u"arithmetic_minus_t" && OracleMoment(first) == TMoment::Date &&
            OracleMoment(second) == TMoment::Date)
            return true;
        return IsKnownNumber(first) && IsKnownNumber(second);
    }
    if (type == u"unary_minus_t" || type == u"unary_plus_t") {
        const TXmlNode *unary = ChildOf(aNode, QStringLiteral("unary_expr"));
        const TXmlNode *operand = ChildOf(unary, QStringLiteral("second_expr"));
        return IsKnownNumber(operand ? operand : ChildOf(unary, QStringLiteral("first_expr")));
    }
    if (type == u"simple_constant_t") {
        const QString value = ChildText(ChildOf(aNode, QStringLiteral("constant_expr")),
                                        QStringLiteral("literal"), QStringLiteral("value"))
                                  .trimmed();
        return !value.isEmpty() && (value.at(0).isDigit() || value.at(0) == u'.');
    }
    if (type == u"simple_object_name_t") {
        const QString name = ReferencedName(aNode);
        const QString upper = name.toUpper();
        if (upper == u"ROWNUM" || upper == u"SQL%ROWCOUNT" || upper.endsWith(u".NEXTVAL") ||
            upper.endsWith(u".CURRVAL"))
            return true;
        bool hasScale = false;
        const QString declared = DeclaredTypeOf(*this, name);
        return !declared.isEmpty() && IsNumericType(declared, hasScale);
    }
    if (type == u"function_t") {
        const QString name = CalledName(aNode);
        if (IsNumberBuiltin(name))
            return true;
        // These give a number of a number.
        if (name == u"ROUND" || name == u"TRUNC" || name == u"MAX" || name == u"MIN" ||
            name == u"NVL" || name == u"GREATEST" || name == u"LEAST")
            return IsKnownNumber(
                ChildOf(ChildOf(ChildOf(ChildOf(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                                QStringLiteral("functionCall")),
                                        QStringLiteral("generic_function")),
                                QStringLiteral("functionArgs")),
                        QStringLiteral("expression")));
    }
    return false;
}

bool TOracleToPostGre::IsNumberExpression(TXmlElement aNode)
{
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"parenthesis_t")
        return IsNumberExpression(ChildOf(ChildOf(aNode, QStringLiteral("parenthesis_expr")),
                                          QStringLiteral("first_expr")));
    if (type == u"arithmetic_plus_t" || type == u"arithmetic_minus_t" ||
        type == u"arithmetic_times_t" || type == u"arithmetic_divide_t" ||
        type == u"arithmetic_modulo_t")
        return !IsMoment(OracleMoment(aNode));
    if (type == u"unary_minus_t" || type == u"unary_plus_t")
        return true;
    if (type == u"simple_constant_t") {
        const QString value = ChildText(ChildOf(aNode, QStringLiteral("constant_expr")),
                                        QStringLiteral("literal"), QStringLiteral("value"))
                                  .trimmed();
        return !value.isEmpty() && (value.at(0).isDigit() || value.at(0) == u'.') &&
               !IsWholeInteger(value);
    }
    if (type == u"simple_object_name_t") {
        const QString declared = DeclaredTypeOf(*this, ReferencedName(aNode));
        bool hasScale = false;
        return !declared.isEmpty() && IsNumericType(declared, hasScale) && !IsIntegerType(declared);
    }
    if (type == u"function_t") {
        const QString name = CalledName(aNode);
        static const QSet<QString> numeric = {
            QStringLiteral("ROUND"), QStringLiteral("TRUNC"),     QStringLiteral("ABS"),
            QStringLiteral("MOD"),   QStringLiteral("CEIL"),      QStringLiteral("FLOOR"),
            QStringLiteral("POWER"), QStringLiteral("SQRT"),      QStringLiteral("SIGN"),
            QStringLiteral("SUM"),   QStringLiteral("AVG"),       QStringLiteral("TO_NUMBER"),
            QStringLiteral("EXP"),   QStringLiteral("REMAINDER"), QStringLiteral("LN")};
        return numeric.contains(name) && !IsMoment(OracleMoment(aNode));
    }
    return false;
}

bool TOracleToPostGre::KeepsItsFormInAnyColumn(TXmlElement aNode, const QString &pgValue)
{
    // What is no expression (a star, a whole row), what the server cannot type alone, a text
    // literal and an integer, which every column takes as Oracle's does.
    const QString pg = pgValue.trimmed().toUpper();
    if (!aNode || pg.isEmpty() || pg.endsWith(u'*') || pg == u"NULL" || pg == u"DEFAULT" ||
        IsTextLiteral(pg) || IsWholeInteger(pg))
        return true;
    if (IsMoment(OracleMoment(aNode)))
        return true;
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"parenthesis_t")
        return KeepsItsFormInAnyColumn(ChildOf(ChildOf(aNode, QStringLiteral("parenthesis_expr")),
                                               QStringLiteral("first_expr")),
                                       pgValue);
    if (type == u"concatenate_t")
        return true;
    if (type == u"simple_constant_t") {
        const QString value = ChildText(ChildOf(aNode, QStringLiteral("constant_expr")),
                                        QStringLiteral("literal"), QStringLiteral("value"))
                                  .trimmed();
        return IsWholeInteger(value) || value.startsWith(u'\'') || value == u"TRUE" ||
               value == u"FALSE";
    }
    if (type == u"simple_object_name_t") {
        const QString name = ReferencedName(aNode);
        const QString upper = name.toUpper();
        if (upper == u"ROWNUM" || upper.endsWith(u".NEXTVAL") || upper.endsWith(u".CURRVAL"))
            return true;
        const QString declared = DeclaredTypeOf(*this, name);
        return IsTextType(declared) || IsIntegerType(declared);
    }
    if (type == u"function_t") {
        const QString name = CalledName(aNode);
        // Built-ins that give text, or an integer written alike.
        static const QSet<QString> alike = {
            QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"),  QStringLiteral("UPPER"),
            QStringLiteral("LOWER"),   QStringLiteral("INITCAP"), QStringLiteral("TRIM"),
            QStringLiteral("LTRIM"),   QStringLiteral("RTRIM"),   QStringLiteral("REPLACE"),
            QStringLiteral("LPAD"),    QStringLiteral("RPAD"),    QStringLiteral("TRANSLATE"),
            QStringLiteral("CHR"),     QStringLiteral("CONCAT"),  QStringLiteral("COUNT"),
            QStringLiteral("LENGTH"),  QStringLiteral("INSTR"),   QStringLiteral("USER")};
        return alike.contains(name);
    }
    return false;
}

QString TOracleToPostGre::ColumnValue(const QString &table, const QString &column,
                                      TXmlElement value, const QString &pgValue)
{
    const bool number = IsNumberExpression(value);
    // A text local, parameter or global (a CHAR apart, which keeps its blanks as written): a
    // number column takes it as the number Oracle reads.
    static const QRegularExpression columnName(QStringLiteral("^\"?[A-Za-z_][\\w$#]*\"?$"));
    const QString name = column.section(u'.', -1).trimmed();
    const QString declared =
        GetNodeAttribute(value, QStringLiteral("expr_type")) == u"simple_object_name_t"
            ? NameType(ReferencedName(value))
            : QString();
    if (IsTextType(declared) && !MapOracleType(declared).startsWith(u"char(") && !table.isEmpty() &&
        columnName.match(name).hasMatch())
        return QStringLiteral("kxq_text_into((NULL::") + table + QStringLiteral(").") + name +
               QStringLiteral(", ") + pgValue + u')';
    if (!number && KeepsItsFormInAnyColumn(value, pgValue))
        return pgValue;
    // The column may be written with its table's alias; the row type names it alone.
    // Where the column's type cannot be named, a number is reported; a value of a type the
    // text does not give is left as written, since most such values are not numbers.
    if (name.isEmpty()) {
        if (number)
            WarnNotTranslated(QStringLiteral("numar in INSERT fara lista de coloane"));
        return pgValue;
    }
    // A row of columns (SET (a, b) = (SELECT ...)) names no single column's type.
    if (table.isEmpty() || !columnName.match(name).hasMatch()) {
        if (number)
            WarnNotTranslated(QStringLiteral("numar in coloana ") + name +
                              QStringLiteral(" de tip necunoscut"));
        return pgValue;
    }
    return QStringLiteral("kxq_into((NULL::") + table + QStringLiteral(").") + name +
           QStringLiteral(", ") + pgValue + u')';
}

TStringResult TOracleToPostGre::GetInfoExpresie(TXmlElement aNode, bool isUpdateSet)
{
    if (!aNode)
        return {};
    const QString type = GetNodeAttribute(aNode, QStringLiteral("expr_type"));
    if (type == u"arithmetic_plus_t" || type == u"arithmetic_minus_t") {
        // Oracle adds days to a moment and subtracts moments into days; PostgreSQL adds no
        // number to a timestamp and subtracts timestamps into an interval.
        const TXmlNode *binary = aNode->Child(QStringLiteral("binary_expr"));
        const TXmlNode *left = ChildOf(binary, QStringLiteral("first_expr"));
        const TXmlNode *right = ChildOf(binary, QStringLiteral("second_expr"));
        const TMoment first = OracleMoment(left);
        const TMoment second = OracleMoment(right);
        const bool leftKnown = IsMoment(first) || IsKnownNumber(left);
        const bool rightKnown = IsMoment(second) || IsKnownNumber(right);
        // Two moments of which one is a TIMESTAMP are an interval apart, as PostgreSQL's are;
        // two DATEs are days apart (below).
        if (binary && type == u"arithmetic_minus_t" && IsMoment(first) && IsMoment(second) &&
            (first != TMoment::Date || second != TMoment::Date)) {
            const TStringResult a = GetInfoExpresie(left, false);
            const TStringResult b = GetInfoExpresie(right, false);
            return {a.Ora + QStringLiteral(" - ") + b.Ora,
                    u'(' + a.PG + QStringLiteral(") - (") + b.PG + u')'};
        }
        // An operand whose type only the server knows: the helper's overloads choose there.
        if (binary && (!leftKnown || !rightKnown)) {
            const TStringResult a = GetInfoExpresie(left, false);
            const TStringResult b = GetInfoExpresie(right, false);
            const bool minus = type == u"arithmetic_minus_t";
            return {a.Ora + (minus ? QStringLiteral(" - ") : QStringLiteral(" + ")) + b.Ora,
                    (minus ? QStringLiteral("kxq_sub(") : QStringLiteral("kxq_add(")) + a.PG +
                        QStringLiteral(", ") + b.PG + u')'};
        }
        if (IsMoment(first) || IsMoment(second))
            return DateArithmetic(binary, type == u"arithmetic_minus_t", first, second);
    }
    if (type == u"ref_arrow_t" || type == u"arithmetic_minus_t" || type == u"arithmetic_plus_t" ||
        type == u"arithmetic_times_t" || type == u"arithmetic_divide_t" ||
        type == u"arithmetic_modulo_t")
        return GetInfoDinExpresieBinara(aNode->Child(QStringLiteral("binary_expr")), {}, false);
    if (type == u"null_t")
        return GetInfoDinExpresieNull(aNode);
    if (type == u"exists_t")
        return GetInfoDinExpresieExists(aNode);
    if (type == u"between_t")
        return GetInfoDinExpresieBetween(aNode);
    if (type == u"simple_source_token_t")
        return GetInfoDinExpresieSimpleToken(aNode->Child(QStringLiteral("unknown_expr")));
    if (type == u"pattern_matching_t")
        return GetInfoDinExpresieLike(aNode);
    // A concatenation is the logical rule on its own element: the operator is that element's.
    // Oracle has no empty text: a concatenation of nothing but NULLs is NULL.
    if (type == u"concatenate_t") {
        TStringResult result = GetInfoDinExpresieLogica(aNode);
        result.PG = QStringLiteral("NULLIF(") + result.PG + QStringLiteral(", '')");
        return result;
    }
    if (type.startsWith(u"logical"))
        return GetInfoDinExpresieLogica(aNode);
    if (type == u"list_t")
        return GetInfoDinExpresie_Lista(aNode);
    if (type == u"in_t")
        return GetInfoDinExpresie_IN(aNode);
    if (type == u"assignment_t")
        return GetInfoDinAssignment(aNode, isUpdateSet);
    if (type == u"simple_object_name_t") {
        QString objType;
        return GetInfoColoanaSimpla(aNode, objType, isUpdateSet);
    }
    if (type == u"simple_comparison_t")
        return GetComparareSimpla(aNode);
    if (type == u"simple_constant_t")
        return GetInfoConstantaSimpla(aNode);
    if (type == u"function_t")
        return GetInfoDinFunctie(aNode);
    if (type == u"case_t")
        return GetInfoDinCase(aNode);
    if (type == u"unary_minus_t")
        return GetInfoDinUnaryExpr(aNode, QStringLiteral("-"));
    if (type == u"unary_plus_t")
        return GetInfoDinUnaryExpr(aNode, QStringLiteral("+"));
    if (type == u"unary_prior_t")
        return GetInfoDinUnaryExpr(aNode, QStringLiteral("prior"));
    if (type == u"subquery_t") {
        TStringResult result;
        if (const TXmlNode *query = aNode->Child(QStringLiteral("subquery_expr")))
            result.Append(ParenthesisedQuery(query));
        return result;
    }
    if (type == u"parenthesis_t")
        return GetExpresieIntreparanteze(aNode, isUpdateSet);
    return {};
}

TStringResult TOracleToPostGre::GetInfoDinExpresieBinara(TXmlElement aNode,
                                                         const QString &defaultOp, bool isUpdateSet)
{
    TStringResult result;
    if (!aNode)
        return result;
    QString op =
        defaultOp.isEmpty() ? GetNodeAttribute(aNode, QStringLiteral("operator")) : defaultOp;
    if (op == u"IN" && Upper(GetNodeAttribute(aNode, QStringLiteral("not"))) == u"TRUE")
        op = QStringLiteral("NOT IN");
    const bool concatenation = op == u"||";
    const bool arithmetic = op == u"*" || op == u"/";
    if (const TXmlNode *first = aNode->Child(QStringLiteral("first_expr"))) {
        const QString ft = GetNodeAttribute(first, QStringLiteral("expr_type"));
        TStringResult left;
        {
            TFlagScope scope(inAnalizaElementLeft, ft == u"simple_object_name_t" && op == u"=");
            // An inner concatenation on the left is null-safe already: it is not wrapped twice.
            left = concatenation && ft == u"concatenate_t" ? GetInfoDinExpresieLogica(first)
                                                           : GetInfoExpresie(first, isUpdateSet);
        }
        inAnalizaElementLeft = false;
        result.Ora = left.Ora;
        // Oracle multiplies and divides a text as the number it converts it to.
        const QString operand = arithmetic ? NumberOperand(first, left.PG) : left.PG;
        if (concatenation && ft != u"concatenate_t" && !IsTextLiteral(left.PG))
            result.PG = NullSafeText(TextOf(first, left.PG));
        else if (op == u"/")
            // Oracle divides numbers exactly; PostgreSQL divides two integers into an integer.
            result.PG = u'(' + operand + QStringLiteral(")::numeric");
        else
            result.PG = operand;
    }
    if (const TXmlNode *second = aNode->Child(QStringLiteral("second_expr"))) {
        TStringResult right = GetInfoExpresie(second, false);
        if (arithmetic)
            right.PG = NumberOperand(second, right.PG);
        result.Ora += u' ' + op + u' ' + right.Ora;
        const QString upper = Upper(right.PG);
        if (upper.startsWith(u"LIMIT"))
            result.PG += u' ' + right.PG;
        else if (concatenation && !IsTextLiteral(right.PG))
            result.PG += u' ' + op + u' ' + NullSafeText(TextOf(second, right.PG));
        else
            result.PG += u' ' + op + u' ' + right.PG;
    }
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinAssignment(TXmlElement aNode, bool isUpdateSet)
{
    // "column = value" of a SET: the value is written as the column's type takes it.
    const TXmlNode *assignment = ChildOf(aNode, QStringLiteral("assignment_expr"));
    const TXmlNode *second = ChildOf(assignment, QStringLiteral("second_expr"));
    TStringResult result = GetInfoDinExpresieBinara(assignment, QStringLiteral("="), isUpdateSet);
    const qsizetype equals = result.PG.indexOf(QStringLiteral(" = "));
    if (equals < 0)
        return result;
    const QString column = result.PG.left(equals);
    result.PG = column + QStringLiteral(" = ") +
                ColumnValue(FSetTable, column, second, result.PG.mid(equals + 3));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresieLogica(TXmlElement aNode)
{
    if (GetNodeAttribute(aNode, QStringLiteral("expr_type")) == u"logical_not_t") {
        TStringResult result;
        result.Append(QStringLiteral(" NOT "));
        result.Append(
            GetInfoDinExpresieBinara(ChildOf(aNode, QStringLiteral("not_expr")), {}, false));
        return result;
    }
    return GetInfoDinExpresieBinara(ChildOf(aNode, QStringLiteral("binary_expr")), {}, false);
}

TStringResult TOracleToPostGre::GetInfoDinExpresie_IN(TXmlElement aNode)
{
    const TXmlNode *in = ChildOf(aNode, QStringLiteral("in_expr"));
    const TXmlNode *first = ChildOf(in, QStringLiteral("first_expr"));
    const TXmlNode *list =
        ChildOf(ChildOf(ChildOf(in, QStringLiteral("second_expr")), QStringLiteral("list_expr")),
                QStringLiteral("expression_list"));
    if (!first || !list || list->ChildCount() == 0)
        return GetInfoDinExpresieBinara(in, QStringLiteral("IN"), false);
    // Each value compares with the left side as "=" compares them: Oracle's conversions and a
    // CHAR's blanks hold for each.
    const bool negated = Upper(GetNodeAttribute(in, QStringLiteral("not"))) == u"TRUE";
    const QString op = negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ");
    const TStringResult left = GetInfoExpresie(first, false);
    QStringList oraItems, lefts, items;
    for (int i = 0; i < list->ChildCount(); ++i) {
        const TXmlNode *item = list->ChildAt(i);
        const TStringResult value = GetInfoExpresie(item, false);
        QString l = left.PG;
        QString r = value.PG;
        ComparedOperands(first, item, l, r);
        oraItems << value.Ora;
        lefts << l;
        items << r;
    }
    TStringResult result{left.Ora + op + u'(' + oraItems.join(QStringLiteral(", ")) + u')', {}};
    if (lefts.count(lefts.first()) == lefts.size()) {
        result.PG = lefts.first() + op + u'(' + items.join(QStringLiteral(", ")) + u')';
        return result;
    }
    // The sides differ from value to value: one "=" each, as Oracle's IN is ("NOT IN" the
    // negation of all of them, with the same NULLs).
    QStringList terms;
    for (qsizetype i = 0; i < items.size(); ++i)
        terms << lefts[i] + QStringLiteral(" = ") + items[i];
    result.PG = (negated ? QStringLiteral("NOT (") : QStringLiteral("(")) +
                terms.join(QStringLiteral(" OR ")) + u')';
    return result;
}

// NOT LIKE and NOT BETWEEN come as "not" = "TRUE"; the negation is written, never dropped.
TStringResult TOracleToPostGre::GetInfoDinExpresieLike(TXmlElement aNode)
{
    const TXmlNode *like = ChildOf(aNode, QStringLiteral("like_expr"));
    const bool negated = Upper(GetNodeAttribute(like, QStringLiteral("not"))) == u"TRUE";
    const QString op = negated ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE");
    TStringResult result = GetInfoDinExpresieBinara(like, op, false);
    // A CHAR matches with its blanks in Oracle; PostgreSQL's LIKE of a char drops them.
    const TXmlNode *first = ChildOf(like, QStringLiteral("first_expr"));
    const TXmlNode *pattern = ChildOf(like, QStringLiteral("second_expr"));
    if (first && pattern && IsCharOperand(first))
        result.PG = QStringLiteral("kxq_char(") + GetInfoExpresie(first, false).PG +
                    QStringLiteral(") ") + op + u' ' + GetInfoExpresie(pattern, false).PG;
    // Oracle's pattern has no escape character unless ESCAPE names one; PostgreSQL's takes a
    // backslash by default.
    if (const TXmlNode *escape = ChildOf(like, QStringLiteral("third_expr"))) {
        const TStringResult character = GetInfoExpresie(escape, false);
        result.Ora += QStringLiteral(" ESCAPE ") + character.Ora;
        result.PG += QStringLiteral(" ESCAPE ") + character.PG;
    } else if (like) {
        result.PG += QStringLiteral(" ESCAPE ''");
    }
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresieNull(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *null = ChildOf(aNode, QStringLiteral("null_expr"));
    if (!null)
        return result;
    result = GetInfoDinExpresieBinara(null, {}, false);
    result.Append(Upper(GetNodeAttribute(null, QStringLiteral("not"))) == u"TRUE"
                      ? QStringLiteral(" IS NOT NULL ")
                      : QStringLiteral(" IS NULL "));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinUnaryExpr(TXmlElement aNode, const QString &Expresie)
{
    TStringResult result;
    result.Append(Expresie);
    result.Append(
        GetInfoDinExpresieBinara(ChildOf(aNode, QStringLiteral("unary_expr")), {}, false));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresieBetween(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *between = ChildOf(aNode, QStringLiteral("between_expr"));
    const TXmlNode *first = ChildOf(between, QStringLiteral("first_expr"));
    const TXmlNode *second = ChildOf(between, QStringLiteral("second_expr"));
    const TXmlNode *third = ChildOf(between, QStringLiteral("third_expr"));
    if (!first || !second || !third)
        return result;
    const bool negated = Upper(GetNodeAttribute(between, QStringLiteral("not"))) == u"TRUE";
    const TStringResult value = GetInfoExpresie(first, false);
    TStringResult low = GetInfoExpresie(second, false);
    TStringResult high = GetInfoExpresie(third, false);
    const QString op = negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ");
    result.Ora = value.Ora + op + low.Ora + QStringLiteral(" AND ") + high.Ora;
    // Each bound compares with the value as ">=" and "<=" compare them.
    QString fromLow = value.PG;
    QString fromHigh = value.PG;
    ComparedOperands(first, second, fromLow, low.PG);
    ComparedOperands(first, third, fromHigh, high.PG);
    if (fromLow == fromHigh)
        result.PG = fromLow + op + low.PG + QStringLiteral(" AND ") + high.PG;
    else
        result.PG = (negated ? QStringLiteral("NOT (") : QStringLiteral("(")) + fromLow +
                    QStringLiteral(" >= ") + low.PG + QStringLiteral(" AND ") + fromHigh +
                    QStringLiteral(" <= ") + high.PG + u')';
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresieExists(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *query = ChildOf(aNode, QStringLiteral("exists_expr"));
    if (!query)
        return result;
    result.Append(QStringLiteral(" EXISTS "));
    result.Append(ParenthesisedQuery(query));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresieSimpleToken(TXmlElement aNode)
{
    TStringResult result;
    if (aNode)
        result.Append(aNode->Text());
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinExpresie_Lista(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *list =
        ChildOf(ChildOf(aNode, QStringLiteral("list_expr")), QStringLiteral("expression_list"));
    result.Append(QStringLiteral("("));
    if (list) {
        const int count = CountChildNodes(list, QStringLiteral("expression"));
        for (int i = 0; i < list->ChildCount(); ++i) {
            result.Append(GetInfoExpresie(list->ChildAt(i), false));
            if (i + 1 < count)
                result.Append(QStringLiteral(", "));
        }
    }
    result.Append(QStringLiteral(")"));
    return result;
}

TStringResult TOracleToPostGre::GetExpresieIntreparanteze(TXmlElement aNode, bool isUpdateSet)
{
    TStringResult result;
    const TXmlNode *parenthesis = ChildOf(aNode, QStringLiteral("parenthesis_expr"));
    if (!parenthesis)
        return result;
    result.Append(QStringLiteral("( "));
    if (const TXmlNode *first = parenthesis->Child(QStringLiteral("first_expr"))) {
        result.Append(QStringLiteral(" "));
        result.Append(GetInfoExpresie(first, isUpdateSet));
    }
    result.Append(QStringLiteral(") "));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinFunctie(TXmlElement aNode)
{
    QString type, builtIn, aggregate;
    return TranslateFunctionCall(ChildOf(aNode, QStringLiteral("functionCall_expr")),
                                 aNode && aNode->ParentName() == u"plsql_basic_statement", type,
                                 builtIn, aggregate);
}

TStringResult TOracleToPostGre::GetComparareSimpla(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *comparison = ChildOf(aNode, QStringLiteral("comparison_expr"));
    if (!comparison)
        return result;
    const QString op = GetNodeAttribute(comparison, QStringLiteral("type"));
    bool constantCategory = false;
    // Oracle's other spelling of "not equal"; PostgreSQL reads "^" as a power.
    const QString pgOp = op == u"^=" ? QStringLiteral("<>") : op;
    const TXmlNode *first = comparison->Child(QStringLiteral("first_expr"));
    const TXmlNode *second = comparison->Child(QStringLiteral("second_expr"));
    TStringResult left = GetInfoExpresie(first, false);
    TStringResult right = GetInfoExpresie(second, false);
    // The category's constants are texts compared as texts (below), never read as numbers.
    if (!Upper(left.PG).contains(QStringLiteral("PKG_CATEGCONST_GETVALCONSTANTA")))
        ComparedOperands(first, second, left.PG, right.PG);
    if (first) {
        result.Append(QStringLiteral(" "));
        result.Append(left);
        constantCategory = Upper(result.PG).contains(
            QStringLiteral("SELECT PKG_CATEGCONST_GETVALCONSTANTA.KXQ_RESULT"));
    }
    result.Ora += u' ' + op;
    result.PG += u' ' + pgOp;
    if (second) {
        result.Ora += u' ' + right.Ora;
        // The category's constants are texts: a whole number compared with one is quoted.
        result.PG += u' ' + (constantCategory && IsWholeInteger(right.PG) ? u'\'' + right.PG + u'\''
                                                                          : right.PG);
    }
    QString compact = Upper(result.PG);
    compact.remove(u' ');
    if (compact == u"SQL%ROWCOUNT=0")
        result.PG = QStringLiteral("NOT FOUND");
    else if (compact.contains(u"ROWNUM=")) {
        // ROWNUM = n past the first row is the window of the n-th row, as the query layer
        // writes it; "limit n" would return n rows.
        QString window;
        bool whole = false;
        const int n = compact.section(u'=', 1).toInt(&whole);
        if (compact.startsWith(u"ROWNUM=") && whole && n > 1 && RownumToLimit(compact, window))
            result.PG = window;
        else
            result.PG = ReplaceFirst(compact, QStringLiteral("ROWNUM="), QStringLiteral("limit "));
    }
    return result;
}

TStringResult TOracleToPostGre::GetInfoConstantaSimpla(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *value =
        ChildOf(ChildOf(ChildOf(aNode, QStringLiteral("constant_expr")), QStringLiteral("literal")),
                QStringLiteral("value"));
    if (!value)
        return result;
    result.Append(value->Text());
    // Oracle's empty text is NULL.
    if (result.PG == u"''") {
        result.PG = QStringLiteral("NULL");
        return result;
    }
    // Type names inside string literals that later run as dynamic SQL.
    const QString upper = Upper(result.PG);
    if (upper.contains(u"NUMBER("))
        result.PG.replace(QStringLiteral("NUMBER("), QStringLiteral("NUMERIC("),
                          Qt::CaseInsensitive);
    else if (upper.contains(u"VARCHAR2"))
        result.PG.replace(QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
                          Qt::CaseInsensitive);
    return result;
}

QString TOracleToPostGre::PackageSettingRead(const QString &package, const QString &variable,
                                             const QString &oracleType)
{
    const QString setting = package + u'.' + variable;
    // A global of this package declared with a default reads as its getters do: never set, or
    // emptied by a rolled-back set, it is the default, as a package's fresh state is.
    if (FVarGlobale && package.toUpper() == FPackageName.toUpper() &&
        FVarGlobale->FindKey({variable.toUpper()})) {
        const QString initial =
            FVarGlobale->FieldByName(QStringLiteral("ValIni"))->AsString().trimmed();
        const QString type = FVarGlobale->FieldByName(QStringLiteral("TipData"))->AsString();
        if (!initial.isEmpty())
            return SettingReadOrDefault(setting, type, TypedSettingValue(initial, type));
    }
    const QString read = QStringLiteral("current_setting('") + setting + QStringLiteral("', true)");
    // An unset setting reads NULL, and one set to NULL or back by a rolled-back transaction
    // reads as the empty text, which is NULL to Oracle and which no cast accepts.
    // A global set to NULL holds the NULL mark.
    // A text reads as it is kept; any other type as its own, so that SQL compares and counts
    // it as that type (a DATE global as a moment, not as text).
    const QString type = SettingType(oracleType);
    const bool cast =
        type.startsWith(u"numeric") || type.startsWith(u"timestamp") || type.startsWith(u"char(");
    return QStringLiteral("NULLIF(NULLIF(") + read + QStringLiteral(", ''), ") + PackageNullMark() +
           u')' + (cast ? QStringLiteral("::") + type : QString());
}

TStringResult TOracleToPostGre::GetInfoColoanaSimpla(TXmlElement aNode, QString &ObjType,
                                                     bool isUpdateSet)
{
    TStringResult result;
    const bool isCallStatement = aNode && aNode->ParentName() == u"plsql_basic_statement";
    const TXmlNode *object = ChildOf(ChildOf(aNode, QStringLiteral("column_referenced_expr")),
                                     QStringLiteral("objectName"));
    if (!object)
        return result;
    ObjType = GetNodeAttribute(object, QStringLiteral("object_type"));
    const TXmlNode *partName = object->Child(QStringLiteral("part_name"));
    const TXmlNode *fullName = object->Child(QStringLiteral("full_name"));
    if (!fullName)
        return result;
    result.Append(fullName->Text());
    // PL/pgSQL has FOUND for the last statement, but no attributes of a named cursor: the
    // routine keeps them in locals (KeepCursorState).
    if (const qsizetype percent = result.Ora.indexOf(u'%'); percent > 0) {
        const QString cursor = result.Ora.left(percent).trimmed().toUpper();
        const QString attribute = result.Ora.mid(percent + 1).trimmed().toUpper();
        static const QStringList attributes = {QStringLiteral("FOUND"), QStringLiteral("NOTFOUND"),
                                               QStringLiteral("ISOPEN"),
                                               QStringLiteral("ROWCOUNT")};
        if (cursor != u"SQL" && attributes.contains(attribute)) {
            // Oracle raises INVALID_CURSOR for the attributes of a cursor that is not open,
            // ISOPEN apart.
            const auto whenOpen = [&](const QString &value, const char *type) {
                return QStringLiteral("(CASE WHEN ") + CursorState(cursor, "open") +
                       QStringLiteral(" THEN ") + value +
                       QStringLiteral(" ELSE kxq_invalid_cursor(NULL::") + QLatin1StringView(type) +
                       QStringLiteral(") END)");
            };
            if (!FCursorAttributesRead.contains(cursor) || FCurrentFunctionName.isEmpty() ||
                (FPackageCursors.contains(cursor) && !FCursorStatesDeclared.contains(cursor)))
                WarnNotTranslated(result.Ora);
            else if (attribute == u"FOUND")
                result.PG = whenOpen(CursorState(cursor, "found"), "boolean");
            else if (attribute == u"NOTFOUND")
                result.PG =
                    whenOpen(QStringLiteral("NOT ") + CursorState(cursor, "found"), "boolean");
            else if (attribute == u"ROWCOUNT")
                result.PG = whenOpen(CursorState(cursor, "count"), "integer");
            else
                result.PG = CursorState(cursor, "open");
            if (!result.PG.contains(u'%'))
                return result;
        }
    }
    if (ObjType == u"unknown" || ObjType == u"column")
        result.PG = MapOracleIdentifier(result.PG);
    if (ObjType == u"column") {
        // A SET target of PostgreSQL cannot be qualified.
        if (isUpdateSet && partName)
            result.PG = partName->Text();
        result.PG.remove(u'"');
    }
    if (inAnalizaElementLeft)
        return result;
    const QString upperName = Upper(result.Ora).trimmed();
    // In a select list ROWNUM numbers the rows as they come, before any sort, as a window over
    // nothing does; elsewhere the query layer reads it as a bound.
    if (upperName == u"ROWNUM" && FInSelectList) {
        result.PG = QStringLiteral("row_number() over ()");
        return result;
    }
    // USER is the session's user as Oracle's dictionary keeps a name written without quotes.
    if (upperName == u"USER") {
        result.PG = QStringLiteral("upper(session_user)");
        return result;
    }
    // A row's address: PostgreSQL's ctid moves when the row is updated.
    if (upperName == u"ROWID" || upperName.endsWith(u".ROWID")) {
        WarnNotTranslated(QStringLiteral("ROWID"));
        return result;
    }
    // The implicit cursor's attributes read the row count every DML statement keeps.
    if (FRowCountRead && upperName.startsWith(u"SQL%")) {
        const QString attribute = upperName.mid(4).trimmed();
        if (attribute == u"ROWCOUNT")
            result.PG = QStringLiteral("kxq_rowcount");
        else if (attribute == u"FOUND")
            result.PG = QStringLiteral("(kxq_rowcount > 0)");
        else if (attribute == u"NOTFOUND")
            result.PG = QStringLiteral("(kxq_rowcount = 0)");
        else if (attribute == u"ISOPEN")
            result.PG = QStringLiteral("FALSE");
        else
            WarnNotTranslated(result.Ora);
        return result;
    }
    // In a handler SQLCODE and SQLERRM read Oracle's code and message of the error held;
    // elsewhere PostgreSQL has neither.
    if (upperName == u"SQLCODE" || upperName == u"SQLERRM") {
        if (!FInHandler) {
            WarnNotTranslated(upperName);
            return result;
        }
        result.PG =
            QStringLiteral("kxq_") + upperName.toLower() + QStringLiteral("(SQLSTATE, SQLERRM)");
        return result;
    }
    // An old-style outer join has no place in PostgreSQL's WHERE.
    if (GetNodeAttribute(object, QStringLiteral("outer_join")) == u"TRUE" && !FOuterJoinsPlaced)
        WarnNotTranslated(QStringLiteral("(+)"));
    // Inside SQL a column of the statement's tables wins over a global or a routine of its name;
    // where a table's columns are not known, such a name is reported.
    TColumnLookup column = TColumnLookup::NotColumn;
    if (!FSqlScopes.isEmpty() && !result.Ora.contains(u'.')) {
        QString columnType;
        column = LookupColumn(result.Ora, columnType);
        if (column == TColumnLookup::Column) {
            const QString upper = result.Ora.trimmed().remove(u'"').toUpper();
            if (!FMerge.Record.isEmpty() && HasColumn(FMerge.Source, upper) &&
                !HasColumn(FMerge.Target, upper))
                result.PG = FMerge.Record + u'.' + result.PG;
            return result;
        }
    }
    QString tipData;
    QString package;
    // The first pass reads the globals declared before, which a later global's default may use.
    if (FindPackageGlobal(result.Ora, tipData, package)) {
        if (column == TColumnLookup::Unknown)
            WarnNameNotKnown(result.Ora, QStringLiteral("variabila de pachet"));
        result.PG = PackageSettingRead(package, ReplaceFirst(result.Ora, package + u'.', QString()),
                                       tipData);
        return result;
    }
    TStringResult name;
    name.Ora = result.Ora;
    int pgParams = 0;
    QString kind;
    if (FindTranslatedFunction(name, pgParams, kind)) {
        if (column == TColumnLookup::Unknown)
            WarnNameNotKnown(result.Ora, QStringLiteral("rutina"));
        const QString call =
            CompleteCallArgs(name.PG, pgParams, kind,
                             FilledParams(name.PG, CurrentRowFilled(), name.PG, pgParams, kind));
        QString getter;
        if (isCallStatement)
            result.PG = QStringLiteral("PERFORM ") + call;
        else if (TranslatePackageGetterCall(name.PG, getter))
            result.PG = getter;
        else
            result.PG = QStringLiteral("(SELECT ") + name.PG + QStringLiteral(".KXQ_RESULT FROM ") +
                        call + u')';
    } else if (isCallStatement) {
        // A routine nothing records would only fail on the server.
        WarnUnknownRoutine(result.Ora);
        result.PG = QStringLiteral("PERFORM ") + result.PG + QStringLiteral("()");
    }
    const QString upper = Upper(result.Ora);
    // Every NEXTVAL of a sequence in one statement reads one number per row, as Oracle's do: the
    // first takes it, the others read it back (evaluated after it in the row's list).
    if (upper.endsWith(QStringLiteral(".NEXTVAL"))) {
        const QString sequence = upper.chopped(8).trimmed();
        const auto taken = FStatementNextval.constFind(sequence);
        if (taken != FStatementNextval.cend() && *taken != aNode) {
            result.PG = QStringLiteral("currval('") + sequence + QStringLiteral("')");
            return result;
        }
        FStatementNextval.insert(sequence, aNode);
    }
    if (upper.contains(u"SEQ_") && upper.contains(u"NEXTVAL")) {
        result.PG = QStringLiteral("NEXTVAL('") +
                    QString(upper).remove(QStringLiteral(".NEXTVAL")) + QStringLiteral("')");
    } else {
        // Any other sequence the same way: its next value, or the session's current one.
        for (const char16_t *pseudo : {u"NEXTVAL", u"CURRVAL"}) {
            const QString suffix = u'.' + QString::fromUtf16(pseudo);
            if (upper.endsWith(suffix) && upper.size() > suffix.size())
                result.PG = QString::fromUtf16(pseudo).toLower() + QStringLiteral("('") +
                            upper.left(upper.size() - suffix.size()) + QStringLiteral("')");
        }
    }
    return result;
}

bool TOracleToPostGre::TranslatePackageGetterCall(const QString &pgName, QString &read)
{
    struct TFixedGetter
    {
        const char16_t *Name;
        const char16_t *Package;
        const char16_t *Variable;
    };
    static constexpr TFixedGetter kFixed[] = {
        {u"PKG_GLOBALS_GETANLUCRU", u"PKG_GLOBALS", u"ANLUCRU"},
        {u"PKG_GLOBALS_GETLUNALUCRU", u"PKG_GLOBALS", u"LUNALUCRU"},
        {u"PKG_GLOBALS_GETUSERID", u"PKG_GLOBALS", u"USERID"},
        {u"PKG_GLOBALS_GETSUBUNITATE", u"PKG_GLOBALS", u"SUBUNITATE"},
        {u"PKG_CARNETEDOC_GETMACHETACURENTA", u"PKG_CARNETEDOC", u"MACHETACURENTA"},
    };
    const QString name = Upper(pgName);
    for (const TFixedGetter &getter : kFixed)
        if (name.contains(QStringView(getter.Name))) {
            read =
                PackageSettingRead(QString::fromUtf16(getter.Package),
                                   QString::fromUtf16(getter.Variable), QStringLiteral("NUMBER"));
            return true;
        }
    const QStringList parts = name.split(u'_');
    if (parts.size() < 3 || parts[0] != u"PKG" || !parts[2].startsWith(u"GET"))
        return false;
    const QString package = parts[0] + u'_' + parts[1];
    const QString variable =
        ReplaceFirst(parts.mid(2).join(u'_'), QStringLiteral("GET"), QString());
    if (!FFunctiiSet || !FFunctiiSet->FindKey({Upper(SkemaOraMartor), package, variable}) ||
        FFunctiiSet->FieldByName(QStringLiteral("PGParams"))->AsInteger() != 2)
        return false;
    read = PackageSettingRead(package, variable,
                              FFunctiiSet->FieldByName(QStringLiteral("TipData"))->AsString());
    return true;
}

TStringResult TOracleToPostGre::GetInfoDinCase(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *caseExpr = ChildOf(aNode, QStringLiteral("case_expr"));
    if (!caseExpr)
        return result;
    TStringResult selector;
    const TXmlNode *input = caseExpr->Child(QStringLiteral("input_expression"));
    if (input)
        selector = GetInfoExpresie(input, false);
    // A simple CASE compares its selector with each value as "=" does; where Oracle's
    // conversions or a CHAR's blanks make a side differ, each WHEN is written as its "=".
    struct TWhen
    {
        TStringResult Condition;
        QString Left;
        QString Right;
    };
    QList<TWhen> whenList;
    QList<TXmlElement> resultNodes;
    QList<TStringResult> results;
    bool compareEach = false;
    const TXmlNode *otherwiseNode = nullptr;
    TStringResult otherwise;
    for (int i = 0; i < caseExpr->ChildCount(); ++i) {
        const TXmlNode *child = caseExpr->ChildAt(i);
        if (child->Name() == u"when_then_clause") {
            TWhen when;
            const TXmlNode *search = child->Child(QStringLiteral("search_expression"));
            if (search)
                when.Condition = GetInfoExpresie(search, false);
            TStringResult value;
            const TXmlNode *resultNode = child->Child(QStringLiteral("result_expression"));
            if (resultNode)
                value = GetInfoExpresie(resultNode, false);
            if ((when.Condition.Ora + value.Ora).isEmpty())
                continue;
            if (input && search) {
                when.Left = selector.PG;
                when.Right = when.Condition.PG;
                ComparedOperands(input, search, when.Left, when.Right);
                compareEach =
                    compareEach || when.Left != selector.PG || when.Right != when.Condition.PG;
            }
            whenList << when;
            resultNodes << resultNode;
            results << value;
        } else if (child->Name() == u"else_expression") {
            otherwiseNode = child;
            otherwise = GetInfoExpresie(child, false);
        }
    }
    // Oracle's results are of one type class.
    QStringList values;
    for (const TStringResult &value : results)
        values << value.PG;
    if (otherwiseNode) {
        resultNodes << otherwiseNode;
        values << otherwise.PG;
    }
    SameClassResults(resultNodes, values, QStringLiteral("CASE"));
    if (otherwiseNode)
        otherwise.PG = values.takeLast();
    // One selector for every WHEN stays a simple CASE.
    bool oneSelector = true;
    for (const TWhen &when : whenList)
        oneSelector = oneSelector && when.Left == whenList.first().Left;
    if (compareEach && !oneSelector)
        selector.PG.clear();
    else if (compareEach)
        selector.PG = whenList.first().Left;
    result.Append(QStringLiteral("CASE "));
    result.Append(selector);
    result.Append(OraToPGCrLf);
    for (qsizetype i = 0; i < whenList.size(); ++i) {
        const TWhen &when = whenList[i];
        result.Ora += QStringLiteral(" WHEN ") + when.Condition.Ora + QStringLiteral(" THEN ") +
                      results[i].Ora + OraToPGCrLf;
        result.PG += QStringLiteral(" WHEN ") +
                     (!compareEach  ? when.Condition.PG
                      : oneSelector ? when.Right
                                    : when.Left + QStringLiteral(" = ") + when.Right) +
                     QStringLiteral(" THEN ") + values[i] + OraToPGCrLf;
    }
    if (!otherwise.Ora.isEmpty()) {
        result.Append(QStringLiteral(" ELSE "));
        result.Append(otherwise);
    }
    result.Append(OraToPGCrLf + QStringLiteral(" END "));
    return result;
}

TStringResult TOracleToPostGre::GetInfoDinBoundClause(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *lower = ChildOf(aNode, QStringLiteral("lower_bound"));
    const TXmlNode *upper = ChildOf(aNode, QStringLiteral("upper_bound"));
    if (!lower || !upper)
        return result;
    result.Append(GetInfoExpresie(lower, false));
    result.Append(QStringLiteral(".."));
    result.Append(GetInfoExpresie(upper, false));
    return result;
}

TStringResult TOracleToPostGre::DateArithmetic(TXmlElement binary, bool minus, TMoment first,
                                               TMoment second)
{
    const TStringResult left =
        GetInfoExpresie(ChildOf(binary, QStringLiteral("first_expr")), false);
    const TStringResult right =
        GetInfoExpresie(ChildOf(binary, QStringLiteral("second_expr")), false);
    const QString op = minus ? QStringLiteral("-") : QStringLiteral("+");
    TStringResult result{left.Ora + u' ' + op + u' ' + right.Ora, {}};
    // A fraction of a day is hours, minutes and seconds; the result is a DATE, which keeps
    // whole seconds. A moment with a zone is taken at its wall-clock time, as Oracle's DATE of
    // it is.
    const auto days = [](const QString &moment, TMoment kind, const QString &sign,
                         const QString &count) {
        return QStringLiteral("((") + moment +
               (kind == TMoment::TimestampTz ? QStringLiteral(")::timestamp ")
                                             : QStringLiteral(") ")) +
               sign + QStringLiteral(" (") + count +
               QStringLiteral(") * interval '1 day')::timestamp(0)");
    };
    if (IsMoment(first) && IsMoment(second))
        result.PG = minus ? QStringLiteral("(extract(epoch from (") + left.PG +
                                QStringLiteral(") - (") + right.PG + QStringLiteral(")) / 86400)")
                          : left.PG + QStringLiteral(" + ") + right.PG;
    else if (IsMoment(first))
        result.PG = days(left.PG, first, op, right.PG);
    else if (!minus)
        result.PG = days(right.PG, second, op, left.PG);
    else
        result.PG = left.PG + QStringLiteral(" - ") + right.PG;
    return result;
}
