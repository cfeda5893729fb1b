// What a routine's work is to a caller's handler block: whether the source's routines change
// data, and which of them leave none of their changes behind when they fail, so that the
// sub-block of a statement that calls one undoes no more than Oracle undoes. Oracle does not
// undo what a routine changed before an error it lets out; PostgreSQL undoes a sub-block's
// work with the error it catches.

#include "framework/sqltools/OraToPGTools.h"

namespace {

// The upper-cased name of the routine a call statement calls; empty for any other statement.
QString CalledRoutine(TXmlElement statement)
{
    if (GetNodeAttribute(statement, QStringLiteral("type")) != u"sstplsql_procbasicstmt")
        return {};
    const TXmlNode *expression = ChildOf(
        ChildOf(statement, QStringLiteral("plsql_basic_statement")), QStringLiteral("expression"));
    // A call with arguments, or a bare name (a procedure called without them).
    QString name = ChildText(ChildOf(ChildOf(expression, QStringLiteral("functionCall_expr")),
                                     QStringLiteral("functionCall")),
                             QStringLiteral("functionName"), QStringLiteral("full_name"));
    if (name.isEmpty())
        name = ChildText(ChildOf(expression, QStringLiteral("column_referenced_expr")),
                         QStringLiteral("objectName"), QStringLiteral("full_name"));
    return name.trimmed().toUpper();
}

bool IsDml(const QString &type)
{
    return type == u"sstinsert" || type == u"sstupdate" || type == u"sstdelete" ||
           type == u"sstmerge";
}

// The function calls and names under the element, outside the statements it holds, each with
// whether it stands inside a query.
void OwnCallNodes(TXmlElement node, bool inQuery, QList<std::pair<TXmlElement, bool>> &out)
{
    for (int i = 0; node && i < node->ChildCount(); ++i) {
        const TXmlNode *child = node->ChildAt(i);
        if (child->Name() == u"statement")
            continue;
        if (child->Name() == u"functionCall" || child->Name() == u"objectName")
            out.append({child, inQuery});
        OwnCallNodes(child, inQuery || child->Name() == u"select_statement", out);
    }
}

// Oracle refuses a function that changes data called by a query; the statements whose own
// queries are read as queries, not as parts of a DML statement.
bool RunsAsQuery(const QString &type)
{
    return type == u"sstselect" || type == u"sst_loopstmt" || type == u"sst_cursordecl" ||
           type == u"sst_openforstmt" || type == u"sstcreateview";
}

} // namespace

QString TOracleToPostGre::RoutineKey(const QString &name) const
{
    QString key = name.trimmed().toUpper();
    key.remove(u'"');
    // A package's own routine, named through the package inside it.
    if (const QString own = FPackageName.toUpper() + u'.';
        !FPackageName.isEmpty() && key.startsWith(own))
        key.remove(0, own.size());
    return key;
}

QStringList TOracleToPostGre::ChangingCalls(TXmlElement statement, bool queriesOnly) const
{
    QStringList names;
    const auto add = [&names](const QString &name) {
        if (!names.contains(name))
            names << name;
    };
    // The routine a call statement calls may change data unless the source shows otherwise.
    const QString called = RoutineKey(CalledRoutine(statement));
    if (!queriesOnly && !called.isEmpty() && called != u"RAISE_APPLICATION_ERROR" &&
        !FUnchangingRoutines.contains(called))
        add(called);
    QList<std::pair<TXmlElement, bool>> nodes;
    OwnCallNodes(statement, false, nodes);
    // A function that changes data fails at its first change inside a query, which Oracle
    // refuses there: it leaves nothing (WarnChangingCallInQuery reports those it knows).
    const bool query = RunsAsQuery(GetNodeAttribute(statement, QStringLiteral("type")));
    for (const auto &[node, inQuery] : nodes) {
        if (queriesOnly ? !inQuery : inQuery && query)
            continue;
        if (node->Name() == u"objectName") {
            // A bare name is a call only when it names a routine of the source.
            const QString name = RoutineKey(ChildText(node, QStringLiteral("full_name")));
            if (FChangingRoutines.contains(name))
                add(name);
            continue;
        }
        const QString name = RoutineKey(
            ChildText(node, QStringLiteral("functionName"), QStringLiteral("full_name")));
        if (name.isEmpty() || FUnchangingRoutines.contains(name))
            continue;
        // In a query only a routine the source shows to change data is known to fail there.
        if (queriesOnly ? FChangingRoutines.contains(name) : !IsOracleBuiltin(name))
            add(name);
    }
    return names;
}

bool TOracleToPostGre::StatementChangesData(TXmlElement statement)
{
    const QString type = GetNodeAttribute(statement, QStringLiteral("type"));
    return IsDml(type) || type == u"sstplsql_execimmestmt" || !ChangingCalls(statement).isEmpty() ||
           SetsPackageGlobal(statement, false) || ChangesData(statement);
}

bool TOracleToPostGre::ChangesData(TXmlElement aNode)
{
    for (int i = 0; aNode && i < aNode->ChildCount(); ++i) {
        const TXmlNode *child = aNode->ChildAt(i);
        if (child->Name() == u"statement" ? StatementChangesData(child) : ChangesData(child))
            return true;
    }
    return false;
}

bool TOracleToPostGre::ChangesAtomically(TXmlElement statement)
{
    const QString type = GetNodeAttribute(statement, QStringLiteral("type"));
    // A DML statement is undone whole when it fails, with what the functions it calls changed.
    if (IsDml(type))
        return true;
    // The statements it holds would be changes of their own.
    if (ChangesData(statement))
        return false;
    const QStringList calls = ChangingCalls(statement);
    if (calls.isEmpty())
        return type == u"sst_assignstmt"; // a package global set, or nothing
    return calls.size() == 1 && FCleanRoutines.contains(calls.first()) &&
           CallIsLastStep(statement, calls.first());
}

namespace {

QString TypeKey(const QString &type)
{
    QString key = type.toUpper();
    key.remove(u' ');
    return key;
}

// The declared type of the local or parameter of that name the statement sees, from the
// innermost declaration that holds it; empty when none does, or when a NOT NULL local would
// refuse a NULL.
QString DeclaredTypeAt(TXmlElement statement, const QString &name)
{
    const QString wanted = name.trimmed().toUpper();
    for (const TXmlNode *node = statement ? statement->Parent() : nullptr; node;
         node = node->Parent()) {
        for (const QString &section :
             {QStringLiteral("declaration_section"), QStringLiteral("declare_section")}) {
            for (const TXmlNode *declaration =
                     ChildOf(node->Child(section), QStringLiteral("statement"));
                 declaration; declaration = declaration->NextSibling()) {
                const TXmlNode *variable =
                    declaration->Child(QStringLiteral("variable_declaration_statement"));
                if (!variable || ChildText(variable, QStringLiteral("variable_name"),
                                           QStringLiteral("full_name"))
                                         .toUpper() != wanted)
                    continue;
                if (GetNodeAttribute(variable, QStringLiteral("not_null")) == u"TRUE")
                    return {};
                return TypeKey(
                    ChildText(variable, QStringLiteral("datatype"), QStringLiteral("value")));
            }
        }
        const TXmlNode *parameters = node->Child(QStringLiteral("parameter_declaration_list"));
        for (int i = 0; parameters && i < parameters->ChildCount(); ++i) {
            const TXmlNode *parameter = parameters->ChildAt(i);
            if (ChildText(parameter, QStringLiteral("name"), QStringLiteral("full_name"))
                    .toUpper() == wanted)
                return TypeKey(
                    ChildText(parameter, QStringLiteral("datatype"), QStringLiteral("value")));
        }
        // A routine's names end at its head.
        if (node->Name().endsWith(u"_specification_statement"))
            break;
    }
    return {};
}

// The name an expression calls when it is a call (or a bare name); empty otherwise.
QString CallNameOf(TXmlElement expression)
{
    const QString type = GetNodeAttribute(expression, QStringLiteral("expr_type"));
    if (type == u"function_t")
        return ChildText(ChildOf(ChildOf(expression, QStringLiteral("functionCall_expr")),
                                 QStringLiteral("functionCall")),
                         QStringLiteral("functionName"), QStringLiteral("full_name"));
    if (type == u"simple_object_name_t")
        return ChildText(ChildOf(expression, QStringLiteral("column_referenced_expr")),
                         QStringLiteral("objectName"), QStringLiteral("full_name"));
    return {};
}

// The type the function holding the statement returns, upper-cased; empty outside a function.
QString EnclosingReturnType(TXmlElement statement)
{
    const TXmlNode *function = statement;
    while (function && function->Name() != u"function_specification_statement")
        function = function->Parent();
    return TypeKey(ChildText(function, QStringLiteral("return_datatype"), QStringLiteral("value")));
}

bool IsTextTypeKey(const QString &type)
{
    return type.startsWith(u"VARCHAR") || type.startsWith(u"NVARCHAR") || type.startsWith(u"CHAR");
}

// True when the RETURN cannot raise: none of a value, NULL, a literal the result's type takes
// as it is, a local or parameter of that type (of any size).
bool ReturnsAsIs(TXmlElement statement)
{
    const TXmlNode *value = ChildOf(ChildOf(statement, QStringLiteral("return_statement")),
                                    QStringLiteral("expression"));
    if (!value)
        return true;
    const QString result = EnclosingReturnType(statement);
    if (result.isEmpty() || result.contains(u'('))
        return false;
    const QString kind = GetNodeAttribute(value, QStringLiteral("expr_type"));
    // A local's size or precision is within what the result of its type holds.
    if (kind == u"simple_object_name_t")
        return DeclaredTypeAt(statement, CallNameOf(value)).section(u'(', 0, 0) == result;
    if (kind != u"simple_constant_t")
        return false;
    const QString literal = ChildText(ChildOf(value, QStringLiteral("constant_expr")),
                                      QStringLiteral("literal"), QStringLiteral("value"));
    bool number = false;
    literal.toDouble(&number);
    return literal.compare(u"NULL", Qt::CaseInsensitive) == 0 ||
           (IsTextTypeKey(result) && IsTextLiteral(literal)) || (result == u"NUMBER" && number);
}

} // namespace

void TOracleToPostGre::RecordSignature(const QString &name, TXmlElement routine)
{
    TRoutineSignature &signature = FRoutineSignatures[RoutineKey(name)];
    signature.Returns =
        TypeKey(ChildText(routine, QStringLiteral("return_datatype"), QStringLiteral("value")));
    signature.Parameters.clear();
    const TXmlNode *parameters = routine->Child(QStringLiteral("parameter_declaration_list"));
    for (int i = 0; parameters && i < parameters->ChildCount(); ++i)
        signature.Parameters.append(
            {ChildText(parameters->ChildAt(i), QStringLiteral("mode")).toUpper(),
             TypeKey(ChildText(parameters->ChildAt(i), QStringLiteral("datatype"),
                               QStringLiteral("value")))});
}

bool TOracleToPostGre::CallIsLastStep(TXmlElement statement, const QString &call)
{
    const auto signature = FRoutineSignatures.constFind(call);
    if (signature == FRoutineSignatures.constEnd())
        return false;
    // What a value goes into takes it as it is: the same declared type, which has no size or
    // precision to refuse it (a parameter's never has).
    const auto takes = [&](const QString &target, const QString &type) {
        return !type.isEmpty() && !type.contains(u'(') && DeclaredTypeAt(statement, target) == type;
    };
    const QString type = GetNodeAttribute(statement, QStringLiteral("type"));
    if (type == u"sstplsql_procbasicstmt") {
        // The routine runs after its arguments; the OUT ones take its values after it.
        const TXmlNode *arguments = ChildOf(
            ChildOf(ChildOf(ChildOf(ChildOf(statement, QStringLiteral("plsql_basic_statement")),
                                    QStringLiteral("expression")),
                            QStringLiteral("functionCall_expr")),
                    QStringLiteral("functionCall")),
            QStringLiteral("generic_function"));
        arguments = ChildOf(arguments, QStringLiteral("functionArgs"));
        for (int i = 0; i < signature->Parameters.size(); ++i) {
            if (!signature->Parameters[i].first.contains(u"OUT"))
                continue;
            const TXmlNode *argument =
                arguments && i < arguments->ChildCount() ? arguments->ChildAt(i) : nullptr;
            if (!argument ||
                GetNodeAttribute(argument, QStringLiteral("expr_type")) !=
                    u"simple_object_name_t" ||
                !takes(CallNameOf(argument), signature->Parameters[i].second))
                return false;
        }
        return true;
    }
    // The call is the whole value given, to a local or to the function's result.
    if (type == u"sst_assignstmt") {
        const TXmlNode *assignment = ChildOf(statement, QStringLiteral("assignment_statement"));
        const TXmlNode *left = ChildOf(assignment, QStringLiteral("left"));
        return RoutineKey(CallNameOf(ChildOf(assignment, QStringLiteral("right")))) == call &&
               GetNodeAttribute(left, QStringLiteral("expr_type")) == u"simple_object_name_t" &&
               takes(CallNameOf(left), signature->Returns);
    }
    if (type == u"sst_returnstmt")
        return RoutineKey(CallNameOf(ChildOf(ChildOf(statement, QStringLiteral("return_statement")),
                                             QStringLiteral("expression")))) == call &&
               !signature->Returns.isEmpty() &&
               EnclosingReturnType(statement) == signature->Returns;
    return false;
}

bool TOracleToPostGre::CatchesOthers(TXmlElement clause)
{
    for (int i = 0; clause && i < clause->ChildCount(); ++i) {
        const TXmlNode *names = ChildOf(clause->ChildAt(i), QStringLiteral("exception_name_list"));
        for (int j = 0; names && j < names->ChildCount(); ++j)
            if (ChildText(names->ChildAt(j), QStringLiteral("full_name")).toUpper() == u"OTHERS")
                return true;
    }
    return false;
}

bool TOracleToPostGre::FailsClean(TXmlElement list, bool changed)
{
    for (const TXmlNode *node = ChildOf(list, QStringLiteral("statement")); node;
         node = node->NextSibling()) {
        const QString type = GetNodeAttribute(node, QStringLiteral("type"));
        // Nothing that can raise may run once a change is made.
        const bool canRaise =
            type != u"sst_nullstmt" && !(type == u"sst_returnstmt" && ReturnsAsIs(node));
        if (changed && canRaise)
            return false;
        if (!StatementChangesData(node))
            continue;
        if (!ChangesAtomically(node))
            return false;
        changed = true;
    }
    return true;
}

void TOracleToPostGre::RecordRoutineEffect(TXmlElement routine)
{
    const QString name = RoutineKey(FCurrentFunctionName);
    const TXmlNode *declarations = routine->Child(QStringLiteral("declaration_section"));
    const TXmlNode *body = routine->Child(QStringLiteral("body_statement_list"));
    const TXmlNode *handlers = routine->Child(QStringLiteral("exception_clause"));
    // What its declarations and handlers change counts as well: it stays when the error goes on
    // to the caller.
    const bool declarationsChange = ChangesData(declarations);
    if (!declarationsChange && !ChangesData(body) && !ChangesData(handlers)) {
        FUnchangingRoutines.insert(name);
        FChangingRoutines.remove(name);
        FCleanRoutines.remove(name);
        return;
    }
    FChangingRoutines.insert(name);
    // Either the body fails before any of its changes, and a handler runs after a failure that
    // left nothing, to leave nothing itself when it fails; or WHEN OTHERS catches whatever the
    // body raises after a change, and no handler raises.
    // A change in the declarations is followed by the body.
    const bool bodyClean = !declarationsChange && FailsClean(body, false);
    bool clean = bodyClean || (!declarationsChange && CatchesOthers(handlers));
    for (int i = 0; clean && handlers && i < handlers->ChildCount(); ++i)
        if (handlers->ChildAt(i)->Name() == u"exception_handler")
            clean = FailsClean(handlers->ChildAt(i)->Child(QStringLiteral("statement_list")),
                               !bodyClean);
    if (clean)
        FCleanRoutines.insert(name);
    else
        FCleanRoutines.remove(name);
}

namespace {

// Every routine with a body under the element, a package's and a block's included, by name.
void CollectRoutines(TXmlElement node, QList<std::pair<QString, TXmlElement>> &out)
{
    for (int i = 0; node && i < node->ChildCount(); ++i) {
        const TXmlNode *child = node->ChildAt(i);
        for (const QString &kind : {QStringLiteral("function"), QStringLiteral("procedure")})
            if (child->Name() == kind + QStringLiteral("_specification_statement") &&
                child->Child(QStringLiteral("body_statement_list")))
                out.append(
                    {ChildText(child, kind + QStringLiteral("_name"), QStringLiteral("full_name"))
                         .remove(u'"'),
                     child});
        CollectRoutines(child, out);
    }
}

} // namespace

void TOracleToPostGre::RecordRoutineEffects(TXmlElement root)
{
    QList<std::pair<QString, TXmlElement>> routines;
    CollectRoutines(root, routines);
    // Each starts as changing data and failing after it, and each round proves what the
    // previous rounds allow, whatever order the source defines them in: a routine only ever
    // moves on from changing to clean or changing nothing, so a round that moves none ends the
    // walk.
    for (const auto &[name, node] : std::as_const(routines)) {
        RecordSignature(name, node);
        const QString key = RoutineKey(name);
        FUnchangingRoutines.remove(key);
        FCleanRoutines.remove(key);
        FChangingRoutines.insert(key);
    }
    // Each move adds to this measure, which 2 * routines bounds.
    const auto proven = [this] { return 2 * FUnchangingRoutines.size() + FCleanRoutines.size(); };
    for (qsizetype round = 0; round <= 2 * routines.size(); ++round) {
        const qsizetype before = proven();
        for (const auto &[name, node] : std::as_const(routines)) {
            const TFlagScope<QString> current(FCurrentFunctionName, name);
            RecordRoutineEffect(node);
        }
        if (proven() == before)
            break;
    }
}

void TOracleToPostGre::WarnLostWork(TXmlElement statement)
{
    const QString type = GetNodeAttribute(statement, QStringLiteral("type"));
    // Oracle undoes a failed DML statement whole, with what the functions it calls changed.
    if (IsDml(type))
        return;
    QStringList calls = ChangingCalls(statement);
    // A nested block's declarations run in its sub-block, in none of their own: a later one
    // failing would undo what a call in an earlier one changed.
    bool declared = false;
    for (const TXmlNode *declaration =
             ChildOf(ChildOf(ChildOf(statement, QStringLiteral("plsql_block_statement")),
                             QStringLiteral("declare_section")),
                     QStringLiteral("statement"));
         declaration; declaration = declaration->NextSibling())
        for (const QString &call : ChangingCalls(declaration))
            if (!calls.contains(call)) {
                calls << call;
                declared = true;
            }
    const TStatementLineScope lineScope(FStatementLine, statement);
    // Oracle keeps what a routine changed before an error it lets out; the statement's sub-block
    // would undo it.
    for (const QString &call : std::as_const(calls)) {
        if (!FCleanRoutines.contains(call))
            WarnNotTranslated(QStringLiteral("apelul ") + call +
                              QStringLiteral(" intr-un bloc cu handler (ce schimba rutina "
                                             "inainte de o eroare a ei s-ar anula)"));
        else if (calls.size() > 1 || declared || !CallIsLastStep(statement, call))
            WarnNotTranslated(
                QStringLiteral("apelul ") + call +
                QStringLiteral(" urmat de un pas ce poate esua, intr-un bloc cu handler (ce "
                               "schimba rutina s-ar anula la o eroare de dupa apel)"));
    }
}

void TOracleToPostGre::WarnChangingCallInQuery(TXmlElement statement)
{
    if (!RunsAsQuery(GetNodeAttribute(statement, QStringLiteral("type"))))
        return;
    for (const QString &call : ChangingCalls(statement, true))
        WarnNotTranslated(QStringLiteral("functia ") + call +
                          QStringLiteral(", care schimba date, intr-o interogare (Oracle o "
                                         "refuza: ORA-14551)"));
}
