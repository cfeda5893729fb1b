#include "platform/toolkit/Gauges.h"

#include "platform/toolkit/Canvas.h"

#include <algorithm>

TGauge::TGauge(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 100, 100);
}

void TGauge::SetValues(int minValue, int maxValue, int progress)
{
    // An empty or reversed range is allowed (callers set the bounds one at a time); Progress
    // then stands at MinValue.
    progress = std::max(minValue, std::min(progress, maxValue));
    if (minValue == FMinValue && maxValue == FMaxValue && progress == FProgress)
        return;
    FMinValue = minValue;
    FMaxValue = maxValue;
    FProgress = progress;
    Invalidate();
}

void TGauge::SetMinValue(int value)
{
    SetValues(value, FMaxValue, FProgress);
}

void TGauge::SetMaxValue(int value)
{
    SetValues(FMinValue, value, FProgress);
}

void TGauge::SetProgress(int value)
{
    SetValues(FMinValue, FMaxValue, value);
}

void TGauge::SetForeColor(TColor value)
{
    FForeColor = value;
    Invalidate();
}

void TGauge::SetBackColor(TColor value)
{
    FBackColor = value;
    Invalidate();
}

void TGauge::SetShowText(bool value)
{
    FShowText = value;
    Invalidate();
}

int TGauge::PercentDone() const
{
    if (FMaxValue <= FMinValue)
        return 0;
    const qint64 done = qint64(FProgress) - FMinValue;
    return static_cast<int>(done * 100 / (qint64(FMaxValue) - FMinValue));
}

void TGauge::Paint()
{
    TCanvas *canvas = Canvas();
    const QRect all = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(all);
    const QRect inner = all.adjusted(1, 1, -1, -1);
    const qint64 span = qint64(FMaxValue) - FMinValue;
    const int filledWidth =
        span > 0 ? static_cast<int>((qint64(FProgress) - FMinValue) * inner.width() / span) : 0;
    const QRect filled(inner.left(), inner.top(), filledWidth, inner.height());
    const QRect empty(inner.left() + filledWidth, inner.top(), inner.width() - filledWidth,
                      inner.height());
    canvas->Brush()->SetColor(FForeColor);
    canvas->FillRect(filled);
    canvas->Brush()->SetColor(FBackColor);
    canvas->FillRect(empty);

    if (FShowText) {
        const QString text = QString::number(PercentDone()) + QLatin1Char('%');
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsClear);
        for (const auto &[part, colour] : {std::pair{filled, FBackColor}, {empty, FForeColor}}) {
            if (part.isEmpty())
                continue;
            canvas->SetClipRect(part);
            canvas->Font()->SetColor(colour);
            QRect r = inner;
            canvas->DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        canvas->SetClipRect(std::nullopt);
    }
    TGraphicControl::Paint();
}
