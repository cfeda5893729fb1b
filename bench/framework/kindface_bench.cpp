// Painting a button face from the kind cache at an unchanged size, against copying the same
// composed bitmap onto the same canvas in the same run. The reported time is the cache's;
// "ratio" is the cache's time over the plain copy's (the cost of the lock and the size check).
#include "framework/controls/KvxButtonKinds.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TPicture> GradientFace(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    TBitmap bitmap;
    bitmap.AssignImage(image);
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&bitmap);
    return picture;
}

void BM_DrawKindFace(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    ButtonKindFaceInit();
    BuildKindFace(mkOK, GradientFace(64, 32).get(), 8);
    TBitmap target(w, h);
    DrawKindFace(*target.Canvas(), w, h, clBtnFace, mkOK); // composed once, as a first paint
    TBitmap composed;
    composed.Assign(KindFaceCache[mkOK].Composed.get());
    const QRect all(0, 0, w, h);

    // One paint of each per iteration, in turn, so both meet the same caches.
    double cached = 0;
    double plain = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        DrawKindFace(*target.Canvas(), w, h, clBtnFace, mkOK);
        const double seconds = timer.nsecsElapsed() / 1e9;
        timer.start();
        target.Canvas()->CopyRect(all, composed.Canvas(), all);
        plain += timer.nsecsElapsed() / 1e9;
        cached += seconds;
        state.SetIterationTime(seconds);
    }
    if (target.Image().convertToFormat(QImage::Format_RGB32) !=
        composed.Image().convertToFormat(QImage::Format_RGB32))
        state.SkipWithError("the face drawn is not the composed face");
    state.counters["plain_us"] = plain / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio"] = cached / plain;
    ButtonKindFaceDone();
}

} // namespace

BENCHMARK(BM_DrawKindFace)
    ->Args({90, 25})
    ->Args({200, 60})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
