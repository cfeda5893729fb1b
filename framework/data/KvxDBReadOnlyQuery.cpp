#include "framework/data/KvxDBReadOnlyQuery.h"

#include "framework/data/KvxDBRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <utility>

namespace {

// The catalogue's STABLE functions a design may call besides casts and operators: they only
// compute (STABLE because the session's time zone, date style or text forms of values go into
// their result). Any other STABLE one of the catalogue (settings, privileges, statistics,
// definitions, a table read by its name) is not on it.
const char *const kStableBuiltIns[] = {
    "to_char",
    "to_date",
    "to_number",
    "to_timestamp",
    "date_trunc",
    "date_part",
    "extract",
    "age",
    "now",
    "timezone",
    "concat",
    "concat_ws",
    "format",
    "textanycat",
    "anytextcat",
    "array_to_string",
    "quote_nullable",
    "make_timestamptz",
    "to_json",
    "to_jsonb",
    "row_to_json",
    "json_build_object",
    "jsonb_build_object",
    "json_agg",
    "jsonb_agg",
    "json_object_agg",
    "jsonb_object_agg",
    "date_bin",
};

// Each object the stored tree of a temporary view names, with what kind it is: a function
// (called, an aggregate, a window function, an operator's own function, a sample method), an
// operator (also of a sort, a grouping or a row comparison), a relation, or a type.
const QString kTreeObjects = QStringLiteral(R"sql(
trees(tree, design) AS (
  SELECT CAST(r.ev_action AS text), c.relname = 'kx_design_check'
  FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class
  WHERE c.relnamespace = pg_my_temp_schema()
    AND c.relname IN ('kx_design_check', 'kx_design_base')),
named(design, what, id) AS (
  SELECT t.design,
         CASE WHEN m[1] = 'relid' THEN 'r'
              WHEN m[1] IN ('opno', 'sortop', 'eqop') THEN 'o'
              WHEN m[1] IN ('resulttype', 'consttype', 'typeid') THEN 't'
              ELSE 'f' END,
         CAST(m[2] AS oid)
  FROM trees t, regexp_matches(t.tree, ':(funcid|aggfnoid|winfnoid|opfuncid|hashfuncid|negfuncid|tsmhandler|relid|opno|sortop|eqop|resulttype|consttype|typeid) (\d+)', 'g') m
  UNION ALL
  SELECT t.design, 'o', CAST(o AS oid)
  FROM trees t, regexp_matches(t.tree, ':opnos \(o ([0-9 ]+)\)', 'g') m,
       string_to_table(m[1], ' ') o),
added AS (
  SELECT what, id FROM named WHERE design AND id <> 0
  EXCEPT SELECT what, id FROM named WHERE NOT design),
own AS (
  SELECT n.oid FROM pg_namespace n
  WHERE (n.nspname = ANY (current_schemas(false))
         AND n.nspname NOT IN ('pg_catalog', 'information_schema'))
     OR n.oid = pg_my_temp_schema()),
runnable AS (
  SELECT p.oid FROM pg_proc p
  WHERE p.provolatile IN ('i', 's') AND p.prokind <> 'p'
    AND has_function_privilege(p.oid, 'EXECUTE')
    AND ((p.pronamespace = CAST('pg_catalog' AS regnamespace)
          AND (p.provolatile = 'i' OR p.proname = ANY (%1)
               OR EXISTS (SELECT 1 FROM pg_cast k WHERE k.castfunc = p.oid)
               OR EXISTS (SELECT 1 FROM pg_operator o
                          WHERE o.oprcode = CAST(p.oid AS regproc)
                            AND o.oprnamespace = p.pronamespace)))
         OR (p.pronamespace IN (SELECT oid FROM own)
             AND NOT EXISTS (
               SELECT 1 FROM pg_aggregate g JOIN pg_proc s ON CAST(s.oid AS regproc) IN
                 (g.aggtransfn, g.aggfinalfn, g.aggcombinefn, g.aggmtransfn, g.aggminvtransfn,
                  g.aggmfinalfn)
               WHERE g.aggfnoid = CAST(p.oid AS regproc) AND s.provolatile = 'v'))))
)sql");

const QString kRefusedObjects = QStringLiteral(R"sql(
SELECT refused FROM (
  SELECT 1 AS rank, 'functia nepermisa ' || CAST(CAST(p.oid AS regprocedure) AS text) AS refused
  FROM added a JOIN pg_proc p ON a.what = 'f' AND p.oid = a.id
  WHERE p.oid NOT IN (SELECT oid FROM runnable)
  UNION ALL
  SELECT 2, 'operatorul nepermis ' || CAST(CAST(o.oid AS regoperator) AS text)
  FROM added a JOIN pg_operator o ON a.what = 'o' AND o.oid = a.id
  WHERE CAST(o.oprcode AS oid) NOT IN (SELECT oid FROM runnable)
     OR NOT (o.oprnamespace = CAST('pg_catalog' AS regnamespace)
             OR o.oprnamespace IN (SELECT oid FROM own))
  UNION ALL
  SELECT 3, 'relatia nepermisa ' || CAST(CAST(c.oid AS regclass) AS text)
  FROM added a JOIN pg_class c ON a.what = 'r' AND c.oid = a.id
  WHERE c.relnamespace NOT IN (SELECT oid FROM own) OR c.relkind NOT IN ('r', 'v', 'm', 'p')
  UNION ALL
  SELECT 4, 'tipul nepermis ' || format_type(t.oid, NULL)
  FROM added a JOIN pg_type t ON a.what = 't' AND t.oid = a.id
  WHERE t.typtype = 'd' AND t.typnamespace <> CAST('pg_catalog' AS regnamespace)
) refusals ORDER BY rank, refused LIMIT 1
)sql");

// The allowlist's query over the two temporary views.
QString RefusedObjectsSQL()
{
    QStringList names;
    for (const char *name : kStableBuiltIns)
        names << u'\'' + QLatin1String(name) + u'\'';
    return QStringLiteral("WITH ") +
           kTreeObjects.arg(QStringLiteral("ARRAY[") + names.join(u',') +
                            QStringLiteral("]::name[]")) +
           kRefusedObjects;
}

// A select as a temporary view that only names it: no column of it is read by name, so two of
// the same name do not stop the server.
QString DesignView(const QString &name, const QString &select)
{
    return QStringLiteral("CREATE TEMPORARY VIEW ") + name +
           QStringLiteral(" AS SELECT 1 AS kx FROM (\r") + select +
           QStringLiteral("\r\n) kx_design");
}

} // namespace

namespace KvxDBReadOnly {

QString AddedObjectRefused(TSQLConnection &connection, const QString &select, const QString &base)
{
    if (!KvxDBRoutines::g_IsPostgreSQL)
        return {};
    // The views are made in a level that is rolled back: nothing of them stays, and a
    // caller's transaction is left as it was.
    connection.StartTransaction();
    QString refused;
    try {
        connection.ExecDirect(DesignView(QStringLiteral("kx_design_check"), select));
        if (!base.isNull())
            connection.ExecDirect(DesignView(QStringLiteral("kx_design_base"), base));
        TSQLQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(RefusedObjectsSQL());
        query.Open();
        if (!query.IsEmpty())
            refused = query.Fields()[0]->AsString();
    } catch (...) {
        try {
            connection.Rollback();
        } catch (...) {
            // The check's own error is the one that matters.
        }
        throw;
    }
    connection.Rollback();
    return refused;
}

} // namespace KvxDBReadOnly

TKvxDBReadOnlyQuery::TKvxDBReadOnlyQuery(TComponent *owner)
    : TKvxDBSQLTable(owner)
{}

void TKvxDBReadOnlyQuery::SetStatementTimeOut(int milliseconds)
{
    FStatementTimeOut = std::max(milliseconds, 0);
}

void TKvxDBReadOnlyQuery::BeginReading()
{
    // The level starts once the open has its connection and its text (DoBeforeOpen): nothing
    // runs on the server before it.
    if (!KvxDBRoutines::g_IsPostgreSQL)
        return;
    CheckConnection().StartTransaction();
    FReading = true;
    try {
        Connection()->ExecDirect(QStringLiteral("SET TRANSACTION READ ONLY"));
        if (FStatementTimeOut > 0) {
            Connection()->ExecDirect(QStringLiteral("SET LOCAL statement_timeout = ") +
                                     QString::number(FStatementTimeOut));
            // The driver gives a session up when an answer takes longer than the session's own
            // limit; a level allowed longer widens that wait while it reads.
            TSQLDriver &driver = Connection()->Driver();
            const int sessionWait = driver.AnswerTimeOut();
            if (sessionWait > 0 && FStatementTimeOut > sessionWait) {
                driver.SetAnswerTimeOut(FStatementTimeOut);
                FSessionAnswerTimeOut = sessionWait;
            }
        }
    } catch (...) {
        EndReading();
        throw;
    }
}

void TKvxDBReadOnlyQuery::EndReading(bool keep)
{
    if (!std::exchange(FReading, false))
        return;
    TSQLConnection *const connection = Connection();
    if (const int sessionWait = std::exchange(FSessionAnswerTimeOut, 0);
        sessionWait > 0 && connection && connection->Connected())
        connection->Driver().SetAnswerTimeOut(sessionWait);
    // A level lost with its session is ended too, so that the connection serves again.
    if (!connection || !(connection->InTransaction() || connection->Lost()))
        return;
    if (keep) {
        connection->Commit();
        return;
    }
    try {
        connection->Rollback();
    } catch (...) {
        // The rows are read, or the open's own error is the one that matters; a session that
        // could not roll back tells the next statement.
    }
}

template<class F>
void TKvxDBReadOnlyQuery::Reading(F step)
{
    try {
        step();
    } catch (const EDBEngineError &error) {
        EndReading();
        // 57014: the statement was cancelled, here by the level's own time-out.
        if (FStatementTimeOut <= 0 || error.SQLState() != QLatin1String("57014"))
            throw;
        throw EDBEngineError(
            QStringLiteral("Citirea a fost oprita dupa %1 secunde, timpul maxim al unei citiri. "
                           "Restrangeti filtrul sau cereti marirea timpului maxim.\n")
                    .arg(QString::number(FStatementTimeOut / 1000.0)) +
                error.Message(),
            error.NativeCode(), error.SQLState(), error.RowIndex());
    } catch (...) {
        EndReading();
        throw;
    }
}

void TKvxDBReadOnlyQuery::CheckDesign(const QString &text)
{
    if (FDesignBase.isNull())
        return;
    const QString refused = KvxDBReadOnly::AddedObjectRefused(CheckConnection(), text, FDesignBase);
    if (!refused.isEmpty())
        throw EDatabaseError(QStringLiteral("Designul view-ului nu este permis: ") + refused);
}

bool TKvxDBReadOnlyQuery::CopyInto(const QString &table, const QString &select)
{
    TSQLConnection &connection = CheckConnection();
    if (!KvxDBRoutines::g_IsPostgreSQL || connection.InTransaction())
        return false;
    CheckDesign(select);
    const QString rows =
        QStringLiteral(" SELECT * FROM (\r") + select + QStringLiteral("\r\n) kx_copy");
    connection.ExecDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    connection.ExecDirect(QStringLiteral("CREATE TEMPORARY TABLE ") + table +
                          QStringLiteral(" ON COMMIT PRESERVE ROWS AS") + rows +
                          QStringLiteral(" WITH NO DATA"));
    BeginReading();
    // A temporary table takes rows in a read-only transaction; nothing else does.
    Reading([&] { connection.ExecDirect(QStringLiteral("INSERT INTO ") + table + rows); });
    EndReading(true);
    return true;
}

void TKvxDBReadOnlyQuery::InternalOpen()
{
    CheckDesign(SQL()->Text());
    BeginReading();
    Reading([this] { TKvxDBSQLTable::InternalOpen(); });
}

void TKvxDBReadOnlyQuery::DoAfterOpen()
{
    // The base fetches every row; only then does the level end.
    Reading([this] { TKvxDBSQLTable::DoAfterOpen(); });
    EndReading();
}

void TKvxDBReadOnlyQuery::InternalRefresh()
{
    CheckDesign(SQL()->Text());
    BeginReading();
    Reading([this] { TKvxDBSQLTable::InternalRefresh(); });
    EndReading();
}
