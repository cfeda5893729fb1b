// Button kinds: the per-kind defaults and the face cache, whose compositions are checked by
// their pixels on offscreen bitmaps.

#include "framework/controls/KvxButtonKinds.h"

#include <QMetaEnum>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

TEST(ButtonKindDefaults, RowsAndTheKindsWithoutOne)
{
    struct Case
    {
        TKvxButtonKind Kind;
        const char *Caption;
        TModalResult Result;
        int Width;
        const char *Name;
    };
    // The ends of each width range, the captioned rows of each modal result, and kinds past the
    // rows, which take mkCustom's defaults.
    const Case cases[] = {
        {mkFirst, "f", mrNone, 42, "BFirst"},
        {mkLast, "", mrNone, 42, "BLast"},
        {mkAdd, "&Adaug", mrNone, 70, "BAdd"},
        {mkOK, "O&K", mrOk, 70, "BOk"},
        {mkHelp, "S&faturi", mrNone, 70, "BHelp"},
        {mkCustom, "", mrNone, 90, "BCustom"},
        {mkClose, "I&esire", mrCancel, 90, "BExit"},
        {mkAll, "&Toate", mrAll, 90, "BAll"},
        {mkSave, "Salve&z", mrNone, 90, "BSave"},
        {mkPlus, "", mrNone, 42, "BPlus"},
        {mkUnelte, "", mrNone, 45, "BUnelte"},
        {mkMail, "E&Mail", mrNone, 45, "BMail"},
        {mkBlueInfo, "", mrNone, 45, "BBlueInfo"},
        {mkYesToAll, "Toate=DA", mrYesToAll, 90, "BAllYes"},
        {mkNoToAll, "Toate=NU", mrNoToAll, 90, "BAllNo"},
        {mkSagLeft, "", mrNone, 45, "BSagLeft"},
        {mkRubic, "", mrNone, 45, "Rubic"},
        {mkBluePlay, "", mrNone, 24, "BluePlay"},
        {mkExit, "", mrNone, 24, "BExitMic"},
        {mkX1, "", mrNone, 24, "X1"},
        {mkPrint1, "", mrNone, 90, ""},
        {mkSAFT, "", mrNone, 90, ""},
    };
    for (const Case &c : cases) {
        const TKvxBtnInfo &info = KindDefaults(c.Kind);
        EXPECT_EQ(info.Caption, QString::fromUtf8(c.Caption)) << c.Name;
        EXPECT_EQ(info.ModalResult, c.Result) << c.Name;
        EXPECT_EQ(info.Width, c.Width) << c.Name;
        EXPECT_EQ(info.Name, QString::fromUtf8(c.Name)) << int(c.Kind);
    }
    // Only the rows with a word or a result carry one.
    int captioned = 0;
    for (const TKvxBtnInfo &row : ButtonKindDefaults)
        captioned += !row.Caption.isEmpty() || row.ModalResult != mrNone;
    EXPECT_EQ(captioned, 26);
}

TEST(ButtonKindDefaults, IconCellsAndKindNames)
{
    EXPECT_EQ(TouchIconCell(mkHelp), 0);
    EXPECT_EQ(TouchIconCell(mkView), 43);
    EXPECT_EQ(TouchIconCell(mkX1), 40);
    EXPECT_EQ(TouchIconCell(mkFirst), -1);
    EXPECT_EQ(TouchIconCell(mkPrint1), -1);
    std::set<int> cells;
    for (int cell : TouchIconIndex) {
        if (cell >= 0) {
            EXPECT_TRUE(cells.insert(cell).second) << cell;
        }
    }
    EXPECT_EQ(cells.size(), 44u); // cells 0 to 43, each once
    EXPECT_EQ(*cells.rbegin(), 43);

    const QMetaEnum kinds = QMetaEnum::fromType<TKvxButtonKind>();
    for (int k = 0; k < KvxButtonKindCount; ++k)
        ASSERT_STREQ(ButtonKindNames[k], kinds.valueToKey(k)) << k;
}

// --- Face cache ------------------------------------------------------------------------------

// A face whose nine parts have colours of their own, for a corner size of 5.
constexpr int kA = 5;
constexpr QRgb kTL = 0xFFFF0000, kTR = 0xFF00FF00, kBL = 0xFF0000FF, kBR = 0xFFFFFF00;
constexpr QRgb kTop = 0xFF00FFFF, kBottom = 0xFFFF00FF, kLeft = 0xFF808080, kRight = 0xFFFF8000;
constexpr QRgb kCentre = 0xFF204060;
constexpr TColor kFill = 0x00336699; // $BBGGRR
constexpr QRgb kFillRgb = 0xFF996633;

std::unique_ptr<TPicture> NinePartFace(int w, int h, int a = kA)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, w, h), QColor::fromRgb(kCentre));
    p.fillRect(QRect(a, 0, w - 2 * a, a), QColor::fromRgb(kTop));
    p.fillRect(QRect(a, h - a, w - 2 * a, a), QColor::fromRgb(kBottom));
    p.fillRect(QRect(0, a, a, h - 2 * a), QColor::fromRgb(kLeft));
    p.fillRect(QRect(w - a, a, a, h - 2 * a), QColor::fromRgb(kRight));
    p.fillRect(QRect(0, 0, a, a), QColor::fromRgb(kTL));
    p.fillRect(QRect(w - a, 0, a, a), QColor::fromRgb(kTR));
    p.fillRect(QRect(0, h - a, a, a), QColor::fromRgb(kBL));
    p.fillRect(QRect(w - a, h - a, a, a), QColor::fromRgb(kBR));
    p.end();
    TBitmap bitmap;
    bitmap.AssignImage(image);
    auto picture = std::make_unique<TPicture>();
    picture->SetGraphic(&bitmap);
    return picture;
}

// Paints the kind's face on a black offscreen bitmap of the size and returns its pixels.
QImage Paint(TKvxButtonKind kind, int w, int h, TColor color = kFill)
{
    TBitmap target(w, h);
    target.Canvas()->Brush()->SetColor(clBlack);
    target.Canvas()->FillRect(QRect(0, 0, w, h));
    DrawKindFace(*target.Canvas(), w, h, color, kind);
    return target.Image().convertToFormat(QImage::Format_RGB32);
}

std::set<QRgb> ColoursOf(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

class KindFaceTest : public testing::Test
{
protected:
    void SetUp() override { ButtonKindFaceInit(); }
    void TearDown() override { ButtonKindFaceDone(); }
};

TEST_F(KindFaceTest, CornersKeptEdgesAndCentreStretched)
{
    BuildKindFace(mkOK, NinePartFace(30, 20).get(), kA);
    const QImage face = Paint(mkOK, 80, 50);
    struct Probe
    {
        int X, Y;
        QRgb Expected;
    };
    const Probe probes[] = {
        {0, 0, kTL},      {4, 4, kTL},       {75, 0, kTR},      {79, 4, kTR},      {0, 45, kBL},
        {4, 49, kBL},     {75, 45, kBR},     {79, 49, kBR},     {5, 0, kTop},      {74, 4, kTop},
        {5, 45, kBottom}, {74, 49, kBottom}, {0, 5, kLeft},     {4, 44, kLeft},    {75, 5, kRight},
        {79, 44, kRight}, {5, 5, kCentre},   {74, 44, kCentre}, {40, 25, kCentre},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(face.pixel(p.X, p.Y), p.Expected) << p.X << "," << p.Y;
    EXPECT_EQ(ColoursOf(face).size(), 9u);

    // Drawn onto a canvas that is not a bitmap's own (a window's painter), the face is the same.
    QImage window(80, 50, QImage::Format_RGB32);
    window.fill(Qt::black);
    QPainter painter(&window);
    TCanvas canvas;
    canvas.Attach(&painter, window.rect());
    DrawKindFace(canvas, 80, 50, kFill, mkOK);
    canvas.Detach();
    painter.end();
    EXPECT_EQ(window, face);
}

TEST_F(KindFaceTest, WhatShowsForEachSizeAndCornerSize)
{
    struct Case
    {
        const char *Name;
        int FaceW, FaceH, Corner; // the face cut
        int W, H;                 // the size drawn
        std::set<QRgb> Shown;
    };
    const std::set<QRgb> corners = {kTL, kTR, kBL, kBR};
    auto with = [&](std::initializer_list<QRgb> more) {
        std::set<QRgb> s = corners;
        s.insert(more);
        return s;
    };
    const Case cases[] = {
        {"narrow: corners and side edges", 30, 20, kA, 10, 40, with({kLeft, kRight})},
        {"low: corners, top and bottom", 30, 20, kA, 60, 9, with({kTop, kBottom})},
        {"small both ways: corners only", 30, 20, kA, 10, 10, corners},
        // The last corner drawn covers the others.
        {"smaller than a corner", 30, 20, kA, 3, 3, {kBR}},
        // A face no larger than its corners has no edges or centre to stretch: the fill shows.
        {"face of corners only", 10, 10, kA, 40, 30, with({kFillRgb})},
        {"face one corner high", 30, 10, kA, 40, 30, with({kTop, kBottom, kFillRgb})},
    };
    for (const Case &c : cases) {
        BuildKindFace(mkHelp, NinePartFace(c.FaceW, c.FaceH, kA).get(), c.Corner);
        EXPECT_EQ(ColoursOf(Paint(mkHelp, c.W, c.H)), c.Shown) << c.Name;
    }
}

TEST_F(KindFaceTest, AtItsOwnSizeAFaceIsItsPicture)
{
    // Corner sizes beyond half the face are brought within it; none leaves a seam or a hole.
    for (int corner : {0, 1, 5, 7, 10, 11, 100, -3}) {
        const auto picture = NinePartFace(24, 20, kA);
        BuildKindFace(mkNo, picture.get(), corner);
        const QImage source = picture->Graphic()->ToImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(Paint(mkNo, 24, 20), source) << corner;
        EXPECT_EQ(KindFaceCache[mkNo].CornerSize, std::clamp(corner, 0, 10)) << corner;
    }
}

TEST_F(KindFaceTest, EmptyPicturesAndKindsNotBuilt)
{
    TPicture empty;
    BuildKindFace(mkYes, &empty, kA);
    BuildKindFace(mkYes, nullptr, kA);
    EXPECT_FALSE(KindFaceCache[mkYes].Built);
    EXPECT_EQ(ColoursOf(Paint(mkYes, 20, 20)), std::set<QRgb>{0xFF000000}); // nothing painted

    BuildKindFace(mkYes, NinePartFace(30, 20).get(), kA);
    TBitmap zeroSized;
    empty.SetGraphic(&zeroSized);
    BuildKindFace(mkYes, &empty, kA);
    BuildKindFace(mkYes, nullptr, kA);
    ASSERT_TRUE(KindFaceCache[mkYes].Built);
    EXPECT_EQ(KindFaceCache[mkYes].FaceWidth, 30);
    EXPECT_EQ(Paint(mkYes, 40, 30).pixel(20, 15), kCentre);
}

TEST_F(KindFaceTest, CompositionKeptBySizeOnly)
{
    BuildKindFace(mkCancel, NinePartFace(10, 10).get(), kA); // the fill shows in the middle
    const TColor red = 0x0000FF, blue = 0xFF0000;
    EXPECT_EQ(Paint(mkCancel, 40, 30, red).pixel(20, 15), 0xFFFF0000u);
    // Same size, other colour: the earlier composition is shown.
    EXPECT_EQ(Paint(mkCancel, 40, 30, blue).pixel(20, 15), 0xFFFF0000u);
    // Two sizes in turn recompose each time, in the colour of the moment.
    EXPECT_EQ(Paint(mkCancel, 50, 30, blue).pixel(20, 15), 0xFF0000FFu);
    EXPECT_EQ(Paint(mkCancel, 40, 30, kFill).pixel(20, 15), kFillRgb);
    EXPECT_EQ(KindFaceCache[mkCancel].ComposedWidth, 40);

    // A new picture for the kind replaces the face, also at the size last composed.
    BuildKindFace(mkCancel, NinePartFace(30, 20).get(), kA);
    EXPECT_EQ(KindFaceCache[mkCancel].ComposedWidth, 0);
    EXPECT_EQ(Paint(mkCancel, 40, 30, red).pixel(20, 15), kCentre);
}

TEST_F(KindFaceTest, ThreadsBuildAndDrawAtOnce)
{
    // Both threads repaint one shared kind at sizes of their own (so each paint recomposes it
    // under the other's feet) and rebuild a kind of their own between paints.
    BuildKindFace(mkView, NinePartFace(30, 20).get(), kA);
    std::atomic<int> wrong = 0;
    auto work = [&](int t) {
        const TKvxButtonKind own = t == 0 ? mkEdit : mkSave;
        const int w = 40 + 10 * t;
        for (int i = 0; i < 200; ++i) {
            BuildKindFace(own, NinePartFace(20 + i % 5, 20).get(), kA);
            const QImage shared = Paint(mkView, w, 30);
            const QImage mine = Paint(own, w, 30);
            if (shared.pixel(0, 0) != kTL || shared.pixel(w - 1, 29) != kBR ||
                shared.pixel(w / 2, 15) != kCentre || shared.pixel(w - 1, 15) != kRight ||
                mine.pixel(w / 2, 15) != kCentre || mine.pixel(w - 1, 0) != kTR)
                ++wrong;
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
