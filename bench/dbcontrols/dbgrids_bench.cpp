// Drawing a data-aware grid over a memory table frame by frame while the dataset moves a page
// at a time: the grid's rows are the records that fit, so a frame costs the same for a thousand
// records as for a million.
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Forms.h"

#include "../support/GridPaging.h"
#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DBGridPageFrame(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TForm form(nullptr);
    form.SetBounds(0, 0, 820, 620);
    auto *table = new TMemTable(&form);
    table->FieldDefs().Add("ID", ftInteger);
    table->FieldDefs().Add("Name", ftString, 30);
    table->FieldDefs().Add("Stare", ftString, 20);
    table->CreateDataSet();
    table->DisableControls();
    for (int i = 0; i < rows; ++i)
        table->AppendRecord({i, QStringLiteral("Name %1").arg(i), QStringLiteral("Pornit")});
    table->EnableControls();
    table->First();
    auto *source = new TDataSource(&form);
    source->SetDataSet(table);
    auto *grid = new TDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 800, 600);
    grid->SetDataSource(source);
    PageDownFrames(state, form, grid, table);
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_DBGridPageFrame)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

namespace {
const bench::TPeer peer("BM_DBGridPageFrame/1000000", "BM_DBGridPageFrame/1000",
                        "data-aware grid frame at 1 M rows vs 1 K");
} // namespace
