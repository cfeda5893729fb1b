// A tab control of eight pages (640 x 400, captions "Pagina n") repainted whole into an image,
// against the toolkit's page control of eight pages in the same run. The reported time is the
// framework control's; "ratio" is its time over the toolkit control's.
#include "ControlGrids.h"
#include "FormRepaint.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "platform/toolkit/Forms.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace control_grids;
constexpr int Width = 640, Height = 400;

struct TPagesForm
{
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    QImage Frame;

    TPagesForm(TPageControl *(*makeControl)(TForm *), TTabSheet *(*makeSheet)(TForm *))
    {
        Form->SetBounds(0, 0, Width, Height);
        TPageControl *control = makeControl(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(0, 0, Width, Height);
        for (int i = 0; i < TabPages; ++i) {
            TTabSheet *sheet = makeSheet(Form.get());
            sheet->SetPageControl(control);
            sheet->SetCaption(QStringLiteral("Pagina &%1").arg(i + 1));
        }
        control->SetTabIndex(2);
        Form->Show();
        Frame = FrameFor(*Form);
        Repaint(); // the first paint builds the face in the parent's colour
    }
    double Repaint() { return TimedRender(*Form, Frame); }
};

void BM_TabCtrl32Repaint(benchmark::State &state)
{
    InitKvxImageSource();
    {
        TPagesForm ours([](TForm *form) -> TPageControl * { return new TKvxTabCtrl32(form); },
                        [](TForm *form) -> TTabSheet * { return new TKvxTabSheet(form); });
        TPagesForm plain([](TForm *form) { return new TPageControl(form); },
                         [](TForm *form) { return new TTabSheet(form); });
        double mine = 0, theirs = 0;
        for (auto _ : state) {
            const double seconds = ours.Repaint();
            mine += seconds;
            theirs += plain.Repaint();
            state.SetIterationTime(seconds);
        }
        state.counters["plain_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
        state.counters["ratio"] = mine / theirs;
    }
    DoneKvxImageSource();
}

} // namespace

BENCHMARK(BM_TabCtrl32Repaint)->UseManualTime()->Unit(benchmark::kMillisecond);
