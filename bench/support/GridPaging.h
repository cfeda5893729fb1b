#pragma once
// The data-aware grid benchmarks' one measurement: the grid pages down one page, back to the
// first record at the end, and its viewport is rendered into an image, once per iteration.
// Frames before the timing warm the caches (fonts, glyphs, the pages of the rows first read), so
// that the first case of a run does not pay for what every later one finds ready.

#include "platform/db/DataSet.h"
#include "platform/dbcontrols/DBGrids.h"
#include "platform/toolkit/Forms.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <benchmark/benchmark.h>

inline void PageDownFrames(benchmark::State &state, TForm &form, TCustomDBGrid *grid,
                           TDataSet *table)
{
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    form.Show();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    const auto pageDown = [&] {
        grid->Perform(WM_VSCROLL, SB_PAGEDOWN);
        if (table->Eof())
            table->First();
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    };
    constexpr int WarmUpFrames = 50;
    for (int i = 0; i < WarmUpFrames; ++i)
        pageDown();
    table->First();
    for (auto _ : state)
        pageDown();
}
