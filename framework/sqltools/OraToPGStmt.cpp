// The statement handlers: each writes whole lines of one PL/SQL statement to both outputs, and
// nested statement lists are walked in place, so inner lines land inside the outer statement.

#include "framework/sqltools/OraToPGTools.h"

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
    if (name == u"DUP_VAL_ON_INDEX")
        return QStringLiteral("unique_violation");
    return {};
}

} // namespace

void TOracleToPostGre::AddLines(const QString &ora, const QString &pg)
{
    FOraOutput->Add(ora);
    FPGOutput->Add(pg);
}

void TOracleToPostGre::AddLines(const TStringResult &pair, const QString &suffix)
{
    AddLines(pair.Ora + suffix, pair.PG + suffix);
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
    AddLines(QStringLiteral(" cursor ") + name + QStringLiteral(" is "),
             name + QStringLiteral(" CURSOR FOR "));
    if (const TXmlNode *select = decl->Child(QStringLiteral("select_statement")))
        AddLines(AnalizaSelect(select), QStringLiteral(";"));
}

void TOracleToPostGre::PerformOpenCursorDeclaration(TXmlElement aNode)
{
    const TXmlNode *cursor = ChildOf(
        ChildOf(ChildOf(aNode, QStringLiteral("open_statement")), QStringLiteral("cursor_name")),
        QStringLiteral("full_name"));
    if (!cursor)
        return;
    const QString line = QStringLiteral("OPEN ") + cursor->Text() + u';';
    AddLines(line, line);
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
        query = GetInfoExpresie(dynamic->Child(QStringLiteral("expression")), false);
        pgFor = QStringLiteral(" FOR EXECUTE ");
    }
    AddLines(QStringLiteral("OPEN ") + variable + QStringLiteral(" FOR "),
             QStringLiteral("OPEN ") + variable + pgFor);
    AddLines(query, QStringLiteral(";"));
}

void TOracleToPostGre::PerformFetchStmt(TXmlElement aNode)
{
    const TXmlNode *fetch = ChildOf(aNode, QStringLiteral("fetch_statement"));
    if (!fetch)
        return;
    // Every target, so that a FETCH into several variables fills them all.
    TStringResult targets;
    int position = 0;
    for (const TXmlNode *item =
             ChildOf(fetch->Child(QStringLiteral("into_list")), QStringLiteral("expression"));
         item; item = item->NextSibling()) {
        if (item->Name() != u"expression")
            continue;
        if (position++ > 0)
            targets.Append(QStringLiteral(", "));
        targets.Append(GetInfoExpresie(item, false));
    }
    TStringResult line;
    line.Append(QStringLiteral("FETCH ") + NameUnder(fetch, QStringLiteral("cursor_name")) +
                QStringLiteral(" INTO "));
    line.Append(targets);
    AddLines(line, QStringLiteral(";"));
}

void TOracleToPostGre::PerformCloseStmt(TXmlElement aNode)
{
    const TXmlNode *close = ChildOf(aNode, QStringLiteral("close_statement"));
    if (!close)
        return;
    const QString line =
        QStringLiteral("CLOSE ") + NameUnder(close, QStringLiteral("cursor_name")) + u';';
    AddLines(line, line);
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
    if (const TXmlNode *selector = caseExpr->Child(QStringLiteral("input_expression")))
        head.Append(GetInfoExpresie(selector, false));
    AddLines(head);
    for (int i = 0; i < caseExpr->ChildCount(); ++i) {
        const TXmlNode *child = caseExpr->ChildAt(i);
        if (child->Name() == u"when_then_clause") {
            AddLines(QStringLiteral("WHEN "), QStringLiteral("WHEN "));
            if (const TXmlNode *search = child->Child(QStringLiteral("search_expression")))
                AddLines(GetCondition(search));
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
    if (const TXmlNode *loop = ChildOf(aNode, QStringLiteral("cursor_for_loop_statement"))) {
        const QString record =
            ChildText(loop, QStringLiteral("record"), QStringLiteral("full_name"));
        if (FCursoareLoop && FCursoareLoop->IndexOf(record.toUpper()) < 0)
            FCursoareLoop->Add(record.toUpper());
        const QString head = QStringLiteral("FOR ") + record + QStringLiteral(" IN ");
        AddLines(head, head);
        if (const TXmlNode *select = loop->Child(QStringLiteral("select_statement"))) {
            AddLines(QStringLiteral("("), QStringLiteral("("));
            AddLines(GetQueryExpression(select));
            AddLines(QStringLiteral(")"), QStringLiteral(")"));
        } else {
            // A declared cursor, with its arguments when it takes some.
            TStringResult cursor;
            cursor.Append(NameUnder(loop, QStringLiteral("cursor_name")));
            if (const TXmlNode *args = loop->Child(QStringLiteral("functionArgs"))) {
                cursor.Append(QStringLiteral("("));
                int position = 0;
                for (int i = 0; i < args->ChildCount(); ++i) {
                    if (args->ChildAt(i)->Name() != u"expression")
                        continue;
                    if (position++ > 0)
                        cursor.Append(QStringLiteral(", "));
                    cursor.Append(GetInfoExpresie(args->ChildAt(i), false));
                }
                cursor.Append(QStringLiteral(")"));
            }
            AddLines(cursor);
        }
        AddLines(QStringLiteral("LOOP"), QStringLiteral("LOOP"));
        ParcurgeStatements(loop->Child(QStringLiteral("loop")));
        AddLines(endLoop, endLoop);
    } else if (const TXmlNode *plain = ChildOf(aNode, QStringLiteral("loop_statement"))) {
        AddLines(QStringLiteral("LOOP"), QStringLiteral("LOOP"));
        ParcurgeStatements(plain->Child(QStringLiteral("loop")));
        AddLines(endLoop, endLoop);
    } else if (const TXmlNode *whileLoop = ChildOf(aNode, QStringLiteral("while_statement"))) {
        TStringResult head;
        head.Append(QStringLiteral("WHILE "));
        if (const TXmlNode *condition = whileLoop->Child(QStringLiteral("condition")))
            head.Append(GetCondition(condition));
        head.Append(QStringLiteral(" LOOP "));
        AddLines(head);
        ParcurgeStatements(whileLoop->Child(QStringLiteral("loop")));
        AddLines(endLoop, endLoop);
    }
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
    AddLines(QStringLiteral("RAISE ") + name + u';',
             condition.isEmpty() ? QStringLiteral("RAISE EXCEPTION '") + name + QStringLiteral("';")
                                 : QStringLiteral("RAISE ") + condition + u';');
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
    FPGOutput->Add(QStringLiteral("KXQ_Result :=  ") + value.PG + u';');
    FPGOutput->Add(QStringLiteral("RETURN;"));
}

void TOracleToPostGre::PerformExecuteImmediateStmt(TXmlElement aNode)
{
    const TXmlNode *execute = ChildOf(aNode, QStringLiteral("execute_immediate_statement"));
    const TXmlNode *expression =
        ChildOf(ChildOf(execute, QStringLiteral("dynamic_string")), QStringLiteral("expression"));
    if (!expression)
        return;
    const TStringResult statement = GetInfoExpresie(expression, false);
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
                    (into ? QStringLiteral(" INTO ") + items.Ora : QString()) + u';');
    FPGOutput->Add(QStringLiteral("EXECUTE ") + statement.PG +
                   (into ? QStringLiteral(" INTO STRICT ") + items.PG : QString()) + u';');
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
    if (const TXmlNode *section = block->Child(QStringLiteral("declare_section"))) {
        AddLines(QStringLiteral("DECLARE"), QStringLiteral("DECLARE"));
        WalkLocalDeclarations(section);
    }
    AddLines(QStringLiteral("BEGIN "), QStringLiteral("BEGIN "));
    ParcurgeStatements(block->Child(QStringLiteral("body_statement_list")));
    WriteExceptionHandlers(block->Child(QStringLiteral("exception_clause")));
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
        const QString line = GetNodeAttribute(node, QStringLiteral("line"));
        const QString outerLine = FStatementLine;
        if (!line.isEmpty())
            FStatementLine = line;
        WarnNotTranslated(
            kind.toUpper() + u' ' +
            ChildText(routine, kind + QStringLiteral("_name"), QStringLiteral("full_name")) +
            QStringLiteral(" declarata local"));
        FStatementLine = outerLine;
    }
}

void TOracleToPostGre::WriteExceptionHandlers(TXmlElement clause)
{
    bool first = true;
    for (int i = 0; clause && i < clause->ChildCount(); ++i) {
        const TXmlNode *handler = clause->ChildAt(i);
        if (handler->Name() != u"exception_handler")
            continue;
        QStringList oraNames, pgNames;
        const TXmlNode *names = handler->Child(QStringLiteral("exception_name_list"));
        for (int j = 0; names && j < names->ChildCount(); ++j) {
            const TXmlNode *object = names->ChildAt(j);
            if (object->Name() != u"objectName")
                continue;
            const QString name = ChildText(object, QStringLiteral("full_name"));
            const QString condition = PostgresCondition(name);
            // PostgreSQL knows no condition declared in the source: the handler would refuse
            // the body, and a RAISE of that name arrives as a plain exception.
            if (condition.isEmpty())
                WarnNotTranslated(QStringLiteral("WHEN ") + name);
            oraNames << name;
            pgNames << (condition.isEmpty() ? name : condition);
        }
        if (oraNames.isEmpty())
            continue;
        const QString lead = first ? QStringLiteral("EXCEPTION WHEN ") : QStringLiteral("WHEN ");
        first = false;
        AddLines(lead + oraNames.join(QStringLiteral(" OR ")) + QStringLiteral(" THEN"),
                 lead + pgNames.join(QStringLiteral(" OR ")) + QStringLiteral(" THEN"));
        ParcurgeStatements(handler->Child(QStringLiteral("statement_list")));
    }
}

void TOracleToPostGre::PerformExitStmt(TXmlElement aNode)
{
    const TXmlNode *exit = ChildOf(aNode, QStringLiteral("exit_statement"));
    if (!exit)
        return;
    TStringResult line;
    line.Append(QStringLiteral("EXIT "));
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
    AnalizaMerge(merge);
    FOraOutput->Add(QStringLiteral(";"));
}
