// One frame of the monitor's instance list, paging down a page per frame: the framework's grid
// over 1,000 and 1,000,000 instances, and the toolkit's plain data-aware grid doing the same
// paging in the same run. A frame draws only the rows that fit, so the row count should not
// show.
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGrids.h"
#include "monitor/RestInstances.h"
#include "platform/db/DataSource.h"
#include "platform/toolkit/Forms.h"

#include "../support/GridPaging.h"
#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

namespace {

// Measures how long a grid takes to page through a memory table of instances. PageFrames builds
// the form, the table, the data source and the grid for either grid class, then hands them to
// PageDownFrames for the measured paging. Both classes get the same rows, bounds, columns and
// DrawState handler, so the difference lies in the grids and in the pick lists that only the
// framework's grid receives. The names here select the fields shown and their order from left to
// right.
const char *const Fields[] = {"Sufix", "Folder",   "Service",  "Port", "HTTPS",
                              "Auth",  "AuthUser", "AuthPass", "Stare"};

// The state column as the monitor colours it: a fill and a centred text.
void DrawState(TCustomDBGrid *grid, const QRect &rect, TColumn *column)
{
    if (column->FieldName() != QLatin1String("Stare") || !column->Field())
        return;
    TCanvas *canvas = grid->Canvas();
    canvas->Brush()->SetColor(0x00C000);
    canvas->FillRect(rect);
    canvas->Font()->SetColor(clWhite);
    // A clear brush lets the text go over the fill without a background of its own. The solid
    // style is put back at the end because later cells are painted on the same canvas.
    canvas->Brush()->SetStyle(bsClear);
    QRect textRect = rect;
    canvas->DrawText(column->Field()->AsString(), textRect,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    canvas->Brush()->SetStyle(bsSolid);
}

struct TPictures
{
    TPictures()
    {
        RegisterKvxColorNames();
        InitKvxImageSource();
        RegisterKvxDBGridClasses();
    }
};

template<class TGrid>
void PageFrames(benchmark::State &state)
{
    // A local static in a template exists once per TGrid, so this set-up runs on the first call
    // for each grid class and is not repeated for the other row counts.
    static TPictures pictures;
    const int rows = static_cast<int>(state.range(0));
    TForm form(nullptr);
    form.SetBounds(0, 0, 820, 620);
    auto *table = new TKvxDBMemTable(&form);
    RestInstances::DefineInstanceFields(table);
    table->DisableControls();
    // Row 7, for example, gets port 8007, HTTPS 1, Auth 1 (7 / 2 = 3, which is odd) and Pornit;
    // every third row, starting with row 0, gets Oprit.
    for (int i = 0; i < rows; ++i)
        table->AppendRecord({QStringLiteral("S%1").arg(i), QStringLiteral("/srv/rest/%1").arg(i),
                             QStringLiteral("KXRest%1").arg(i), 8000 + i % 1000, i % 2, (i / 2) % 2,
                             QStringLiteral("user"), QStringLiteral("pass"),
                             i % 3 ? QStringLiteral("Pornit") : QStringLiteral("Oprit")});
    table->EnableControls();
    // Appending leaves the cursor on the last row, and paging down has to start from the top.
    table->First();
    auto *source = new TDataSource(&form);
    source->SetDataSet(table);
    auto *grid = new TGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 800, 600);
    for (const char *name : Fields) {
        TColumn *column = grid->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(name));
        // Nine columns of 85 take 765 pixels, less than the grid's width of 800.
        column->SetWidth(85);
        // Only the framework's grid has TKvxDBColumn columns, so the cast below must not be made
        // for the plain grid; the branch is dropped at compile time there.
        if constexpr (std::is_same_v<TGrid, TKvxDBGrid>) {
            if (column->FieldName() == QLatin1String("HTTPS") ||
                column->FieldName() == QLatin1String("Auth")) {
                auto *kvxColumn = static_cast<TKvxDBColumn *>(column);
                kvxColumn->SetTranslateValue(true);
                kvxColumn->PickList()->Add(QStringLiteral("0=="));
                kvxColumn->PickList()->Add(QStringLiteral("1==") + QChar(214));
            }
        }
    }
    grid->OnDrawColumnCell = [grid](QObject *, const QRect &rect, int, TColumn *column,
                                    TGridDrawState) { DrawState(grid, rect, column); };
    grid->SetDataSource(source);
    PageDownFrames(state, form, grid, table);
    state.counters["rows"] = rows;
}

void BM_KvxDBGridPageFrame(benchmark::State &state)
{
    PageFrames<TKvxDBGrid>(state);
}

void BM_PlainDBGridPageFrame(benchmark::State &state)
{
    PageFrames<TDBGrid>(state);
}

} // namespace

BENCHMARK(BM_KvxDBGridPageFrame)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDBGridPageFrame)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

namespace {
// Each name is the function's name followed by the Arg value it was registered with, so a changed
// row count must be changed here as well.
const bench::TPeer peers[] = {
    {"BM_KvxDBGridPageFrame/1000000", "BM_KvxDBGridPageFrame/1000",
     "framework grid frame at 1 M rows vs 1 K (warm)"},
    {"BM_PlainDBGridPageFrame/1000000", "BM_PlainDBGridPageFrame/1000",
     "platform grid frame at 1 M rows vs 1 K (warm)"},
    {"BM_KvxDBGridPageFrame/1000000", "BM_PlainDBGridPageFrame/1000000",
     "framework grid frame vs platform grid at 1 M rows"},
};
} // namespace
