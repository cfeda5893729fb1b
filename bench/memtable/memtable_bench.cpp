// The memory table against SQLite's in-memory database doing the same work: appending the
// instance list's nine fields, walking every row through a second cursor, Locate on an
// indexed and an unindexed key, and saving and loading the whole table. Run from the build's
// bin folder; --benchmark_filter picks cases, KX_BENCH_ROWS overrides the row count.

#include "platform/db/MemTable.h"
#include "tests/db/DbTestSupport.h"

#include "../support/PeerRatios.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times the same table work on TMemTable and on SQLite, case by case. FillTable and FillSqlite
// write the same values into nine columns, and the append cases time that filling while the others
// do it before their loop and time only the walk, search, save or load. Both sides build their
// keys with FolderOf and the same step through the rows, so they look for the same folders in the
// same order. The cases are registered in pairs, which the peers table then names for comparison.
int Rows()
{
    // An unset variable or one that is not a number reads as 0, so it falls back to the default
    // together with zero and negative values.
    const int rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    return rows > 0 ? rows : 1000000;
}

// The unindexed searches scan the rows: 100,000 of them over a small table, and a few over the
// whole one.
constexpr int ScanRows = 1000;
// The searches compute i * 7919 in int. The largest product is 99,999 * 7919 = 791,892,081, which
// fits 32 bits; a count beyond about 271,000 would overflow.
constexpr int Searches = 100000;
// At the default row count these searches hit rows 0, 7919, 15838 and so on up to 49 * 7919 =
// 388,031, so none of the keys lies in the last part of the table.
constexpr int FullScans = 50;

QString FolderOf(int i)
{
    return QStringLiteral("D:/Servere/Instanta%1").arg(i);
}

// --- memory table ----------------------------------------------------------------------------

void FillTable(TMemTable &table, int rows)
{
    DefineInstanceTable(table);
    // The field pointers are fetched once, which keeps nine lookups per row out of the append
    // time. The positions must follow the column order that FillSqlite uses.
    TField *const fields[] = {table.Fields()[0], table.Fields()[1], table.Fields()[2],
                              table.Fields()[3], table.Fields()[4], table.Fields()[5],
                              table.Fields()[6], table.Fields()[7], table.Fields()[8]};
    for (int i = 0; i < rows; ++i) {
        table.Append();
        fields[0]->SetAsString(QStringLiteral("S%1").arg(i));
        fields[1]->SetAsString(FolderOf(i));
        fields[2]->SetAsString(QStringLiteral("KXQRestService_S%1").arg(i));
        fields[3]->SetAsInteger(8000 + i % 1000);
        fields[4]->SetAsInteger(i % 2);
        fields[5]->SetAsInteger(0);
        fields[6]->SetAsString(QStringLiteral("admin"));
        fields[7]->SetAsString(QString());
        fields[8]->SetAsString(QStringLiteral("Running"));
        table.Post();
    }
}

void MemTable_Append(benchmark::State &state)
{
    for (auto _ : state) {
        TMemTable table(nullptr);
        FillTable(table, Rows());
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows());
}

void MemTable_CloneWalk(benchmark::State &state)
{
    TMemTable table(nullptr);
    FillTable(table, Rows());
    TMemTable clone(nullptr);
    clone.CloneCursor(&table, false, true);
    for (auto _ : state) {
        qint64 sum = 0;
        // First puts the cursor back at the start for each iteration. Adding up the text lengths
        // forces every field to be read as a string, as Sqlite_CloneWalk does with its columns.
        for (clone.First(); !clone.Eof(); clone.Next()) {
            for (int f = 0; f < 9; ++f)
                sum += clone.Fields()[f]->AsString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows());
}

void MemTable_LocateIndexed(benchmark::State &state)
{
    TMemTable table(nullptr);
    FillTable(table, Rows());
    // The index is chosen after the rows are in and before the loop, at the same point where
    // SqliteLocate creates ByFolder, so this call is not timed on either side.
    table.SetIndexFieldNames("Folder");
    for (auto _ : state) {
        int found = 0;
        // 7919 shares no factor with the default 1,000,000 rows, so the 100,000 keys are all
        // different and spread over the table: i = 1 asks for row 7919 and i = 127 for row 5713
        // (1,005,713 modulo 1,000,000).
        for (int i = 0; i < Searches; ++i)
            found += table.Locate("Folder", FolderOf((i * 7919) % Rows())) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Searches);
}

// With 1,000 rows the keys run 0, 919, 838 and so on, reaching every row once per 1,000 searches.
// No index is named here, unlike in MemTable_LocateIndexed.
void MemTableLocateUnindexed(benchmark::State &state, int rows, int searches)
{
    TMemTable table(nullptr);
    FillTable(table, rows);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < searches; ++i)
            found += table.Locate("Folder", FolderOf((i * 7919) % rows)) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * searches);
}

void MemTable_LocateUnindexed(benchmark::State &state)
{
    MemTableLocateUnindexed(state, ScanRows, Searches);
}

void MemTable_LocateUnindexedAll(benchmark::State &state)
{
    MemTableLocateUnindexed(state, Rows(), FullScans);
}

QString BenchFile(const char *name)
{
    // The process id keeps two benchmark runs at the same time from writing to each other's files.
    return QDir::temp().filePath(QStringLiteral("kx_bench_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1String(name)));
}

void MemTable_Save(benchmark::State &state)
{
    TMemTable table(nullptr);
    FillTable(table, Rows());
    const QString file = BenchFile("save.fds");
    for (auto _ : state)
        table.SaveToFile(file);
    // The size has to be read before the file is removed. Each side counts its own file format's
    // bytes, so compare the times of the two sides rather than their byte rates.
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
    QFile::remove(file);
}

void MemTable_Load(benchmark::State &state)
{
    const QString file = BenchFile("load.fds");
    {
        TMemTable table(nullptr);
        FillTable(table, Rows());
        table.SaveToFile(file);
    }
    for (auto _ : state) {
        TMemTable table(nullptr);
        table.LoadFromFile(file);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(file).size());
    QFile::remove(file);
}

// --- SQLite --------------------------------------------------------------------------------

struct TSqlite
{
    sqlite3 *Db = nullptr;
    // Each connection to :memory: opens a private, empty database that disappears when it is
    // closed, so every TSqlite made without a name starts fresh.
    explicit TSqlite(const char *name = ":memory:") { sqlite3_open(name, &Db); }
    ~TSqlite() { sqlite3_close(Db); }
    void Exec(const char *sql) { sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }
};

struct TStatement
{
    sqlite3_stmt *Stmt = nullptr;
    TStatement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &Stmt, nullptr); }
    // SQLite refuses to close a connection that still has statements. Declaring a TStatement after
    // its TSqlite gives the right order, since locals are destroyed in reverse.
    ~TStatement() { sqlite3_finalize(Stmt); }
};

void BindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy at once; the UTF-8 buffer is gone when this
    // function returns, before the statement is stepped. Parameter indexes start at 1.
    sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void FillSqlite(TSqlite &db, int rows)
{
    db.Exec("CREATE TABLE Instances (Sufix TEXT, Folder TEXT, Service TEXT, Port INTEGER, HTTPS "
            "INTEGER, "
            "AUTH INTEGER, AuthUser TEXT, AuthPass TEXT, Stare TEXT)");
    // One transaction covers all the inserts; without it SQLite would commit after every row.
    db.Exec("BEGIN");
    TStatement insert(db.Db, "INSERT INTO Instances VALUES (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        sqlite3_stmt *const s = insert.Stmt;
        BindText(s, 1, QStringLiteral("S%1").arg(i));
        BindText(s, 2, FolderOf(i));
        BindText(s, 3, QStringLiteral("KXQRestService_S%1").arg(i));
        sqlite3_bind_int(s, 4, 8000 + i % 1000);
        sqlite3_bind_int(s, 5, i % 2);
        sqlite3_bind_int(s, 6, 0);
        BindText(s, 7, QStringLiteral("admin"));
        BindText(s, 8, QString());
        BindText(s, 9, QStringLiteral("Running"));
        sqlite3_step(s);
        // A statement must be reset after a step before new values can be bound to it for the next
        // row.
        sqlite3_reset(s);
    }
    db.Exec("COMMIT");
}

void Sqlite_Append(benchmark::State &state)
{
    for (auto _ : state) {
        TSqlite db;
        FillSqlite(db, Rows());
    }
    state.SetItemsProcessed(state.iterations() * Rows());
}

void Sqlite_CloneWalk(benchmark::State &state)
{
    TSqlite db;
    FillSqlite(db, Rows());
    TStatement select(db.Db, "SELECT * FROM Instances");
    for (auto _ : state) {
        qint64 sum = 0;
        while (sqlite3_step(select.Stmt) == SQLITE_ROW) {
            for (int f = 0; f < 9; ++f) {
                // The text is asked for before the byte count because reading an integer column as
                // text converts it, and the count must describe the converted value. The pointer
                // lasts only until the next step, so the QString copies the characters.
                const auto *text = sqlite3_column_text(select.Stmt, f);
                const int bytes = sqlite3_column_bytes(select.Stmt, f);
                sum += QString::fromUtf8(reinterpret_cast<const char *>(text), bytes).size();
            }
        }
        // Rewinds the finished select so that the next iteration walks from the first row again.
        sqlite3_reset(select.Stmt);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows());
}

void SqliteLocate(benchmark::State &state, int rows, bool indexed, int searches = Searches)
{
    TSqlite db;
    FillSqlite(db, rows);
    if (indexed)
        db.Exec("CREATE INDEX ByFolder ON Instances (Folder)");
    // LIMIT 1 ends the search at the first match. With ByFolder in place the index alone answers
    // the query, since its entries carry the rowid.
    TStatement find(db.Db, "SELECT rowid FROM Instances WHERE Folder = ? LIMIT 1");
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < searches; ++i) {
            BindText(find.Stmt, 1, FolderOf((i * 7919) % rows));
            found += sqlite3_step(find.Stmt) == SQLITE_ROW ? 1 : 0;
            sqlite3_reset(find.Stmt);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * searches);
}

void Sqlite_LocateIndexed(benchmark::State &state)
{
    SqliteLocate(state, Rows(), true);
}

void Sqlite_LocateUnindexed(benchmark::State &state)
{
    SqliteLocate(state, ScanRows, false);
}

void Sqlite_LocateUnindexedAll(benchmark::State &state)
{
    SqliteLocate(state, Rows(), false, FullScans);
}

// Saving and loading go through SQLite's backup interface between memory and a file.
void Copy(sqlite3 *from, sqlite3 *to)
{
    // The destination comes first in this call. The step count of -1 below copies all pages in one
    // go, and finishing releases the backup object.
    sqlite3_backup *const backup = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
}

void Sqlite_Save(benchmark::State &state)
{
    TSqlite db;
    FillSqlite(db, Rows());
    const QByteArray file = BenchFile("save.db").toUtf8();
    for (auto _ : state) {
        // Removing the previous file makes each iteration write a new database. The removal, the
        // opening and the closing of the file are part of the time measured.
        QFile::remove(QString::fromUtf8(file));
        TSqlite disk(file.constData());
        Copy(db.Db, disk.Db);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(QString::fromUtf8(file)).size());
    QFile::remove(QString::fromUtf8(file));
}

void Sqlite_Load(benchmark::State &state)
{
    const QByteArray file = BenchFile("load.db").toUtf8();
    {
        TSqlite db;
        FillSqlite(db, Rows());
        // Both connections close at the end of this block, so the file is complete and no longer
        // held open when the timed loads begin.
        TSqlite disk(file.constData());
        Copy(db.Db, disk.Db);
    }
    for (auto _ : state) {
        TSqlite disk(file.constData());
        TSqlite db;
        Copy(disk.Db, db.Db);
        benchmark::DoNotOptimize(db.Db);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(QString::fromUtf8(file)).size());
    QFile::remove(QString::fromUtf8(file));
}

} // namespace

// Every case runs three times and reports the median, on both sides: the first run of a
// process pays for touching fresh memory, which a single run would let decide the figure.
#define KX_MEMTABLE_CASE(name)                                                                     \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)

// Cases run in the order they are registered, so each memory table case is followed directly by
// its SQLite counterpart.
KX_MEMTABLE_CASE(MemTable_Append);
KX_MEMTABLE_CASE(Sqlite_Append);
KX_MEMTABLE_CASE(MemTable_CloneWalk);
KX_MEMTABLE_CASE(Sqlite_CloneWalk);
KX_MEMTABLE_CASE(MemTable_LocateIndexed);
KX_MEMTABLE_CASE(Sqlite_LocateIndexed);
KX_MEMTABLE_CASE(MemTable_LocateUnindexed);
KX_MEMTABLE_CASE(Sqlite_LocateUnindexed);
KX_MEMTABLE_CASE(MemTable_LocateUnindexedAll);
KX_MEMTABLE_CASE(Sqlite_LocateUnindexedAll);
KX_MEMTABLE_CASE(MemTable_Save);
KX_MEMTABLE_CASE(Sqlite_Save);
KX_MEMTABLE_CASE(MemTable_Load);
KX_MEMTABLE_CASE(Sqlite_Load);

namespace {
// The names must match the functions registered above, with the memory table first and SQLite
// second in each pair.
const bench::TPeer peers[] = {
    {"MemTable_Append", "Sqlite_Append", "memory table append vs SQLite insert"},
    {"MemTable_CloneWalk", "Sqlite_CloneWalk", "memory table walk vs SQLite select"},
    {"MemTable_LocateIndexed", "Sqlite_LocateIndexed", "indexed Locate, 100,000 calls"},
    {"MemTable_LocateUnindexed", "Sqlite_LocateUnindexed",
     "unindexed Locate, 1,000 rows, 100,000 calls"},
    {"MemTable_LocateUnindexedAll", "Sqlite_LocateUnindexedAll", "unindexed Locate, 50 calls"},
    {"MemTable_Save", "Sqlite_Save", "memory table save to file vs SQLite backup to a file"},
    {"MemTable_Load", "Sqlite_Load", "memory table load from file vs SQLite backup into memory"},
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::RunBenchmarks(argc, argv);
    return 0;
}
