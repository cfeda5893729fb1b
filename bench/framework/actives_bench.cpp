// One form of the framework's active controls, repainted whole into an image, against the same
// form of the toolkit's controls in the same run: 200 check boxes (20 rows of 10, 110 x 20,
// every other one checked), 100 labels (10 rows of 10, 110 x 24; ours formatted in three runs)
// and a tab control of eight pages (640 x 200). The reported time is the framework form's;
// "ratio" is its time over the toolkit form's.
#include "ControlGrids.h"
#include "FormRepaint.h"
#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxTabCtrl32.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace control_grids;
constexpr int TabsW = 640, TabsH = 200;
constexpr int LabelsTop = BoxRows * BoxH, TabsTop = LabelsTop + LabelRows * LabelH;

struct TActivesForm
{
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    QImage Frame;

    explicit TActivesForm(bool framework)
    {
        TForm *form = Form.get();
        form->SetBounds(0, 0, BoxCols * BoxW, TabsTop + TabsH);
        for (int i = 0; i < BoxRows * BoxCols; ++i) {
            TButtonControl *box = nullptr;
            if (framework) {
                auto *own = new TKvxActiveCheckBox(form);
                own->SetChecked(i % 2 == 0);
                box = own;
            } else {
                auto *plain = new TCheckBox(form);
                plain->SetChecked(i % 2 == 0);
                box = plain;
            }
            box->SetParent(form);
            box->SetBounds((i % BoxCols) * BoxW, (i / BoxCols) * BoxH, BoxW, BoxH);
            box->SetCaption(QStringLiteral("Optiune %1").arg(i + 1));
        }
        for (int i = 0; i < LabelRows * LabelCols; ++i) {
            TLabel *label = nullptr;
            if (framework) {
                auto *own = new TKvxActiveLabel(form);
                own->SetCaption(QStringLiteral("$1Nume$0 client ^10nr. %1").arg(i));
                own->SetIsFormated(true);
                label = own;
            } else {
                label = new TLabel(form);
                label->SetCaption(QStringLiteral("Nume client nr. %1").arg(i));
            }
            label->SetParent(form);
            label->SetAutoSize(false);
            label->SetBounds((i % LabelCols) * LabelW, LabelsTop + (i / LabelCols) * LabelH, LabelW,
                             LabelH);
        }
        TPageControl *tabs = framework ? new TKvxTabCtrl32(form) : new TPageControl(form);
        tabs->SetParent(form);
        tabs->SetBounds(0, TabsTop, TabsW, TabsH);
        for (int i = 0; i < TabPages; ++i) {
            TTabSheet *sheet = framework ? new TKvxTabSheet(form) : new TTabSheet(form);
            sheet->SetPageControl(tabs);
            sheet->SetCaption(QStringLiteral("Pagina &%1").arg(i + 1));
        }
        tabs->SetTabIndex(2);
        form->Show();
        Frame = FrameFor(*form);
        TimedRender(*form, Frame); // the first paint builds the faces and layouts
    }
};

void BM_ActiveControlsForm(benchmark::State &state)
{
    InitKvxImageSource();
    {
        TActivesForm ours(true);
        TActivesForm toolkit(false);
        double oursTime = 0, theirs = 0;
        for (auto _ : state) {
            const double seconds = TimedRender(*ours.Form, ours.Frame);
            oursTime += seconds;
            theirs += TimedRender(*toolkit.Form, toolkit.Frame);
            state.SetIterationTime(seconds);
        }
        state.counters["toolkit_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
        state.counters["ratio"] = oursTime / theirs;
    }
    DoneKvxImageSource();
}

} // namespace

BENCHMARK(BM_ActiveControlsForm)->UseManualTime()->Unit(benchmark::kMillisecond);
