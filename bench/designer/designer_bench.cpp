// Replaying a 300-record design onto 300 painted panels through the control factory, whose
// fields reach the controls by property name, and the same records applied through the
// panels' own setters in the same run, with the same table work on both sides. The ratio is
// what access by name costs.
#include "framework/controls/KvxPanels.h"
#include "framework/data/DesignFiles.h"
#include "framework/designer/DesignTool.h"
#include "framework/forms/KvxDBEditForm.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Records = 300;

class TBenchForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    void BuildComponents() override { SetBounds(0, 0, 1000, 800); }
};

std::unique_ptr<TMemTable> DesignTable()
{
    return NewDesignTable();
}

struct TScene
{
    TScene()
    {
        Form.reset(TForm::Create<TBenchForm>(nullptr));
        Form->SetName(QStringLiteral("FrmBench"));
        Design = DesignTable();
        for (int n = 0; n < Records; ++n) {
            auto *panel = new TKvxPaintedPanel(Form.get());
            panel->SetName(QStringLiteral("P%1").arg(n));
            panel->SetParent(Form.get());
            Panels.push_back(panel);
            QVariantList row;
            row << 0 << 1 << QStringLiteral("0.%1").arg(n, 3, 10, QLatin1Char('0')) << panel->Name()
                << 0x1FFFFFFF << QString() << QString() << QStringLiteral("T%1").arg(n) << false
                << false << 0 << 0 << 0x00FF00 + n << 0 << false << true << 0 << n << 2 * n << 50
                << 20;
            while (row.size() < 30)
                row << QVariant();
            Design->AppendRecord(row);
        }
    }

    std::unique_ptr<TBenchForm> Form;
    std::unique_ptr<TMemTable> Design;
    std::vector<TKvxPaintedPanel *> Panels;
};

// Made once and never freed: the form's windows must not outlive the application, which
// goes before static objects do.
TScene &Scene()
{
    static auto *scene = new TScene;
    return *scene;
}

void ReplayByName(benchmark::State &state)
{
    TScene &scene = Scene();
    for (auto _ : state) {
        auto orig = DesignTable();
        TDesignTool tool(scene.Form.get(), nullptr, scene.Design.get(), orig.get(), true);
        int n = 0;
        for (scene.Design->First(); !scene.Design->Eof(); scene.Design->Next())
            tool.InitTKvxPaintedPanel(scene.Panels[size_t(n++)]);
        benchmark::DoNotOptimize(orig->RecordCount());
    }
}
BENCHMARK(ReplayByName)->Unit(benchmark::kMillisecond);

// The same record work with the panel's setters in place of the published properties.
void ReplayBySetters(benchmark::State &state)
{
    TScene &scene = Scene();
    for (auto _ : state) {
        auto orig = DesignTable();
        TDesignTool tool(scene.Form.get(), nullptr, scene.Design.get(), orig.get(), true);
        int n = 0;
        for (scene.Design->First(); !scene.Design->Eof(); scene.Design->Next()) {
            TKvxPaintedPanel *p = scene.Panels[size_t(n++)];
            tool.PrepareDOrig(p, 1);
            p->SetText(tool.XAsString(p->Text(), 7));
            p->SetColor(tool.XAsInteger(p->Color(), 12));
            p->SetParentColor(tool.XAsBoolean(p->ParentColor(), 14));
            p->SetVisible(tool.XAsBoolean(p->Visible(), 15));
            p->SetAlign(TAlign(tool.XAsAlign(p->Align(), 16)));
            p->SetLeft(tool.XAsInteger(p->Left(), 17));
            p->SetTop(tool.XAsInteger(p->Top(), 18));
            p->SetWidth(tool.XAsInteger(p->Width(), 19));
            p->SetHeight(tool.XAsInteger(p->Height(), 20));
            orig->Post();
        }
        benchmark::DoNotOptimize(orig->RecordCount());
    }
}
BENCHMARK(ReplayBySetters)->Unit(benchmark::kMillisecond);

namespace {
const bench::TPeer peer("ReplayByName", "ReplayBySetters",
                        "design replay by property name vs by setters");
} // namespace

} // namespace

#include "designer_bench.moc"
