// The statement walk: the dispatch by statement type, the statements that belong to no larger
// group (calls, assignments, declarations) and the builders of UPDATE, DELETE and INSERT.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

#include <QRegularExpression>

bool TOracleToPostGre::XmlToPostgres()
{
    FXmlDoc->Document.LoadFromUtf8(FXmlDoc->Text());
    // The cursors of an earlier tree are gone with it.
    FCursorQueries.clear();
    FRowCountRead = QLatin1StringView(FXmlDoc->Text().data(), FXmlDoc->Text().size())
                        .contains(QLatin1StringView("SQL%"), Qt::CaseInsensitive);
    FCursorAttributesRead.clear();
    FCursorStatesDeclared.clear();
    FPackageCursors.clear();
    static const QRegularExpression attribute(
        QStringLiteral("(?<![\\w$#.])([A-Za-z][\\w$#]*)%(FOUND|NOTFOUND|ROWCOUNT|ISOPEN)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(FXmlDoc->Text().data(), FXmlDoc->Text().size());
    for (const QRegularExpressionMatch &match : attribute.globalMatch(text))
        if (match.captured(1).toUpper() != u"SQL")
            FCursorAttributesRead.insert(match.captured(1).toUpper());
    if (const TXmlNode *root = FXmlDoc->Document.Root()) {
        // What its callers' handlers may lose of each routine's work when it fails.
        RecordRoutineEffects(root);
        if (!inGetInfoVarGlobale)
            RecordFileRoutines(root);
        ParcurgeStatements(root);
    }
    WriteHelpers();
    return true;
}

void TOracleToPostGre::RecordFileRoutines(TXmlElement root)
{
    // Only the heads: what the pass writes or reports is the walk's to write again.
    TStringList ora, pg;
    ora.AddStrings(FOraOutput.get());
    pg.AddStrings(FPGOutput.get());
    const QStringList warnings = FWarnings;
    const QString line = FStatementLine;
    {
        TFlagScope headsOnly(FHeadsOnly, true);
        for (const TXmlNode *node = ChildOf(root, QStringLiteral("statement")); node;
             node = node->NextSibling()) {
            const QString type = GetNodeAttribute(node, QStringLiteral("type"));
            if (type == u"sstplsql_createfunction" || type == u"sstplsql_createprocedure")
                PerformStmt(node, false);
        }
    }
    FOraOutput->Clear();
    FOraOutput->AddStrings(&ora);
    FPGOutput->Clear();
    FPGOutput->AddStrings(&pg);
    FWarnings = warnings;
    FStatementLine = line;
}

void TOracleToPostGre::PerformStmt(TXmlElement aNode, bool inCreatePackageBody)
{
    using THandler = void (TOracleToPostGre::*)(TXmlElement);
    struct TRow
    {
        const char16_t *Type;
        THandler Handler;
    };
    static const TRow rows[] = {
        {u"sstplsql_forallstmt", &TOracleToPostGre::PerformForAllStmt},
        {u"sst_closestmt", &TOracleToPostGre::PerformCloseStmt},
        {u"sst_exitstmt", &TOracleToPostGre::PerformExitStmt},
        {u"sst_continuestmt", &TOracleToPostGre::PerformExitStmt},
        {u"sst_forloopstmt", &TOracleToPostGre::PerformNumericForLoop},
        {u"sstmerge", &TOracleToPostGre::PerformMergeStmt},
        {u"sst_block_with_label", &TOracleToPostGre::PerformBlockWithLabelStmt},
        {u"sst_openforstmt", &TOracleToPostGre::PerformOpenForStmt},
        {u"sstplsql_execimmestmt", &TOracleToPostGre::PerformExecuteImmediateStmt},
        {u"sst_returnstmt", &TOracleToPostGre::PerformReturnStmt},
        {u"sst_ifstmt", &TOracleToPostGre::PerformIfStmt},
        {u"sst_loopstmt", &TOracleToPostGre::PerformLoopStmt},
        {u"sst_assignstmt", &TOracleToPostGre::PerformAsignment},
        {u"sstplsql_createpackage", &TOracleToPostGre::PerformCreatePackage},
        {u"sstplsql_vardecl", nullptr},
        {u"sstplsql_tabletypedef", &TOracleToPostGre::PerformTableTypeDecl},
        {u"sstplsql_createfunction", &TOracleToPostGre::PerformCreateFunction},
        {u"sstplsql_createprocedure", &TOracleToPostGre::PerformCreateProcedure},
        {u"sstcreateview", &TOracleToPostGre::PerformCreateView},
        {u"sstcreatetable", &TOracleToPostGre::PerformCreateTable},
        {u"sstplsql_procbasicstmt", &TOracleToPostGre::PerformBasicStmt},
        {u"sstselect", &TOracleToPostGre::PerformSelectStmt},
        {u"sstinsert", &TOracleToPostGre::PerformInsertStmt},
        {u"sstupdate", &TOracleToPostGre::PerformUpdateStmt},
        {u"sstdelete", &TOracleToPostGre::PerformDeleteStmt},
        {u"sst_fetchstmt", &TOracleToPostGre::PerformFetchStmt},
        {u"sst_cursordecl", &TOracleToPostGre::PerformCursorDeclaration},
        {u"sst_openstmt", &TOracleToPostGre::PerformOpenCursorDeclaration},
        {u"sst_casestmt", &TOracleToPostGre::PerformCaseStmt},
        {u"sstl_raisestmt", &TOracleToPostGre::PerformRaise},
        {u"sstplsql_exceptiondecl", &TOracleToPostGre::PerformExceptionDecl},
    };
    const QString type = GetNodeAttribute(aNode, QStringLiteral("type"));
    // Warnings name the line of the innermost statement that has one.
    const TStatementLineScope lineScope(FStatementLine, aNode);
    WarnChangingCallInQuery(aNode);
    // A statement's NEXTVALs of one sequence share a number; the next statement takes anew.
    TFlagScope nextval(FStatementNextval, {});
    for (const TRow &row : rows) {
        if (type != QStringView(row.Type))
            continue;
        if (row.Handler)
            (this->*row.Handler)(aNode);
        else
            PerformVarDecl(aNode, inCreatePackageBody);
        // SQL%ROWCOUNT reads the rows of the routine's last DML statement.
        if (FRowCountRead && !FCurrentFunctionName.isEmpty() &&
            (type == u"sstinsert" || type == u"sstupdate" || type == u"sstdelete" ||
             type == u"sstselect" || type == u"sstplsql_execimmestmt"))
            FPGOutput->Add(QStringLiteral("GET DIAGNOSTICS kxq_rowcount = ROW_COUNT;"));
        return;
    }
    WriteStatementMark(aNode);
}

void TOracleToPostGre::WriteStatementMark(TXmlElement aNode)
{
    const QString mark = QStringLiteral("--<") + GetNodeAttribute(aNode, QStringLiteral("type")) +
                         QStringLiteral(">");
    FOraOutput->Add(mark);
    FPGOutput->Add(mark);
    const QString type = GetNodeAttribute(aNode, QStringLiteral("type"));
    // A record or REF CURSOR type has no PL/pgSQL declaration: what is declared of it fails.
    if (type == u"sstplsql_typedecl")
        WarnNotTranslated(QStringLiteral("TYPE (RECORD, REF CURSOR)"));
    // Only the empty statement loses nothing as a mark; any other (a numeric FOR loop, a
    // COMMIT, which a function cannot run) would be missing from the translation unsaid.
    else if (type != u"sst_nullstmt")
        WarnNotTranslated(mark.mid(2));
}

void TOracleToPostGre::WarnNotTranslated(const QString &construct)
{
    const QString warning = FStatementLine.isEmpty()
                                ? QStringLiteral("netradus: ") + construct
                                : QStringLiteral("netradus, linia ") + FStatementLine +
                                      QStringLiteral(": ") + construct;
    if (FWarnings.contains(warning))
        return;
    FWarnings << warning;
    // The comment stands on a line of its own, which PostgreSQL reads as blank wherever it falls.
    FPGOutput->Add(QStringLiteral("-- ") + warning);
}

void TOracleToPostGre::PerformBasicStmt(TXmlElement aNode)
{
    const TXmlNode *statement = ChildOf(aNode, QStringLiteral("plsql_basic_statement"));
    if (!statement)
        return;
    const TStringResult call =
        GetInfoExpresie(statement->Child(QStringLiteral("expression")), false);
    FOraOutput->Add(call.Ora + u';');
    FPGOutput->Add(call.PG + u';');
}

void TOracleToPostGre::PerformAsignment(TXmlElement aNode)
{
    const TXmlNode *assignment = ChildOf(aNode, QStringLiteral("assignment_statement"));
    const TXmlNode *leftNode = ChildOf(assignment, QStringLiteral("left"));
    const TXmlNode *rightNode = ChildOf(assignment, QStringLiteral("right"));
    if (!leftNode || !rightNode)
        return;
    TStringResult left;
    {
        TFlagScope scope(inAnalizaElementLeft, true);
        left = GetInfoExpresie(leftNode, false);
    }
    inAnalizaElementLeft = false;
    const TStringResult right = GetInfoExpresie(rightNode, false);
    FOraOutput->Add(left.Ora + QStringLiteral(" := ") + right.Ora + u';');
    if (inGetInfoVarGlobale)
        return;
    QString tipData;
    QString package;
    if (FindPackageGlobal(left.Ora, tipData, package)) {
        QString variable = left.PG;
        const qsizetype at = variable.indexOf(package + u'.', 0, Qt::CaseInsensitive);
        if (at >= 0)
            variable.remove(at, package.size() + 1);
        FPGOutput->Add(QStringLiteral("perform set_config('") + package + u'.' + variable + u'\'' +
                       PackageSettingValue(
                           TypedSettingValue(ConvertedTo(tipData, rightNode, right.PG), tipData)) +
                       QStringLiteral(",false);"));
        return;
    }
    FPGOutput->Add(
        left.PG + QStringLiteral(" := ") +
        ConvertedTo(FRoutineLocalTypes.value(left.Ora.trimmed().toUpper()), rightNode, right.PG) +
        u';');
    if (right.PG.toUpper().startsWith(
            QStringLiteral("(SELECT PKG_CATEGCONST_GETVALCONSTANTA.KXQ_RESULT")))
        RetypeDeclaredVariable(left.PG, QStringLiteral("character varying"));
}

int TOracleToPostGre::GetIndexOf(const QString &word) const
{
    for (int i = FPGOutput->Count() - 1; i >= 0; --i)
        if (FPGOutput->Strings(i).compare(word, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TOracleToPostGre::RetypeDeclaredVariable(const QString &name, const QString &pgType)
{
    const int declare = GetIndexOf(QStringLiteral("DECLARE"));
    if (declare < 0)
        return;
    const QString numericLine = name.toUpper() + QStringLiteral(" NUMERIC;");
    for (int i = declare + 1; i < FPGOutput->Count(); ++i) {
        const QString line = FPGOutput->Strings(i);
        if (line.compare(QStringLiteral("BEGIN"), Qt::CaseInsensitive) == 0)
            break;
        if (line.toUpper() == numericLine)
            FPGOutput->SetStrings(i, name + u' ' + pgType + u';');
    }
}

void TOracleToPostGre::PerformTableTypeDecl(TXmlElement aNode)
{
    const TXmlNode *decl = ChildOf(aNode, QStringLiteral("declare_nested_table_type"));
    if (!decl)
        return;
    const QString line = QStringLiteral("TYPE ") + ChildText(decl, QStringLiteral("full_name")) +
                         QStringLiteral(" IS TABLE OF ") +
                         ChildText(decl, QStringLiteral("element_type"), QStringLiteral("value")) +
                         u';';
    WarnNotTranslated(QStringLiteral("TYPE ") + ChildText(decl, QStringLiteral("full_name")) +
                      QStringLiteral(" IS TABLE OF"));
    FOraOutput->Add(line);
    FPGOutput->Add(line);
}

void TOracleToPostGre::PerformVarDecl(TXmlElement aNode, bool inCreatePackageBody)
{
    Q_UNUSED(inCreatePackageBody);
    const TXmlNode *decl = ChildOf(aNode, QStringLiteral("variable_declaration_statement"));
    const bool constant = !decl;
    if (constant)
        decl = ChildOf(aNode, QStringLiteral("constant_declaration_statement"));
    if (!decl)
        return;
    const TXmlNode *nameNode = ChildOf(
        decl->Child(constant ? QStringLiteral("constant_name") : QStringLiteral("variable_name")),
        QStringLiteral("full_name"));
    const TXmlNode *typeNode =
        ChildOf(decl->Child(QStringLiteral("datatype")), QStringLiteral("value"));
    if (!nameNode || !typeNode)
        return;
    const QString name = nameNode->Text();
    const QString type = typeNode->Text();
    // Inside a routine or a block the declaration is a local; elsewhere it is a package global.
    const bool local = !FCurrentFunctionName.isEmpty() || FBlockDepth > 0;
    if (local) {
        FRoutineLocals.insert(name.toUpper());
        FRoutineLocalTypes.insert(name.toUpper(), type);
    }
    TStringResult value;
    const TXmlNode *defaultNode = decl->Child(QStringLiteral("default_value"));
    if (defaultNode)
        value = GetInfoExpresie(defaultNode, false);
    const bool hasDefault = !value.Ora.isEmpty();
    const QString marker = constant ? QStringLiteral(" CONSTANT ") : QStringLiteral(" ");
    // NOT NULL refuses a NULL in both dialects.
    const QString notNull = GetNodeAttribute(decl, QStringLiteral("not_null")).toUpper() == u"TRUE"
                                ? QStringLiteral(" NOT NULL")
                                : QString();
    QString ora = name + marker + type + notNull;
    QString pg = name + marker + DeclaredPGType(type) + notNull;
    if (hasDefault) {
        ora += QStringLiteral(" := ") + value.Ora;
        pg += QStringLiteral(" := ") + ConvertedTo(type, defaultNode, value.PG);
    }
    if (inGetInfoVarGlobale && !local) {
        FVarGlobale->Append();
        FVarGlobale->FieldByName(QStringLiteral("Nume"))->SetAsString(name.toUpper());
        FVarGlobale->FieldByName(QStringLiteral("NumeOriginal"))->SetAsString(name);
        FVarGlobale->FieldByName(QStringLiteral("TipData"))->SetAsString(type);
        // The default as PostgreSQL reads it: the getters fall back to it (SYSDATE, NVL, ...
        // would not run there as Oracle wrote them).
        FVarGlobale->FieldByName(QStringLiteral("ValIni"))->SetAsString(value.PG);
        FVarGlobale->Post();
    }
    FOraOutput->Add(ora + u';');
    // A routine's or a block's body reads its constants, so a constant there is declared like a
    // variable.
    if (local)
        FPGOutput->Add(pg + u';');
}

QString TOracleToPostGre::DeclaredPGType(const QString &oracleType) const
{
    // A table's %ROWTYPE is PostgreSQL's row type of the table, whose fields read NULL before
    // they are filled; a cursor's has no PostgreSQL name and stays a RECORD.
    if (const qsizetype rowType =
            oracleType.indexOf(QStringLiteral("%ROWTYPE"), 0, Qt::CaseInsensitive);
        rowType > 0) {
        const QString source = oracleType.left(rowType).trimmed();
        if (FRoutineLocalTypes.value(source.toUpper()) != u"CURSOR")
            return source + QStringLiteral("%ROWTYPE");
    }
    return MapOracleType(oracleType);
}

TStringResult TOracleToPostGre::GetUpdateExpression(TXmlElement aNode)
{
    TStringResult table;
    const TXmlNode *target = ChildOf(aNode, QStringLiteral("target_table"));
    if (const TXmlNode *named = ChildOf(target, QStringLiteral("named_table_reference"))) {
        QString alias;
        table = GetTableReference(named, alias);
    } else if (const TXmlNode *query = ChildOf(target, QStringLiteral("query_table_reference"))) {
        table = AnalizaSelect(query);
    }
    TStringResult sets;
    // The SET values and the condition read the target's columns.
    const TSqlScope scope(FSqlScopes,
                          {ChildText(ChildOf(target, QStringLiteral("named_table_reference")),
                                     QStringLiteral("table_name"), QStringLiteral("full_name"))
                               .trimmed()
                               .remove(u'"')
                               .toUpper()});
    TFlagScope setTable(FSetTable,
                        ChildText(ChildOf(target, QStringLiteral("named_table_reference")),
                                  QStringLiteral("table_name"), QStringLiteral("full_name")));
    const int count = CountChildNodes(aNode, QStringLiteral("set_clause"));
    int index = 0;
    for (int i = 0; aNode && i < aNode->ChildCount(); ++i) {
        const TXmlNode *child = aNode->ChildAt(i);
        if (child->Name() != u"set_clause")
            continue;
        sets.Append(GetInfoExpresie(child, true));
        if (++index < count)
            sets.Append(QStringLiteral(",") + OraToPGCrLf);
    }
    if (ChildOf(target, QStringLiteral("query_table_reference")))
        WarnNotTranslated(QStringLiteral("UPDATE (SELECT ...)"));
    const TStringResult condition = GetDmlCondition(aNode, QStringLiteral("UPDATE"));
    const TStringResult returning = GetReturningClause(aNode);
    const auto side = [&](const QString &t, const QString &s, const QString &c, const QString &r) {
        QStringList lines{QStringLiteral("UPDATE ") + t, QStringLiteral("SET"), s};
        if (!condition.Ora.isEmpty())
            lines << QStringLiteral("WHERE") << c;
        if (!returning.Ora.isEmpty())
            lines << r;
        return JoinLines(lines) + OraToPGCrLf;
    };
    return {side(table.Ora, sets.Ora, condition.Ora, returning.Ora),
            side(table.PG, sets.PG, condition.PG, returning.PG)};
}

TStringResult TOracleToPostGre::GetDeleteExpression(TXmlElement aNode)
{
    TStringResult table;
    QString alias;
    const TXmlNode *named = ChildOf(ChildOf(aNode, QStringLiteral("target_table")),
                                    QStringLiteral("named_table_reference"));
    if (named)
        table = GetTableReference(named, alias);
    const TSqlScope scope(
        FSqlScopes, {ChildText(named, QStringLiteral("table_name"), QStringLiteral("full_name"))
                         .trimmed()
                         .remove(u'"')
                         .toUpper()});
    const TStringResult condition = GetDmlCondition(aNode, QStringLiteral("DELETE"));
    const TStringResult returning = GetReturningClause(aNode);
    const auto side = [&](const QString &t, const QString &c, const QString &r) {
        QStringList lines{QStringLiteral("DELETE FROM ") + t};
        if (!condition.Ora.isEmpty())
            lines << QStringLiteral("WHERE") << c;
        if (!returning.Ora.isEmpty())
            lines << r;
        return JoinLines(lines);
    };
    return {side(table.Ora, condition.Ora, returning.Ora),
            side(table.PG, condition.PG, returning.PG)};
}

TStringResult TOracleToPostGre::GetInsertExpression(TXmlElement aNode)
{
    TStringResult table;
    QString alias;
    if (const TXmlNode *named = ChildOf(ChildOf(aNode, QStringLiteral("target_table")),
                                        QStringLiteral("named_table_reference")))
        table = GetTableReference(named, alias);
    if (alias.toUpper() == u"FIELDS") {
        const qsizetype at = table.PG.indexOf(QStringLiteral("FIELDS"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            table.PG.remove(at, 6);
    }
    TStringResult columns;
    int position = 0;
    for (const TXmlNode *column =
             ChildOf(ChildOf(aNode, QStringLiteral("column_list")), QStringLiteral("objectName"));
         column; column = column->NextSibling()) {
        if (++position > 1)
            columns.Append(QStringLiteral(", "));
        columns.Append(ChildText(column, QStringLiteral("full_name")));
    }
    TStringResult values;
    // Without a column list the columns are the table's in their declared order, known when
    // the table was given; otherwise the text does not give their types, and a number among
    // the values is reported there.
    QStringList columnNames = SplitText(columns.PG, u',');
    const QString target = ChildText(ChildOf(ChildOf(aNode, QStringLiteral("target_table")),
                                             QStringLiteral("named_table_reference")),
                                     QStringLiteral("table_name"), QStringLiteral("full_name"));
    if (columnNames.isEmpty())
        for (const auto &[name, type] : FTables.value(target.trimmed().remove(u'"').toUpper()))
            columnNames << name.toLower();
    const QString tableName = columnNames.isEmpty() ? QString() : target;
    const TXmlNode *insertValues = ChildOf(aNode, QStringLiteral("insert_values"));
    if (insertValues) {
        const TXmlNode *rowValues = insertValues->Child(QStringLiteral("row_values"));
        int item = 0;
        for (const TXmlNode *value = rowValues ? rowValues->FirstChild() : nullptr; value;
             value = value->NextSibling()) {
            TStringResult text = GetInfoExpresie(value, false);
            text.PG = ColumnValue(tableName, columnNames.value(item), value, text.PG);
            if (const TXmlNode *aliasClause = value->Child(QStringLiteral("alias_clause")))
                text.Append(GetAliasClause(aliasClause));
            if (text.Ora.isEmpty())
                continue;
            if (++item > 1)
                values.Append(QStringLiteral(", "));
            values.Append(text);
        }
    } else if (const TXmlNode *query = ChildOf(aNode, QStringLiteral("insert_query"))) {
        TFlagScope target(FInsertTarget, {true, tableName, columnNames});
        values = GetQueryExpression(query);
    }
    const TStringResult returning = GetReturningClause(aNode);
    const auto side = [&](const QString &t, const QString &c, const QString &v, const QString &r) {
        QStringList lines{QStringLiteral("INSERT INTO ") + t};
        if (!columns.Ora.isEmpty())
            lines << QStringLiteral("(") << c << QStringLiteral(")");
        if (insertValues)
            lines << QStringLiteral("VALUES") << QStringLiteral("(");
        lines << v;
        if (insertValues)
            lines << QStringLiteral(")");
        if (!returning.Ora.isEmpty())
            lines << r;
        return JoinLines(lines);
    };
    return {side(table.Ora, columns.Ora, values.Ora, returning.Ora),
            side(table.PG, columns.PG, values.PG, returning.PG)};
}

TStringResult TOracleToPostGre::GetDmlCondition(TXmlElement aNode, const QString &statement)
{
    TStringResult condition;
    const TXmlNode *where = ChildOf(aNode, QStringLiteral("where_clause"));
    // WHERE CURRENT OF: the row a cursor stands on, which PL/pgSQL reads the same way.
    if (const TXmlNode *cursor = ChildOf(where, QStringLiteral("current_of"))) {
        condition.Append(QStringLiteral("CURRENT OF ") +
                         ChildText(cursor, QStringLiteral("full_name")));
        return condition;
    }
    if (where)
        condition = GetCondition(where->Child(QStringLiteral("condition")));
    // PostgreSQL's UPDATE and DELETE take no LIMIT and know no ROWNUM.
    int rownums = CountRownum(where);
    for (int i = 0; aNode && i < aNode->ChildCount(); ++i)
        if (aNode->ChildAt(i)->Name() == u"set_clause")
            rownums += CountRownum(aNode->ChildAt(i));
    if (rownums > 0)
        WarnNotTranslated(QStringLiteral("ROWNUM in ") + statement);
    return condition;
}

TStringResult TOracleToPostGre::GetReturningClause(TXmlElement aNode)
{
    TStringResult clause;
    const TXmlNode *returning = ChildOf(aNode, QStringLiteral("returning_clause"));
    if (!returning)
        return clause;
    const TXmlNode *into = returning->Child(QStringLiteral("into_list"));
    WarnBulkCollect(into);
    // PL/pgSQL reads RETURNING ... INTO as Oracle does: no row leaves the targets NULL, and
    // more than one is an error.
    clause.Append(QStringLiteral("RETURNING "));
    const TXmlNode *values = returning->Child(QStringLiteral("expression_list"));
    for (int i = 0; values && i < values->ChildCount(); ++i) {
        if (i > 0)
            clause.Append(QStringLiteral(", "));
        clause.Append(GetInfoExpresie(values->ChildAt(i), false));
    }
    clause.Append(QStringLiteral(" INTO "));
    for (int i = 0; into && i < into->ChildCount(); ++i) {
        if (i > 0)
            clause.Append(QStringLiteral(", "));
        TFlagScope target(inAnalizaElementLeft, true);
        const TStringResult name = GetInfoExpresie(into->ChildAt(i), false);
        QString tipData, package;
        // A package global lives in a setting, which no INTO fills.
        if (FindPackageGlobal(name.Ora, tipData, package))
            WarnNotTranslated(QStringLiteral("RETURNING ... INTO ") + name.Ora);
        clause.Append(name);
    }
    return clause;
}
