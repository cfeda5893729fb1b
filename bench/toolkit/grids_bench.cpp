// Drawing a string grid frame by frame while it scrolls by pages: the time per frame depends on
// the cells that show, not on the number of rows.
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Grids.h"

#include "../support/PeerRatios.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_StringGridPageFrame(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    TForm form(nullptr);
    form.SetBounds(0, 0, 820, 620);
    auto *grid = new TStringGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 800, 600);
    grid->SetColCount(8);
    grid->SetRowCount(rows);
    for (int row = 1; row < rows; ++row)
        grid->SetCells(1, row, QString::number(row));
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    form.Show();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid->Perform(WM_VSCROLL, SB_PAGEDOWN);
        if (grid->TopRow() + grid->VisibleRowCount() >= rows)
            grid->Perform(WM_VSCROLL, SB_TOP);
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_StringGridPageFrame)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

namespace {
const bench::TPeer peer("BM_StringGridPageFrame/1000000", "BM_StringGridPageFrame/1000",
                        "string grid frame at 1 M rows vs 1 K");
} // namespace
