// A form of 600 and of 6,000 controls (panels of 5 labels and 9 edits, as an edit form holds
// them) built in code and closed. The ratio lines give how building and closing grow with ten
// times the controls: 10 is linear, 100 the square of the form's size.
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"

#include "../support/PeerRatios.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ControlsPerPanel = 15; // the panel, 5 labels and 9 edits

// A form of `controls` controls; the labels and edits sit on their panel, all owned by the form.
std::unique_ptr<TForm> MakeForm(int controls)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1000, 800);
    for (int p = 0; p < controls / ControlsPerPanel; ++p) {
        auto *panel = new TPanel(form.get());
        panel->SetName(QStringLiteral("P%1").arg(p));
        panel->SetParent(form.get());
        panel->SetBounds(10 + (p % 4) * 240, 40 + (p / 4 % 5) * 150, 230, 140);
        for (int l = 0; l < 5; ++l) {
            auto *label = new TLabel(form.get());
            label->SetName(QStringLiteral("L%1_%2").arg(p).arg(l));
            label->SetParent(panel);
            label->SetBounds(4, 4 + l * 26, 60, 17);
            label->SetCaption(QStringLiteral("Eticheta %1").arg(l));
        }
        for (int e = 0; e < 9; ++e) {
            auto *edit = new TEdit(form.get());
            edit->SetName(QStringLiteral("E%1_%2").arg(p).arg(e));
            edit->SetParent(panel);
            edit->SetBounds(70 + (e % 2) * 80, 4 + (e / 2) * 26, 75, 21);
        }
    }
    return form;
}

void BM_FormBuilt(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<TForm> form = MakeForm(int(state.range(0)));
        benchmark::DoNotOptimize(form->ComponentCount());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FormBuilt)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

void BM_FormClosed(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TForm> form = MakeForm(int(state.range(0)));
        state.ResumeTiming();
        form.reset();
    }
}
BENCHMARK(BM_FormClosed)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

const bench::TPeer peers[] = {
    {"BM_FormBuilt/6000", "BM_FormBuilt/600", "form built, growth 10x to 6000 controls"},
    {"BM_FormClosed/6000", "BM_FormClosed/600", "form closed, growth 10x to 6000 controls"},
};

} // namespace
