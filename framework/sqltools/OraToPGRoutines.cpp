// Functions, procedures and views. Every function and procedure becomes a PL/pgSQL function
// under one calling convention, which the call translation relies on: a function's result is a
// leading "KXQ_Result INOUT" parameter that callers read back as KXQ_RESULT, every parameter of
// a function is INOUT, a function without parameters gets the filler "FakeParam INOUT numeric"
// so that it returns a record, a procedure with OUT parameters makes all of them INOUT (one
// whose only parameter is OUT gets the filler too) and one without returns void. Inside a
// package the PostgreSQL name is the package's name, "_" and the object's. A view stays a view.

#include "framework/sqltools/OraToPGTools.h"

#include "framework/data/KvxDBTables.h"

namespace {

// What a routine's translation sets for itself and gives back when it ends: the context of the
// walk that met it (the first pass over a file's heads, a routine body walked by a caller) reads
// on as it was, its locals still locals.
struct TEnclosingRoutine
{
    explicit TEnclosingRoutine(TOracleToPostGre &t)
        : Name(t.FCurrentFunctionName, t.FCurrentFunctionName)
        , ReturnType(t.FCurrentReturnType, t.FCurrentReturnType)
        , Locals(t.FRoutineLocals, t.FRoutineLocals)
        , LocalTypes(t.FRoutineLocalTypes, t.FRoutineLocalTypes)
        , Regions(t.FRegions, {})
        , CursorStates(t.FCursorStatesDeclared, {})
    {}
    TFlagScope<QString> Name;
    TFlagScope<QString> ReturnType;
    TFlagScope<QSet<QString>> Locals;
    TFlagScope<QHash<QString, QString>> LocalTypes;
    // A routine's statements record their errors in its own protected lists only.
    TFlagScope<QList<int>> Regions;
    TFlagScope<QSet<QString>> CursorStates;
};

} // namespace

TStringResult TOracleToPostGre::GetParameterText(TXmlElement aNode, const QString &pgMode,
                                                 bool &defaultSeen)
{
    const QString name = ChildText(aNode, QStringLiteral("name"), QStringLiteral("full_name"));
    FRoutineLocals.insert(name.toUpper());
    const QString type = ChildText(aNode, QStringLiteral("datatype"), QStringLiteral("value"));
    FRoutineLocalTypes.insert(name.toUpper(), type);
    const QString mode = ChildText(aNode, QStringLiteral("mode"));
    TStringResult value;
    if (const TXmlNode *defaultNode = ChildOf(aNode, QStringLiteral("default_value")))
        value = GetInfoExpresie(defaultNode, false);
    TStringResult text{name + u' ' + mode + u' ' + type,
                       name + u' ' + pgMode + u' ' + MapParameterType(type)};
    if (!value.Ora.isEmpty())
        text.Ora += QStringLiteral(" default ") + value.Ora;
    if (!value.PG.isEmpty()) {
        text.PG += QStringLiteral(" default ") + value.PG;
        defaultSeen = true;
    } else if (defaultSeen) {
        // PostgreSQL refuses a parameter without default after one with a default; Oracle
        // callers name such parameters, and a missing one reads NULL.
        text.PG += QStringLiteral(" default NULL");
    }
    return text;
}

QString TOracleToPostGre::RoutinePGName(const QString &name)
{
    if (FPackageName.isEmpty())
        return name;
    const QString prefixed = FPackageName + u'_' + name;
    if (ListaFunctii)
        ListaFunctii->Add(prefixed);
    return prefixed;
}

void TOracleToPostGre::AddHarvestRow(const QString &name, int oraParams, int pgParams,
                                     const QString &kind, const QString &outParams, int filled)
{
    // The harvest records every routine; a package conversion's first pass records the
    // package's own, so that calls between them translate as calls of known routines.
    const bool packageFirstPass = inGetInfoVarGlobale && !FPackageName.isEmpty();
    if ((!inGetInfoFunctiiKXQ && !packageFirstPass && !FHeadsOnly) ||
        FFunctii->FindKey({SkemaOraMartor.toUpper(), FPackageName.toUpper(), name.toUpper()}))
        return;
    AddFunctionRow(
        {name, oraParams, pgParams, kind, true, QString(), QString(), outParams, filled});
}

void TOracleToPostGre::AddFunctionRow(const TFunctionRow &row)
{
    const auto set = [this](const char *field, const QString &value) {
        FFunctii->FieldByName(QString::fromLatin1(field))->SetAsString(value);
    };
    FFunctii->Append();
    set("NumeSkema", SkemaOraMartor.toUpper());
    set("NumePacket", FPackageName.toUpper());
    set("NumeFunctie", row.Name.toUpper());
    set("NumeOriginal", row.Name);
    FFunctii->FieldByName(QStringLiteral("OraParams"))->SetAsInteger(row.OraParams);
    FFunctii->FieldByName(QStringLiteral("PGParams"))->SetAsInteger(row.PGParams);
    FFunctii->FieldByName(QStringLiteral("PGFilled"))->SetAsInteger(row.Filled);
    set("TipObiect", row.Kind);
    FFunctii->FieldByName(QStringLiteral("ExistaInOracle"))->SetAsInteger(row.InOracle ? 1 : 0);
    // A routine of the catalogue has no global, a generated function no OUT parameters.
    if (row.InOracle) {
        set("OutParams", row.OutParams);
    } else {
        set("NumeVarGlobala", row.Variable.toUpper());
        set("TipData", row.OracleType);
    }
    FFunctii->Post();
}

void TOracleToPostGre::WriteRoutineBody(TXmlElement aNode, int &bodyHead, int &declare)
{
    FPGOutput->Add(QStringLiteral("$BODY$"));
    // Inside SQL a column wins over a local or parameter of the same name, as in Oracle.
    FPGOutput->Add(QStringLiteral("#variable_conflict use_column"));
    bodyHead = FPGOutput->Count() - 1;
    // The first pass of a package conversion needs only the globals and the routines' heads;
    // the second walks the insides with every global known and writes what counts.
    if (inGetInfoVarGlobale || FHeadsOnly)
        return;
    if (const TXmlNode *section = aNode->Child(QStringLiteral("declaration_section"))) {
        FPGOutput->Add(QStringLiteral("DECLARE"));
        declare = FPGOutput->Count() - 1;
        WalkLocalDeclarations(section);
    }
    if (const TXmlNode *body = aNode->Child(QStringLiteral("body_statement_list"))) {
        AddLines(QStringLiteral("BEGIN"), QStringLiteral("begin"));
        // The routine's own handlers, as a block's are written.
        WriteHandledBody(body, aNode->Child(QStringLiteral("exception_clause")));
        FOraOutput->Add(QStringLiteral("END;"));
        FOraOutput->Add(QString());
        FOraOutput->Add(QString());
    }
}

void TOracleToPostGre::StartRoutine()
{
    // The lists and the generated aliases belong to one routine.
    FCursoareLoop->Clear();
    FIntoVarGlobale->Clear();
    FRoutineLocals.clear();
    FRoutineLocalTypes.clear();
    FLastAlias = 0;
}

void TOracleToPostGre::FinishRoutine(int bodyHead, int declare)
{
    FCurrentFunctionName.clear();
    FCurrentReturnType.clear();
    FRoutineLocals.clear();
    FRoutineLocalTypes.clear();
    const auto ensureDeclare = [&] {
        if (declare >= 0)
            return;
        declare = bodyHead + 1;
        FPGOutput->Insert(declare, QStringLiteral("DECLARE"));
    };
    if (FCursoareLoop->Count() > 0) {
        ensureDeclare();
        for (int k = 0; k < FCursoareLoop->Count(); ++k)
            FPGOutput->Insert(declare + 1 + k,
                              FCursoareLoop->Strings(k) + QStringLiteral(" RECORD;"));
        FCursoareLoop->Clear();
    }
    // The locals that SELECT ... INTO fills in place of package globals; each statement sets
    // its globals from them right after it.
    if (FIntoVarGlobale->Count() > 0) {
        ensureDeclare();
        for (int k = 0; k < FIntoVarGlobale->Count(); ++k) {
            const QStringList parts = FIntoVarGlobale->Strings(k).split(u'|');
            FPGOutput->Insert(declare + 1 + k,
                              parts.value(0) + u' ' + MapOracleType(parts.value(1)) + u';');
        }
        FIntoVarGlobale->Clear();
    }
    if (FRowCountRead) {
        ensureDeclare();
        FPGOutput->Insert(declare + 1, QStringLiteral("kxq_rowcount integer := 0;"));
    }
    for (const QString &cursor : std::as_const(FCursorAttributesRead)) {
        if (FCursorStatesDeclared.contains(cursor) || FPackageCursors.contains(cursor))
            continue;
        ensureDeclare();
        FPGOutput->Insert(declare + 1, CursorStateDeclaration(cursor));
    }
    for (const char *line : {"end;", "$BODY$", "LANGUAGE plpgsql VOLATILE", "COST 100;", "", ""})
        FPGOutput->Add(QString::fromLatin1(line));
}

void TOracleToPostGre::PerformCreateFunction(TXmlElement aNode)
{
    const TEnclosingRoutine enclosing(*this);
    StartRoutine();
    int bodyHead = -1, declare = -1;
    const TXmlNode *holder = ChildOf(aNode, QStringLiteral("create_function_statement"));
    if (!holder)
        holder = aNode;
    const TXmlNode *function = ChildOf(holder, QStringLiteral("function_specification_statement"));
    const bool hasBody = function;
    if (!function)
        function = ChildOf(holder, QStringLiteral("function_declare_statement"));
    if (function) {
        const QString name =
            ChildText(function, QStringLiteral("function_name"), QStringLiteral("full_name"))
                .remove(u'"');
        FCurrentFunctionName = name;
        const QString returnType =
            ChildText(function, QStringLiteral("return_datatype"), QStringLiteral("value"));
        FCurrentReturnType = returnType;
        QString oraParams;
        QString pgParams = QStringLiteral("(KXQ_Result INOUT ") + MapParameterType(returnType);
        int count = 0;
        bool defaultSeen = false;
        // The result parameter and those before the first default are filled by every call.
        int filled = -1;
        if (const TXmlNode *list = function->Child(QStringLiteral("parameter_declaration_list"))) {
            oraParams = QStringLiteral("(");
            for (int i = 0; i < list->ChildCount(); ++i) {
                const TXmlNode *parameter = list->ChildAt(i);
                if (parameter->Name() != u"parameter_declaration")
                    continue;
                const TStringResult text =
                    GetParameterText(parameter, QStringLiteral("INOUT"), defaultSeen);
                if (defaultSeen && filled < 0)
                    filled = count + 1;
                if (++count > 1)
                    oraParams += u',';
                oraParams += text.Ora;
                pgParams += u',' + text.PG;
            }
            oraParams += u')';
        }
        const int pgCount = count > 0 ? count + 1 : 2;
        pgParams += count > 0 ? QStringLiteral(")") : QStringLiteral(", FakeParam INOUT numeric)");
        AddLines(QString(), QString());
        AddLines(QString(), QString());
        FOraOutput->Add(QStringLiteral("FUNCTION ") + name + u' ' + oraParams +
                        QStringLiteral(" RETURN ") + returnType +
                        (hasBody ? QStringLiteral(" IS") : QStringLiteral(";")));
        const QString pgName = RoutinePGName(name);
        FPGOutput->Add(QStringLiteral("CREATE OR REPLACE FUNCTION ") + pgName + u'\r' + pgParams +
                       QStringLiteral(" AS"));
        if (filled >= 0)
            FFilledParams.insert(pgName.toUpper(), filled);
        AddHarvestRow(name, count, pgCount, QStringLiteral("FUNCTION"), {},
                      filled >= 0 ? filled : pgCount);
        WriteRoutineBody(function, bodyHead, declare);
    }
    FinishRoutine(bodyHead, declare);
}

void TOracleToPostGre::PerformCreateProcedure(TXmlElement aNode)
{
    const TEnclosingRoutine enclosing(*this);
    StartRoutine();
    int bodyHead = -1, declare = -1;
    const TXmlNode *procedure = ChildOf(aNode, QStringLiteral("procedure_specification_statement"));
    bool hasBody = procedure;
    if (!procedure)
        procedure = ChildOf(aNode, QStringLiteral("procedure_declare_statement"));
    const TXmlNode *standalone = ChildOf(aNode, QStringLiteral("create_procedure_statement"));
    if (!procedure && standalone) {
        procedure = standalone->Child(QStringLiteral("procedure_specification_statement"));
        hasBody = true;
    }
    if (procedure) {
        const QString name =
            ChildText(procedure, QStringLiteral("procedure_name"), QStringLiteral("full_name"))
                .remove(u'"');
        FCurrentFunctionName = name;
        QString oraParams;
        QString pgParams = QStringLiteral("()");
        int count = 0;
        int outCount = 0;
        // The parameters before the first default are filled by every call.
        int filled = -1;
        QStringList outParams;
        if (const TXmlNode *list = procedure->Child(QStringLiteral("parameter_declaration_list"))) {
            QList<const TXmlNode *> parameters;
            for (int i = 0; i < list->ChildCount(); ++i)
                if (list->ChildAt(i)->Name() == u"parameter_declaration")
                    parameters << list->ChildAt(i);
            for (int i = 0; i < parameters.size(); ++i)
                if (ChildText(parameters[i], QStringLiteral("mode")).toUpper().contains(u"OUT")) {
                    ++outCount;
                    outParams << QString::number(i + 1) + u'=' +
                                     ChildText(parameters[i], QStringLiteral("name"),
                                               QStringLiteral("full_name"));
                }
            oraParams = QStringLiteral("(");
            pgParams = QStringLiteral("(");
            bool defaultSeen = false;
            for (const TXmlNode *parameter : parameters) {
                const QString pgMode = outCount > 0 ? QStringLiteral("INOUT")
                                                    : ChildText(parameter, QStringLiteral("mode"));
                const TStringResult text = GetParameterText(parameter, pgMode, defaultSeen);
                if (defaultSeen && filled < 0)
                    filled = count;
                if (++count > 1) {
                    oraParams += u',';
                    pgParams += u',';
                }
                oraParams += text.Ora;
                pgParams += text.PG;
            }
            if (count == 1 && outCount == 1)
                pgParams += QStringLiteral(", FakeParam INOUT numeric");
            oraParams += u')';
            pgParams += u')';
        }
        const int pgCount = count == 1 && outCount == 1 ? 2 : count;
        AddLines(QString(), QString());
        AddLines(QString(), QString());
        FOraOutput->Add((standalone ? QStringLiteral("CREATE OR REPLACE ") : QString()) +
                        QStringLiteral("PROCEDURE ") + name + u' ' + oraParams +
                        (hasBody ? QStringLiteral(" IS") : QStringLiteral(";")));
        const QString pgName = RoutinePGName(name);
        FPGOutput->Add(QStringLiteral("CREATE OR REPLACE FUNCTION ") + pgName);
        if (filled >= 0)
            FFilledParams.insert(pgName.toUpper(), filled);
        FPGOutput->Add(pgParams +
                       (outCount > 0 ? QStringLiteral(" AS") : QStringLiteral(" RETURNS void AS")));
        AddHarvestRow(name, count, pgCount, QStringLiteral("PROCEDURE"), outParams.join(u';'),
                      filled >= 0 ? filled : pgCount);
        WriteRoutineBody(procedure, bodyHead, declare);
    }
    FinishRoutine(bodyHead, declare);
}

void TOracleToPostGre::PerformCreateView(TXmlElement aNode)
{
    const TXmlNode *view = ChildOf(aNode, QStringLiteral("create_view_statement"));
    if (!view)
        return;
    // The view's own column names, when it gives them, name its columns in both dialects.
    QStringList columns;
    for (const TXmlNode *column =
             ChildOf(view->Child(QStringLiteral("column_list")), QStringLiteral("objectName"));
         column; column = column->NextSibling())
        columns << ChildText(column, QStringLiteral("full_name"));
    const QString head =
        QStringLiteral("CREATE OR REPLACE VIEW ") +
        ChildText(view, QStringLiteral("view_name"), QStringLiteral("full_name")) +
        (columns.isEmpty() ? QString()
                           : QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')') +
        QStringLiteral(" AS ");
    AddLines(head, head);
    if (const TXmlNode *select = view->Child(QStringLiteral("select_statement")))
        AddLines(AnalizaSelect(select), QStringLiteral(";"));
}
