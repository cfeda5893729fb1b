// The grid's local filter against SQLite: one filter-row cell over 1,000,000 rows of a memory
// table (a text, a number and a date column), from DoFiltrate until every accepted row was
// walked once, and SQLite's in-memory table with the same rows stepping through the result of
// the equivalent WHERE, written by hand. Each case reports its rows and the two sides run in
// the same program, so their ratio is what counts. KX_BENCH_ROWS overrides the row count.

#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/toolkit/Forms.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

int Rows()
{
    const int rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    return rows > 0 ? rows : 1000000;
}

const char *const Goods[] = {"Lapte dulce", "Paine alba",   "Oua",         "Branza",
                             "Unt",         "Iaurt",        "Faina",       "Zahar",
                             "Ulei",        "Paine neagra", "Lapte batut", "Mere"};
constexpr int GoodsCount = static_cast<int>(std::size(Goods));

// Row i: a product name, a number 0..999 and a day from 1.1.2020 on (dates are whole days).
QString NameOf(int i)
{
    return QString::fromLatin1(Goods[i % GoodsCount]) + QLatin1Char(' ') + QString::number(i % 97);
}
double NumberOf(int i)
{
    return (i * 7919) % 1000 + (i % 4) * 0.25;
}
double DayOf(int i)
{
    static const double start = EncodeDate(2020, 1, 1);
    return start + (i * 31) % 2200;
}

struct TCase
{
    const char *Name;
    int Column; // 0 text, 1 number, 2 date
    const char *CellText;
    const char *Where;
};

// The WHEREs say what the cells say in the local filter: the text contains either word (SQLite's
// LIKE ignores the case of ASCII letters by itself), the number lies in the range, the day lies
// in February 2024.
const TCase Cases[] = {
    {"text", 0, "LAPTE;PAINE", "T LIKE '%LAPTE%' OR T LIKE '%PAINE%'"},
    {"number", 1, "100/500", "N >= 100 AND N <= 500"},
    {"date", 2, "2.2024", nullptr},
};

QByteArray WhereOf(const TCase &c)
{
    if (c.Where)
        return c.Where;
    return QStringLiteral("D >= %1 AND D <= %2")
        .arg(EncodeDate(2024, 2, 1), 0, 'f', 1)
        .arg(EncodeDate(2024, 2, 29), 0, 'f', 1)
        .toLatin1();
}

// --- the grid -------------------------------------------------------------------------------

struct TGridSide
{
    TForm Form{nullptr};
    TKvxDBMemTable *Table = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxStringGrid *FilterRow = nullptr;

    TGridSide()
    {
        RegisterKvxColorNames();
        InitKvxImageSource();
        RegisterKvxDBGridClasses();
        Form.SetBounds(0, 0, 800, 600);
        Table = new TKvxDBMemTable(&Form);
        Table->FieldDefs().Add(QStringLiteral("T"), ftString, 40);
        Table->FieldDefs().Add(QStringLiteral("N"), ftFloat);
        Table->FieldDefs().Add(QStringLiteral("D"), ftDateTime);
        Table->CreateDataSet();
        Table->DisableControls();
        TField *const t = Table->Fields()[0];
        TField *const n = Table->Fields()[1];
        TField *const d = Table->Fields()[2];
        for (int i = 0, rows = Rows(); i < rows; ++i) {
            Table->Append();
            t->SetAsString(NameOf(i));
            n->SetAsFloat(NumberOf(i));
            d->SetAsDateTime(DayOf(i));
            Table->Post();
        }
        Table->EnableControls();
        Table->First();
        auto *source = new TDataSource(&Form);
        source->SetDataSet(Table);
        Grid = new TKvxDBGrid(&Form);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 30, 800, 560);
        Grid->SkipFocus = true;
        const int kinds[] = {0, 1, 2};
        for (int k : kinds) {
            TKvxDBColumn *column = Grid->AddColumn(QString(QLatin1Char("TND"[k])));
            column->DataType = k;
            column->SetWidth(200);
        }
        Grid->SetDataSource(source);
        FilterRow = new TKvxStringGrid(&Form);
        FilterRow->SetParent(&Form);
        FilterRow->SetBounds(0, 0, 800, 30);
        FilterRow->SetFixedRows(0);
        FilterRow->SetRowCount(1);
        FilterRow->SetOptions(FilterRow->Options() | goEditing | goAlwaysShowEditor);
        Grid->SetUseFilter(true);
        Grid->SetFilterGrid(FilterRow);
    }
    ~TGridSide() { DoneKvxImageSource(); }
};

TGridSide &Grid()
{
    static TGridSide side;
    return side;
}

void Local(benchmark::State &state, const TCase &c)
{
    TGridSide &side = Grid();
    TField *const number = side.Table->Fields()[1];
    qint64 rows = 0;
    for (auto _ : state) {
        // Each DoFiltrate starts from the unfiltered table, as a first filtering does.
        state.PauseTiming();
        side.Grid->CalcelAllFilters();
        side.Table->SetFiltered(false);
        side.FilterRow->SetCells(c.Column + 1, 0, QString::fromLatin1(c.CellText));
        state.ResumeTiming();
        side.Grid->DoFiltrate();
        side.Table->DisableControls();
        double sum = 0;
        rows = 0;
        for (side.Table->First(); !side.Table->Eof(); side.Table->Next()) {
            sum += number->AsFloat();
            ++rows;
        }
        side.Table->EnableControls();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
    side.Grid->CalcelAllFilters();
}

// --- SQLite ---------------------------------------------------------------------------------

struct TSqliteSide
{
    sqlite3 *Db = nullptr;
    TSqliteSide()
    {
        sqlite3_open(":memory:", &Db);
        sqlite3_exec(Db, "CREATE TABLE R (T TEXT, N REAL, D REAL)", nullptr, nullptr, nullptr);
        sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO R VALUES (?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0, rows = Rows(); i < rows; ++i) {
            const QByteArray name = NameOf(i).toUtf8();
            sqlite3_bind_text(insert, 1, name.constData(), static_cast<int>(name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, NumberOf(i));
            sqlite3_bind_double(insert, 3, DayOf(i));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~TSqliteSide() { sqlite3_close(Db); }
};

TSqliteSide &Sqlite()
{
    static TSqliteSide side;
    return side;
}

void Sql(benchmark::State &state, const TCase &c)
{
    sqlite3 *db = Sqlite().Db;
    const QByteArray sql = "SELECT T, N, D FROM R WHERE " + WhereOf(c);
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        double sum = 0;
        rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            sum += sqlite3_column_double(select, 1);
            ++rows;
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

struct TRegister
{
    TRegister()
    {
        for (const TCase &c : Cases) {
            benchmark::RegisterBenchmark((std::string("Filter_Local/") + c.Name).c_str(),
                                         [&c](benchmark::State &state) { Local(state, c); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("Filter_Sqlite/") + c.Name).c_str(),
                                         [&c](benchmark::State &state) { Sql(state, c); })
                ->Unit(benchmark::kMillisecond);
            bench::TPeer(std::string("Filter_Local/") + c.Name,
                         std::string("Filter_Sqlite/") + c.Name,
                         std::string("local filter of a ") + c.Name + " vs SQLite WHERE");
        }
    }
} registerCases;

} // namespace
