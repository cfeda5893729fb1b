// Opening the design surface over an edit form of 300 controls (the replica of every control and
// the capture of the starting state), against making those 300 controls in code, in the same
// run. The ratio is what the surface costs over building the form itself.
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/designer/DesignForm.h"
#include "framework/forms/KvxDBEditForm.h"
#include "platform/db/MemTable.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Panels = 20;
constexpr int LabelsPerPanel = 5;
constexpr int EditsPerPanel = 9;

// 20 panels, each with 5 labels and 9 edits: 300 controls.
class TWideForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

    void MakeControls()
    {
        for (int p = 0; p < Panels; ++p) {
            auto *panel = new TKvxPaintedPanel(this);
            panel->SetName(QStringLiteral("P%1").arg(p));
            panel->SetParent(this);
            panel->SetBounds(10 + (p % 4) * 240, 40 + (p / 4) * 150, 230, 140);
            for (int l = 0; l < LabelsPerPanel; ++l) {
                auto *label = new TKvxActiveLabel(this);
                label->SetName(QStringLiteral("L%1_%2").arg(p).arg(l));
                label->SetParent(panel);
                label->SetBounds(4, 4 + l * 26, 60, 17);
                label->SetCaption(QStringLiteral("Eticheta %1").arg(l));
            }
            for (int e = 0; e < EditsPerPanel; ++e) {
                auto *edit = new TKvxActiveEdit(this);
                edit->SetName(QStringLiteral("E%1_%2").arg(p).arg(e));
                edit->SetParent(panel);
                edit->SetBounds(70 + (e % 2) * 80, 4 + (e / 2) * 26, 75, 21);
            }
        }
    }

protected:
    void BuildComponents() override { SetBounds(0, 0, 1000, 800); }
};

struct TSurfaceScene
{
    TSurfaceScene()
    {
        KvxPanelsInit();
        KvxLabelsInit();
        RegisterKvxActiveInputsClasses();
        DesignFormInit();
        Form.reset(TForm::Create<TWideForm>(nullptr));
        Form->SetName(QStringLiteral("FrmWide"));
        Form->MakeControls();
        // The first show lists the form's controls, which the surface replicates.
        Form->Show();
    }
    std::unique_ptr<TWideForm> Form;
};

// Made once and never freed: the form's windows must not outlive the application, which
// goes before static objects do.
TSurfaceScene &SurfaceScene()
{
    static auto *scene = new TSurfaceScene;
    return *scene;
}

void OpenSurface(benchmark::State &state)
{
    TSurfaceScene &scene = SurfaceScene();
    for (auto _ : state) {
        std::unique_ptr<TDesignForm> surface(TForm::Create<TDesignForm>(nullptr));
        surface->InitDesign(scene.Form.get());
        // The starting state, as the surface's show captures it.
        surface->CaptureStartState();
        benchmark::DoNotOptimize(surface->ComponentCount());
    }
}
BENCHMARK(OpenSurface)->Unit(benchmark::kMillisecond);

void MakeControlsInCode(benchmark::State &state)
{
    SurfaceScene();
    for (auto _ : state) {
        std::unique_ptr<TWideForm> form(TForm::Create<TWideForm>(nullptr));
        form->MakeControls();
        benchmark::DoNotOptimize(form->ComponentCount());
    }
}
BENCHMARK(MakeControlsInCode)->Unit(benchmark::kMillisecond);

const bench::TPeer surfacePeer("OpenSurface", "MakeControlsInCode",
                               "designer opened on 300 controls vs the controls made in code");

} // namespace

#include "designsurface_bench.moc"
