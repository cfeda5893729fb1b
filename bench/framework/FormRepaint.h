#pragma once
// The framework benchmarks' one measurement: a shown form rendered whole into an image.

#include "platform/toolkit/Forms.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

// An image the size of the form's window, to render into.
inline QImage FrameFor(TForm &form)
{
    return QImage(form.Handle()->size(), QImage::Format_ARGB32_Premultiplied);
}

// Renders the form into frame; answers the seconds it took.
inline double TimedRender(TForm &form, QImage &frame)
{
    QElapsedTimer timer;
    timer.start();
    form.Handle()->render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
    return timer.nsecsElapsed() / 1e9;
}
