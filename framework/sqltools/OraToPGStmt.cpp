// The statement handlers: each writes whole lines of one PL/SQL statement to both outputs, and
// nested statement lists are walked in place, so inner lines land inside the outer statement.

#include "framework/sqltools/OraToPGTools.h"

#include <QRegularExpression>

namespace {

QString NameUnder(TXmlElement aNode, const QString &child)
{
    return ChildText(aNode, child, QStringLiteral("full_name"));
}

// Oracle's predefined conditions by the names PostgreSQL gives them; empty for any other.
QString PostgresCondition(const QString &oracleName)
{
    const QString name = oracleName.trimmed().toUpper();
    if (name == u"NO_DATA_FOUND" || name == u"TOO_MANY_ROWS" || name == u"OTHERS")
        return name;
    if (name == u"ZERO_DIVIDE")
        return QStringLiteral("division_by_zero");
    if (name == u"INVALID_NUMBER")
        return QStringLiteral("invalid_text_representation");
    // Oracle's arithmetic, conversion and size errors of PL/SQL; a RAISE raises the first.
    if (name == u"VALUE_ERROR")
        return QStringLiteral("numeric_value_out_of_range OR string_data_right_truncation OR "
                              "invalid_text_representation");
    if (name == u"DUP_VAL_ON_INDEX")
        return QStringLiteral("unique_violation");
    return {};
}

// The placeholders of a dynamic statement (":name", ":1") as PostgreSQL numbers them: Oracle
// binds them to the USING arguments by position, one argument per occurrence. The text is the
// statement itself, outside its own quoted strings; false when it holds none.
bool NumberPlaceholders(QString &sql)
{
    QString out;
    int number = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'')
            quoted = !quoted;
        const bool placeholder = !quoted && c == u':' && i + 1 < sql.size() &&
                                 (sql.at(i + 1).isLetterOrNumber() || sql.at(i + 1) == u'_') &&
                                 (i == 0 || sql.at(i - 1) != u':');
        if (!placeholder) {
            out += c;
            continue;
        }
        out += u'$' + QString::number(++number);
        while (i + 1 < sql.size() && (sql.at(i + 1).isLetterOrNumber() || sql.at(i + 1) == u'_'))
            ++i;
    }
    sql = out;
    return number > 0;
}

// The first piece of a dynamic statement's text that PostgreSQL could read otherwise than
// Oracle, or nothing when every piece is on the list: words and marks both dialects read
// alike, names of tables and columns, numbers, placeholders and texts that are not empty.
// Operators that meet NULL, moments or integers otherwise ("||", "+", "-", "/"), calls other
// than COUNT and SUM, and Oracle's pseudo-columns are not on it.
QString DynamicSqlDifference(const QString &sql)
{
    static const QSet<QString> keywords = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AND"),     QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("IN"),      QStringLiteral("IS"),       QStringLiteral("NULL"),
        QStringLiteral("BETWEEN"), QStringLiteral("UPDATE"),   QStringLiteral("SET"),
        QStringLiteral("DELETE"),  QStringLiteral("INSERT"),   QStringLiteral("INTO"),
        QStringLiteral("VALUES"),  QStringLiteral("ORDER"),    QStringLiteral("GROUP"),
        QStringLiteral("BY"),      QStringLiteral("ASC"),      QStringLiteral("DESC"),
        QStringLiteral("HAVING"),  QStringLiteral("DISTINCT"), QStringLiteral("AS"),
        QStringLiteral("EXISTS"),  QStringLiteral("JOIN"),     QStringLiteral("INNER"),
        QStringLiteral("ON"),      QStringLiteral("TRUNCATE"), QStringLiteral("TABLE"),
        QStringLiteral("DROP")};
    static const QSet<QString> calls = {QStringLiteral("COUNT"), QStringLiteral("SUM")};
    static const QSet<QString> oracleOnly = {
        QStringLiteral("SYSDATE"), QStringLiteral("SYSTIMESTAMP"), QStringLiteral("USER"),
        QStringLiteral("UID"),     QStringLiteral("ROWNUM"),       QStringLiteral("ROWID"),
        QStringLiteral("LEVEL"),   QStringLiteral("NEXTVAL"),      QStringLiteral("CURRVAL"),
        QStringLiteral("DUAL"),    QStringLiteral("LIKE"),         QStringLiteral("PRIOR")};
    const auto word = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
    };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'\'') {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (sql.at(end) != u'\'' || (end + 1 < sql.size() && sql.at(end + 1) == u'\'')))
                end += sql.at(end) == u'\'' ? 2 : 1;
            // Oracle's empty text is NULL.
            if (end >= sql.size() || end == i + 1)
                return sql.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && word(sql.at(i + 1))) {
            for (++i; i < sql.size() && word(sql.at(i));)
                ++i;
            continue;
        }
        if (word(c)) {
            qsizetype end = i;
            while (end < sql.size() && word(sql.at(end)))
                ++end;
            const QString name = sql.mid(i, end - i).toUpper();
            qsizetype next = end;
            while (next < sql.size() && sql.at(next).isSpace())
                ++next;
            const bool call = next < sql.size() && sql.at(next) == u'(';
            if (!c.isDigit() && (call ? !calls.contains(name)
                                      : oracleOnly.contains(name) && !keywords.contains(name)))
                return sql.mid(i, end - i) + (call ? QStringLiteral("(") : QString());
            i = end;
            continue;
        }
        qsizetype length = 0;
        for (const char16_t *mark :
             {u"<>", u"<=", u">=", u"!=", u"=", u"<", u">", u",", u".", u"(", u")", u"*"}) {
            const QString text = QString::fromUtf16(mark);
            if (length == 0 && sql.mid(i, text.size()) == text)
                length = text.size();
        }
        if (length == 0)
            return sql.mid(i, 2).trimmed();
        i += length;
    }
    return {};
}

} // namespace

void TOracleToPostGre::WarnDynamicSql(TXmlElement dynamicSql, bool hasUsing)
{
    const bool literal =
        GetNodeAttribute(dynamicSql, QStringLiteral("expr_type")) == u"simple_constant_t";
    const QString text = literal ? GetInfoExpresie(dynamicSql, false).Ora.trimmed() : QString();
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\'')) {
        // A text built at run time with USING is reported with its binds.
        if (!hasUsing)
            WarnNotTranslated(QStringLiteral("SQL dinamic construit la rulare"));
        return;
    }
    const QString sql =
        text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    const QString difference = DynamicSqlDifference(sql);
    if (!difference.isEmpty())
        WarnNotTranslated(QStringLiteral("SQL dinamic cu ") + difference);
}

TStringResult TOracleToPostGre::GetUsingClause(TXmlElement usingList, TXmlElement dynamicSql,
                                               TStringResult &statement)
{
    TStringResult clause;
    if (!usingList)
        return clause;
    QStringList ora, pg;
    for (int i = 0; i < usingList->ChildCount(); ++i) {
        const TXmlNode *argument = usingList->ChildAt(i);
        const TStringResult text = GetInfoExpresie(argument, false);
        const bool out = GetNodeAttribute(argument, QStringLiteral("mode")) == u"OUT";
        if (out)
            WarnNotTranslated(QStringLiteral("USING OUT ") + text.Ora);
        ora << (out ? QStringLiteral("OUT ") : QString()) + text.Ora;
        pg << text.PG;
    }
    clause.Ora = QStringLiteral(" USING ") + ora.join(QStringLiteral(", "));
    clause.PG = QStringLiteral(" USING ") + pg.join(QStringLiteral(", "));
    // Only a statement written as one literal can have its placeholders renumbered here.
    QString sql = statement.PG.trimmed();
    if (GetNodeAttribute(dynamicSql, QStringLiteral("expr_type")) == u"simple_constant_t" &&
        sql.size() >= 2 && sql.startsWith(u'\'') && sql.endsWith(u'\'')) {
        sql = sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        NumberPlaceholders(sql);
        statement.PG = u'\'' + sql.replace(u'\'', QStringLiteral("''")) + u'\'';
    } else {
        WarnNotTranslated(QStringLiteral("USING cu text SQL construit"));
    }
    return clause;
}

void TOracleToPostGre::AddLines(const QString &ora, const QString &pg)
{
    FOraOutput->Add(ora);
    FPGOutput->Add(pg);
}

void TOracleToPostGre::AddLines(const TStringResult &pair, const QString &suffix)
{
    AddLines(pair.Ora + suffix, pair.PG + suffix);
}

void TOracleToPostGre::WarnBulkCollect(TXmlElement intoList)
{
    if (GetNodeAttribute(intoList, QStringLiteral("bulk_collect")).toUpper() == u"TRUE")
        WarnNotTranslated(QStringLiteral("BULK COLLECT INTO"));
}

void TOracleToPostGre::PerformSelectStmt(TXmlElement aNode)
{
    const TXmlNode *select = ChildOf(aNode, QStringLiteral("select_statement"));
    if (!select)
        return;
    AddLines(AnalizaSelect(select), QStringLiteral(";"));
    // A package global selected into is filled through its local; its setter runs right
    // after, so that a read or a return that follows sees the new value.
    const TXmlNode *into = ChildOf(ChildOf(ChildOf(select, QStringLiteral("query_expression")),
                                           QStringLiteral("query_specification")),
                                   QStringLiteral("into_list"));
    for (int i = 0; into && i < into->ChildCount(); ++i) {
        const QString target =
            ChildText(ChildOf(into->ChildAt(i), QStringLiteral("column_referenced_expr")),
                      QStringLiteral("objectName"), QStringLiteral("full_name"));
        QString tipData, package;
        if (target.isEmpty() || !FindPackageGlobal(target, tipData, package))
            continue;
        const QString variable = ReplaceFirst(target, package + u'.', QString());
        FPGOutput->Add(QStringLiteral("perform ") + package + QStringLiteral("_Set") + variable +
                       QStringLiteral("(glb_") + variable + QStringLiteral(");"));
    }
}

void TOracleToPostGre::PerformInsertStmt(TXmlElement aNode)
{
    if (const TXmlNode *insert = ChildOf(aNode, QStringLiteral("insert_statement")))
        AddLines(GetInsertExpression(insert), QStringLiteral(";"));
}

void TOracleToPostGre::PerformUpdateStmt(TXmlElement aNode)
{
    if (const TXmlNode *update = ChildOf(aNode, QStringLiteral("update_statement")))
        AddLines(GetUpdateExpression(update), QStringLiteral(";"));
}

void TOracleToPostGre::PerformDeleteStmt(TXmlElement aNode)
{
    if (const TXmlNode *deletion = ChildOf(aNode, QStringLiteral("delete_statement")))
        AddLines(GetDeleteExpression(deletion), QStringLiteral(";"));
}

void TOracleToPostGre::PerformCursorDeclaration(TXmlElement aNode)
{
    const TXmlNode *decl = ChildOf(aNode, QStringLiteral("cursor_declaration_statement"));
    if (!decl)
        return;
    const QString name = NameUnder(decl, QStringLiteral("cursor_name"));
    // Its %ROWTYPE is no table's row.
    FRoutineLocalTypes.insert(name.toUpper(), QStringLiteral("CURSOR"));
    FCursorQueries.insert(name.trimmed().toUpper(),
                          decl->Child(QStringLiteral("select_statement")));
    // A cursor's parameters, which its query reads and its OPEN passes.
    TStringResult parameters;
    if (const TXmlNode *list = decl->Child(QStringLiteral("parameter_declaration_list"))) {
        QStringList ora, pg;
        bool defaultSeen = false;
        for (int i = 0; i < list->ChildCount(); ++i) {
            if (list->ChildAt(i)->Name() != u"parameter_declaration")
                continue;
            const TStringResult text = GetParameterText(list->ChildAt(i), QString(), defaultSeen);
            ora << text.Ora.simplified();
            pg << text.PG.simplified();
        }
        parameters.Ora = u'(' + ora.join(QStringLiteral(", ")) + QStringLiteral(") ");
        parameters.PG = u'(' + pg.join(QStringLiteral(", ")) + QStringLiteral(") ");
    }
    AddLines(QStringLiteral(" cursor ") + name + u' ' + parameters.Ora + QStringLiteral("is "),
             name + QStringLiteral(" CURSOR ") + parameters.PG + QStringLiteral("FOR "));
    if (const TXmlNode *select = decl->Child(QStringLiteral("select_statement")))
        AddLines(AnalizaSelect(select), QStringLiteral(";"));
    const QString key = name.trimmed().toUpper();
    if (!FCursorAttributesRead.contains(key))
        return;
    if (FCurrentFunctionName.isEmpty()) {
        FPackageCursors.insert(key);
        return;
    }
    FCursorStatesDeclared.insert(key);
    FPGOutput->Add(CursorStateDeclaration(key));
}

QString TOracleToPostGre::CursorStateDeclaration(const QString &cursor)
{
    // Before a cursor is opened its attributes are NULL, ISOPEN false, as Oracle has them.
    return CursorState(cursor, "found") + QStringLiteral(" boolean; ") +
           CursorState(cursor, "count") + QStringLiteral(" integer; ") +
           CursorState(cursor, "open") + QStringLiteral(" boolean := false;");
}

QString TOracleToPostGre::CursorState(const QString &cursor, const char *what)
{
    return QStringLiteral("kxq_cursor_") + cursor.toLower() + u'_' + QLatin1StringView(what);
}

void TOracleToPostGre::KeepCursorState(const QString &cursor, const QString &statement)
{
    const QString name = cursor.trimmed().toUpper();
    if (!FCursorAttributesRead.contains(name))
        return;
    const QString found = CursorState(name, "found");
    const QString count = CursorState(name, "count");
    const QString open = CursorState(name, "open");
    // A fetch that finds no row leaves the count and says so; FOUND is the fetch's own.
    if (statement == u"OPEN")
        FPGOutput->Add(open + QStringLiteral(" := true; ") + found + QStringLiteral(" := NULL; ") +
                       count + QStringLiteral(" := 0;"));
    else if (statement == u"FETCH")
        FPGOutput->Add(found + QStringLiteral(" := FOUND; IF FOUND THEN ") + count +
                       QStringLiteral(" := ") + count + QStringLiteral(" + 1; END IF;"));
    else if (statement == u"CLOSE")
        FPGOutput->Add(open + QStringLiteral(" := false;"));
    else if (statement == u"ROW")
        FPGOutput->Add(found + QStringLiteral(" := true; ") + count + QStringLiteral(" := ") +
                       count + QStringLiteral(" + 1;"));
}

void TOracleToPostGre::PerformOpenCursorDeclaration(TXmlElement aNode)
{
    const TXmlNode *open = ChildOf(aNode, QStringLiteral("open_statement"));
    const TXmlNode *cursor =
        ChildOf(ChildOf(open, QStringLiteral("cursor_name")), QStringLiteral("full_name"));
    if (!cursor)
        return;
    TStringResult line;
    line.Append(QStringLiteral("OPEN ") + cursor->Text());
    line.Append(CursorArguments(ChildOf(open, QStringLiteral("functionArgs"))));
    AddLines(line, QStringLiteral(";"));
    KeepCursorState(cursor->Text(), QStringLiteral("OPEN"));
}

TStringResult TOracleToPostGre::CursorArguments(TXmlElement args)
{
    TStringResult text;
    if (!args)
        return text;
    text.Append(QStringLiteral("("));
    int position = 0;
    for (int i = 0; i < args->ChildCount(); ++i) {
        if (args->ChildAt(i)->Name() != u"expression")
            continue;
        if (position++ > 0)
            text.Append(QStringLiteral(", "));
        text.Append(GetInfoExpresie(args->ChildAt(i), false));
    }
    text.Append(QStringLiteral(")"));
    return text;
}

void TOracleToPostGre::PerformOpenForStmt(TXmlElement aNode)
{
    const TXmlNode *open = ChildOf(aNode, QStringLiteral("open_for_statement"));
    if (!open)
        return;
    const QString variable = NameUnder(open, QStringLiteral("variable_name"));
    TStringResult query;
    QString pgFor = QStringLiteral(" FOR ");
    if (const TXmlNode *select = open->Child(QStringLiteral("select_statement"))) {
        query = AnalizaSelect(select);
    } else if (const TXmlNode *dynamic = open->Child(QStringLiteral("dynamic_string"))) {
        // PostgreSQL opens a cursor on a query text only through EXECUTE.
        WarnDynamicSql(dynamic->Child(QStringLiteral("expression")),
                       open->Child(QStringLiteral("using_list")) != nullptr);
        query = GetInfoExpresie(dynamic->Child(QStringLiteral("expression")), false);
        pgFor = QStringLiteral(" FOR EXECUTE ");
        query.Append(GetUsingClause(open->Child(QStringLiteral("using_list")),
                                    dynamic->Child(QStringLiteral("expression")), query));
    }
    AddLines(QStringLiteral("OPEN ") + variable + QStringLiteral(" FOR "),
             QStringLiteral("OPEN ") + variable + pgFor);
    AddLines(query, QStringLiteral(";"));
    KeepCursorState(variable, QStringLiteral("OPEN"));
}

void TOracleToPostGre::PerformFetchStmt(TXmlElement aNode)
{
    const TXmlNode *fetch = ChildOf(aNode, QStringLiteral("fetch_statement"));
    if (!fetch)
        return;
    // PL/pgSQL fetches one row into variables: no collection, no batch.
    WarnBulkCollect(fetch->Child(QStringLiteral("into_list")));
    if (fetch->Child(QStringLiteral("limit_clause")))
        WarnNotTranslated(QStringLiteral("FETCH ... LIMIT"));
    const QString cursor = NameUnder(fetch, QStringLiteral("cursor_name"));
    // The select list of the cursor's query, when the source declares it: a text it gives for a
    // DATE target is read as Oracle reads it, through a text stand-in the FETCH fills.
    const TXmlNode *spec = ChildOf(ChildOf(FCursorQueries.value(cursor.trimmed().toUpper()),
                                           QStringLiteral("query_expression")),
                                   QStringLiteral("query_specification"));
    QStringList tables;
    for (const TXmlNode *from = ChildOf(ChildOf(spec, QStringLiteral("from_clause")),
                                        QStringLiteral("table_reference"));
         from; from = from->NextSibling())
        tables << TableNamesOf(from);
    QList<const TXmlNode *> columns;
    for (const TXmlNode *column = ChildOf(spec, QStringLiteral("result_column")); column;
         column = column->NextSibling())
        if (column->Name() == u"result_column")
            columns << (column->Child(QStringLiteral("expression"))
                            ? column->Child(QStringLiteral("expression"))
                            : column->Child(QStringLiteral("condition")));
    // Every target, so that a FETCH into several variables fills them all.
    TStringResult targets;
    QStringList conversions;
    int position = 0;
    for (const TXmlNode *item =
             ChildOf(fetch->Child(QStringLiteral("into_list")), QStringLiteral("expression"));
         item; item = item->NextSibling()) {
        if (item->Name() != u"expression")
            continue;
        if (position++ > 0)
            targets.Append(QStringLiteral(", "));
        TStringResult target = GetInfoExpresie(item, false);
        const QString type = DeclaredType(ReferencedName(item));
        const QString compact = type.toUpper().remove(u' ');
        if (position <= columns.size() &&
            (compact == u"DATE" || compact.startsWith(u"TIMESTAMP"))) {
            const TSqlScope scope(FSqlScopes, tables);
            const TOperand kind = OperandKind(columns.at(position - 1));
            if ((kind == TOperand::Text || kind == TOperand::TextLiteral) && compact != u"DATE") {
                WarnNotTranslated(QStringLiteral("conversie implicita text in ") + type.trimmed());
            } else if (kind == TOperand::Text || kind == TOperand::TextLiteral) {
                const QString standIn = QStringLiteral("kxq_fetched_%1").arg(position);
                if (const QString entry = standIn + QStringLiteral("|VARCHAR2|");
                    FIntoVarGlobale->IndexOf(entry) < 0)
                    FIntoVarGlobale->Add(entry);
                conversions << target.PG + QStringLiteral(" := ") +
                                   ConvertedTo(type, columns.at(position - 1), standIn) + u';';
                target.PG = standIn;
            }
        }
        targets.Append(target);
    }
    TStringResult line;
    line.Append(QStringLiteral("FETCH ") + cursor + QStringLiteral(" INTO "));
    line.Append(targets);
    AddLines(line, QStringLiteral(";"));
    KeepCursorState(cursor, QStringLiteral("FETCH"));
    for (const QString &conversion : conversions)
        FPGOutput->Add(conversion);
}

void TOracleToPostGre::PerformCloseStmt(TXmlElement aNode)
{
    const TXmlNode *close = ChildOf(aNode, QStringLiteral("close_statement"));
    if (!close)
        return;
    const QString cursor = NameUnder(close, QStringLiteral("cursor_name"));
    const QString line = QStringLiteral("CLOSE ") + cursor + u';';
    AddLines(line, line);
    KeepCursorState(cursor, QStringLiteral("CLOSE"));
}

void TOracleToPostGre::PerformCaseStmt(TXmlElement aNode)
{
    const TXmlNode *caseExpr = ChildOf(aNode, QStringLiteral("case_expr"));
    if (!caseExpr)
        return;
    // A simple CASE compares its selector with each WHEN value; without it the values would
    // be read as conditions.
    TStringResult head;
    head.Append(QStringLiteral("CASE "));
    const TXmlNode *selector = caseExpr->Child(QStringLiteral("input_expression"));
    if (selector)
        head.Append(GetInfoExpresie(selector, false));
    // Each WHEN value compares with the selector as "=" does (Oracle's conversions, a CHAR's
    // blanks); where the selector's side differs from value to value, each WHEN is its "=".
    QList<TStringResult> values;
    QStringList selectors;
    for (const TXmlNode *child = caseExpr->FirstChild(); selector && child;
         child = child->NextSibling())
        if (const TXmlNode *search = ChildOf(child, QStringLiteral("search_expression"));
            search && child->Name() == u"when_then_clause") {
            TStringResult value = GetCondition(search);
            QString left = head.PG.mid(5);
            ComparedOperands(selector, search, left, value.PG);
            selectors << left;
            values << value;
        }
    const bool searched =
        !selectors.isEmpty() && selectors.count(selectors.first()) != selectors.size();
    if (searched)
        head.PG = QStringLiteral("CASE ");
    else if (!selectors.isEmpty())
        head.PG = QStringLiteral("CASE ") + selectors.first();
    AddLines(head);
    qsizetype when = 0;
    for (int i = 0; i < caseExpr->ChildCount(); ++i) {
        const TXmlNode *child = caseExpr->ChildAt(i);
        if (child->Name() == u"when_then_clause") {
            AddLines(QStringLiteral("WHEN "), QStringLiteral("WHEN "));
            if (const TXmlNode *search = child->Child(QStringLiteral("search_expression"))) {
                if (when < values.size()) {
                    TStringResult value = values[when];
                    if (searched)
                        value.PG = selectors[when] + QStringLiteral(" = ") + value.PG;
                    ++when;
                    AddLines(value);
                } else {
                    AddLines(GetCondition(search));
                }
            }
            if (const TXmlNode *then = child->Child(QStringLiteral("else_statement_list"))) {
                AddLines(QStringLiteral("THEN "), QStringLiteral("THEN "));
                ParcurgeStatements(then);
            }
        } else if (child->Name() == u"statement_list") {
            AddLines(QStringLiteral("ELSE "), QStringLiteral("ELSE "));
            ParcurgeStatements(child);
        }
    }
    AddLines(QStringLiteral("END CASE; "), QStringLiteral("END CASE; "));
}

void TOracleToPostGre::PerformLoopStmt(TXmlElement aNode)
{
    const QString endLoop = QStringLiteral("END LOOP;");
    // In a protected list a cursor loop runs in one sub-block, its statements each in their own:
    // an error of its query undoes the rows' work, as when Oracle's first fetch of a batch fails.
    if (const TXmlNode *loop = ChildOf(aNode, QStringLiteral("cursor_for_loop_statement")))
        GuardLines([&] { WriteCursorLoop(loop); });
    else if (const TXmlNode *plain = ChildOf(aNode, QStringLiteral("loop_statement"))) {
        AddLines(QStringLiteral("LOOP"), QStringLiteral("LOOP"));
        ParcurgeStatements(plain->Child(QStringLiteral("loop")));
        AddLines(endLoop, endLoop);
    } else if (const TXmlNode *whileLoop = ChildOf(aNode, QStringLiteral("while_statement"))) {
        TStringResult condition;
        if (const TXmlNode *node = whileLoop->Child(QStringLiteral("condition")))
            condition = GetCondition(node);
        if (InRegion()) {
            // The test of each round is a statement of its own, so that its error keeps the
            // rounds before it.
            FOraOutput->Add(QStringLiteral("WHILE ") + condition.Ora + QStringLiteral(" LOOP "));
            FPGOutput->Add(QStringLiteral("LOOP"));
            GuardLines([&] {
                FPGOutput->Add(QStringLiteral("IF (") + condition.PG +
                               QStringLiteral(") IS NOT TRUE THEN EXIT; END IF;"));
            });
        } else {
            TStringResult head;
            head.Append(QStringLiteral("WHILE "));
            head.Append(condition);
            head.Append(QStringLiteral(" LOOP "));
            AddLines(head);
        }
        ParcurgeStatements(whileLoop->Child(QStringLiteral("loop")));
        AddLines(endLoop, endLoop);
    }
}

void TOracleToPostGre::PerformNumericForLoop(TXmlElement aNode)
{
    const TXmlNode *loop = ChildOf(aNode, QStringLiteral("for_loop_statement"));
    if (!loop)
        return;
    const QString index = NameUnder(loop, QStringLiteral("index_name"));
    const bool reverse = GetNodeAttribute(loop, QStringLiteral("reverse")).toUpper() == u"TRUE";
    // Both dialects take the bounds once, as integers rounded half away from zero (a text
    // converted as Oracle converts it first); REVERSE counts down from the upper bound, which
    // PL/pgSQL writes first.
    const auto bound = [&](const QString &role) {
        const TXmlNode *node = loop->Child(role);
        TStringResult text = GetInfoExpresie(node, false);
        text.PG = u'(' + NumberOperand(node, text.PG) + u')';
        return text;
    };
    const TStringResult lower = bound(QStringLiteral("lower_bound"));
    const TStringResult upper = bound(QStringLiteral("upper_bound"));
    const QString head = QStringLiteral("FOR ") + index + QStringLiteral(" IN ") +
                         (reverse ? QStringLiteral("REVERSE ") : QString());
    TStringResult line;
    line.Ora = head + lower.Ora + QStringLiteral("..") + upper.Ora + QStringLiteral(" LOOP");
    line.PG = head + (reverse ? upper.PG : lower.PG) + QStringLiteral("..") +
              (reverse ? lower.PG : upper.PG) + QStringLiteral(" LOOP");
    AddLines(line);
    // The index is a whole number inside the loop, and hides a local of its name there.
    {
        QSet<QString> locals = FRoutineLocals;
        locals.insert(index.toUpper());
        QHash<QString, QString> types = FRoutineLocalTypes;
        types.insert(index.toUpper(), QStringLiteral("PLS_INTEGER"));
        const TFlagScope<QSet<QString>> localScope(FRoutineLocals, locals);
        const TFlagScope<QHash<QString, QString>> typeScope(FRoutineLocalTypes, types);
        ParcurgeStatements(loop->Child(QStringLiteral("loop")));
    }
    AddLines(QStringLiteral("END LOOP;"), QStringLiteral("END LOOP;"));
}

void TOracleToPostGre::WriteCursorLoop(TXmlElement loop)
{
    const QString endLoop = QStringLiteral("END LOOP;");
    const QString record = ChildText(loop, QStringLiteral("record"), QStringLiteral("full_name"));
    if (FCursoareLoop && FCursoareLoop->IndexOf(record.toUpper()) < 0)
        FCursoareLoop->Add(record.toUpper());
    const QString head = QStringLiteral("FOR ") + record + QStringLiteral(" IN ");
    const QString cursorName = loop->Child(QStringLiteral("select_statement"))
                                   ? QString()
                                   : NameUnder(loop, QStringLiteral("cursor_name"));
    KeepCursorState(cursorName, QStringLiteral("OPEN"));
    AddLines(head, head);
    if (const TXmlNode *select = loop->Child(QStringLiteral("select_statement"))) {
        // The loop's query in its parentheses, once: the tree may mark them already.
        const bool bracketed =
            GetNodeAttribute(select, QStringLiteral("is_parenthesis")).toUpper() == u"TRUE";
        if (!bracketed)
            AddLines(QStringLiteral("("), QStringLiteral("("));
        AddLines(GetQueryExpression(select));
        if (!bracketed)
            AddLines(QStringLiteral(")"), QStringLiteral(")"));
    } else {
        // A declared cursor, with its arguments when it takes some.
        TStringResult cursor;
        cursor.Append(cursorName);
        cursor.Append(CursorArguments(loop->Child(QStringLiteral("functionArgs"))));
        AddLines(cursor);
    }
    AddLines(QStringLiteral("LOOP"), QStringLiteral("LOOP"));
    // Inside the loop the cursor is open and has fetched one more row each round.
    KeepCursorState(cursorName, QStringLiteral("ROW"));
    ParcurgeStatements(loop->Child(QStringLiteral("loop")));
    AddLines(endLoop, endLoop);
    KeepCursorState(cursorName, QStringLiteral("CLOSE"));
}

void TOracleToPostGre::PerformIfStmt(TXmlElement aNode)
{
    const TXmlNode *ifStmt = ChildOf(aNode, QStringLiteral("if_statement"));
    if (!ifStmt)
        return;
    TStringResult head;
    head.Append(QStringLiteral("IF "));
    if (const TXmlNode *condition = ifStmt->Child(QStringLiteral("condition")))
        head.Append(GetCondition(condition));
    AddLines(head);
    AddLines(QStringLiteral("THEN  "), QStringLiteral("THEN  "));
    ParcurgeStatements(ifStmt->Child(QStringLiteral("then_statement_list")));
    // Every ELSIF, in order: none of their branches is dropped.
    if (const TXmlNode *list = ifStmt->Child(QStringLiteral("elsif_clause_list"))) {
        for (int i = 0; i < list->ChildCount(); ++i) {
            const TXmlNode *clause = list->ChildAt(i);
            const TXmlNode *condition = clause->Child(QStringLiteral("condition"));
            const TXmlNode *statements = clause->Child(QStringLiteral("statement_list"));
            if (clause->Name() != u"elsif_clause" || !condition || !statements)
                continue;
            AddLines(QStringLiteral("ELSIF  "), QStringLiteral("ELSIF  "));
            AddLines(GetCondition(condition));
            AddLines(QStringLiteral("THEN "), QStringLiteral("THEN "));
            ParcurgeStatements(statements);
        }
    }
    if (const TXmlNode *otherwise = ifStmt->Child(QStringLiteral("else_statement_list"))) {
        AddLines(QStringLiteral("ELSE  "), QStringLiteral("ELSE  "));
        ParcurgeStatements(otherwise);
    }
    AddLines(QStringLiteral("END IF;"), QStringLiteral("END IF;"));
}

void TOracleToPostGre::PerformRaise(TXmlElement aNode)
{
    const QString name = NameUnder(ChildOf(aNode, QStringLiteral("raise_statement")),
                                   QStringLiteral("exception_name"));
    if (name.isEmpty()) {
        AddLines(QStringLiteral("raise;"), QStringLiteral("raise;"));
        return;
    }
    // A named RAISE raises that condition; a bare "raise;" would re-raise, or fail outside a
    // handler.
    const QString condition = PostgresCondition(name);
    if (const QString state = UserExceptionState(name); condition.isEmpty() && !state.isEmpty()) {
        AddLines(QStringLiteral("RAISE ") + name + u';',
                 QStringLiteral("RAISE EXCEPTION USING ERRCODE = '") + state +
                     QStringLiteral("', MESSAGE = 'User-Defined Exception';"));
        return;
    }
    AddLines(QStringLiteral("RAISE ") + name + u';',
             condition.isEmpty() ? QStringLiteral("RAISE EXCEPTION '") + name + QStringLiteral("';")
                                 : QStringLiteral("RAISE ") +
                                       condition.section(QStringLiteral(" OR "), 0, 0) + u';');
}

void TOracleToPostGre::PerformExceptionDecl(TXmlElement aNode)
{
    const QString name = NameUnder(aNode, QStringLiteral("exception_name"));
    FOraOutput->Add(u' ' + name + QStringLiteral(" EXCEPTION;"));
    const QString key = name.section(u'.', -1).trimmed().toUpper();
    if (key.isEmpty() || FUserExceptions.contains(key))
        return;
    // "K" and four letters or digits from the name: a class no PostgreSQL condition uses, the
    // same in every file that declares the name, so that one routine catches what another
    // raises.
    uint32_t hash = 2166136261u;
    for (const QChar c : key) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    QString state = QStringLiteral("K");
    for (int i = 0; i < 4; ++i, hash /= 36)
        state += QLatin1Char("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[hash % 36]);
    for (auto it = FUserExceptions.cbegin(); it != FUserExceptions.cend(); ++it)
        if (it.value() == state)
            WarnNotTranslated(QStringLiteral("EXCEPTION ") + name +
                              QStringLiteral(" (acelasi SQLSTATE ca ") + it.key() + u')');
    FUserExceptions.insert(key, state);
}

QString TOracleToPostGre::UserExceptionState(const QString &name) const
{
    return FUserExceptions.value(name.section(u'.', -1).trimmed().toUpper());
}

void TOracleToPostGre::PerformReturnStmt(TXmlElement aNode)
{
    const TXmlNode *ret = ChildOf(aNode, QStringLiteral("return_statement"));
    if (!ret)
        return;
    const TXmlNode *expression = ret->Child(QStringLiteral("expression"));
    if (!expression) {
        // An early RETURN still leaves the routine.
        AddLines(QStringLiteral("RETURN;"), QStringLiteral("RETURN;"));
        return;
    }
    const TStringResult value = GetInfoExpresie(expression, false);
    FOraOutput->Add(QStringLiteral("RETURN ") + value.Ora + u';');
    // A text result takes a number as Oracle writes it, and no empty text.
    FPGOutput->Add(QStringLiteral("KXQ_Result :=  ") +
                   ConvertedTo(FCurrentReturnType, expression, value.PG) + u';');
    FPGOutput->Add(QStringLiteral("RETURN;"));
}

void TOracleToPostGre::PerformExecuteImmediateStmt(TXmlElement aNode)
{
    const TXmlNode *execute = ChildOf(aNode, QStringLiteral("execute_immediate_statement"));
    const TXmlNode *expression =
        ChildOf(ChildOf(execute, QStringLiteral("dynamic_string")), QStringLiteral("expression"));
    if (!expression)
        return;
    WarnDynamicSql(expression, execute->Child(QStringLiteral("using_list")) != nullptr);
    TStringResult statement = GetInfoExpresie(expression, false);
    const TStringResult binds =
        GetUsingClause(execute->Child(QStringLiteral("using_list")), expression, statement);
    WarnBulkCollect(execute->Child(QStringLiteral("into_list")));
    TStringResult items;
    if (const TXmlNode *list = ChildOf(execute->Child(QStringLiteral("into_list")),
                                       QStringLiteral("expression_list"))) {
        const int count = CountChildNodes(list, QStringLiteral("expression"));
        for (int i = 0; i < list->ChildCount(); ++i) {
            items.Append(GetInfoExpresie(list->ChildAt(i), false));
            if (i + 1 < count)
                items.Append(QStringLiteral(", "));
        }
    }
    // Oracle raises NO_DATA_FOUND and TOO_MANY_ROWS here; STRICT does the same.
    const bool into = !items.Ora.isEmpty();
    FOraOutput->Add(QStringLiteral("EXECUTE IMMEDIATE ") + statement.Ora +
                    (into ? QStringLiteral(" INTO ") + items.Ora : QString()) + binds.Ora + u';');
    FPGOutput->Add(QStringLiteral("EXECUTE ") + statement.PG +
                   (into ? QStringLiteral(" INTO STRICT ") + items.PG : QString()) + binds.PG +
                   u';');
}

void TOracleToPostGre::PerformBlockWithLabelStmt(TXmlElement aNode)
{
    const TXmlNode *block = ChildOf(aNode, QStringLiteral("plsql_block_statement"));
    if (!block)
        return;
    // The block's declarations are its own: they hide package globals of their names inside it
    // only, and are declared on both sides even outside a routine.
    struct TBlockScope
    {
        TOracleToPostGre &T;
        const QSet<QString> OuterLocals;
        ~TBlockScope()
        {
            --T.FBlockDepth;
            T.FRoutineLocals = OuterLocals;
        }
    } scope{*this, FRoutineLocals};
    ++FBlockDepth;
    // PL/pgSQL labels a block as Oracle does, so names qualified by the label still resolve.
    if (const QString label = GetNodeAttribute(block, QStringLiteral("label")); !label.isEmpty())
        AddLines(QStringLiteral("<<") + label + QStringLiteral(">>"),
                 QStringLiteral("<<") + label + QStringLiteral(">>"));
    if (const TXmlNode *section = block->Child(QStringLiteral("declare_section"))) {
        AddLines(QStringLiteral("DECLARE"), QStringLiteral("DECLARE"));
        WalkLocalDeclarations(section);
    }
    AddLines(QStringLiteral("BEGIN "), QStringLiteral("BEGIN "));
    WriteHandledBody(block->Child(QStringLiteral("body_statement_list")),
                     block->Child(QStringLiteral("exception_clause")));
    AddLines(QStringLiteral("END; "), QStringLiteral("END; "));
}

void TOracleToPostGre::WalkLocalDeclarations(TXmlElement section)
{
    for (const TXmlNode *node = ChildOf(section, QStringLiteral("statement")); node;
         node = node->NextSibling()) {
        const QString type = GetNodeAttribute(node, QStringLiteral("type"));
        const bool function = type == u"sstplsql_createfunction";
        if (!function && type != u"sstplsql_createprocedure") {
            PerformStmt(node, false);
            continue;
        }
        // A routine declared inside another routine or a block has no place in a PL/pgSQL
        // declaration section, and its own CREATE would end the enclosing body.
        const QString kind = function ? QStringLiteral("function") : QStringLiteral("procedure");
        const TXmlNode *routine = ChildOf(node, kind + QStringLiteral("_specification_statement"));
        if (!routine)
            routine = ChildOf(node, kind + QStringLiteral("_declare_statement"));
        const TStatementLineScope lineScope(FStatementLine, node);
        WarnNotTranslated(
            kind.toUpper() + u' ' +
            ChildText(routine, kind + QStringLiteral("_name"), QStringLiteral("full_name")) +
            QStringLiteral(" declarata local"));
    }
}

bool TOracleToPostGre::WriteExceptionHandlers(TXmlElement clause)
{
    bool first = true;
    bool others = false;
    for (int i = 0; clause && i < clause->ChildCount(); ++i) {
        const TXmlNode *handler = clause->ChildAt(i);
        if (handler->Name() != u"exception_handler")
            continue;
        // What is reported in a handler names the handler's own line.
        const TStatementLineScope lineScope(FStatementLine, handler);
        QStringList oraNames, pgNames;
        const TXmlNode *names = handler->Child(QStringLiteral("exception_name_list"));
        for (int j = 0; names && j < names->ChildCount(); ++j) {
            const TXmlNode *object = names->ChildAt(j);
            if (object->Name() != u"objectName")
                continue;
            const QString name = ChildText(object, QStringLiteral("full_name"));
            QString condition = PostgresCondition(name);
            // A condition the source declares is caught by its own SQLSTATE; PostgreSQL knows no
            // other name: the handler would refuse the body.
            if (const QString state = UserExceptionState(name);
                condition.isEmpty() && !state.isEmpty())
                condition = QStringLiteral("SQLSTATE '") + state + u'\'';
            if (condition.isEmpty())
                WarnNotTranslated(QStringLiteral("WHEN ") + name);
            oraNames << name;
            pgNames << (condition.isEmpty() ? name : condition);
            others = others || condition == u"OTHERS";
        }
        if (oraNames.isEmpty())
            continue;
        const QString lead = first ? QStringLiteral("EXCEPTION WHEN ") : QStringLiteral("WHEN ");
        first = false;
        AddLines(lead + oraNames.join(QStringLiteral(" OR ")) + QStringLiteral(" THEN"),
                 lead + pgNames.join(QStringLiteral(" OR ")) + QStringLiteral(" THEN"));
        TFlagScope inHandler(FInHandler, true);
        ParcurgeStatements(handler->Child(QStringLiteral("statement_list")));
    }
    return others;
}

namespace {

// The statements that run in no sub-block of their own in a protected list: declarations,
// which Oracle does not run there either, the empty statement, and loops, which guard their own
// parts (PerformLoopStmt).
bool GuardsItself(const QString &type)
{
    static const QSet<QString> types{QStringLiteral("sstplsql_vardecl"),
                                     QStringLiteral("sst_cursordecl"),
                                     QStringLiteral("sstplsql_tabletypedef"),
                                     QStringLiteral("sstplsql_typedecl"),
                                     QStringLiteral("sstplsql_pragma"),
                                     QStringLiteral("sstplsql_createfunction"),
                                     QStringLiteral("sstplsql_createprocedure"),
                                     QStringLiteral("sstplsql_createpackage"),
                                     QStringLiteral("sstcreateview"),
                                     QStringLiteral("sst_nullstmt"),
                                     QStringLiteral("sst_loopstmt")};
    return types.contains(type);
}

} // namespace

bool TOracleToPostGre::SetsPackageGlobal(TXmlElement aNode, bool target)
{
    if (!aNode)
        return false;
    QString type, package;
    if (target && aNode->Name() == u"objectName")
        return FindPackageGlobal(ChildText(aNode, QStringLiteral("full_name")), type, package);
    // The targets of an assignment and of SELECT ... INTO.
    target = target ||
             (aNode->Name() == u"left" && aNode->ParentName() == u"assignment_statement") ||
             aNode->Name() == u"into_list";
    for (int i = 0; i < aNode->ChildCount(); ++i)
        if (SetsPackageGlobal(aNode->ChildAt(i), target))
            return true;
    return false;
}

void TOracleToPostGre::GuardLines(const std::function<void()> &write)
{
    if (!InRegion()) {
        write();
        return;
    }
    const QString n = QString::number(FRegions.last());
    FPGOutput->Add(QStringLiteral("BEGIN"));
    write();
    FPGOutput->Add(QStringLiteral("EXCEPTION WHEN OTHERS THEN GET STACKED DIAGNOSTICS kxq_state") +
                   n + QStringLiteral(" = RETURNED_SQLSTATE, kxq_message") + n +
                   QStringLiteral(" = MESSAGE_TEXT; EXIT kxq_try") + n + u';');
    FPGOutput->Add(QStringLiteral("END;"));
}

void TOracleToPostGre::ParcurgeStatements(TXmlElement aNode)
{
    for (const TXmlNode *node = ChildOf(aNode, QStringLiteral("statement")); node;
         node = node->NextSibling()) {
        const QString type = GetNodeAttribute(node, QStringLiteral("type"));
        if (!InRegion() || GuardsItself(type)) {
            // A loop guards its own test, which may call a routine too.
            if (InRegion() && type == u"sst_loopstmt")
                WarnLostWork(node);
            PerformStmt(node, true);
            continue;
        }
        WarnLostWork(node);
        GuardLines([&] { PerformStmt(node, true); });
    }
}

void TOracleToPostGre::WriteHandledBody(TXmlElement body, TXmlElement exceptionClause)
{
    if (!ChildOf(exceptionClause, QStringLiteral("exception_handler"))) {
        ParcurgeStatements(body);
        return;
    }
    if (!ChangesData(body) && !SetsPackageGlobal(body, false)) {
        // Nothing the block changes can be lost: PostgreSQL's own handler, which undoes the
        // block before it runs, gives Oracle's result, without a sub-block per statement.
        {
            TFlagScope<QList<int>> regions(FRegions, FRegions + QList<int>{0});
            ParcurgeStatements(body);
        }
        WriteExceptionHandlers(exceptionClause);
        return;
    }
    const int number = ++FRegionCount;
    const QString n = QString::number(number);
    for (const QString &line :
         {QStringLiteral("DECLARE"),
          QStringLiteral("kxq_state") + n + QStringLiteral(" text; kxq_message") + n +
              QStringLiteral(" text;"),
          QStringLiteral("BEGIN"), QStringLiteral("<<kxq_try") + n + QStringLiteral(">>"),
          QStringLiteral("BEGIN")})
        FPGOutput->Add(line);
    {
        TFlagScope<QList<int>> regions(FRegions, FRegions + QList<int>{number});
        ParcurgeStatements(body);
    }
    // The handlers catch the recorded error raised again; their own statements belong to the
    // enclosing list, and an error none of them names goes on to it as it came.
    for (const QString &line :
         {QStringLiteral("END;"),
          QStringLiteral("IF kxq_state") + n + QStringLiteral(" IS NOT NULL THEN"),
          QStringLiteral("BEGIN"),
          QStringLiteral("RAISE EXCEPTION USING ERRCODE = kxq_state") + n +
              QStringLiteral(", MESSAGE = kxq_message") + n + u';'})
        FPGOutput->Add(line);
    if (!WriteExceptionHandlers(exceptionClause)) {
        FPGOutput->Add(QStringLiteral("WHEN OTHERS THEN"));
        GuardLines([&] { FPGOutput->Add(QStringLiteral("RAISE;")); });
    }
    for (const char *line : {"END;", "END IF;", "END;"})
        FPGOutput->Add(QString::fromLatin1(line));
}

void TOracleToPostGre::PerformExitStmt(TXmlElement aNode)
{
    // EXIT and CONTINUE leave or go on with the innermost loop in both dialects; PL/pgSQL's
    // unlabelled ones pass over the sub-blocks a handler's statements run in.
    const TXmlNode *exit = ChildOf(aNode, QStringLiteral("exit_statement"));
    const TXmlNode *next = ChildOf(aNode, QStringLiteral("continue_statement"));
    if (!exit)
        exit = next;
    if (!exit)
        return;
    TStringResult line;
    line.Append(next ? QStringLiteral("CONTINUE ") : QStringLiteral("EXIT "));
    if (const TXmlNode *condition = exit->Child(QStringLiteral("condition"))) {
        line.Append(QStringLiteral(" WHEN "));
        line.Append(GetCondition(condition));
    }
    AddLines(line, QStringLiteral(";"));
}

void TOracleToPostGre::PerformForAllStmt(TXmlElement aNode)
{
    const TXmlNode *forall = ChildOf(aNode, QStringLiteral("forall_statement"));
    if (!forall)
        return;
    WarnNotTranslated(QStringLiteral("FORALL"));
    TStringResult head;
    head.Append(QStringLiteral("FORALL ") + NameUnder(forall, QStringLiteral("index_name")) +
                QStringLiteral(" IN "));
    if (const TXmlNode *bounds = forall->Child(QStringLiteral("bounds_clause")))
        head.Append(GetInfoDinBoundClause(bounds));
    AddLines(head);
    if (const TXmlNode *statement = forall->Child(QStringLiteral("statement")))
        PerformStmt(statement, false);
    else
        AddLines(QStringLiteral(";"), QStringLiteral(";"));
}

void TOracleToPostGre::PerformMergeStmt(TXmlElement aNode)
{
    const TXmlNode *merge = ChildOf(aNode, QStringLiteral("merge_statement"));
    if (!merge)
        return;
    // The translation is a PL/pgSQL loop, which a plain SQL text cannot hold.
    if (FCurrentFunctionName.isEmpty() && FBlockDepth == 0)
        WarnNotTranslated(QStringLiteral("MERGE in afara unei rutine"));
    AnalizaMerge(merge);
    FOraOutput->Add(QStringLiteral(";"));
}
