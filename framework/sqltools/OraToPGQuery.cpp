// The query layer: a select statement with its WITH list, set operations and each query
// block with its clauses, and the rewrites PostgreSQL needs: ROWNUM bounds become
// LIMIT/OFFSET after the ORDER BY, FROM DUAL disappears, MINUS becomes EXCEPT, a sub-query in
// FROM gets an alias, a KEEP DENSE_RANK select list is made DISTINCT instead of grouped, and
// two catalogue queries read PostgreSQL's catalogue.

#include "framework/sqltools/OraToPGTools.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

bool IsTrue(const QString &attribute)
{
    return attribute.toUpper() == u"TRUE";
}

// A condition with its blanks removed and upper-cased: how the ROWNUM rules read it.
QString CompactUpper(const QString &text)
{
    QString out = text.toUpper();
    out.remove(u' ');
    return out;
}

// The names that qualify columns of the FROM list's items: an item's alias, else a table's
// own name (its last part). Sub-queries in the items are not entered.
void CollectFromNames(const TXmlNode *item, QStringList &names)
{
    const QString type = GetNodeAttribute(item, QStringLiteral("type"));
    if (type == u"join") {
        const TXmlNode *joined = ChildOf(item, QStringLiteral("joined_table"));
        CollectFromNames(ChildOf(joined, QStringLiteral("first_table_reference")), names);
        CollectFromNames(ChildOf(joined, QStringLiteral("second_table_reference")), names);
        return;
    }
    const TXmlNode *reference =
        ChildOf(item, type == u"subquery" ? QStringLiteral("query_table_reference")
                                          : QStringLiteral("named_table_reference"));
    QString name = ChildText(ChildOf(reference, QStringLiteral("alias_clause")),
                             QStringLiteral("object_name"), QStringLiteral("full_name"));
    if (name.isEmpty() && type == u"objectname")
        name = ChildText(reference, QStringLiteral("table_name"), QStringLiteral("full_name"))
                   .section(u'.', -1);
    if (!name.trimmed().isEmpty())
        names << name.trimmed().toUpper();
}

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The ORDER BY of a wrapped query: outside the wrap only the wrap's alias qualifies a column,
// so every "name." of a FROM item becomes "wrap." (quoted texts left alone).
QString RequalifyOrderBy(const QString &orderBy, const QStringList &names, const QString &wrap)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < orderBy.size();) {
        const QChar c = orderBy.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || !IsIdentifierChar(c) || (i > 0 && IsIdentifierChar(orderBy.at(i - 1)))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < orderBy.size() && IsIdentifierChar(orderBy.at(end)))
            ++end;
        const QString word = orderBy.mid(i, end - i);
        const bool qualifier = end < orderBy.size() && orderBy.at(end) == u'.' &&
                               (i == 0 || orderBy.at(i - 1) != u'.');
        out += qualifier && names.contains(word.toUpper()) ? wrap : word;
        i = end;
    }
    return out;
}

} // namespace

QList<TXmlElement> AndTerms(TXmlElement condition, bool throughParentheses)
{
    QList<TXmlElement> terms;
    QList<TXmlElement> pending{condition};
    while (!pending.isEmpty()) {
        TXmlElement node = pending.takeFirst();
        const QString type = GetNodeAttribute(node, QStringLiteral("expr_type"));
        const TXmlNode *binary = ChildOf(node, QStringLiteral("binary_expr"));
        const TXmlNode *inner = ChildOf(ChildOf(node, QStringLiteral("parenthesis_expr")),
                                        QStringLiteral("first_expr"));
        const QString innerType = GetNodeAttribute(inner, QStringLiteral("expr_type"));
        if (type == u"logical_and_t" && binary && binary->Child(QStringLiteral("first_expr")) &&
            binary->Child(QStringLiteral("second_expr"))) {
            pending.prepend(binary->Child(QStringLiteral("second_expr")));
            pending.prepend(binary->Child(QStringLiteral("first_expr")));
        } else if (throughParentheses && type == u"parenthesis_t" &&
                   (innerType == u"logical_and_t" || innerType == u"parenthesis_t")) {
            pending.prepend(inner);
        } else {
            terms << node;
        }
    }
    return terms;
}

int CountRownum(TXmlElement aNode)
{
    if (!aNode || aNode->Name() == u"subquery_expr" || aNode->Name() == u"exists_expr" ||
        aNode->Name() == u"query_table_reference")
        return 0;
    if (aNode->Name() == u"objectName" &&
        ChildText(aNode, QStringLiteral("full_name")).trimmed().toUpper() == u"ROWNUM")
        return 1;
    int count = 0;
    for (int i = 0; i < aNode->ChildCount(); ++i)
        count += CountRownum(aNode->ChildAt(i));
    return count;
}

namespace {

// Oracle's aggregates: a query block that calls one outside a window reduces its rows.
bool IsAggregateName(const QString &upper)
{
    static const QStringList names = {
        QStringLiteral("COUNT"),       QStringLiteral("SUM"),        QStringLiteral("AVG"),
        QStringLiteral("MIN"),         QStringLiteral("MAX"),        QStringLiteral("LISTAGG"),
        QStringLiteral("STRAGG3200"),  QStringLiteral("STRING_AGG"), QStringLiteral("STDDEV"),
        QStringLiteral("VARIANCE"),    QStringLiteral("MEDIAN"),     QStringLiteral("STDDEV_POP"),
        QStringLiteral("STDDEV_SAMP"), QStringLiteral("VAR_POP"),    QStringLiteral("VAR_SAMP"),
        QStringLiteral("CORR"),        QStringLiteral("COVAR_POP"),  QStringLiteral("COVAR_SAMP")};
    return names.contains(upper);
}

// Whether the expression calls an aggregate of its own query block (sub-queries and windowed
// calls left out).
bool CallsAggregate(const TXmlNode *node)
{
    if (!node || node->Name() == u"subquery_expr" || node->Name() == u"exists_expr")
        return false;
    if (node->Name() == u"functionCall" && !node->Child(QStringLiteral("over_clause")) &&
        IsAggregateName(
            ChildText(node, QStringLiteral("functionName"), QStringLiteral("full_name")).toUpper()))
        return true;
    for (int i = 0; i < node->ChildCount(); ++i)
        if (CallsAggregate(node->ChildAt(i)))
            return true;
    return false;
}

} // namespace

// The clause texts of one query block, all filled before any line is written.
struct TOraQueryClauses
{
    TStringResult Select, IntoList, IntoClause, From, Where, OrderBy, GroupBy, Having, Hierarchy;
    // The LIMIT/OFFSET a ROWNUM bound leaves, written after the ORDER BY.
    QString Limit;
    // The upper-cased names that qualify the FROM items' columns.
    QStringList FromNames;
    // How many items the FROM list has.
    int FromItems = 0;
    // The block reduces its rows (an aggregate, GROUP BY, HAVING or DISTINCT): a ROWNUM bound
    // then limits the rows before they are reduced.
    bool Reduces = false;
};

bool RownumToLimit(const QString &condition, QString &limit)
{
    limit.clear();
    const QString s = CompactUpper(condition);
    if (!s.startsWith(u"ROWNUM"))
        return false;
    static const char16_t *const kOperators[] = {u"<=", u">=", u">", u"=", u"<"};
    for (const char16_t *op : kOperators) {
        const QStringList pieces = s.split(QString::fromUtf16(op));
        if (pieces.size() != 2)
            continue;
        const QString N = pieces[1];
        bool ok = false;
        int n = N.toInt(&ok);
        if (!ok)
            n = 1;
        const QStringView which(op);
        if (which == u"=")
            limit = QStringLiteral("limit 1 offset ") + QString::number(n - 1);
        else if (which == u"<")
            limit = QStringLiteral("limit ") + QString::number(n - 1);
        else if (which == u"<=")
            limit = QStringLiteral("limit ") + N;
        else if (which == u">")
            limit = QStringLiteral("limit ALL offset ") + N;
        else
            limit = QStringLiteral("limit ALL offset ") + QString::number(n - 1);
        return true;
    }
    return false;
}

QString TOracleToPostGre::NextGeneratedAlias()
{
    // A_PG to Z_PG, then AA_PG, AB_PG, ...: a function may hold more than 26 such sub-queries.
    if (FLastAlias == 0)
        FLastAlias = 64;
    ++FLastAlias;
    const int index = FLastAlias - 65;
    QString letters;
    if (index < 26)
        letters = QChar(u'A' + index);
    else
        letters = QString(QChar(u'A' + (index - 26) / 26 % 26)) + QChar(u'A' + (index - 26) % 26);
    return letters + QStringLiteral("_PG");
}

TStringResult TOracleToPostGre::TranslateRownumCondition(TXmlElement aNode, QString &limit)
{
    TStringResult result = GetCondition(aNode);
    limit.clear();
    // The terms are translated again only when a bound may be among them, so that nested
    // queries are not translated twice for every level.
    if (!result.PG.contains(QStringLiteral("limit"), Qt::CaseInsensitive) &&
        !result.PG.contains(QStringLiteral("ROWNUM"), Qt::CaseInsensitive))
        return result;
    // The terms of a top-level AND chain; a ROWNUM bound among them leaves the condition.
    const QList<TXmlElement> terms = AndTerms(aNode, false);
    QStringList kept;
    for (TXmlElement term : terms) {
        const QString pg = GetCondition(term).PG;
        QString bound;
        // Only a comparison of ROWNUM itself is a bound; a term that merely holds one (in an
        // OR, say) stays, and is reported by its block.
        const TXmlNode *comparison = ChildOf(term, QStringLiteral("comparison_expr"));
        const bool rownumFirst =
            GetNodeAttribute(term, QStringLiteral("expr_type")) == u"simple_comparison_t" &&
            CountRownum(ChildOf(comparison, QStringLiteral("first_expr"))) == 1 &&
            GetNodeAttribute(ChildOf(comparison, QStringLiteral("first_expr")),
                             QStringLiteral("expr_type")) == u"simple_object_name_t";
        if (limit.isEmpty() && rownumFirst && CompactUpper(pg).startsWith(u"LIMIT"))
            limit = pg.trimmed();
        else if (limit.isEmpty() && rownumFirst && RownumToLimit(pg, bound))
            limit = bound;
        else
            kept << pg.trimmed();
    }
    if (!limit.isEmpty())
        result.PG = kept.join(QStringLiteral(" AND "));
    return result;
}

TStringResult TOracleToPostGre::AnalizaSelect(TXmlElement aNode)
{
    TStringResult result;
    const TXmlNode *cte = ChildOf(aNode, QStringLiteral("cte_list"));
    const TXmlNode *query = ChildOf(aNode, QStringLiteral("query_expression"));
    // A bracketed query with a WITH list: the brackets hold the WITH too, as in
    // EXISTS (WITH ... SELECT ...).
    const bool bracketsAll =
        cte && IsTrue(GetNodeAttribute(query, QStringLiteral("is_parenthesis")));
    if (bracketsAll)
        result.Append(QStringLiteral("(") + OraToPGCrLf);
    if (cte)
        result.Append(GetWithExpression(cte));
    if (query)
        result.Append(GetQueryExpression(query, !bracketsAll));
    if (bracketsAll)
        result.Append(OraToPGCrLf + QStringLiteral(")"));
    return result;
}

TStringResult TOracleToPostGre::ParenthesisedQuery(TXmlElement aNode)
{
    TStringResult query = AnalizaSelect(aNode);
    // A query inside an expression stands in parentheses, whether or not the tree marks them.
    if (!query.PG.trimmed().startsWith(u'(')) {
        query.Ora = u'(' + query.Ora + u')';
        query.PG = u'(' + query.PG + u')';
    }
    return query;
}

TStringResult TOracleToPostGre::GetWithExpression(TXmlElement aNode)
{
    TStringResult result;
    // An INSERT's columns are filled by its query's select list, not by its WITH list's.
    TFlagScope noInsertTarget(FInsertTarget, {});
    result.Append(QStringLiteral("WITH ") + OraToPGCrLf);
    const int count = CountChildNodes(aNode, QStringLiteral("cte"));
    int position = 0;
    for (int i = 0; aNode && i < aNode->ChildCount(); ++i) {
        const TXmlNode *cte = aNode->ChildAt(i);
        if (cte->Name() != u"cte")
            continue;
        ++position;
        result.Append(
            ChildText(cte, QStringLiteral("expression_name"), QStringLiteral("full_name")) +
            QStringLiteral(" AS ") + OraToPGCrLf);
        if (const TXmlNode *select = cte->Child(QStringLiteral("select_statement")))
            result.Append(AnalizaSelect(select));
        if (position < count)
            result.Append(QStringLiteral(", "));
        result.Append(OraToPGCrLf);
    }
    return result;
}

TStringResult TOracleToPostGre::GetQueryExpression(TXmlElement aNode, bool withParentheses)
{
    TStringResult result;
    if (!aNode)
        return result;
    const bool parenthesised =
        withParentheses && IsTrue(GetNodeAttribute(aNode, QStringLiteral("is_parenthesis")));
    if (const TXmlNode *cte = aNode->Child(QStringLiteral("cte_list")))
        result.Append(GetWithExpression(cte));
    QStringList ora, pg;
    if (const TXmlNode *spec = aNode->Child(QStringLiteral("query_specification")))
        GetQuerySpecification(spec, parenthesised, ora, pg);
    else if (const TXmlNode *set = aNode->Child(QStringLiteral("binary_query_expression")))
        GetSetQueryExpression(set, parenthesised, ora, pg);
    result.Ora += JoinLines(ora);
    result.PG += JoinLines(pg);
    return result;
}

void TOracleToPostGre::GetSetQueryExpression(TXmlElement aNode, bool parenthesised,
                                             QStringList &ora, QStringList &pg)
{
    QString op = GetNodeAttribute(aNode, QStringLiteral("set_operator"));
    if (IsTrue(GetNodeAttribute(aNode, QStringLiteral("is_all"))))
        op += QStringLiteral(" ALL ");
    const TXmlNode *first = aNode->Child(QStringLiteral("first_query_expression"));
    const TXmlNode *second = aNode->Child(QStringLiteral("second_query_expression"));
    if (!first || !second)
        return;
    if (parenthesised) {
        ora << QStringLiteral("(");
        pg << QStringLiteral("(");
    }
    // Every block of an INSERT's set operation fills the INSERT's columns.
    TInsertTarget insertTarget = FInsertTarget;
    insertTarget.InSetOperation = insertTarget.Active;
    FInsertTarget = insertTarget;
    const TStringResult left = GetQueryExpression(first);
    ora << left.Ora;
    pg << left.PG;
    ora << op;
    pg << (op.toUpper() == u"MINUS" ? QStringLiteral("EXCEPT") : op);
    FInsertTarget = insertTarget;
    const TStringResult right = GetQueryExpression(second);
    ora << right.Ora;
    pg << right.PG;
    // The ORDER BY of a set operation sorts its whole result: the tree puts it beside the
    // operation, where no query block reads it.
    if (const TXmlNode *order = ChildOf(aNode->Parent(), QStringLiteral("order_by_clause"))) {
        const TStringResult items = GetOrderByItems(order);
        ora << QStringLiteral("ORDER BY ") << QStringLiteral("  ") + items.Ora;
        pg << QStringLiteral("ORDER BY ") << QStringLiteral("  ") + items.PG;
    }
    if (parenthesised) {
        ora << QStringLiteral(")");
        pg << QStringLiteral(")");
    }
}

TStringResult TOracleToPostGre::GetFromItem(TXmlElement aNode, bool catalogueRewrite)
{
    TStringResult result;
    const QString type = GetNodeAttribute(aNode, QStringLiteral("type"));
    if (type == u"objectname") {
        QString alias;
        result.Append(
            GetTableReference(aNode->Child(QStringLiteral("named_table_reference")), alias));
        if (catalogueRewrite && result.PG.toUpper().contains(u"USER_TAB_COLUMNS"))
            result.PG = ReplaceFirst(result.PG, QStringLiteral("USER_TAB_COLUMNS"),
                                     QStringLiteral("information_schema.columns"));
    } else if (type == u"subquery") {
        const TXmlNode *query = aNode->Child(QStringLiteral("query_table_reference"));
        // A sub-query in FROM stands in parentheses, whether or not the tree marks them.
        const TStringResult text = AnalizaSelect(query);
        if (text.Ora.trimmed().startsWith(u'(')) {
            result.Append(text);
        } else {
            result.Append(QStringLiteral("(") + OraToPGCrLf);
            result.Append(text);
            result.Append(OraToPGCrLf + QStringLiteral(")"));
        }
        if (const TXmlNode *alias = ChildOf(query, QStringLiteral("alias_clause")))
            result.Append(GetAliasClause(alias));
        else
            // PostgreSQL requires a name for every sub-query in FROM.
            result.PG += u' ' + NextGeneratedAlias();
    } else if (type == u"join") {
        result.Append(GetJoinedTable(aNode->Child(QStringLiteral("joined_table"))));
    }
    return result;
}

TStringResult TOracleToPostGre::GetJoinedTable(TXmlElement aNode)
{
    TStringResult result;
    if (!aNode)
        return result;
    QString joinType = GetNodeAttribute(aNode, QStringLiteral("type"));
    if (joinType.toUpper() == u"LEFTOUTER")
        joinType = QStringLiteral("left");
    const QString joinWords = OraToPGCrLf + joinType.toUpper() + QStringLiteral(" JOIN ");
    if (const TXmlNode *first = aNode->Child(QStringLiteral("first_table_reference")))
        result.Append(GetFromItem(first, false));
    if (const TXmlNode *second = aNode->Child(QStringLiteral("second_table_reference"))) {
        result.Append(joinWords);
        result.Append(GetFromItem(second, false));
    }
    if (const TXmlNode *condition = aNode->Child(QStringLiteral("join_condition"))) {
        QString limit;
        TStringResult on = TranslateRownumCondition(condition, limit);
        if (CountRownum(condition) > (limit.isEmpty() ? 0 : 1))
            WarnNotTranslated(QStringLiteral("ROWNUM in ") + on.Ora.simplified());
        // A ROWNUM bound in a join condition limits the whole query, as in a WHERE.
        if (!limit.isEmpty()) {
            FPendingJoinLimit = limit;
            if (on.PG.trimmed().isEmpty())
                on.PG = QStringLiteral("TRUE");
        }
        result.Append(QStringLiteral(" ON "));
        result.Append(on);
    }
    return result;
}

namespace {

// The names a term of a WHERE reads outside its sub-queries: the qualifiers of its columns
// marked (+) and of its other qualified names.
struct TTermNames
{
    QSet<QString> Marked;
    QSet<QString> Other;
    bool MarkedUnqualified = false;
    bool MarkUnderOr = false;
};

void CollectTermNames(const TXmlNode *node, TTermNames &names, bool underOr)
{
    if (!node || node->Name() == u"subquery_expr" || node->Name() == u"exists_expr" ||
        node->Name() == u"query_table_reference")
        return;
    if (node->Name() == u"objectName") {
        const QString full = ChildText(node, QStringLiteral("full_name")).trimmed().toUpper();
        const qsizetype dot = full.lastIndexOf(u'.');
        const QString qualifier = dot > 0 ? full.left(dot).section(u'.', -1) : QString();
        if (GetNodeAttribute(node, QStringLiteral("outer_join")) != u"TRUE") {
            if (!qualifier.isEmpty())
                names.Other.insert(qualifier);
            return;
        }
        names.MarkUnderOr = names.MarkUnderOr || underOr;
        if (qualifier.isEmpty())
            names.MarkedUnqualified = true;
        else
            names.Marked.insert(qualifier);
        return;
    }
    const bool orHere = GetNodeAttribute(node, QStringLiteral("expr_type")) == u"logical_or_t";
    for (int i = 0; i < node->ChildCount(); ++i)
        CollectTermNames(node->ChildAt(i), names, underOr || orHere);
}

bool HasOuterJoinMark(const TXmlNode *node)
{
    TTermNames names;
    CollectTermNames(node, names, false);
    return names.MarkedUnqualified || !names.Marked.isEmpty();
}

} // namespace

bool TOracleToPostGre::PlaceOuterJoins(TXmlElement fromClause, TXmlElement condition,
                                       TOraQueryClauses &c)
{
    // The FROM items and the names that qualify their columns.
    QList<TXmlElement> items;
    QList<TStringResult> itemTexts;
    QList<QStringList> itemNames;
    for (const TXmlNode *item = ChildOf(fromClause, QStringLiteral("table_reference")); item;
         item = item->NextSibling()) {
        if (GetNodeAttribute(item, QStringLiteral("type")) == u"join") {
            WarnNotTranslated(QStringLiteral("(+) impreuna cu JOIN"));
            return false;
        }
        items << item;
        itemTexts << GetFromItem(item, true);
        itemNames << QStringList();
        CollectFromNames(item, itemNames.last());
    }
    const auto itemOf = [&](const QString &name) {
        for (int i = 0; i < itemNames.size(); ++i)
            if (itemNames[i].contains(name))
                return i;
        return -1;
    };
    // Each marked table takes the terms that mark it into its ON; it is joined after the tables
    // those terms read. The other terms stay in the WHERE.
    QList<QList<TXmlElement>> onTerms(items.size());
    QList<QSet<int>> after(items.size());
    QList<TXmlElement> whereTerms;
    for (TXmlElement term : AndTerms(condition, true)) {
        TTermNames names;
        CollectTermNames(term, names, false);
        if (names.Marked.isEmpty() && !names.MarkedUnqualified) {
            whereTerms << term;
            continue;
        }
        const QString text = GetCondition(term).Ora.simplified();
        QString shape;
        if (names.MarkUnderOr)
            shape = QStringLiteral("(+) intr-o conditie cu OR: ");
        else if (names.MarkedUnqualified)
            shape = QStringLiteral("(+) pe o coloana necalificata: ");
        else if (names.Marked.size() > 1)
            shape = QStringLiteral("(+) pe coloanele a doua tabele in aceeasi conditie: ");
        else if (itemOf(*names.Marked.cbegin()) < 0)
            shape = QStringLiteral("(+) pe o tabela din afara blocului: ");
        if (!shape.isEmpty()) {
            WarnNotTranslated(shape + text);
            return false;
        }
        const int marked = itemOf(*names.Marked.cbegin());
        onTerms[marked] << term;
        for (const QString &name : names.Other)
            if (const int other = itemOf(name); other >= 0 && other != marked)
                after[marked].insert(other);
    }
    // A table is outer joined to the tables its marked terms read, which come first; a marked
    // table whose terms read no other is joined to nothing, and tables marked towards each other
    // have no order.
    QList<int> group(items.size());
    for (int i = 0; i < items.size(); ++i)
        group[i] = i;
    const std::function<int(int)> root = [&](int i) {
        return group[i] == i ? i : group[i] = root(group[i]);
    };
    for (int i = 0; i < items.size(); ++i) {
        if (!onTerms[i].isEmpty() && after[i].isEmpty()) {
            WarnNotTranslated(QStringLiteral("(+) fara legatura cu alta tabela: ") +
                              GetCondition(onTerms[i].first()).Ora.simplified());
            return false;
        }
        for (int other : after[i])
            group[root(i)] = root(other);
    }
    QList<bool> placed(items.size(), false);
    QStringList fromPG;
    QStringList fromOra;
    for (int first = 0; first < items.size(); ++first) {
        fromOra << itemTexts[first].Ora;
        if (placed[first])
            continue;
        const int g = root(first);
        QStringList joined;
        // The tables no term marks, crossed as the FROM list crosses them.
        for (int i = first; i < items.size(); ++i)
            if (root(i) == g && onTerms[i].isEmpty()) {
                joined << (joined.isEmpty() ? QString()
                                            : OraToPGCrLf + QStringLiteral("CROSS JOIN ")) +
                              itemTexts[i].PG;
                placed[i] = true;
            }
        for (bool progress = true; progress;) {
            progress = false;
            for (int i = first; i < items.size(); ++i) {
                if (placed[i] || root(i) != g ||
                    std::any_of(after[i].cbegin(), after[i].cend(),
                                [&](int d) { return !placed[d]; }))
                    continue;
                QStringList on;
                for (TXmlElement term : onTerms[i])
                    on << GetCondition(term).PG.trimmed();
                joined << OraToPGCrLf + QStringLiteral("LEFT JOIN ") + itemTexts[i].PG +
                              QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
                placed[i] = progress = true;
            }
        }
        for (int i = first; i < items.size(); ++i)
            if (root(i) == g && !placed[i]) {
                WarnNotTranslated(QStringLiteral("(+) in ambele sensuri intre tabele"));
                return false;
            }
        fromPG << joined.join(QString());
    }
    c.From.Ora = fromOra.join(QStringLiteral(", "));
    c.From.PG = fromPG.join(QStringLiteral(", "));
    c.FromItems = int(items.size());
    for (const QStringList &names : itemNames)
        c.FromNames << names;
    // The WHERE keeps the unmarked terms, a ROWNUM bound among them read as a limit.
    c.Where.Ora = GetCondition(condition).Ora;
    QStringList kept;
    for (TXmlElement term : whereTerms) {
        QString limit;
        const TStringResult text = TranslateRownumCondition(term, limit);
        if (!limit.isEmpty() && c.Limit.isEmpty())
            c.Limit = limit;
        else if (!text.PG.trimmed().isEmpty())
            kept << text.PG.trimmed();
        if (CountRownum(term) > (limit.isEmpty() ? 0 : 1))
            WarnNotTranslated(QStringLiteral("ROWNUM in ") + text.Ora.simplified());
    }
    c.Where.PG = kept.join(QStringLiteral(" AND "));
    return true;
}

void TOracleToPostGre::GetQuerySpecification(TXmlElement aNode, bool parenthesised,
                                             QStringList &ora, QStringList &pg)
{
    TOraQueryClauses c;
    const QString separator = QStringLiteral(", ");
    // ROWNUM is a column of this block's select list only while it is written; a nested
    // block's conditions read it as a bound.
    TFlagScope outerList(FInSelectList, false);
    // The (+) marks of this block's own clauses are its own to place.
    TFlagScope outerJoinMarks(FOuterJoinsPlaced, false);
    // The first block of an INSERT's query fills the INSERT's columns; the blocks inside it
    // fill none.
    const TInsertTarget insertTarget = std::exchange(FInsertTarget, {});

    // Every clause of the block reads the columns of its FROM items (and of the blocks around).
    QStringList tables;
    for (const TXmlNode *item = ChildOf(aNode->Child(QStringLiteral("from_clause")),
                                        QStringLiteral("table_reference"));
         item; item = item->NextSibling())
        tables << TableNamesOf(item);
    const TSqlScope scope(FSqlScopes, tables);

    // The types of the INTO targets that hold text or a moment, by position: Oracle writes a
    // number there as TO_CHAR does, and reads a text into a DATE by the session's format.
    QHash<int, QString> convertedTargets;
    int position = 0;
    for (const TXmlNode *target =
             ChildOf(aNode->Child(QStringLiteral("into_list")), QStringLiteral("expression"));
         target; target = target->NextSibling()) {
        ++position;
        const QString type = DeclaredType(ReferencedName(target));
        const QString compact = type.toUpper().remove(u' ');
        if (IsTextType(type) || compact == u"DATE" || compact.startsWith(u"TIMESTAMP"))
            convertedTargets.insert(position, type);
    }
    position = 0;
    for (const TXmlNode *item = aNode->Child(QStringLiteral("result_column")); item;
         item = item->NextSibling()) {
        // The INTO list and the clauses follow the columns under the same parent.
        if (item->Name() != u"result_column")
            continue;
        ++position;
        const TXmlNode *expression = item->Child(QStringLiteral("expression"));
        if (!expression)
            expression = item->Child(QStringLiteral("condition"));
        c.Reduces = c.Reduces || CallsAggregate(expression);
        TStringResult text;
        {
            TFlagScope inList(FInSelectList, true);
            text = GetInfoExpresie(expression, false);
        }
        if (convertedTargets.contains(position) && text.PG.trimmed().toUpper() != u"NULL")
            text.PG = ConvertedTo(convertedTargets.value(position), expression, text.PG);
        const TXmlNode *aliasNode = item->Child(QStringLiteral("alias_clause"));
        if (insertTarget.Active) {
            const QString plain = text.PG;
            text.PG = ColumnValue(insertTarget.Table, insertTarget.Columns.value(position - 1),
                                  expression, text.PG);
            // A set operation's ORDER BY and a DISTINCT block's read the output's names: a
            // column put through the helper keeps its own.
            if (text.PG != plain && !aliasNode &&
                (insertTarget.InSetOperation || aNode->Child(QStringLiteral("distinct_clause"))) &&
                GetNodeAttribute(expression, QStringLiteral("expr_type")) ==
                    u"simple_object_name_t")
                text.PG += QStringLiteral(" AS ") + plain.section(u'.', -1).trimmed();
        }
        if (aliasNode) {
            const TStringResult alias = GetAliasClause(aliasNode);
            text.Ora += alias.Ora;
            QString name = alias.PG.trimmed().toUpper();
            const bool withAs = name.startsWith(u"AS ");
            if (withAs)
                name = name.mid(3);
            name.remove(u'"');
            name.replace(u' ', u'_');
            text.PG += (withAs || name == u"DATA" || name == u"DOCUMENT" ? QStringLiteral(" AS ")
                                                                         : QStringLiteral(" ")) +
                       name;
        }
        if (text.Ora.isEmpty())
            continue;
        if (position > 1)
            c.Select.Append(separator);
        c.Select.Append(text);
    }

    WarnBulkCollect(aNode->Child(QStringLiteral("into_list")));
    position = 0;
    for (const TXmlNode *item =
             ChildOf(aNode->Child(QStringLiteral("into_list")), QStringLiteral("expression"));
         item; item = item->NextSibling()) {
        ++position;
        const TXmlNode *name =
            ChildOf(ChildOf(ChildOf(item, QStringLiteral("column_referenced_expr")),
                            QStringLiteral("objectName")),
                    QStringLiteral("full_name"));
        if (!name)
            continue;
        if (position > 1)
            c.IntoList.Append(separator);
        TStringResult target;
        target.Append(name->Text());
        QString tipData, package;
        if (FindPackageGlobal(target.Ora, tipData, package)) {
            // The stand-in local is named after the global alone; its entry keeps the package
            // so that the global can be set back from it.
            const QString variable = ReplaceFirst(target.Ora, package + u'.', QString());
            target.PG = QStringLiteral("glb_") + variable;
            const QString entry = target.PG + u'|' + tipData + u'|' + package;
            if (FIntoVarGlobale && FIntoVarGlobale->IndexOf(entry) < 0)
                FIntoVarGlobale->Add(entry);
        }
        c.IntoList.Append(target);
    }

    if (const TXmlNode *list = ChildOf(aNode->Child(QStringLiteral("into_clause")),
                                       QStringLiteral("expression_list"))) {
        const int count = CountChildNodes(list, QStringLiteral("expression"));
        for (int i = 0; i < list->ChildCount(); ++i) {
            c.IntoClause.Append(GetInfoExpresie(list->ChildAt(i), false));
            if (i + 1 < count)
                c.IntoClause.Append(separator);
        }
    }

    // An old-style outer join of this block: its terms are placed in ANSI joins; a shape that
    // has no ANSI form is reported and the text left as it was.
    const TXmlNode *whereCondition =
        ChildOf(aNode->Child(QStringLiteral("where_clause")), QStringLiteral("condition"));
    const bool outerJoins = HasOuterJoinMark(whereCondition);
    bool joinsPlaced = false;
    if (outerJoins) {
        const TFlagScope placing(FOuterJoinsPlaced, true);
        joinsPlaced =
            PlaceOuterJoins(aNode->Child(QStringLiteral("from_clause")), whereCondition, c);
    }
    const QString outerJoinLimit = std::exchange(FPendingJoinLimit, QString());
    position = 0;
    for (const TXmlNode *item = ChildOf(aNode->Child(QStringLiteral("from_clause")),
                                        QStringLiteral("table_reference"));
         item && !joinsPlaced; item = item->NextSibling()) {
        if (++position > 1)
            c.From.Append(separator);
        c.From.Append(GetFromItem(item, true));
        CollectFromNames(item, c.FromNames);
        ++c.FromItems;
    }
    if (const QString joinLimit = std::exchange(FPendingJoinLimit, outerJoinLimit);
        !joinLimit.isEmpty())
        c.Limit = joinLimit;

    if (const TXmlNode *condition = joinsPlaced ? nullptr : whereCondition) {
        const TFlagScope reported(FOuterJoinsPlaced, outerJoins);
        QString limit;
        c.Where = TranslateRownumCondition(condition, limit);
        if (!limit.isEmpty())
            c.Limit = limit;
        // A ROWNUM that no bound took (in an OR, on the right, in an expression) would reach
        // PostgreSQL as a column it does not have, or as a LIMIT inside the condition.
        if (CountRownum(condition) > (limit.isEmpty() ? 0 : 1))
            WarnNotTranslated(QStringLiteral("ROWNUM in ") + c.Where.Ora.simplified());
    }

    if (const TXmlNode *group = aNode->Child(QStringLiteral("group_by_clause"))) {
        const int count = CountChildNodes(group, QStringLiteral("grouping_element"));
        position = 0;
        for (int i = 0; i < group->ChildCount(); ++i) {
            const TXmlNode *element = group->ChildAt(i);
            if (element->Name() != u"grouping_element")
                continue;
            ++position;
            if (const TXmlNode *expression =
                    element->Child(QStringLiteral("grouping_expression"))) {
                c.GroupBy.Append(GetInfoExpresie(expression, false));
            } else {
                c.GroupBy.Append(QStringLiteral(" ROLLUP("));
                int rollupItems = 0;
                const TXmlNode *rollup = element->Child(QStringLiteral("rollup_list"));
                for (int j = 0; rollup && j < rollup->ChildCount(); ++j) {
                    if (rollup->ChildAt(j)->Name() != u"expression")
                        continue;
                    if (rollupItems++ > 0)
                        c.GroupBy.Append(separator);
                    c.GroupBy.Append(GetInfoExpresie(rollup->ChildAt(j), false));
                }
                c.GroupBy.Append(QStringLiteral(")"));
            }
            if (position < count)
                c.GroupBy.Append(separator);
        }
    }

    if (const TXmlNode *having = aNode->Child(QStringLiteral("having_clause")))
        c.Having = GetInfoExpresie(having, false);
    c.Reduces = c.Reduces || !c.GroupBy.Ora.isEmpty() || !c.Having.Ora.isEmpty() ||
                aNode->Child(QStringLiteral("distinct_clause"));

    if (const TXmlNode *hierarchy = aNode->Child(QStringLiteral("hierarchial_clause"))) {
        // Carried over as written, where PostgreSQL knows only a recursive WITH.
        WarnNotTranslated(QStringLiteral("START WITH ... CONNECT BY"));
        if (const TXmlNode *start = ChildOf(hierarchy->Child(QStringLiteral("start_with_clause")),
                                            QStringLiteral("expression"))) {
            c.Hierarchy.Append(QStringLiteral("START WITH "));
            c.Hierarchy.Append(GetInfoExpresie(start, false));
        }
        if (const TXmlNode *connect = ChildOf(hierarchy->Child(QStringLiteral("connect_by_clause")),
                                              QStringLiteral("expression"))) {
            c.Hierarchy.Append(OraToPGCrLf + QStringLiteral(" CONNECT BY "));
            c.Hierarchy.Append(GetInfoExpresie(connect, false));
        }
    }

    if (const TXmlNode *order = aNode->Child(QStringLiteral("order_by_clause")))
        c.OrderBy = GetOrderByItems(order);

    for (const auto &[element, words] :
         {std::pair{u"group_by_clause", u"GROUP BY"}, std::pair{u"having_clause", u"HAVING"},
          std::pair{u"order_by_clause", u"ORDER BY"}})
        if (CountRownum(aNode->Child(QString::fromUtf16(element))) > 0)
            WarnNotTranslated(QStringLiteral("ROWNUM in ") + QString::fromUtf16(words));

    WriteQuerySpecification(aNode, c, parenthesised, ora, pg);
}

void TOracleToPostGre::WriteQuerySpecification(TXmlElement aNode, const TOraQueryClauses &c,
                                               bool parenthesised, QStringList &ora,
                                               QStringList &pg)
{
    const auto both = [&](const QString &line) {
        ora << line;
        pg << line;
    };
    if (parenthesised)
        both(QStringLiteral("("));
    const bool distinct = aNode->Child(QStringLiteral("distinct_clause"));
    const bool denseRank = c.Select.Ora.toUpper().contains(u"DENSE_RANK");
    ora << QStringLiteral("SELECT ") + (distinct ? QStringLiteral(" DISTINCT ") : QString()) +
               c.Select.Ora;
    const QString pgSelect = QStringLiteral("SELECT ") +
                             (distinct || denseRank ? QStringLiteral(" DISTINCT ") : QString()) +
                             c.Select.PG;

    // Oracle raises NO_DATA_FOUND and TOO_MANY_ROWS on a SELECT ... INTO; STRICT does the same.
    QString oraInto, pgInto;
    if (!c.IntoClause.Ora.isEmpty()) {
        oraInto = QStringLiteral("INTO ") + c.IntoClause.Ora;
        pgInto = QStringLiteral("INTO STRICT ") + c.IntoClause.PG;
    } else if (!c.IntoList.Ora.isEmpty()) {
        oraInto = QStringLiteral("INTO ") + c.IntoList.Ora;
        pgInto = QStringLiteral("INTO STRICT ") + c.IntoList.PG;
    }
    if (!oraInto.isEmpty())
        ora << oraInto;

    QStringList body;
    QStringList grouping;
    const QString pgFrom = c.From.PG.toUpper();
    const bool sequenceQuery = pgFrom == u"USER_OBJECTS" && c.Where.Ora.toUpper().contains(u"SEQ_");
    const bool columnQuery = pgFrom == u"USER_TAB_COLS";
    if (!c.From.Ora.isEmpty()) {
        ora << QStringLiteral("FROM ") + c.From.Ora;
        if (sequenceQuery)
            body << QStringLiteral("FROM pg_statio_all_sequences");
        else if (columnQuery)
            body << QStringLiteral("FROM information_schema.Columns");
        else if (pgFrom != u"DUAL")
            body << QStringLiteral("FROM ") + c.From.PG;
    }
    if (!c.Where.Ora.isEmpty()) {
        ora << QStringLiteral("WHERE ") << QStringLiteral("  ") + c.Where.Ora;
        QString where = c.Where.PG;
        if (sequenceQuery) {
            where = ReplaceFirst(where, QStringLiteral("OBJECT_NAME"),
                                 QStringLiteral("upper(relname)")) +
                    QStringLiteral(" AND upper(schemaname) = upper(current_setting("
                                   "'PKG_GLOBALS.FIRMANAME', true))");
        } else if (columnQuery) {
            where = ReplaceFirst(where, QStringLiteral("TABLE_NAME"),
                                 QStringLiteral("upper(Table_Name)"));
            where =
                ReplaceFirst(where, QStringLiteral("AND ORDINAL_POSITION IS NOT NULL"), QString());
            if (!where.toUpper().contains(u"TMP_"))
                where += QStringLiteral(" and upper(TABLE_SCHEMA) = upper(current_setting("
                                        "'PKG_GLOBALS.FIRMANAME', true))");
        }
        if (!where.trimmed().isEmpty())
            body << QStringLiteral("WHERE ") << QStringLiteral("  ") + where;
    }
    if (!c.Hierarchy.Ora.isEmpty()) {
        ora << QStringLiteral("  ") + c.Hierarchy.Ora;
        body << QStringLiteral("  ") + c.Hierarchy.PG;
    }
    if (!c.GroupBy.Ora.isEmpty()) {
        ora << QStringLiteral("GROUP BY ") << QStringLiteral("  ") + c.GroupBy.Ora;
        if (!JoinLines(ora).toUpper().contains(u"DENSE_RANK"))
            grouping << QStringLiteral("GROUP BY ") << QStringLiteral("  ") + c.GroupBy.PG;
        if (!c.Having.Ora.isEmpty()) {
            ora << QStringLiteral("HAVING ") << QStringLiteral("  ") + c.Having.Ora;
            grouping << QStringLiteral("HAVING ") << QStringLiteral("  ") + c.Having.PG;
        }
    }
    const TXmlElement lockClause = aNode->Child(QStringLiteral("for_update_clause"));
    const bool forUpdate = lockClause;
    // A lock never waits; a query that skips locked rows keeps skipping them, for a queue
    // reader that fails on the first locked row would stop where Oracle's goes on.
    const QString lock =
        GetNodeAttribute(lockClause, QStringLiteral("skip_locked")).toUpper() == u"TRUE"
            ? QStringLiteral(" FOR UPDATE SKIP LOCKED")
            : QStringLiteral(" FOR UPDATE NOWAIT");
    QStringList orderBy;
    if (!c.OrderBy.Ora.isEmpty()) {
        ora << QStringLiteral("ORDER BY ") << QStringLiteral("  ") + c.OrderBy.Ora;
        orderBy << QStringLiteral("ORDER BY ") << QStringLiteral("  ") + c.OrderBy.PG;
    }
    // The lock comes last, after the ORDER BY, where both dialects expect it.
    if (forUpdate)
        ora << lock;

    if (!c.Limit.isEmpty() && c.Reduces) {
        // Oracle numbers the rows before it aggregates, groups or makes them distinct: the
        // limited rows are read in a sub-query named as the one FROM item, so that the
        // block's own names still qualify their columns, and reduced outside it.
        if (c.FromItems != 1)
            WarnNotTranslated(QStringLiteral("ROWNUM cu agregare peste mai multe tabele"));
        const QString wrap =
            c.FromNames.size() == 1 && c.FromItems == 1 ? c.FromNames[0] : NextGeneratedAlias();
        pg << pgSelect;
        if (!pgInto.isEmpty())
            pg << pgInto;
        pg << QStringLiteral("FROM (") << QStringLiteral("SELECT * ") << body
           << QStringLiteral("  ") + c.Limit << QStringLiteral(") ") + wrap << grouping << orderBy;
        if (forUpdate)
            pg << lock;
    } else if (!c.Limit.isEmpty() && !orderBy.isEmpty()) {
        // Oracle numbers the rows before it sorts them: the limit picks the rows, the outer
        // query sorts what it picked.
        const QString wrap = NextGeneratedAlias();
        pg << QStringLiteral("SELECT * ") + pgInto << QStringLiteral("FROM (") << pgSelect << body
           << grouping << QStringLiteral("  ") + c.Limit;
        if (forUpdate)
            pg << lock;
        pg << QStringLiteral(") ") + wrap << QStringLiteral("ORDER BY ")
           << QStringLiteral("  ") + RequalifyOrderBy(c.OrderBy.PG, c.FromNames, wrap);
    } else {
        pg << pgSelect;
        if (!pgInto.isEmpty())
            pg << pgInto;
        pg << body << grouping << orderBy;
        if (!c.Limit.isEmpty())
            pg << QStringLiteral("  ") + c.Limit;
        if (forUpdate)
            pg << lock;
    }
    if (parenthesised)
        both(QStringLiteral(")"));
}
