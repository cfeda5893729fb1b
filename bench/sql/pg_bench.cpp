// The PostgreSQL side of the SQL layer against its peers, on the server named by KX_PG_DSN:
// opening a 10-column query through a TSQLQuery at three sizes (a tenth of the row count, the
// row count and ten times it) against libpq alone reading the same rows into memory and
// touching every value (the floor, libpq receiving the rows without reading a value, runs
// too), how the open's time grows with ten times the rows next to libpq's, the open's peak
// memory against what the filled table keeps, and an array insert of the row count against
// psql's \copy of the same rows from a file. KX_BENCH_ROWS sets the row count (100,000).

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/Strings.h"
#include "support/PgFixture.h"

#include "../support/PeerRatios.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <string>

namespace {

int Rows()
{
    const int rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    return rows > 0 ? rows : 100000;
}

// The sizes of the open: a tenth of the row count, the row count and ten times it.
int OpenRows(int size)
{
    return size == 0 ? std::max(1, Rows() / 10) : size == 1 ? Rows() : Rows() * 10;
}

QByteArray SelectRows(int rows)
{
    return "SELECT * FROM bench_rows LIMIT " + QByteArray::number(rows);
}

struct TSetup
{
    std::unique_ptr<TSQLConnection> Connection;
    QTemporaryDir Folder;
    QString CsvFile;

    TSetup()
    {
        Connection = std::make_unique<TSQLConnection>(nullptr);
        Connection->SetDriverName(QStringLiteral("PG"));
        const QMap<QString, QString> params = PgFixture::ConnectionParams();
        for (auto it = params.begin(); it != params.end(); ++it)
            Connection->Params()->SetValues(it.key(), it.value());
        Connection->ExecDirect(
            QStringLiteral(
                "DROP TABLE IF EXISTS bench_rows; "
                "CREATE TABLE bench_rows AS SELECT g AS id, g::bigint * 1000003 AS big, g / "
                "7.0::float8 AS real, "
                "(g % 100000) / 100.0::numeric(12,2) AS amount, DATE '2020-01-01' + g % 3000 AS "
                "day, "
                "TIMESTAMP '2020-01-01 08:00' + g * INTERVAL '1 second' AS moment, 'name ' || g AS "
                "name, "
                "md5(g::text) AS code, g % 2 = 0 AS flag, repeat('x', g % 50) AS note "
                "FROM generate_series(1, %1) g; "
                "DROP TABLE IF EXISTS bench_insert; "
                "CREATE TABLE bench_insert (id integer PRIMARY KEY, name varchar(40) NOT NULL, "
                "amount numeric(12,2), moment timestamp(3))")
                .arg(OpenRows(2)));
        CsvFile = Folder.filePath(QStringLiteral("rows.csv"));
        QFile csv(CsvFile);
        csv.open(QIODevice::WriteOnly);
        for (int i = 0; i < Rows(); ++i)
            csv.write(QStringLiteral("%1,name %1,%2.25,2024-05-06 07:08:09.123\n")
                          .arg(i)
                          .arg(i % 1000)
                          .toUtf8());
    }
};

TSetup &Setup()
{
    static TSetup setup;
    return setup;
}

// Kilobytes of the process's memory: resident now, or at most since the last reset.
qint64 MemoryKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Memory given back to the system as far as the allocator can, then what stays resident.
qint64 TrimmedKb()
{
    malloc_trim(0);
    return MemoryKb("VmRSS:");
}

// The open at the largest size, measured in memory: the most the process held during the open
// (peak), against what the open table holds once it is done (the memory resident after the
// open, the allocator's free memory given back, less what was resident before). Writing "5"
// to clear_refs starts the peak anew. It runs once and first: a table that was open before
// leaves its blocks kept for the next one, which would then take no new memory.
void BM_OpenQueryMemory(benchmark::State &state)
{
    TSetup &setup = Setup();
    TSQLQuery query(nullptr);
    query.SetConnection(setup.Connection.get());
    query.SQL()->SetText(QString::fromLatin1(SelectRows(OpenRows(2))));
    double peakSum = 0;
    double tableSum = 0;
    for (auto _ : state) {
        const qint64 before = TrimmedKb();
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) {
            state.SkipWithError("cannot reset the peak of the resident memory");
            break;
        }
        reset.close();
        query.Open();
        const qint64 peak = MemoryKb("VmHWM:");
        const qint64 table = TrimmedKb();
        query.Close();
        peakSum += double(peak - before);
        tableSum += double(table - before);
    }
    const double iterations = double(std::max<qint64>(1, state.iterations()));
    state.counters["table_mb"] = tableSum / 1024 / iterations;
    state.counters["peak_mb"] = peakSum / 1024 / iterations;
    state.counters["ratio_peak_to_table"] = tableSum > 0 ? peakSum / tableSum : 0;
}
BENCHMARK(BM_OpenQueryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenQuery_Ours(benchmark::State &state)
{
    TSetup &setup = Setup();
    TSQLQuery query(nullptr);
    query.SetConnection(setup.Connection.get());
    query.SQL()->SetText(QString::fromLatin1(SelectRows(OpenRows(int(state.range(0))))));
    for (auto _ : state) {
        query.Open();
        benchmark::DoNotOptimize(query.RecordCount());
        query.Close();
    }
}

void BM_OpenQuery_Libpq(benchmark::State &state)
{
    Setup();
    const QByteArray sql = SelectRows(OpenRows(int(state.range(0))));
    PGconn *const conn = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    for (auto _ : state) {
        PGresult *const result = PQexec(conn, sql.constData());
        benchmark::DoNotOptimize(PQntuples(result));
        PQclear(result);
    }
    PQfinish(conn);
}

// The same, reading every value as an application does: its bytes and its length.
void BM_OpenQuery_LibpqReadAll(benchmark::State &state)
{
    Setup();
    const QByteArray sql = SelectRows(OpenRows(int(state.range(0))));
    PGconn *const conn = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    for (auto _ : state) {
        PGresult *const result = PQexec(conn, sql.constData());
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        qint64 sum = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(result, r, c))
                    sum += PQgetvalue(result, r, c)[0] + PQgetlength(result, r, c);
        benchmark::DoNotOptimize(sum);
        PQclear(result);
    }
    PQfinish(conn);
}

// The opens are registered size by size, ours beside its peers, so that a change in the
// machine's load between two cases falls on both sides of a ratio alike.
void RegisterOpens()
{
    for (int size = 0; size <= 2; ++size) {
        benchmark::RegisterBenchmark("BM_OpenQuery_Ours", BM_OpenQuery_Ours)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_OpenQuery_LibpqReadAll", BM_OpenQuery_LibpqReadAll)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_OpenQuery_Libpq", BM_OpenQuery_Libpq)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
}

void BM_ArrayInsert_Ours(benchmark::State &state)
{
    TSetup &setup = Setup();
    const int rows = Rows();
    TSQLQuery insert(nullptr);
    insert.SetConnection(setup.Connection.get());
    insert.SQL()->SetText(
        QStringLiteral("INSERT INTO bench_insert VALUES (:id, :name, :amount, :moment)"));
    TParams &params = insert.Params();
    params.SetArraySize(rows);
    params[0].SetDataType(ftInteger);
    params[1].SetDataType(ftWideString);
    params[2].SetDataType(ftFMTBcd);
    params[3].SetDataType(ftDateTime);
    for (int i = 0; i < rows; ++i) {
        params[0].SetValues(i, i);
        params[1].SetValues(i, QStringLiteral("name %1").arg(i));
        params[2].SetValues(i, QStringLiteral("%1.25").arg(i % 1000));
        params[3].SetValues(i, 45418.29663333);
    }
    for (auto _ : state) {
        state.PauseTiming();
        setup.Connection->ExecDirect(QStringLiteral("TRUNCATE bench_insert"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(insert.Execute(rows));
    }
}
BENCHMARK(BM_ArrayInsert_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ArrayInsert_PsqlCopy(benchmark::State &state)
{
    TSetup &setup = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        setup.Connection->ExecDirect(QStringLiteral("TRUNCATE bench_insert"));
        state.ResumeTiming();
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    PgFixture::DatabaseDsn(), QStringLiteral("-c"),
                    QStringLiteral("\\copy bench_insert FROM '%1' CSV").arg(setup.CsvFile)});
        if (!psql.waitForFinished(120000) || psql.exitCode() != 0) {
            state.SkipWithError(psql.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_ArrayInsert_PsqlCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A ratio's label with the number of rows of a size.
std::string AtSize(const char *what, int size)
{
    return what + std::to_string(OpenRows(size)) + " rows";
}

// Both sides wait on the server, so real time is compared.
const bench::TPeer peers[] = {
    {"BM_OpenQuery_Ours/0", "BM_OpenQuery_LibpqReadAll/0",
     AtSize("query open vs PQexec + reading every value, ", 0), true},
    {"BM_OpenQuery_Ours/1", "BM_OpenQuery_LibpqReadAll/1",
     AtSize("query open vs PQexec + reading every value, ", 1), true},
    {"BM_OpenQuery_Ours/2", "BM_OpenQuery_LibpqReadAll/2",
     AtSize("query open vs PQexec + reading every value, ", 2), true},
    {"BM_OpenQuery_Ours/1", "BM_OpenQuery_Libpq/1",
     AtSize("query open vs PQexec alone (floor), ", 1), true},
    // Growth: the time at ten times the rows over the time at the rows (10 is linear).
    {"BM_OpenQuery_Ours/2", "BM_OpenQuery_Ours/1", AtSize("query open growth, 10x to ", 2), true},
    {"BM_OpenQuery_LibpqReadAll/2", "BM_OpenQuery_LibpqReadAll/1",
     AtSize("PQexec + reading every value growth, 10x to ", 2), true},
    {"BM_ArrayInsert_Ours", "BM_ArrayInsert_PsqlCopy", "array insert vs psql \\copy", true},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
        qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
    if (PgFixture::ServerDsn().isEmpty()) {
        fprintf(stderr, "KX_PG_DSN is not set: source scripts/pg-start first\n");
        return 1;
    }
    RegisterOpens();
    bench::RunBenchmarks(argc, argv);
    return 0;
}
