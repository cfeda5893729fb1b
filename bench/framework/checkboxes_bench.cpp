// A form of 200 check boxes (20 rows of 10, 110 x 20, captions "Optiune n", every other one
// checked) repainted whole into an image, against the same form of the toolkit's check boxes in
// the same run. The reported time is the framework boxes'; "ratio" is their time over the
// toolkit boxes'.
#include "ControlGrids.h"
#include "FormRepaint.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/toolkit/Forms.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace control_grids;

struct TBoxForm
{
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    QImage Frame;

    explicit TBoxForm(const std::function<TButtonControl *(TForm *, bool checked)> &make)
    {
        Form->SetBounds(0, 0, BoxCols * BoxW, BoxRows * BoxH);
        for (int i = 0; i < BoxRows * BoxCols; ++i) {
            TButtonControl *box = make(Form.get(), i % 2 == 0);
            box->SetParent(Form.get());
            box->SetBounds((i % BoxCols) * BoxW, (i / BoxCols) * BoxH, BoxW, BoxH);
            box->SetCaption(QStringLiteral("Optiune %1").arg(i + 1));
        }
        Form->Show();
        Frame = FrameFor(*Form);
        Repaint();
    }
    double Repaint() { return TimedRender(*Form, Frame); }
};

void BM_ActiveCheckBoxes(benchmark::State &state)
{
    InitKvxImageSource();
    {
        TBoxForm ours([](TForm *form, bool checked) {
            auto *box = new TKvxActiveCheckBox(form);
            box->SetChecked(checked);
            return box;
        });
        TBoxForm toolkit([](TForm *form, bool checked) {
            auto *box = new TCheckBox(form);
            box->SetChecked(checked);
            return box;
        });
        double oursTime = 0, theirs = 0;
        for (auto _ : state) {
            const double seconds = ours.Repaint();
            oursTime += seconds;
            theirs += toolkit.Repaint();
            state.SetIterationTime(seconds);
        }
        state.counters["toolkit_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
        state.counters["ratio"] = oursTime / theirs;
    }
    DoneKvxImageSource();
}

} // namespace

BENCHMARK(BM_ActiveCheckBoxes)->UseManualTime()->Unit(benchmark::kMillisecond);
