#pragma once
// TGauge: a windowless progress bar drawn by our code. The filled part shows how far Progress
// has come from MinValue to MaxValue; the percent text sits in the middle, in the back colour
// where it crosses the filled part and in the fore colour elsewhere, so it stays readable.

#include "platform/toolkit/Controls.h"

class TGauge : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(int ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(int BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(int PercentDone READ PercentDone)
public:
    explicit TGauge(TComponent *owner);

    int MinValue() const { return FMinValue; }
    void SetMinValue(int value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value);
    // Kept within MinValue and MaxValue.
    int Progress() const { return FProgress; }
    void SetProgress(int value);
    void AddProgress(int value) { SetProgress(FProgress + value); }
    TColor ForeColor() const { return FForeColor; }
    void SetForeColor(TColor value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool value);
    // 0 to 100; 0 while the range is empty (MaxValue not above MinValue).
    int PercentDone() const;

protected:
    void Paint() override;

private:
    void SetValues(int minValue, int maxValue, int progress);
    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
    TColor FForeColor = clBlack;
    TColor FBackColor = clWhite;
    bool FShowText = true;
};
