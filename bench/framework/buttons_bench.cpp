// A form of 200 buttons (20 rows of 10, 110 x 32, captions "Buton n") repainted whole into an
// image, against the same form of the toolkit's plain buttons in the same run. The reported
// time is the framework buttons'; "ratio" is their time over the plain buttons'. Both are
// timed in processor time, which other work on a shared machine does not stretch.
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int ButtonRows = 20, ButtonCols = 10, ButtonW = 110, ButtonH = 32;

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct TButtonForm
{
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<TButton *> Buttons;
    QImage Frame;

    explicit TButtonForm(const std::function<TButton *(TForm *)> &make)
    {
        Form->SetBounds(0, 0, ButtonCols * ButtonW, ButtonRows * ButtonH);
        for (int i = 0; i < ButtonRows * ButtonCols; ++i) {
            TButton *button = make(Form.get());
            button->SetParent(Form.get());
            button->SetBounds((i % ButtonCols) * ButtonW, (i / ButtonCols) * ButtonH, ButtonW,
                              ButtonH);
            button->SetCaption(QStringLiteral("Buton %1").arg(i + 1));
            Buttons.push_back(button);
        }
        Form->Show();
        Frame = QImage(Form->Handle()->size(), QImage::Format_ARGB32_Premultiplied);
        Repaint(); // the first paint composes what is cached
    }
    double Repaint()
    {
        const double start = ProcessSeconds();
        Form->Handle()->render(&Frame);
        benchmark::DoNotOptimize(Frame.constBits());
        return ProcessSeconds() - start;
    }
};

// Runs the framework form against the plain one, calling step before each framework repaint.
void Compare(benchmark::State &state, TButtonForm &framework, const std::function<void(int)> &step)
{
    TButtonForm plain([](TForm *form) { return new TButton(form); });
    double ours = 0, theirs = 0;
    int round = 0;
    for (auto _ : state) {
        step(round++);
        const double seconds = framework.Repaint();
        ours += seconds;
        theirs += plain.Repaint();
        state.SetIterationTime(seconds);
    }
    state.counters["plain_us"] = theirs / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = ours / theirs;
}

TButtonForm GlassForm()
{
    return TButtonForm([](TForm *form) {
        auto *button = new TKvxGlassButton(form);
        button->SetTipBulina(1);
        button->SetKind(mkSave);
        return button;
    });
}

void BM_GlassButtonsCached(benchmark::State &state)
{
    InitKvxImageSource();
    {
        TButtonForm glass = GlassForm();
        Compare(state, glass, [](int) {});
    }
    DoneKvxImageSource();
}

// Every button one pixel wider, then back, before each repaint: all faces composed again.
void BM_GlassButtonsRecomposed(benchmark::State &state)
{
    InitKvxImageSource();
    {
        TButtonForm glass = GlassForm();
        Compare(state, glass, [&](int round) {
            for (TButton *button : glass.Buttons)
                button->SetWidth(ButtonW - 1 + (round % 2 == 0 ? 1 : 0));
        });
    }
    DoneKvxImageSource();
}

std::unique_ptr<TPicture> FacePicture()
{
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, 128));
    TBitmap bitmap;
    bitmap.AssignImage(image);
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&bitmap);
    return picture;
}

// Nice buttons of one kind painted from the kind face cache; with range(0) 2, every other
// button is one pixel narrower, so each paint composes the shared face anew.
void BM_NiceButtonsKindCache(benchmark::State &state)
{
    const bool twoSizes = state.range(0) == 2;
    ButtonKindFaceInit();
    InitKvxImageSource();
    {
        const auto face = FacePicture();
        TButtonForm nice([&](TForm *form) {
            auto *button = new TKvxNiceButton(form, mkOK);
            button->SetGlyph_BtnFace(face.get());
            button->EnableCache(8);
            return button;
        });
        if (twoSizes)
            for (size_t i = 0; i < nice.Buttons.size(); i += 2)
                nice.Buttons[i]->SetWidth(ButtonW - 1);
        Compare(state, nice, [](int) {});
    }
    DoneKvxImageSource();
    ButtonKindFaceDone();
}

} // namespace

BENCHMARK(BM_GlassButtonsCached)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlassButtonsRecomposed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NiceButtonsKindCache)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
