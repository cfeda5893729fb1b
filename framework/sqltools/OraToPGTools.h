#pragma once
// The translator of Oracle SQL and PL/SQL into PostgreSQL. It parses nothing itself: the
// parser agent (docs/formats/parser-exchange.md) turns the source into an XML parse tree
// (docs/formats/parser-xml.md), and the translator walks that tree statement by statement,
// writing two parallel line lists: the Oracle text as it reads it back, and the PostgreSQL
// text. An element it does not handle gives empty text or a "--<type>" line, never an error.
//
// The methods spread over the sources beside this header: OraToPGTools.cpp (life, exchange,
// tree helpers), OraToPGTables.cpp (the tables and their lookups), OraToPGWalk.cpp (the
// statement walk and its builders), OraToPGMaps.cpp (types, names and calls), OraToPGExpr.cpp
// (expressions), OraToPGConversions.cpp (Oracle's implicit conversions), OraToPGQuery.cpp
// (queries), OraToPGStmt.cpp (statement handlers), OraToPGMerge.cpp (MERGE), OraToPGRoutines.cpp
// (functions, procedures and views) and OraToPGPackages.cpp (packages and their globals) and
// OraToPGHarvest.cpp (the catalogue harvest).

#include "platform/rtl/Strings.h"
#include "platform/rtl/XmlDocument.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class TComponent;
class TControl;
class TKvxDBMemTable;
struct TOraQueryClauses;

// The exchange folder the translator and the parser agent share.
extern QString g_OraToPGServerFolder;
// The numbers of the two registered window messages; 0 until RegisterOraToPGMessages.
extern unsigned g_OraToPGGetInputMessage;
extern unsigned g_OraToPGSetOutputMessage;
void RegisterOraToPGMessages();

// The clock of the exchange's waits: a monotonic tick in milliseconds and a sleep. Tests put
// their own in place to run a ten-second wait without waiting.
struct TOraToPGClock
{
    std::function<uint64_t()> Tick;
    std::function<void(unsigned milliseconds)> Sleep;
};
TOraToPGClock &OraToPGClock();
// Puts the real tick and sleep back.
void ResetOraToPGClock();

// An Oracle text and its PostgreSQL text.
struct TStringResult
{
    QString Ora;
    QString PG;
    void Append(const TStringResult &other)
    {
        Ora += other.Ora;
        PG += other.PG;
    }
    void Append(const QString &both)
    {
        Ora += both;
        PG += both;
    }
};

// The reply of the parser, held until XmlToPostgres parses it and while its tree is walked.
// Xml holds its UTF-8 bytes (after a byte-order mark, when the agent wrote one) and the tree
// reads them in place. A reply runs to tens of megabytes: its buffer goes back to the process's
// spare when the reply is done with, and the next exchange reads into it.
struct TOraXmlDoc
{
    TOraXmlDoc() = default;
    ~TOraXmlDoc();
    TOraXmlDoc(const TOraXmlDoc &) = delete;
    TOraXmlDoc &operator=(const TOraXmlDoc &) = delete;

    // The reply's text, without the byte-order mark.
    QByteArrayView Text() const;

    QByteArray Xml;
    TXmlDocument Document;
};

using TXmlElement = const TXmlNode *;

class TOracleToPostGre
{
public:
    explicit TOracleToPostGre(TComponent *AOwner);
    ~TOracleToPostGre();
    TOracleToPostGre(const TOracleToPostGre &) = delete;
    TOracleToPostGre &operator=(const TOracleToPostGre &) = delete;

    // Hands the source to the parser agent; true when FXmlDoc holds its reply.
    bool OracleToXmlByClipBoard(TStrings *OraSql, bool isPGSyntax);
    // Parses FXmlDoc and appends the translation of every statement; raises what the parse or
    // a handler raises.
    bool XmlToPostgres();
    // Converts one package: the header's and the body's sources, one line per item,
    // are handed over (each list is freed once its exchange is done, the caller's pointer left
    // null; a rejected header leaves the body to the caller). FPGOutput then holds the
    // setters and getters of the package's globals followed by the body's translation.
    bool OraPackageToPGFunctions(const QString &PackageName, const QString &SkemaMartorOracle,
                                 std::unique_ptr<TStringList> &PackageBlock,
                                 std::unique_ptr<TStringList> &PackageBody);
    // The catalogue harvest (OraToPGHarvest.cpp): every package, function and procedure of an
    // Oracle schema (database DataBaseOra) walked so that FFunctii knows them; aGauge, when
    // set, shows the progress. False, with the notice shown, on any error.
    bool GetInfoFunctiiKXQ(const QString &SkemaMartor, const QString &ParolaMartor);

    // The tables and their lookups. Both lookups leave the found row current.
    void CreazaTabelaFunctii();
    void CreazaTabelaVarGlobale();
    void FreeTabeleAnaliza();
    bool FindTranslatedFunction(TStringResult &name, int &PGParams, QString &TipObiect);
    bool FindPackageGlobal(const QString &name, QString &TipData, QString &package);

    // The statement walk and the statements it handles itself.
    void ParcurgeStatements(TXmlElement aNode);
    void PerformStmt(TXmlElement aNode, bool inCreatePackageBody);
    void PerformBasicStmt(TXmlElement aNode);
    void PerformAsignment(TXmlElement aNode);
    void PerformTableTypeDecl(TXmlElement aNode);
    void PerformVarDecl(TXmlElement aNode, bool inCreatePackageBody);
    TStringResult GetUpdateExpression(TXmlElement aNode);
    TStringResult GetDeleteExpression(TXmlElement aNode);
    TStringResult GetInsertExpression(TXmlElement aNode);
    // The WHERE condition of an UPDATE or DELETE (CURRENT OF included); a ROWNUM in the
    // statement is reported.
    TStringResult GetDmlCondition(TXmlElement aNode, const QString &statement);
    int GetIndexOf(const QString &word) const;
    void RetypeDeclaredVariable(const QString &name, const QString &pgType);
    // The PostgreSQL type of a declared local or global.
    QString DeclaredPGType(const QString &oracleType) const;

    // Packages, routines and views.
    void PerformCreatePackage(TXmlElement aNode);
    void PerformCreateFunction(TXmlElement aNode);
    void PerformCreateProcedure(TXmlElement aNode);
    void PerformCreateView(TXmlElement aNode);
    // The statement handlers (OraToPGStmt.cpp).
    void PerformForAllStmt(TXmlElement aNode);
    void PerformCloseStmt(TXmlElement aNode);
    void PerformExitStmt(TXmlElement aNode);
    void PerformMergeStmt(TXmlElement aNode);
    void PerformBlockWithLabelStmt(TXmlElement aNode);
    void PerformOpenForStmt(TXmlElement aNode);
    void PerformExecuteImmediateStmt(TXmlElement aNode);
    void PerformReturnStmt(TXmlElement aNode);
    void PerformIfStmt(TXmlElement aNode);
    void PerformLoopStmt(TXmlElement aNode);
    void PerformSelectStmt(TXmlElement aNode);
    void PerformInsertStmt(TXmlElement aNode);
    void PerformUpdateStmt(TXmlElement aNode);
    void PerformDeleteStmt(TXmlElement aNode);
    void PerformFetchStmt(TXmlElement aNode);
    void PerformNumericForLoop(TXmlElement aNode);
    void PerformCursorDeclaration(TXmlElement aNode);
    void PerformOpenCursorDeclaration(TXmlElement aNode);
    void PerformCaseStmt(TXmlElement aNode);
    void PerformRaise(TXmlElement aNode);
    // An exception the source declares: PostgreSQL knows it by a SQLSTATE of its own, which its
    // RAISE raises and its handlers name.
    void PerformExceptionDecl(TXmlElement aNode);
    // The SQLSTATE of a declared exception (by its last name part, any case); empty for any
    // other name. Two names of one SQLSTATE are reported at the second's declaration.
    QString UserExceptionState(const QString &name) const;
    QHash<QString, QString> FUserExceptions;
    // " USING args" of dynamic SQL; the statement, when written as one literal, gets its
    // placeholders numbered as PostgreSQL binds them (otherwise it is reported).
    TStringResult GetUsingClause(TXmlElement usingList, TXmlElement dynamicSql,
                                 TStringResult &statement);
    // "(args)" of a cursor's OPEN or loop; empty without arguments.
    TStringResult CursorArguments(TXmlElement args);
    // A BULK COLLECT INTO is reported: PL/pgSQL has no collections to fill.
    void WarnBulkCollect(TXmlElement intoList);
    // Dynamic SQL runs on PostgreSQL as written: only a literal text of words both dialects
    // read alike passes; anything else is reported.
    void WarnDynamicSql(TXmlElement dynamicSql, bool hasUsing);
    // " RETURNING values INTO targets" of an INSERT, UPDATE or DELETE.
    TStringResult GetReturningClause(TXmlElement aNode);
    // MERGE (OraToPGMerge.cpp): writes its lines straight into the outputs; the pair stays
    // empty.
    TStringResult AnalizaMerge(TXmlElement aNode);
    TStringResult GetMergeInsert(TXmlElement aNode, const QString &aliasTarget);
    TStringResult GetMergeUpdate(TXmlElement aNode, const QString &aliasTarget);

    // Expressions (OraToPGExpr.cpp). Each rule takes the element that carries "expr_type".
    TStringResult GetInfoExpresie(TXmlElement aNode, bool isUpdateSet);
    TStringResult GetInfoDinExpresieBinara(TXmlElement aNode, const QString &defaultOp,
                                           bool isUpdateSet);
    TStringResult GetInfoDinAssignment(TXmlElement aNode, bool isUpdateSet);
    TStringResult GetInfoColoanaSimpla(TXmlElement aNode, QString &ObjType, bool isUpdateSet);
    TStringResult GetExpresieIntreparanteze(TXmlElement aNode, bool isUpdateSet);
    TStringResult GetInfoDinUnaryExpr(TXmlElement aNode, const QString &Expresie);
    TStringResult GetComparareSimpla(TXmlElement aNode);
    TStringResult GetInfoConstantaSimpla(TXmlElement aNode);
    TStringResult GetInfoDinExpresieLogica(TXmlElement aNode);
    TStringResult GetInfoDinExpresie_IN(TXmlElement aNode);
    TStringResult GetInfoDinExpresie_Lista(TXmlElement aNode);
    TStringResult GetInfoDinExpresieSimpleToken(TXmlElement aNode);
    TStringResult GetInfoDinExpresieNull(TXmlElement aNode);
    TStringResult GetInfoDinExpresieLike(TXmlElement aNode);
    TStringResult GetInfoDinExpresieBetween(TXmlElement aNode);
    TStringResult GetInfoDinExpresieExists(TXmlElement aNode);
    TStringResult GetInfoDinFunctie(TXmlElement aNode);
    TStringResult GetInfoDinCase(TXmlElement aNode);
    // "lower..upper" of a bounds_clause.
    TStringResult GetInfoDinBoundClause(TXmlElement aNode);
    // True and the setting's read when the PostgreSQL name is a getter of a package global.
    bool TranslatePackageGetterCall(const QString &pgName, QString &read);
    // The read of a package setting as the global's type (a number, a moment, a CHAR with its
    // blanks); one of a global this package declares with a default reads as its getters do,
    // the default when unset or emptied.
    QString PackageSettingRead(const QString &package, const QString &variable,
                               const QString &oracleType);

    // Queries (OraToPGQuery.cpp).
    TStringResult AnalizaSelect(TXmlElement aNode);
    // A query inside an expression (EXISTS, IN, a scalar sub-query): always in parentheses.
    TStringResult ParenthesisedQuery(TXmlElement aNode);
    // withParentheses false leaves out the query's own brackets, which its caller writes.
    TStringResult GetQueryExpression(TXmlElement aNode, bool withParentheses = true);
    TStringResult GetWithExpression(TXmlElement aNode);
    void GetQuerySpecification(TXmlElement aNode, bool parenthesised, QStringList &ora,
                               QStringList &pg);
    void GetSetQueryExpression(TXmlElement aNode, bool parenthesised, QStringList &ora,
                               QStringList &pg);
    void WriteQuerySpecification(TXmlElement aNode, const TOraQueryClauses &c, bool parenthesised,
                                 QStringList &ora, QStringList &pg);
    // One item of a FROM list by its "type"; the column catalogue is renamed in a top-level one.
    TStringResult GetFromItem(TXmlElement aNode, bool catalogueRewrite);
    TStringResult GetJoinedTable(TXmlElement aNode);
    // A WHERE or join condition; a ROWNUM bound among the terms of its top-level AND chain
    // leaves the PostgreSQL condition for limit.
    TStringResult TranslateRownumCondition(TXmlElement aNode, QString &limit);
    // The old-style outer joins of a query block as ANSI joins: each table whose columns a term
    // of the WHERE marks (+) is LEFT JOINed after the tables those terms read, with the terms in
    // its ON; c gets the FROM and the WHERE's other terms. False, with the shape reported, where
    // the marks have no ANSI form.
    bool PlaceOuterJoins(TXmlElement fromClause, TXmlElement condition, TOraQueryClauses &c);
    // True while the WHERE of a block whose outer joins are placed (or reported) is translated.
    bool FOuterJoinsPlaced = false;
    // The next alias of a sub-query written without one: A_PG ... Z_PG, AA_PG, AB_PG, ...
    QString NextGeneratedAlias();

    // Types, names and calls.
    TStringResult TranslateFunctionCall(TXmlElement E, bool isStatement, QString &type,
                                        QString &builtIn, QString &aggregateType);
    // A built-in that a rule or a helper function writes with Oracle's semantics
    // (OraToPGBuiltins.cpp), or a form of one that is reported; false leaves the call as the
    // maps wrote it.
    bool TranslateOracleBuiltin(const QString &name, const QStringList &args, TXmlElement call,
                                TStringResult &result);
    TStringResult TranslateKeepDenseRank(TXmlElement F, const TStringResult &call);
    TStringResult TranslateAnalyticClause(TXmlElement over, bool afterKeep,
                                          const TStringResult &call);
    // "key order, key order, ..." of an order_by_clause's items ("none" as no order).
    TStringResult GetOrderByItems(TXmlElement O);

    // Tree reading.
    TStringResult GetAliasClause(TXmlElement aNode);
    TStringResult GetTableReference(TXmlElement aNode, QString &alias);
    TStringResult GetCondition(TXmlElement aNode);

    bool inAnalizaElementLeft = false;
    bool inGetInfoFunctiiKXQ = false;
    bool inGetInfoVarGlobale = false;
    // True while the select list of the query block being written is translated: a ROWNUM
    // there is the row's number, not a bound.
    bool FInSelectList = false;
    bool FisPackageBody = false;
    int32_t FLastAlias = 0;
    // How many anonymous blocks enclose the statement being walked: their declarations are
    // locals, never package globals.
    int FBlockDepth = 0;
    // The LIMIT a join condition's ROWNUM bound leaves for the query being written.
    QString FPendingJoinLimit;
    std::unique_ptr<TStringList> FIntoVarGlobale;
    std::unique_ptr<TStringList> FCursoareLoop;
    std::unique_ptr<TStringList> FPGOutput_Analiza;
    QString FPackageName;
    QString FCurrentFunctionName;
    // The upper-cased names of the current routine's parameters and local declarations: such a
    // name, unqualified, is never a package global.
    QSet<QString> FRoutineLocals;
    // The Oracle types of the current routine's parameters and locals, by upper-cased name.
    QHash<QString, QString> FRoutineLocalTypes;
    std::unique_ptr<TKvxDBMemTable> FFunctiiSet;
    std::unique_ptr<TKvxDBMemTable> FVarGlobale;

    std::unique_ptr<TStringList> ListaFunctii;
    std::unique_ptr<TStringList> FOraOutput;
    std::unique_ptr<TStringList> FPGOutput;
    std::unique_ptr<TKvxDBMemTable> FFunctii;
    QPointer<TControl> aGauge;
    std::shared_ptr<TOraXmlDoc> FXmlDoc;
    bool XMLEronat = false;
    // What the translation leaves in a form PostgreSQL rejects or runs otherwise than Oracle
    // (FORALL, collection types, cursor attributes, built-ins without a counterpart, ...): one
    // entry per construct and source line, each also written as a comment line in FPGOutput.
    QStringList FWarnings;
    // The source line of the statement being translated; empty when the tree gives none.
    QString FStatementLine;
    // Records the construct as not translated, once per construct and line.
    void WarnNotTranslated(const QString &construct);
    // A call of a name the functions table does not know: reported unless PostgreSQL has a
    // built-in of that name that reads as Oracle's.
    void WarnUnknownRoutine(const QString &name);
    // Oracle's type of a value where it is a moment: a DATE, a TIMESTAMP (of any precision), a
    // TIMESTAMP WITH TIME ZONE; None for a value known to be no moment (a number, a text, an
    // interval), Unknown where only the server knows the type (a column of a table not known, a
    // call of a routine not known).
    enum class TMoment { None, Date, Timestamp, TimestampTz, Unknown };
    static bool IsMoment(TMoment kind)
    {
        return kind == TMoment::Date || kind == TMoment::Timestamp || kind == TMoment::TimestampTz;
    }
    // True when the expression is a number whatever the values it reads (OraToPGExpr.cpp).
    bool IsKnownNumber(TXmlElement aNode);
    // What an operand is where Oracle converts text to a number (OraToPGConversions.cpp): a
    // number, a text (a literal apart: PostgreSQL reads a literal as the other side's type), a
    // moment, NULL, another known type, or a type only the server knows.
    enum class TOperand { Number, Text, TextLiteral, Moment, Null, Other, Unknown };
    TOperand OperandKind(TXmlElement aNode);
    // The PostgreSQL operand of "*" or "/": a value not known to be a number goes through
    // kxq_num, which reads a text as Oracle converts it and passes a number on.
    QString NumberOperand(TXmlElement aNode, const QString &pg);
    // The two sides of a comparison as Oracle compares them: a text with a number as a number
    // (kxq_num; kxq_text_as where the other side's type is known only at run time), a CHAR with
    // a text that is no literal with its blanks (kxq_char).
    void ComparedOperands(TXmlElement first, TXmlElement second, QString &left, QString &right);
    // The one classifier of moments (OraToPGConversions.cpp), for date arithmetic and for the
    // conversions alike: a name by its declaration (local, parameter, global, column of a known
    // table, field of a table's %ROWTYPE record, %TYPE), SYSDATE and its kin, the built-ins that
    // give moments, CAST, a routine of the source by its result, days added to a moment (a DATE).
    TMoment OracleMoment(TXmlElement aNode);
    // CAST(value AS type): Oracle's conversion into the type, then the type's size.
    QString CastTo(const QString &oracleType, TXmlElement aNode, const QString &pg);
    // The fractional digits Oracle writes a TIMESTAMP's value with (its type's precision): 6
    // where the expression names none, 9 for TO_TIMESTAMP.
    int FractionDigits(TXmlElement aNode);
    // A value where Oracle converts it to text without a format: a known DATE, TIMESTAMP or
    // TIMESTAMP WITH TIME ZONE by the session's format (kxq_date_text, kxq_timestamp_text,
    // kxq_timestamp_tz_text), anything else by OracleText, whose helper refuses a moment without
    // a zone of unknown type.
    QString TextOf(TXmlElement aNode, const QString &pg);
    // A value going into a DATE local: a text read by the session's format (kxq_date), a moment
    // or NULL as it is.
    QString DateOf(TXmlElement aNode, const QString &pg);
    // A value going into a local, a default or a result of the declared Oracle type: a text
    // takes it as TextOf writes it (a number as Oracle writes it, no empty text), a DATE as
    // DateOf reads it; any other type takes it as it is.
    QString ConvertedTo(const QString &oracleType, TXmlElement aNode, const QString &pg);
    // Oracle's type class of a value where a built-in that chooses among its arguments
    // converts them (OraToPGConversions.cpp), from the tree or else from the PostgreSQL text of
    // a literal; Unknown where only the server knows it.
    enum class TValueClass { Number, Text, Date, Timestamp, Null, Unknown };
    TValueClass ValueClass(TXmlElement aNode, const QString &pg = {});
    // A value converted to the type of a model value, as DECODE, NVL, NVL2, GREATEST and LEAST
    // convert: to a number by kxq_num, to a text by TextOf, to a DATE by DateOf; where the
    // model's type is known only to the server, kxq_as chooses there. A conversion Oracle
    // refuses is reported as `what`.
    QString ConvertedLike(TXmlElement model, const QString &modelPg, TXmlElement aNode,
                          const QString &pg, const QString &what);
    // The results of a COALESCE or CASE: Oracle refuses values of different type classes, which
    // PostgreSQL may read as one (a text literal as a number or moment): a mix known here is
    // reported, and a text literal beside a value of unknown type is written as text, so the
    // server refuses the mix as Oracle does.
    void SameClassResults(const QList<TXmlElement> &nodes, QStringList &pgs, const QString &what);
    // True when the expression is a number whose text Oracle writes otherwise than PostgreSQL
    // (a literal with a point or an exponent, arithmetic, a numeric local, parameter or global,
    // a numeric built-in); an integer literal writes alike and is not one.
    bool IsNumberExpression(TXmlElement aNode);
    // True when the value arrives in a column of any type as Oracle's would, as written: known
    // text (a literal, a concatenation, a text local or built-in), NULL, DEFAULT, an integer
    // (written alike), a moment, or no expression at all (a star).
    bool KeepsItsFormInAnyColumn(TXmlElement aNode, const QString &pgValue);
    // The value a column takes: every value not known to keep its form goes through kxq_into,
    // which the server resolves by the column's type and the value's, writing a number as
    // Oracle's text when the column holds text and passing every other value on as it is.
    // Where the column or its table is not known, a number expression is reported and any
    // other value left as written.
    QString ColumnValue(const QString &table, const QString &column, TXmlElement value,
                        const QString &pgValue);
    // The table whose columns an UPDATE's SET assigns; empty outside one.
    QString FSetTable;
    // The columns an INSERT's query fills, until its first query block takes them.
    struct TInsertTarget
    {
        bool Active = false;
        QString Table;
        QStringList Columns;
        // The query is a set operation, whose blocks each fill the columns.
        bool InSetOperation = false;
    };
    TInsertTarget FInsertTarget;
    // Oracle's days added to, taken from or counted between moments (a binary_expr of + or -
    // with at least one moment operand).
    TStringResult DateArithmetic(TXmlElement binary, bool minus, TMoment first, TMoment second);
    // Puts at the head of FPGOutput the CREATE OR REPLACE of every helper function (kxq_char,
    // kxq_substr, ...) the text calls and does not define yet.
    void WriteHelpers();
    // The statements of a block (or routine) and its handlers, between its BEGIN and END. A
    // block whose statements can change data keeps Oracle's statement-level atomicity: each
    // statement runs in a sub-block of its own that records its error (SQLSTATE, message) and
    // leaves the block's statements, so that only the failing statement is undone; the handlers
    // then run on the recorded error, raised again in a block that holds them.
    void WriteHandledBody(TXmlElement body, TXmlElement exceptionClause);
    // The numbers of the protected statement lists being walked, innermost last; 0 for a list
    // whose block's own handler catches in place (it changes no data).
    QList<int> FRegions;
    int FRegionCount = 0;
    // True while the statements walked record their errors in a protected list.
    bool InRegion() const { return !FRegions.isEmpty() && FRegions.last() > 0; }
    // Writes the PostgreSQL lines of one statement; inside a protected list, in a sub-block that
    // records its error there and leaves the list.
    void GuardLines(const std::function<void()> &write);
    // True when a statement under the element sets a package global (an assignment's or a
    // SELECT ... INTO's target): its setting would go back with a block PostgreSQL undoes, where
    // Oracle's package state stays. target: the element is inside such a target.
    bool SetsPackageGlobal(TXmlElement aNode, bool target);
    // True when the source reads SQL%ROWCOUNT, SQL%FOUND or SQL%NOTFOUND: every DML statement
    // of a routine then keeps its row count in kxq_rowcount.
    bool FRowCountRead = false;
    // The cursors whose attributes (c%FOUND, c%NOTFOUND, c%ROWCOUNT, c%ISOPEN) the source
    // reads, in capitals: PL/pgSQL keeps none per cursor, so each such cursor's routine keeps
    // them in locals that OPEN, FETCH, CLOSE and a cursor loop set (CursorState).
    QSet<QString> FCursorAttributesRead;
    // Of those, the cursors the current routine declared, whose state is declared beside
    // them (any block); the routine's others (cursor variables) have theirs at its head. A
    // package's own cursors, which no routine's locals can follow, keep their attributes
    // reported.
    QSet<QString> FCursorStatesDeclared;
    QSet<QString> FPackageCursors;
    // The declaration of the locals that keep a cursor's attributes.
    static QString CursorStateDeclaration(const QString &cursor);
    // The local that holds one attribute of such a cursor: "found", "count" or "open".
    static QString CursorState(const QString &cursor, const char *what);
    // The lines that keep a cursor's attributes after OPEN, FETCH, CLOSE, when its attributes
    // are read.
    void KeepCursorState(const QString &cursor, const QString &statement);
    // True while the statements of an exception handler are walked: SQLCODE and SQLERRM read
    // the error being handled there.
    bool FInHandler = false;
    // True during the first pass over a file, which records its routines' heads only.
    bool FHeadsOnly = false;
    // The Oracle type the current function returns; empty in a procedure.
    QString FCurrentReturnType;
    // By the upper-cased PostgreSQL name of a routine of the file or package: how many leading
    // parameters a call fills with NULL; the rest have defaults PostgreSQL fills itself.
    QHash<QString, int> FFilledParams;
    // How many leading parameters a call of the routine fills, from the file's routines or the
    // functions table's current row (PGFilled); where neither knows and the call leaves out
    // arguments, the call is reported, since the NULL fill would stand for unknown defaults.
    int FilledParams(const QString &pgName, int rowFilled, const QString &call, int paramCount,
                     const QString &kind);
    // The current row's PGFilled; -1 when not known.
    int CurrentRowFilled() const;
    // The upper-cased names of the source's routines whose bodies and handlers change no data
    // (package globals included), of those that may, and of those among the latter that leave
    // none of their changes behind when they fail: once they change, nothing that can raise
    // runs, so undoing a failed call of one undoes no more than Oracle does.
    QSet<QString> FUnchangingRoutines;
    QSet<QString> FChangingRoutines;
    QSet<QString> FCleanRoutines;
    // Records under the current routine's name which of the three it is.
    void RecordRoutineEffect(TXmlElement routine);
    // Records every routine of the tree, before it is walked.
    void RecordRoutineEffects(TXmlElement root);
    // A routine's name as the sets above hold it: upper-cased, without quotes or the name of the
    // package being converted.
    QString RoutineKey(const QString &name) const;
    // The routines that may change data which the statement calls itself, not in the
    // statements it holds: a call statement's routine, and the functions its expressions call
    // (built-ins and routines known to change nothing aside). queriesOnly: only the source's
    // routines known to change data, called inside a query.
    QStringList ChangingCalls(TXmlElement statement, bool queriesOnly = false) const;
    // True when a statement under the element (or the statement itself) can change data: DML,
    // dynamic SQL, a package global set, a call of a routine that may change data.
    bool ChangesData(TXmlElement aNode);
    bool StatementChangesData(TXmlElement statement);
    // True when the statement, failing, leaves none of its changes: a DML statement, a global
    // set, the call of a routine that fails clean as the statement's last step.
    bool ChangesAtomically(TXmlElement statement);
    // True when the statement's call of the routine is what it runs last: a call statement
    // whose OUT arguments take what the parameters hold, the whole value of an assignment to a
    // local or of a RETURN that takes the function's type as it is.
    bool CallIsLastStep(TXmlElement statement, const QString &call);
    // Each routine's result type and its parameters' modes and types, upper-cased.
    struct TRoutineSignature
    {
        QString Returns;
        QList<std::pair<QString, QString>> Parameters;
    };
    QHash<QString, TRoutineSignature> FRoutineSignatures;
    void RecordSignature(const QString &name, TXmlElement routine);
    // True when the list, failing, leaves none of its changes: each change is atomic and
    // nothing that can raise runs after the first. changed: a change is already made.
    bool FailsClean(TXmlElement list, bool changed);
    // True when a handler of the exception clause is WHEN OTHERS.
    static bool CatchesOthers(TXmlElement clause);
    // Reports a statement of a protected list whose sub-block would undo more than Oracle does
    // when it fails: the call of a routine that can fail after its own changes, or a call that
    // is not the statement's last step.
    void WarnLostWork(TXmlElement statement);
    // Reports a query that calls a routine of the source that changes data, which Oracle
    // refuses to run.
    void WarnChangingCallInQuery(TXmlElement statement);
    // The routines of a file are known to its calls, as a package's own are: one pass over the
    // routines' heads records them before the walk.
    void RecordFileRoutines(TXmlElement root);
    // The tables the translator knows (OraToPGCatalogue.cpp), from the CREATE TABLE statements
    // of the sources it is given: by upper-cased name, with and without its schema, each column
    // (upper-cased) with its Oracle type in order.
    QHash<QString, QList<std::pair<QString, QString>>> FTables;
    void RecordTable(TXmlElement aNode);
    // Records the tables of the parsed source (FXmlDoc), translating nothing.
    void RecordTables();
    // A CREATE TABLE of the source: recorded, and written with its columns' types mapped.
    void PerformCreateTable(TXmlElement aNode);
    // The upper-cased tables of the SQL statements being translated, the innermost statement's
    // last; an empty name stands for a FROM item whose columns are not known (a sub-query).
    QList<QStringList> FSqlScopes;
    enum class TColumnLookup { Column, NotColumn, Unknown };
    // Whether an unqualified name inside SQL is a column of the statements' tables (its type
    // then comes back), is none, or may be one of a table whose columns are not known.
    TColumnLookup LookupColumn(const QString &name, QString &type) const;
    // The Oracle type a name reads as here: a column of the statements' tables, else a local,
    // parameter or package global, a field of a table's %ROWTYPE record; %TYPE resolved to the
    // type it names. Empty when none declares it.
    QString NameType(const QString &name);
    // The same without the columns: the type of what a name declared in PL/SQL holds (an INTO
    // or a FETCH target).
    QString DeclaredType(const QString &name);
    // True when the expression is a CHAR (a column, local or global): PostgreSQL compares it as
    // Oracle does with a literal or another CHAR, and drops its blanks as text.
    bool IsCharOperand(TXmlElement aNode);
    // Reports a name in SQL that is a global or routine unless a table whose columns are not
    // known has a column of that name.
    void WarnNameNotKnown(const QString &name, const QString &what);
    // The MERGE being translated: its target and source tables (upper-cased; an empty source
    // for a sub-query) and the record its loop reads the source's row into. A source column
    // named alone is read from that record, where the loop's UPDATE and INSERT would look for
    // it among the target's columns.
    struct TMergeTables
    {
        QString Target;
        QString Source;
        QString Record;
    };
    TMergeTables FMerge;
    // True when the table the translator knows has the column (upper-cased names).
    bool HasColumn(const QString &table, const QString &column) const;
    // The Oracle type of a column of a table the translator knows; empty when not known.
    QString ColumnType(const QString &table, const QString &column) const;
    // The query of each cursor the source declares, by upper-cased name: a FETCH reads the type
    // of what it gives.
    QHash<QString, TXmlElement> FCursorQueries;
    // The sequences whose NEXTVAL the current statement already took, with the element that
    // took it: every other NEXTVAL of the statement reads the same number, as in Oracle.
    QHash<QString, TXmlElement> FStatementNextval;
    QString ParolaOra;
    QString SkemaOra;
    QString SkemaOraMartor;
    QString DataBaseOra;

private:
    // The functions of a package's globals (OraToPGPackages.cpp): the setter "SET" + global and
    // the getters named as the global and "GET" + global, unless the package has its own.
    void GeneratePackageSetters();
    void GeneratePackageGetters();
    void GeneratePackageSetter(const QString &function, const QString &variable,
                               const QString &oracleType);
    void GeneratePackageGetter(const QString &function, const QString &variable,
                               const QString &oracleType, const QString &initial);
    // Whether a generated function is written, and whether its row is added, by the lookup of
    // its name in the functions table.
    enum class TGenerated { Skip, CodeOnly, CodeAndRow };
    TGenerated LookupGenerated(const QString &function);
    // One row of the functions table: a routine the harvest met (InOracle, with the OUT
    // parameters of a procedure) or a generated setter or getter (with its global).
    struct TFunctionRow
    {
        QString Name;
        int OraParams = 0;
        int PGParams = 0;
        QString Kind;
        bool InOracle = false;
        QString Variable;
        QString OracleType;
        QString OutParams;
        // How many leading PostgreSQL parameters a call fills; the rest have defaults.
        int Filled = 0;
    };
    void AddFunctionRow(const TFunctionRow &row);
    // A statement whose handler is not written yet leaves its mark, as an unknown one does.
    void WriteStatementMark(TXmlElement aNode);
    // A routine's or a block's declarations; a routine declared among them is reported.
    void WalkLocalDeclarations(TXmlElement section);
    // Every handler of an exception_clause with every name it catches (nothing without one);
    // true when one of them catches OTHERS.
    bool WriteExceptionHandlers(TXmlElement clause);
    // A cursor FOR loop with its query and statements.
    void WriteCursorLoop(TXmlElement loop);
    // Routines (OraToPGRoutines.cpp): one parameter's texts, the PostgreSQL mode given; a
    // parameter after one with a default gets "default NULL" on the PostgreSQL side.
    TStringResult GetParameterText(TXmlElement aNode, const QString &pgMode, bool &defaultSeen);
    // The PostgreSQL name, with the package's prefix (then also listed in ListaFunctii).
    QString RoutinePGName(const QString &name);
    // The routine's row of the functions table while the harvest runs.
    void AddHarvestRow(const QString &name, int oraParams, int pgParams, const QString &kind,
                       const QString &outParams, int filled);
    // "$BODY$", the declarations and the body with its handlers; the indexes of "$BODY$" and
    // "DECLARE" come back.
    void WriteRoutineBody(TXmlElement aNode, int &bodyHead, int &declare);
    // Empties the routine's lists and restarts the generated aliases.
    void StartRoutine();
    // The RECORD and INTO locals inserted after DECLARE, then the closing lines.
    void FinishRoutine(int bodyHead, int declare);
    // One line to each output; a pair's texts with the suffix.
    void AddLines(const QString &ora, const QString &pg);
    void AddLines(const TStringResult &pair, const QString &suffix = {});
};

// Appends to list every piece of text before each separator, then the rest when not empty.
void SplitText(const QString &text, QChar separator, TStrings *list);
QStringList SplitText(const QString &text, QChar separator);
QString StripTrailingChar(const QString &text, QChar ch);
QString GetNodeAttribute(TXmlElement aNode, const QString &name);
// The text with the first occurrence of what (in any letter case) replaced.
QString ReplaceFirst(const QString &text, const QString &what, const QString &with);
// The child of that name, null when the element or the child is missing.
const TXmlNode *ChildOf(TXmlElement aNode, const QString &name);
inline const QString OraToPGCrLf = QStringLiteral("\r\n");
QString JoinLines(const QStringList &lines);

// Restores a flag (or another member's value) however the scope ends.
template<class T>
class TFlagScope
{
public:
    TFlagScope(T &flag, T value)
        : FFlag(flag)
        , FOld(flag)
    {
        FFlag = std::move(value);
    }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    T &FFlag;
    T FOld;
};
// Names the element's source line (its "line", when it has one) in what is reported while the
// scope lasts; the outer line comes back however it ends.
class TStatementLineScope
{
public:
    TStatementLineScope(QString &line, TXmlElement element)
        : FLine(line)
        , FOuter(line)
    {
        if (const QString own = GetNodeAttribute(element, QStringLiteral("line")); !own.isEmpty())
            FLine = own;
    }
    ~TStatementLineScope() { FLine = FOuter; }
    TStatementLineScope(const TStatementLineScope &) = delete;
    TStatementLineScope &operator=(const TStatementLineScope &) = delete;

private:
    QString &FLine;
    const QString FOuter;
};
// The tables of one SQL statement, in scope while it is translated.
class TSqlScope
{
public:
    TSqlScope(QList<QStringList> &scopes, const QStringList &tables)
        : FScopes(scopes)
    {
        FScopes.append(tables);
    }
    ~TSqlScope() { FScopes.removeLast(); }
    TSqlScope(const TSqlScope &) = delete;
    TSqlScope &operator=(const TSqlScope &) = delete;

private:
    QList<QStringList> &FScopes;
};
int CountChildNodes(TXmlElement aNode, const QString &name);
// The text of the child's child, empty when either is missing.
// The expression inside any parentheses around it (OraToPGConversions.cpp).
TXmlElement Unparenthesized(TXmlElement aNode);
// The name a simple_object_name_t reads, as written.
QString ReferencedName(TXmlElement aNode);
// The upper-cased name a function_t calls.
QString CalledName(TXmlElement aNode);
// The first argument of a function_t's call, or null.
TXmlElement FirstCallArgument(TXmlElement aNode);
QString ChildText(TXmlElement aNode, const QString &child);
QString ChildText(TXmlElement aNode, const QString &child, const QString &grandChild);

// The terms of the condition's top-level AND chain, also inside brackets when asked.
QList<TXmlElement> AndTerms(TXmlElement condition, bool throughParentheses);
// How many ROWNUM names the element holds outside its sub-queries.
int CountRownum(TXmlElement aNode);
// True and the LIMIT/OFFSET text when the condition is a ROWNUM bound.
bool RownumToLimit(const QString &condition, QString &limit);

// The maps of types, names and built-in calls.
// A declared type with its size: numeric(p,s), varchar(n), char(n), numeric(38,0) for the
// integer types.
QString MapOracleType(const QString &oracleType);
// A parameter's or a function result's type, without a size, which Oracle does not keep there.
QString MapParameterType(const QString &oracleType);
QString NumericTypeOf(const QString &oracleType);
bool IsNumericType(const QString &type, bool &hasScale);
// The type a package global's setting is read as: every number as numeric, a scale included.
QString SettingType(const QString &oracleType);
// The read of the setting ("PKG.V") as that type, the fallback when it was never set or a
// rolled-back transaction left it empty.
QString SettingReadOrDefault(const QString &setting, const QString &oracleType,
                             const QString &fallback);
// The value as the global's declared type takes it (rounded, refused when too long), for its
// setting.
QString TypedSettingValue(const QString &value, const QString &oracleType);
// What a package setting holds for a global set to NULL (set_config would store the empty text,
// which reads as never set), as an SQL expression.
QString PackageNullMark();
// ",value" for set_config: the value as text, NULL as the NULL mark.
QString PackageSettingValue(const QString &value);
QString MapOracleIdentifier(const QString &name);
// The allowlist of built-ins written as PostgreSQL's own, and the built-ins a rule or a helper
// writes with Oracle's semantics; any other built-in is reported (OraToPGMaps.cpp).
const QStringList &ProvenBuiltins();
const QStringList &RewrittenBuiltins();
// True for an Oracle built-in, with or without a PostgreSQL counterpart.
bool IsOracleBuiltin(const QString &upperName);
// A date format model in PostgreSQL's elements (FM held as Oracle holds it); false when an
// element is not one both read alike.
bool OracleDateFormat(const QString &format, QString &pg);
// True when kxq_read_moment reads every element of the Oracle format (FF only where
// `fractions`, as TO_TIMESTAMP's).
bool ReadableDateFormat(const QString &format, bool fractions);
// A number format model (FM, 9, 0, "," and "."), with the form a zero value is written by;
// false for any other.
bool OracleNumberFormat(const QString &format, QString &pg, QString &pgZero);
// Fills the arguments a call leaves out with NULL, up to paramCount, or only up to fillTo when
// the rest have defaults.
QString CompleteCallArgs(const QString &call, int paramCount, const QString &kind,
                         int fillTo = INT32_MAX);
// The value as Oracle converts it to text: a number without leading or trailing zeros, an
// empty text as NULL (kxq_char, a helper WriteHelpers defines).
QString OracleText(const QString &value);
// The CREATE OR REPLACE lines of the helper functions the text calls and does not define.
QStringList HelperDefinitions(const QString &text);
// True when the text is one quoted literal.
bool IsTextLiteral(const QString &text);
// True when the Oracle type holds text.
bool IsTextType(const QString &oracleType);
// The upper-cased tables a FROM item reads (a join's both sides); an empty name for a
// sub-query's.
QStringList TableNamesOf(TXmlElement fromItem);
QString AddAliasAs(const QString &table, const QString &alias);
QString StripAliasFromSet(const QString &assignment, const QString &alias);
// The PostgreSQL side of a call with its arguments finished by the call's name (upper-cased).
QString TranslateBuiltinFunction(const QString &name, const QString &pgCall,
                                 const QStringList &args);
// The top-level pieces of an argument text: commas inside parentheses or quotes do not split.
QStringList SplitTopLevelArgs(const QString &args);
// A call statement of a procedure with OUT parameters selects them into its arguments:
// "kxq_out.<name>, ... INTO <argument>, ..." from position=name pairs; empty when none applies.
QString OutParamsSelectList(const QString &outParams, const QStringList &args);
