// Local SQL against SQLite alone: a join and a group-by over two tables of 100,000 rows.
//   LocalSql_JoinGroupBy     the engine over two memory tables, everything it does per
//                            statement included (it reads the rows in place)
//   LocalSqlCopy_JoinGroupBy the same, with the memory tables first copied into SQLite tables
//                            (the other way the engine could work)
//   Sqlite_JoinGroupBy       the same query in SQLite over its own tables, already filled
// The ratio to the peer is LocalSql_JoinGroupBy / Sqlite_JoinGroupBy. KX_BENCH_ROWS overrides
// the row count.

#include "platform/db/LocalSql.h"
#include "platform/db/LocalSqlValues.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

int Rows()
{
    // An unset or non-numeric variable reads as 0, so it falls back to 100,000 just as zero or a
    // negative number does.
    const int rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    return rows > 0 ? rows : 100000;
}

// Both the modulus for the group texts and the number of result rows each case must end with, so
// the row count has to be at least 100.
constexpr int Groups = 100;
const char *const Query = "SELECT a.Grp, count(*) AS Lines, sum(b.Qty * b.Price) AS Total "
                          "FROM A a JOIN B b ON b.Doc = a.Id GROUP BY a.Grp";

// Documents: Id, Grp (one of 100 texts), Data; lines: Doc (a document's id), Qty, Price.
void FillTables(TMemTable &a, TMemTable &b, int rows)
{
    a.FieldDefs().Add("Id", ftInteger);
    a.FieldDefs().Add("Grp", ftString, 10);
    a.FieldDefs().Add("Data", ftDate);
    a.CreateDataSet();
    b.FieldDefs().Add("Doc", ftInteger);
    b.FieldDefs().Add("Qty", ftFloat);
    b.FieldDefs().Add("Price", ftFloat);
    b.CreateDataSet();
    TMemTableAppender documents(a);
    TMemTableAppender lines(b);
    for (int i = 0; i < rows; ++i) {
        // 7919 shares no factor with 100, so any 100 consecutive rows cover every group: i = 1
        // gives G19, i = 2 gives G38.
        const QByteArray group = "G" + QByteArray::number(i * 7919 % Groups);
        // The setters take field positions, which follow the order of the FieldDefs().Add calls
        // above.
        documents.SetInteger(0, i + 1);
        documents.SetText(1,
                          std::string_view(group.constData(), static_cast<size_t>(group.size())));
        documents.SetFloat(2, 45000 + i % 365);
        documents.AddRow();
        // The product passes the int range well before row 100,000, hence the qint64. At 100,000
        // rows the multiplier shares no factor with the count, so each document gets exactly one
        // line, in scattered order: i = 1 goes to document 48272, i = 3 to 44814.
        lines.SetInteger(0, static_cast<qint64>(i) * 48271 % rows + 1);
        lines.SetFloat(1, 1 + i % 10);
        lines.SetFloat(2, 0.5 * (i % 100));
        lines.AddRow();
    }
}

struct TMemTables
{
    TMemTable A{nullptr};
    TMemTable B{nullptr};
    TMemTables() { FillTables(A, B, Rows()); }
};

TMemTables &Tables()
{
    // Filled on the first call and then shared by all three cases, which call it outside their
    // timed loops and only read the rows.
    static TMemTables tables;
    return tables;
}

void LocalSql_JoinGroupBy(benchmark::State &state)
{
    TMemTables &tables = Tables();
    TLocalSQL sql(nullptr);
    sql.AddDataSet(&tables.A, "A");
    sql.AddDataSet(&tables.B, "B");
    TMemTable result(nullptr);
    for (auto _ : state) {
        sql.Open(Query, result);
        benchmark::DoNotOptimize(result.RecordCount());
    }
    // Checks the last iteration's result; the same table is reopened each time.
    if (result.RecordCount() != Groups)
        state.SkipWithError("wrong result");
}

// Owns one prepared statement. If preparing fails, Handle stays null, stepping it returns an error
// and finalizing it does nothing. It must go out of scope before its database is closed.
struct TStatement
{
    sqlite3_stmt *Handle = nullptr;
    TStatement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &Handle, nullptr); }
    ~TStatement() { sqlite3_finalize(Handle); }
};

int RunQuery(sqlite3 *db)
{
    // Prepared anew on each call, so SQLite's parsing and planning count in the time, too.
    TStatement select(db, Query);
    int groups = 0;
    double total = 0;
    while (sqlite3_step(select.Handle) == SQLITE_ROW) {
        ++groups;
        total += sqlite3_column_double(select.Handle, 2);
    }
    benchmark::DoNotOptimize(total);
    return groups;
}

// Copies a memory table's rows into a new SQLite table, as values go to SQLite.
void CopyTable(sqlite3 *db, const TMemTable &table, const char *name)
{
    // Both statements grow in one loop, keeping one placeholder per column; the closing
    // parenthesis is added where each is used.
    QByteArray create = QByteArray("CREATE TABLE ") + name + " (";
    QByteArray insert = QByteArray("INSERT INTO ") + name + " VALUES (";
    for (int i = 0; i < table.FieldDefs().Count(); ++i) {
        create += (i ? ", " : "") + table.FieldDefs()[i].Name.toUtf8() + ' ' +
                  LocalSqlValues::DeclaredType(table.FieldDefs()[i]);
        insert += i ? ", ?" : "?";
    }
    sqlite3_exec(db, (create + ')').constData(), nullptr, nullptr, nullptr);
    // Preparing the insert needs the table to exist, so this follows the CREATE.
    TStatement statement(db, (insert + ')').constData());
    const TRowLayout &layout = *table.PackedLayout();
    for (int row = 0; row < table.PackedRowCount(); ++row) {
        const char *const values = table.PackedRow(row);
        for (int field = 0; field < layout.FieldCount(); ++field) {
            // SQLite numbers parameters from 1, the layout its fields from 0.
            const int index = field + 1;
            if (TRowLayout::IsNull(values, field)) {
                // Bindings survive sqlite3_reset, so a skipped null would repeat the previous
                // row's value.
                sqlite3_bind_null(statement.Handle, index);
                continue;
            }
            switch (layout.Type(field)) {
            case ftInteger:
                sqlite3_bind_int64(statement.Handle, index, layout.Integer(values, field));
                break;
            case ftFloat:
                sqlite3_bind_double(statement.Handle, index, layout.Double(values, field));
                break;
            case ftDate: {
                const std::string text =
                    LocalSqlValues::IsoText(layout.Double(values, field), ftDate);
                // The text dies at the end of this case, before the step, so SQLite must take its
                // own copy.
                sqlite3_bind_text(statement.Handle, index, text.data(),
                                  static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const std::string_view text = layout.Bytes(values, field);
                // No copy here: the bytes belong to the table's row, which outlives the step
                // below.
                sqlite3_bind_text(statement.Handle, index, text.data(),
                                  static_cast<int>(text.size()), SQLITE_STATIC);
                break;
            }
            }
        }
        sqlite3_step(statement.Handle);
        sqlite3_reset(statement.Handle);
    }
}

void LocalSqlCopy_JoinGroupBy(benchmark::State &state)
{
    TMemTables &tables = Tables();
    int groups = 0;
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        // One transaction spans both copies; otherwise every inserted row would commit on its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        CopyTable(db, tables.A, "A");
        CopyTable(db, tables.B, "B");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        groups = RunQuery(db);
        sqlite3_close(db);
    }
    if (groups != Groups)
        state.SkipWithError("wrong result");
}

void Sqlite_JoinGroupBy(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    CopyTable(db, Tables().A, "A");
    CopyTable(db, Tables().B, "B");
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    int groups = 0;
    for (auto _ : state)
        groups = RunQuery(db);
    sqlite3_close(db);
    if (groups != Groups)
        state.SkipWithError("wrong result");
}

} // namespace

BENCHMARK(LocalSql_JoinGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(LocalSqlCopy_JoinGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_JoinGroupBy)->Unit(benchmark::kMillisecond);

namespace {
// Registers the pair before main runs. The names must match the registered functions exactly, or
// no ratio is printed; CPU times are compared.
const bench::TPeer joinPeer("LocalSql_JoinGroupBy", "Sqlite_JoinGroupBy",
                            "local SQL join and group-by vs SQLite");
} // namespace

int main(int argc, char **argv)
{
    bench::RunBenchmarks(argc, argv);
    return 0;
}
