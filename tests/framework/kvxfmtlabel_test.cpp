// The formatted information label: its markup's segments, growing to the caption, placing
// itself in its parent, drawing, and the titled forms making it by class name.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxFmtLabel.h"
#include "framework/controls/KvxFmtMarkup.h"
#include "framework/controls/KvxLabels.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Lines joined by "/", segments by "|"; a segment's attributes follow in braces: b/i/u for the
// styles, s<size>, c<palette index>, S for the shadow.
QString Describe(const std::vector<TFmtLine> &lines)
{
    QStringList shown;
    for (const TFmtLine &line : lines) {
        QStringList segments;
        for (const TFmtSegment &segment : line) {
            QString attrs;
            if (segment.Font.Style & fsBold)
                attrs += u'b';
            if (segment.Font.Style & fsItalic)
                attrs += u'i';
            if (segment.Font.Style & fsUnderline)
                attrs += u'u';
            // Size and colour are optional: they hold a value only where a code in the caption set
            // one. A segment without them takes the label's own font, and Describe writes nothing
            // for it.
            if (segment.Font.Size)
                attrs += QStringLiteral("s%1").arg(*segment.Font.Size);
            if (segment.Font.Color) {
                const auto &palette = KvxFmtMarkup::FmtLabelPalette;
                const auto at = std::find(palette.begin(), palette.end(), *segment.Font.Color);
                // The colour is written as its place in the palette, the same number as in the @
                // code. A colour missing from the palette would come out as the palette's size,
                // which matches no valid code.
                attrs += QStringLiteral("c%1").arg(at - palette.begin());
            }
            if (segment.Shadow)
                attrs += u'S';
            segments << (attrs.isEmpty() ? segment.Text : segment.Text + u'{' + attrs + u'}');
        }
        // A line without segments adds an empty string, so a caption of a single "\r" reads as
        // "/", two empty lines.
        shown << segments.join(u'|');
    }
    return shown.join(u'/');
}

} // namespace

TEST(FmtMarkup, ReadsCaptionsIntoLinesOfSegments)
{
    struct Case
    {
        const char *Caption;
        TFontStyles LabelStyle;
        const char *Lines;
    };
    // The digit after $ is a set of bits, 1 for italic and 2 for bold, and replaces the style
    // instead of adding to it: "$3x$1y" gives x in bold italic and y in italic. A digit out of
    // range, as in "$9x", is swallowed and the label's own style stays. A backslash takes the
    // meaning from a mark but not from another backslash, so "\\@3" in the caption keeps one
    // backslash and a literal "@3". Lines break at "\r" alone; a "\n" after it becomes text of the
    // next line. A code at the very end still opens an empty segment.
    const Case cases[] = {
        {"@0[Move: @6Ctrl+Arrows@0]", {}, "[Move: {c0}|Ctrl+Arrows{c6}|]{c0}"},
        {"$2Bold$0 plain", {}, "Bold{b}| plain"},
        {"$3x$1y", {}, "x{bi}|y{i}"},
        {"$9x", fsUnderline, "x{u}"},
        {"&14Big", {}, "Big{s14}"},
        {"&x", {}, "x"},
        {"a\\$b", {}, "a$b"},
        {"a\\b", {}, "a\\b"},
        {"end\\", {}, "end\\"},
        {"\\\\@3", {}, "\\@3"},
        {"x@12", {}, "x|{c12}"},
        {"%Shade%d", {}, "Shade{S}|d"},
        {"one\rtwo\r\nthree", {}, "one/two/\nthree"},
        {"\r", {}, "/"},
        {"", {}, ""},
        // Numbers too long to hold, sizes beyond 1 to 200 and colours beyond the palette.
        {"&99999999999x", {}, "x"},
        {"&0x", {}, "x{s1}"},
        {"&500x", {}, "x{s200}"},
        {"@37x", {}, "x"},
        {"@36x", {}, "x{c36}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Caption);
        // LabelStyle is the style in force before any $ code, which is how "$9x" on an underlined
        // label stays underlined.
        EXPECT_EQ(Describe(KvxFmtMarkup::Read(QString::fromLatin1(c.Caption), c.LabelStyle)),
                  QString::fromLatin1(c.Lines));
    }
}

// Captions name colours by their index, so the order of the palette is part of the markup: moving
// an entry would recolour existing captions.
TEST(FmtMarkup, ThePaletteHoldsTheBasicThenTheSystemColours)
{
    const auto &palette = KvxFmtMarkup::FmtLabelPalette;
    EXPECT_EQ(palette[0], TColor(0x000000));
    // TColor keeps blue in its high byte, so 0x800000 is dark blue, and 0x0000FF at index 9 is
    // red.
    EXPECT_EQ(palette[4], TColor(0x800000));
    EXPECT_EQ(palette[9], TColor(0x0000FF));
    EXPECT_EQ(palette[15], TColor(0xFFFFFF));
    // Indexes 16 to 36 map to system colours 0 to 20, so "@16" is clSystemColor | 0 and "@36" is
    // clSystemColor | 20. This is why @36 is the last code the reader accepts.
    for (int i = 16; i < 37; ++i)
        EXPECT_EQ(palette[static_cast<size_t>(i)], clSystemColor | (i - 16)) << i;
}

// --- The label -----------------------------------------------------------------------------------

namespace {

// The form owns the panel and the labels made by Add, so releasing the form at the end of a test
// releases them all. White surfaces let the drawing test count pixels of other colours.
class FmtLabel : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterToolkitClasses();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(10, 10, 400, 300);
        Form->SetColor(clWhite);
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        // Without a bevel the panel's client area is its full 200 by 100, and the expected
        // positions can be worked out from its bounds.
        Panel->SetBevelOuter(bvNone);
        Panel->SetBounds(0, 0, 200, 100);
        Panel->SetColor(clWhite);
    }
    // The order matters: automatic sizing goes off first and the caption comes last, so the
    // label's size results from its own growth, measured in the final font.
    TKvxFmtLabel *Add(TWinControl *parent, const QString &caption)
    {
        auto *label = new TKvxFmtLabel(Form.get());
        label->SetAutoSize(false);
        label->SetParent(parent);
        // The box of 10 by 10 is too small for ordinary captions, so growth shows. Left 30 and top
        // 20 are the values the alignment test takes to mean "not moved".
        label->SetBounds(30, 20, 10, 10);
        // A negative height is the height of the characters in pixels, so the size of the text
        // does not go through a conversion from points.
        label->Font()->SetHeight(-16);
        label->Font()->SetColor(clBlack);
        label->SetColor(clWhite);
        label->SetCaption(caption);
        return label;
    }
    QImage Grab()
    {
        // The form has to be shown before the grab, so that its controls are laid out and visible
        // in the picture.
        Form->Show();
        return Form->Handle()->grab().toImage();
    }
    // Counts the pixels of exactly one colour within a rectangle. Blended pixels at the edges of
    // letters do not match, so tests ask for more than zero where text is expected and for the
    // full area only where there is plain background.
    static int Count(const QImage &image, const QRect &rect, TColor color)
    {
        // The mask drops the alpha byte on both sides, leaving red, green and blue to compare.
        const QRgb wanted = ColorToQColor(color).rgb() & 0xFFFFFF;
        int count = 0;
        // QRect's right and bottom are the last pixels inside it, hence "<=". The limits are
        // clipped to the image because reading a pixel outside it is not valid.
        for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
            for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right());
                 ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == wanted;
        return count;
    }
    std::unique_ptr<TForm> Form;
    // A plain pointer, since the form owns the panel.
    TPanel *Panel = nullptr;
};

} // namespace

// The label has an Align property of its own that hides the toolkit's, with its own set of values.
// The two are read separately here to show that setting one leaves the other at alNone.
TEST_F(FmtLabel, StartsWithItsOwnAlignmentAndShadowColour)
{
    auto label = std::make_unique<TKvxFmtLabel>(nullptr);
    EXPECT_TRUE(label->Acces());
    EXPECT_EQ(label->Align(), alMNone);
    EXPECT_EQ(label->TControl::Align(), alNone);
    EXPECT_EQ(label->ShadowColor(), clBtnShadow);
    // Setting by name and by text must reach the label's own property and not the inherited one of
    // the same name, which does not know the value alMCenter.
    SetPropAsString(label.get(), QStringLiteral("Align"), QStringLiteral("alMCenter"));
    SetPropAsString(label.get(), QStringLiteral("ShadowColor"), QStringLiteral("clBlack"));
    EXPECT_EQ(label->Align(), alMCenter);
    EXPECT_EQ(label->TControl::Align(), alNone) << "the toolkit's align pass leaves it alone";
    EXPECT_EQ(GetPropAsString(label.get(), QStringLiteral("Align")), QStringLiteral("alMCenter"));
    EXPECT_EQ(label->ShadowColor(), clBlack);
}

// Growth is one-way: a caption or font that needs more room enlarges the label, one that needs
// less leaves its bounds alone.
TEST_F(FmtLabel, GrowsToItsWidestLineAndNeverShrinks)
{
    auto *label = Add(Panel, QStringLiteral("short\ra much longer line"));
    // The expected size is measured with a canvas in the label's font, so the test does not depend
    // on the widths of an installed font.
    TCanvas measure;
    measure.Font()->Assign(label->Font());
    const int longer = measure.TextWidth(QStringLiteral("a much longer line"));
    const int lineHeight = measure.TextHeight(QStringLiteral("x"));
    // The caption's size is the width of the longest line by the number of lines times the line
    // height, here two.
    EXPECT_EQ(label->CaptionSize(), QSize(longer, 2 * lineHeight));
    EXPECT_EQ(label->Width(), longer);
    EXPECT_EQ(label->Height(), 2 * lineHeight);
    EXPECT_EQ(label->Left(), 30);

    label->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(label->Width(), longer);
    label->SetBounds(30, 20, 300, 100);
    // The font goes from 16 to 11 pixels and the text would fit in less, yet the bounds set by
    // hand must stay.
    label->Font()->SetHeight(-11);
    EXPECT_EQ(label->BoundsRect(), QRect(30, 20, 300, 100));
}

TEST_F(FmtLabel, PlacesItselfInItsParentByItsAlignment)
{
    // A parent whose client area is smaller than its bounds: the centre uses the full width.
    Panel->SetClientInset(QMargins(4, 6, 4, 6));
    // The inset takes 4 from each side and 6 from top and bottom: 200 - 8 = 192 and 100 - 12 = 88.
    // With the two widths different, a position computed from the wrong one fails.
    const int clientW = 192, clientH = 88, fullW = 200;
    // The two flags state separately whether a coordinate may change, so a case cannot pass
    // because its computed position happens to equal the starting one.
    struct Case
    {
        TKvxAlign Align;
        bool LeftMoves;
        bool TopMoves;
    };
    const Case cases[] = {
        {alMNone, false, false}, {alMTop, false, true},   {alMBottom, false, true},
        {alMLeft, true, false},  {alMRight, true, false}, {alMCenter, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Align));
        auto *label = Add(Panel, QStringLiteral("Info"));
        label->SetAlign(c.Align);
        // The size is read after the caption has made the label grow; the positions below depend
        // on it.
        const int w = label->Width(), h = label->Height();
        int left = 30, top = 20;
        switch (c.Align) {
        case alMTop:
            top = 1;
            break;
        case alMBottom:
            top = clientH - h - 1;
            break;
        case alMLeft:
            left = 1;
            break;
        case alMRight:
            // The gap is 2 at the right but 1 at the other three edges.
            left = clientW - w - 2;
            break;
        case alMCenter:
            // Across, the centre is taken from the full width; down, from the client height. A
            // label 40 wide would stand at (200 - 40) / 2 = 80, where the client width would give
            // 76.
            left = (fullW - w) / 2;
            top = (clientH - h) / 2;
            break;
        default:
            break;
        }
        EXPECT_EQ(label->Left(), left);
        EXPECT_EQ(label->Top(), top);
        EXPECT_EQ(label->Left() != 30, c.LeftMoves);
        EXPECT_EQ(label->Top() != 20, c.TopMoves);
        // Deleting the label takes it off the panel, so the next case starts with the panel alone.
        delete label;
    }
}

// Placement is not done once at SetAlign: it must be repeated when the parent changes size and
// when the label itself does.
TEST_F(FmtLabel, FollowsItsParentsSize)
{
    auto *right = Add(Panel, QStringLiteral("Right"));
    right->SetAlign(alMRight);
    auto *bottom = Add(Panel, QStringLiteral("Bottom"));
    bottom->SetAlign(alMBottom);
    // This panel has no inset, so the client area is the new 300 by 160.
    Panel->SetBounds(0, 0, 300, 160);
    EXPECT_EQ(right->Left(), 300 - right->Width() - 2);
    EXPECT_EQ(bottom->Top(), 160 - bottom->Height() - 1);

    // A caption change places the label again, at its new size.
    right->SetCaption(QStringLiteral("Right, and longer"));
    // The longer caption widens the label, and its left edge must move back by the same amount to
    // keep the gap of 2.
    EXPECT_EQ(right->Left(), 300 - right->Width() - 2);
}

TEST_F(FmtLabel, DrawsSegmentsWithShadowAndAlignment)
{
    auto *label = Add(Form.get(), QStringLiteral("%Shade%d"));
    // Lime occurs nowhere else on the form, so any lime pixel comes from the shadow.
    label->SetShadowColor(clLime);
    // The 300 pixels are far more than the text needs. That leaves an empty left part, which shows
    // that the text was drawn at the right.
    label->SetBounds(10, 150, 300, 30);
    label->SetAlignment(taRightJustify);
    const QImage frame = Grab();
    const QRect rect = label->BoundsRect();
    EXPECT_GT(Count(frame, rect, clLime), 0);
    // The text ends at the label's right edge: dark pixels in its last columns, none at its left.
    EXPECT_GT(Count(frame, QRect(rect.right() - 10, rect.top(), 10, rect.height()), clBlack) +
                  Count(frame, QRect(rect.right() - 10, rect.top(), 10, rect.height()), clLime),
              0);
    // The check covers the left half of the label; black there would mean the text was drawn from
    // the left or centred.
    EXPECT_EQ(Count(frame, QRect(rect.left(), rect.top(), 150, rect.height()), clBlack), 0);

    // Transparent: the form shows through; an empty caption draws only the background.
    Form->SetColor(clYellow);
    // Form and label now differ in colour, so a full rectangle of yellow proves transparency, and
    // a full rectangle of white further down proves the label paints its own background.
    label->SetTransparent(true);
    label->SetCaption(QString());
    EXPECT_EQ(Count(Grab(), rect, clYellow), rect.width() * rect.height());
    label->SetTransparent(false);
    EXPECT_EQ(Count(Grab(), rect, clWhite), rect.width() * rect.height());
}

// This follows the reader's limits through to the measured size: an ignored code leaves the height
// as it is for a plain "x", a clamped one changes it to the nearest limit.
TEST_F(FmtLabel, OutOfRangeCodesLeaveTheTextAsItWas)
{
    const int plain = Add(Form.get(), QStringLiteral("x"))->CaptionSize().height();
    EXPECT_EQ(Add(Form.get(), QStringLiteral("&99999999999x"))->CaptionSize().height(), plain);
    EXPECT_EQ(Add(Form.get(), QStringLiteral("@37x"))->CaptionSize().height(), plain);
    // Zero is raised to size 1 and not ignored, so the line is lower than one in the label's font.
    EXPECT_LT(Add(Form.get(), QStringLiteral("&0x"))->CaptionSize().height(), plain);
    auto *huge = Add(Form.get(), QStringLiteral("&500x"));
    // The size is cut from 500 to 200, which is still tall enough to pass 200 pixels.
    EXPECT_GT(huge->CaptionSize().height(), 200);
    EXPECT_EQ(huge->Height(), huge->CaptionSize().height());
}

TEST_F(FmtLabel, AnyCaptionIsReadAndDrawn)
{
    // The long caption repeats an unreadable number, marks without digits, a backslash before a
    // line break and codes at their limits, until it passes 100000 characters.
    QString huge;
    for (int i = 0; huge.size() < 100000; ++i)
        huge += (i % 2 == 0) ? QStringLiteral("&99999999999$@%x") : QStringLiteral("\\\r&0@36");
    for (const QString &caption : {huge, QStringLiteral("\\"), QStringLiteral("&"),
                                   QStringLiteral("@"), QStringLiteral("\r\r")}) {
        auto *label = Add(Form.get(), caption);
        // Centring makes the label compute a position even when it is larger than the form.
        label->SetAlign(alMCenter);
        Grab();
        // Events still queued by the change of caption and the grab run while the label exists.
        QCoreApplication::processEvents();
        // Even a caption made of a lone mark, which has no visible text, must keep the height of a
        // line.
        EXPECT_GT(label->CaptionSize().height(), 0);
        delete label;
    }
}

TEST_F(FmtLabel, AutoSizedLabelsOfOneCaptionTakeTheSizeOfTheirOwnFont)
{
    // The base label sizes itself to the caption's text, marks included; labels that show the
    // caption again take that size only in the same font.
    const QString caption = QStringLiteral("@0[Move: @6Ctrl+Sageti@0] [Sterge: @6Delete@0]");
    // Unlike Add, this leaves automatic sizing on, and the font is set before the caption so that
    // the first measurement is made in the requested font.
    const auto make = [&](int height) {
        auto *label = new TKvxFmtLabel(Form.get());
        label->Font()->SetHeight(height);
        label->SetParent(Panel);
        label->SetCaption(caption);
        return label;
    };
    // The raw caption is measured, with its @ codes, as a single line, because that is what the
    // base label's sizing uses.
    const auto extent = [&](TKvxFmtLabel *label) {
        TCanvas measure;
        measure.Font()->Assign(label->Font());
        return QSize(measure.TextWidth(caption), measure.TextHeight(caption));
    };
    TKvxFmtLabel *first = make(-11);
    TKvxFmtLabel *large = make(-20);
    // The third label repeats both caption and font of the first, after a larger one came between
    // them. It must get the first size, not the latest one.
    TKvxFmtLabel *again = make(-11);
    EXPECT_EQ(first->BoundsRect().size(), extent(first));
    EXPECT_EQ(large->BoundsRect().size(), extent(large));
    EXPECT_GT(large->Width(), first->Width());
    EXPECT_EQ(again->BoundsRect().size(), extent(again));
    // A change of font on a label already sized must also lead to the size that belongs to the new
    // font.
    again->Font()->SetHeight(-20);
    EXPECT_EQ(again->BoundsRect().size(), extent(large));
    // With the kept measurements dropped, the next label has to measure again and must reach the
    // same size.
    TKvxFmtLabel::ForgetMeasuredCaptions();
    EXPECT_EQ(make(-11)->BoundsRect().size(), extent(first));
}

TEST_F(FmtLabel, LoadingAppliesTheFontRule)
{
    // The scale is fixed at 1 so that the result of the font rule does not depend on the screen.
    PpiScale = 1.0;
    auto label = std::make_unique<TKvxFmtLabel>(nullptr);
    label->Font()->SetSize(9);
    // Loaded is called by hand, since this label is not read from a form. The rule takes size 9
    // down to 8.
    label->Loaded();
    EXPECT_EQ(label->Font()->Size(), 8);
}

// --- Made by class name
// ----------------------------------------------------------------------------

namespace {

class TInfoTitleForm : public TKvxTitleForm
{
public:
    using TKvxTitleForm::TKvxTitleForm;

protected:
    // Only the bounds are set, so an information label found on the form was made by TKvxTitleForm
    // itself.
    void BuildComponents() override { SetBounds(50, 40, 300, 120); }
};

} // namespace

TEST(FmtLabelByName, TitledFormsMakeTheirInformationLabelOnceTheClassIsKnown)
{
    // Class registration lasts for the whole process, and an earlier test may have done it. The
    // state before registration can be checked only while the class is still unknown; then the
    // form has to come up without the label.
    if (!GetClass(QStringLiteral("TKvxFmtLabel"))) {
        std::unique_ptr<TInfoTitleForm> before(TForm::Create<TInfoTitleForm>(nullptr));
        EXPECT_EQ(before->LabelInfo(), nullptr);
    }
    // This registers the label classes by name, which is what lets the form make one without
    // naming the type in code.
    KvxLabelsInit();
    ASSERT_NE(GetClass(QStringLiteral("TKvxActiveLabel")), nullptr);
    std::unique_ptr<TInfoTitleForm> form(TForm::Create<TInfoTitleForm>(nullptr));
    auto *info = qobject_cast<TKvxFmtLabel *>(form->LabelInfo());
    // The cast gives null for a label of another class as well as for none, and the checks after
    // it use the pointer, so the test must stop here.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Name(), QStringLiteral("FmtLabelInfo1"));
    EXPECT_EQ(info->Owner(), form.get());
    EXPECT_TRUE(info->Transparent());
    EXPECT_EQ(info->ShadowColor(), clBlack);
    info->SetCaption(QStringLiteral("@0[Move: @6Ctrl+Arrows@0]"));
    EXPECT_GT(info->Width(), 0);
}
