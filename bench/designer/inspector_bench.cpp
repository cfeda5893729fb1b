// Ctrl+Right on 200 controls selected on the design surface (each step takes the selection
// marks off, moves the control and puts them back), against moving the same 200 replicas with
// SetBounds, in the same run. Each iteration moves right and back, so the places stay put, and
// then handles what the moves posted.
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxPanels.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/ObjInspector.h"
#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Messages.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Edits = 200;

class TManyEditsForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 1000, 800);
        for (int e = 0; e < Edits; ++e) {
            auto *edit = new TKvxActiveEdit(this);
            edit->SetName(QStringLiteral("E%1").arg(e));
            edit->SetParent(this);
            edit->SetBounds(10 + (e % 10) * 90, 40 + (e / 10) * 30, 80, 21);
        }
    }
};

struct TSelectionScene
{
    TSelectionScene()
    {
        KvxPanelsInit();
        RegisterKvxActiveInputsClasses();
        DesignFormInit();
        Form.reset(TForm::Create<TManyEditsForm>(nullptr));
        Form->SetName(QStringLiteral("FrmMany"));
        Form->Show();
        DesignerActive = true;
        Surface.reset(TForm::Create<TDesignForm>(nullptr));
        Surface->InitDesign(Form.get());
        Surface->Show();
        DesignForm = Surface.get();
        TFrmObjInspector &inspector = *Surface->Inspector();
        inspector.SwitchToMultiSelect();
        inspector.SelectedList.clear();
        for (int e = 0; e < Edits; ++e) {
            auto *replica =
                qobject_cast<TControl *>(Surface->FindComponent(QStringLiteral("E%1").arg(e)));
            if (!replica)
                continue;
            inspector.SelectedList.append(replica);
            Surface->SwitchSelected(true, replica);
        }
        inspector.eWidth->SetItemIndex(4);
        // The surface is painted before the first key, as the user sees it.
        Application->ProcessMessages();
    }
    std::unique_ptr<TManyEditsForm> Form;
    std::unique_ptr<TDesignForm> Surface;
};

// Made once and never freed: the surface's windows must not outlive the application, which
// goes before static objects do.
TSelectionScene &SelectionScene()
{
    static auto *scene = new TSelectionScene;
    return *scene;
}

void CtrlRightOnSelection(benchmark::State &state)
{
    TSelectionScene &scene = SelectionScene();
    TFrmObjInspector &inspector = *scene.Surface->Inspector();
    if (inspector.SelectedList.size() != Edits) {
        state.SkipWithError("the selection is not the 200 edits");
        return;
    }
    for (auto _ : state) {
        WORD key = VK_RIGHT;
        inspector.KvxDBEditFormKeyDown(scene.Surface.get(), key, ssCtrl);
        key = VK_LEFT;
        inspector.KvxDBEditFormKeyDown(scene.Surface.get(), key, ssCtrl);
        // What the moves posted is handled, as the event loop does between two key presses.
        Application->ProcessMessages();
    }
}
BENCHMARK(CtrlRightOnSelection)->Unit(benchmark::kMillisecond);

void SetBoundsOnSameControls(benchmark::State &state)
{
    TSelectionScene &scene = SelectionScene();
    const QList<QPointer<TControl>> controls = scene.Surface->Inspector()->SelectedList;
    for (auto _ : state) {
        for (int delta : {20, -20})
            for (const QPointer<TControl> &c : controls)
                c->SetBounds(c->Left() + delta, c->Top(), c->Width(), c->Height());
        Application->ProcessMessages();
    }
}
BENCHMARK(SetBoundsOnSameControls)->Unit(benchmark::kMillisecond);

const bench::TPeer movePeer("CtrlRightOnSelection", "SetBoundsOnSameControls",
                            "Ctrl+Right on 200 selected controls vs SetBounds on them");

} // namespace

#include "inspector_bench.moc"
