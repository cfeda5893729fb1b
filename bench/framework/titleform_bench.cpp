// Creating, showing and freeing a titled framework window with 100 buttons, against a plain
// toolkit form with the same buttons, in the same run. The reported time is the titled
// window's; "ratio" is its time over the plain form's (the cost of the frame, the title bar and
// the first-show set-up).
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/toolkit/StdCtrls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void AddButtons(TCustomForm *form)
{
    form->SetBounds(0, 0, 800, 600);
    for (int i = 0; i < 100; ++i) {
        auto *button = new TButton(form);
        button->SetName(QStringLiteral("Button%1").arg(i));
        button->SetParent(form);
        button->SetBounds(10 + (i % 10) * 75, 40 + (i / 10) * 50, 70, 25);
    }
}

class TButtonsTitleForm : public TKvxTitleForm
{
public:
    using TKvxTitleForm::TKvxTitleForm;

protected:
    void BuildComponents() override { AddButtons(this); }
};

class TButtonsForm : public TForm
{
public:
    using TForm::TForm;

protected:
    void BuildComponents() override { AddButtons(this); }
};

template<class T>
double CreateShowFree()
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<T> form(TForm::Create<T>(nullptr));
    form->Show();
    QCoreApplication::processEvents();
    form.reset();
    return timer.nsecsElapsed() / 1e9;
}

void BM_TitleFormWithButtons(benchmark::State &state)
{
    KvxFormsInit();
    double titled = 0;
    double plain = 0;
    for (auto _ : state) {
        const double seconds = CreateShowFree<TButtonsTitleForm>();
        plain += CreateShowFree<TButtonsForm>();
        titled += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["plain_ms"] = plain / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = titled / plain;
    KvxFormsDone();
}

} // namespace

BENCHMARK(BM_TitleFormWithButtons)->UseManualTime()->Unit(benchmark::kMillisecond);
