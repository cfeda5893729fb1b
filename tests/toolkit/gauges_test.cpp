#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Gauges.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct GaugeForm
{
    TForm form{nullptr};
    TGauge *gauge = new TGauge(&form);

    GaugeForm()
    {
        form.SetBounds(0, 0, 200, 100);
        gauge->SetParent(&form);
        gauge->SetBounds(0, 0, 102, 22); // a 100 x 20 inside within the frame
        gauge->SetForeColor(clBlue);
        gauge->SetBackColor(clYellow);
        gauge->SetShowText(false);
        form.Show();
    }
    // The gauge's pixels, (0, 0) being its top-left corner.
    QImage Shot() const
    {
        const QPoint at = QPoint(form.ClientInset().left(), form.ClientInset().top());
        return const_cast<TForm &>(form).Handle()->grab().toImage().copy(
            QRect(at, QSize(gauge->Width(), gauge->Height())));
    }
};

// The columns of the inside that show the fore colour, counted along the middle row.
int FilledColumns(const QImage &shot)
{
    int filled = 0;
    for (int x = 1; x <= 100; ++x)
        filled += shot.pixelColor(x, 11) == ColorToQColor(clBlue);
    return filled;
}

} // namespace

TEST(Gauge, FillsTheShareOfTheRangeThatIsDone)
{
    GaugeForm f;
    struct Case
    {
        const char *name;
        int min, max, progress, filled, percent;
    };
    const Case cases[] = {
        {"empty", 0, 100, 0, 0, 0},
        {"half", 0, 100, 50, 50, 50},
        {"full", 0, 100, 100, 100, 100},
        {"half of a range that starts above 0", 1, 201, 101, 50, 50},
        {"progress beyond the range stops at its end", 0, 100, 250, 100, 100},
        {"an empty range: nothing done, no division by nothing", 7, 7, 7, 0, 0},
        {"a third", 0, 3, 1, 33, 33},
    };
    for (const Case &c : cases) {
        f.gauge->SetMinValue(std::min(c.min, f.gauge->MinValue()));
        f.gauge->SetMaxValue(c.max);
        f.gauge->SetMinValue(c.min);
        f.gauge->SetProgress(c.progress);
        EXPECT_EQ(f.gauge->PercentDone(), c.percent) << c.name;
        const QImage shot = f.Shot();
        EXPECT_EQ(FilledColumns(shot), c.filled) << c.name;
        if (c.filled < 100) {
            EXPECT_EQ(shot.pixelColor(100, 11), ColorToQColor(clYellow));
        }
    }

    // A range set bound by bound may pass through an empty or reversed one: no failure, and
    // AddProgress counts from where the progress stands.
    f.gauge->SetMinValue(1);
    f.gauge->SetMaxValue(0);
    f.gauge->SetProgress(0);
    EXPECT_EQ(f.gauge->PercentDone(), 0);
    f.gauge->SetMaxValue(4);
    f.gauge->SetProgress(1);
    f.gauge->AddProgress(2);
    EXPECT_EQ(f.gauge->Progress(), 3);
    EXPECT_EQ(FilledColumns(f.Shot()), 66);
}

TEST(Gauge, PercentTextStaysReadableOverBothParts)
{
    GaugeForm f;
    f.gauge->SetBounds(0, 0, 102, 40);
    f.gauge->Font()->SetSize(16);
    f.gauge->SetProgress(50);
    const QImage plain = f.Shot();
    f.gauge->SetShowText(true);
    const QImage text = f.Shot();
    // The text crosses the middle: where it lies on the filled half it is drawn in the back
    // colour, on the empty half in the fore colour.
    bool backOnFilled = false;
    bool foreOnEmpty = false;
    for (int y = 1; y < 39; ++y) {
        for (int x = 1; x <= 100; ++x) {
            if (text.pixelColor(x, y) == plain.pixelColor(x, y))
                continue;
            backOnFilled |= x <= 50 && text.pixelColor(x, y) == ColorToQColor(clYellow);
            foreOnEmpty |= x > 50 && text.pixelColor(x, y) == ColorToQColor(clBlue);
        }
    }
    EXPECT_TRUE(backOnFilled);
    EXPECT_TRUE(foreOnEmpty);
}
