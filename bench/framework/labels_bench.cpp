// A form of 100 formatted active labels of three runs each (10 rows of 10, 110 x 24) repainted
// whole into an image, against the same form of the toolkit's plain labels in the same run. The
// reported time is the framework labels'; "ratio" is their time over the plain labels'.
#include "ControlGrids.h"
#include "FormRepaint.h"
#include "framework/controls/KvxActiveLabel.h"
#include "platform/toolkit/Forms.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace control_grids;

QString Formatted(int i, int round)
{
    return QStringLiteral("$1Nume$0 client ^10nr. %1").arg(i + round);
}

QString Plain(int i, int round)
{
    return QStringLiteral("Nume client nr. %1").arg(i + round);
}

struct TLabelForm
{
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<TLabel *> Labels;
    QImage Frame;

    explicit TLabelForm(const std::function<TLabel *(TForm *, int)> &make)
    {
        Form->SetBounds(0, 0, LabelCols * LabelW, LabelRows * LabelH);
        for (int i = 0; i < LabelRows * LabelCols; ++i) {
            TLabel *label = make(Form.get(), i);
            label->SetParent(Form.get());
            label->SetAutoSize(false);
            label->SetBounds((i % LabelCols) * LabelW, (i / LabelCols) * LabelH, LabelW, LabelH);
            Labels.push_back(label);
        }
        Form->Show();
        Frame = FrameFor(*Form);
        Repaint();
    }
    double Repaint() { return TimedRender(*Form, Frame); }
};

TLabelForm FormattedForm()
{
    return TLabelForm([](TForm *form, int i) {
        auto *label = new TKvxActiveLabel(form);
        label->SetCaption(Formatted(i, 0));
        label->SetIsFormated(true);
        return label;
    });
}

TLabelForm PlainForm()
{
    return TLabelForm([](TForm *form, int i) {
        auto *label = new TLabel(form);
        label->SetCaption(Plain(i, 0));
        return label;
    });
}

// Repaints both forms in turn; step (given the round) runs on each form before its repaint and
// is timed with it when timeSteps is set.
void Compare(benchmark::State &state, bool timeSteps,
             const std::function<void(TLabelForm &, int)> &formattedStep,
             const std::function<void(TLabelForm &, int)> &plainStep)
{
    TLabelForm formatted = FormattedForm();
    TLabelForm plain = PlainForm();
    double ours = 0, theirs = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QElapsedTimer timer;
        timer.start();
        formattedStep(formatted, round);
        const double ourStep = timer.nsecsElapsed() / 1e9;
        const double seconds = formatted.Repaint() + (timeSteps ? ourStep : 0);
        timer.restart();
        plainStep(plain, round);
        const double theirStep = timer.nsecsElapsed() / 1e9;
        theirs += plain.Repaint() + (timeSteps ? theirStep : 0);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["plain_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = ours / theirs;
}

void BM_FormattedLabelsRepainted(benchmark::State &state)
{
    const auto nothing = [](TLabelForm &, int) {};
    Compare(state, false, nothing, nothing);
}

// Every caption changes before each repaint, so every layout is built again.
void BM_FormattedLabelCaptionsChanged(benchmark::State &state)
{
    Compare(
        state, true,
        [](TLabelForm &form, int round) {
            for (size_t i = 0; i < form.Labels.size(); ++i)
                form.Labels[i]->SetCaption(Formatted(static_cast<int>(i), round));
        },
        [](TLabelForm &form, int round) {
            for (size_t i = 0; i < form.Labels.size(); ++i)
                form.Labels[i]->SetCaption(Plain(static_cast<int>(i), round));
        });
}

} // namespace

BENCHMARK(BM_FormattedLabelsRepainted)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedLabelCaptionsChanged)->UseManualTime()->Unit(benchmark::kMillisecond);
