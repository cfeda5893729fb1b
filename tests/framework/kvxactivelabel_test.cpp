// The framework's label with caption markup: the reader's runs, the layout's rows and
// baselines, drawing (shadow, accelerator, blinking), the font rule after loading and the
// accelerator key.

#include "TranslationEditorLog.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxLabelMarkup.h"
#include "framework/controls/KvxLabels.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/PublishedWalk.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A run as one short text: its characters, then in braces b/i/u/k for the styles, s<size>,
// c<colour row>, S for the shadow, ~ for blinking and n for a run that opens a row.
QString Describe(const TLabelRun &run)
{
    // The letters are added in a fixed order, b i u k, then size, colour row, S, ~ and n, so an
    // expected text has to list them that way: a bold struck-out run is "y{bk}", not "y{kb}".
    QString attrs;
    const TFontStyles style = run.Font.Style;
    if (style & fsBold)
        attrs += u'b';
    if (style & fsItalic)
        attrs += u'i';
    if (style & fsUnderline)
        attrs += u'u';
    if (style & fsStrikeOut)
        attrs += u'k';
    // Size and ColorRow are asked whether they are set, not whether they are above zero, so a run
    // in colour row 0 would still print c0 and differ from a run that keeps the label's own
    // colour.
    if (run.Font.Size)
        attrs += QStringLiteral("s%1").arg(*run.Font.Size);
    if (run.Font.ColorRow)
        attrs += QStringLiteral("c%1").arg(*run.Font.ColorRow);
    if (run.Shadow)
        attrs += u'S';
    if (run.Blinking)
        attrs += u'~';
    if (run.NewRow)
        attrs += u'n';
    // A run without attributes prints bare, which keeps plain captions readable in the tables:
    // "Save" and not "Save{}".
    return attrs.isEmpty() ? run.Text : run.Text + u'{' + attrs + u'}';
}

// Joins the runs with a bar, so both the text and the places where it is cut are compared. A
// caption without runs and one with a single plain empty run both give an empty text.
QString Describe(const TLabelMarkupText &markup)
{
    QStringList runs;
    for (const TLabelRun &run : markup.Runs)
        runs << Describe(run);
    return runs.join(u'|');
}

} // namespace

TEST(LabelMarkup, ReadsCaptionsIntoRuns)
{
    struct Case
    {
        const char *Caption;
        // The style in force before the first code. Codes add to it: "$4y" on a bold label gives
        // bold and strike-out together, while "$5x" on an italic one ends up plain.
        TFontStyles LabelStyle;
        const char *Runs;
    };
    // A style code takes one digit, so "$13" is bold followed by the text 3, while @ and ^ read
    // the whole number. A colour row that is too high is dropped and the colour in force stays: in
    // "@204a@205b" both runs have row 204. The first run of a caption has no n, since only a line
    // break sets it, and "%a\rb" shows that the blank after the break has no shadow although b has
    // it again.
    const Case cases[] = {
        {"Save", {}, "Save"},
        // $0 clears the style and takes its digit with it.
        {"A$1B$0C", {}, "A|B{b}|C"},
        {"$2$3x", {}, "x{iu}"},
        {"$4y", fsBold, "y{bk}"},
        {"$13", {}, "3{b}"},
        {"$5x", fsItalic, "x"},
        {"@9Text", {}, "Text{c9}"},
        {"@300Text", {}, "Text"},
        {"@204a@205b", {}, "a{c204}|b{c204}"},
        {"@x", {}, "x"},
        {"^12Big", {}, "Big{s12}"},
        {"^x", {}, "x"},
        // Numbers too long to hold change nothing; sizes stay within 1 to 200.
        {"^99999999999x", {}, "x"},
        {"@99999999999999999999x", {}, "x"},
        {"^0x", {}, "x{s1}"},
        {"^500x", {}, "x{s200}"},
        {"%Shade%d", {}, "Shade{S}|d"},
        {"~Blink~ on", {}, "Blink{~}| on"},
        // A row opened by a line break starts with a blank in the current font, plain.
        {"%a\rb", {}, "a{S}| {n}|b{S}"},
        {"A\r\rB", {}, "A| {n}| | {n}|B"},
        {"\rX", {}, " | {n}|X"},
        {"$1T\r", {}, "T\r{b}"},
        // A code character in the last place is text; a backslash takes the next one as text.
        {"100%", {}, "100%"},
        {"a\\%b", {}, "a%b"},
        {"a\\\\b", {}, "a\\b"},
        {"end\\", {}, "end"},
        {"\\", {}, ""},
        {"", {}, ""},
        {"&", {}, "&"},
    };
    for (const Case &c : cases) {
        // The cases share one expectation, so the caption in the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.Caption);
        const TLabelMarkupText markup =
            KvxLabelMarkup::Read(QString::fromLatin1(c.Caption), c.LabelStyle);
        EXPECT_EQ(Describe(markup), QString::fromLatin1(c.Runs));
    }
}

// The reader reports the accelerator as a row and a run, not as a character position. This works
// because "&" ends the current run: in "File &Save" the text "File " is run 0 and "Save" is run 1,
// whose first character is the key.
TEST(LabelMarkup, AcceleratorIsTheFirstCharacterOfTheNextRun)
{
    struct Case
    {
        const char *Caption;
        int Row;
        // Index of the run within its row, counted from 0. In "a&$1b" the two codes side by side
        // leave no empty run between them, so b is run 1. Without an accelerator both row and
        // column are -1.
        int Column;
    };
    const Case cases[] = {
        {"&Save", 0, 0},
        {"File &Save", 0, 1},
        // The row's opening blank counts: the S of Second is run 1 of row 1.
        {"First\r&Second", 1, 1},
        {"a&$1b", 0, 1},
        {"No accelerator", -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Caption);
        const TLabelMarkupText markup = KvxLabelMarkup::Read(QString::fromLatin1(c.Caption), {});
        EXPECT_EQ(markup.ShortcutRow, c.Row);
        EXPECT_EQ(markup.ShortcutColumn, c.Column);
    }
}

// Feeds the reader a caption of about 100,000 characters in which codes meet numbers, escapes and
// each other. What counts is that it comes back with runs; their content is not compared.
TEST(LabelMarkup, LongAndUnterminatedCaptionsAreReadToTheEnd)
{
    QString caption;
    const QString pieces[] = {QStringLiteral("^"),           QStringLiteral("@"),
                              QStringLiteral("$"),           QStringLiteral("\r"),
                              QStringLiteral("x"),           QStringLiteral("\\"),
                              QStringLiteral("99999999999"), QStringLiteral("%~&")};
    // As 7 and 8 have no common factor, i * 7 % 8 goes through the eight pieces before repeating,
    // in the order 0, 7, 6, 5, 4, 3, 2, 1. The text thus runs "^", "%~&", the long number, the
    // backslash, "x", the line break, "$", "@" and starts over, and the size check stops it
    // wherever it happens to be in that cycle.
    for (int i = 0; caption.size() < 100000; ++i)
        caption += pieces[(i * 7) % 8];
    const TLabelMarkupText markup = KvxLabelMarkup::Read(caption, {});
    EXPECT_FALSE(markup.Runs.empty());
}

// --- The label -----------------------------------------------------------------------------------

namespace {

// Gives each test a form of known size and colour and a clock that moves only on demand. The
// helpers put a label on the form, draw the form into an image and count pixels of one colour, so
// drawing is tested by what appears and not by calls.
class ActiveLabel : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterKvxColorNames();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(10, 10, 320, 200);
        // The blinking test expects this very colour behind a transparent label, so the two values
        // have to change together.
        Form->SetColor(TColor(0x336699));
        // With the manual clock the blink timer ticks when a test calls AdvanceTimerClock, so no
        // test has to wait or depends on the machine's speed.
        SetManualTimerClock(true);
    }
    // The form goes first, with its labels, while the manual clock and the colour names are still
    // in place. PpiScale and TranslationMode are globals that single tests change; without the
    // reset here, later tests would run with another scale or in translation mode.
    void TearDown() override
    {
        Form.reset();
        SetManualTimerClock(false);
        PpiScale = 1.0;
        TranslationMode = false;
        UnregisterKvxColorNames();
    }
    // Makes a black on white label owned by the form. The 20 by 10 bounds are deliberately too
    // small for most captions, so that growth to the layout can be seen. Labels land on the same
    // spot, which is why tests that add them in a loop delete each one before the next.
    TKvxActiveLabel *Add(const QString &caption, bool formatted = true)
    {
        auto *label = new TKvxActiveLabel(Form.get());
        label->SetParent(Form.get());
        label->SetBounds(10, 10, 20, 10);
        label->Font()->SetColor(clBlack);
        label->Font()->SetHeight(-16);
        label->SetColor(clWhite);
        label->SetCaption(caption);
        label->SetIsFormated(formatted);
        return label;
    }
    // Shows the form and paints it with its controls. Tests also call this for its side effect:
    // the positions of the runs are read after a drawing.
    QImage Grab()
    {
        Form->Show();
        return Form->Handle()->grab().toImage();
    }
    // Pixels inside rect (form coordinates) of exactly this colour.
    static int Count(const QImage &image, const QRect &rect, TColor color)
    {
        // Only red, green and blue are compared; the mask drops the alpha byte, which may differ
        // between the grabbed image and the converted colour.
        const QRgb wanted = ColorToQColor(color).rgb();
        int count = 0;
        // The right and bottom of a QRect are the last pixels inside it, hence <= in both loops: a
        // rectangle 20 wide and 10 high is read as exactly 200 pixels.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
        return count;
    }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST_F(ActiveLabel, StartsAsTheFrameworkLabel)
{
    // Made directly and not through Add, which would already have changed the font, colour,
    // caption and format under test.
    auto *label = new TKvxActiveLabel(Form.get());
    EXPECT_FALSE(label->AutoSize());
    EXPECT_FALSE(label->IsFormated());
    EXPECT_EQ(label->Prefix, QStringLiteral("KXQ_Label"));
    EXPECT_FALSE(label->CustomAdded);
    EXPECT_EQ(label->ShadowColor(), clBtnShadow);
    EXPECT_EQ(label->ShadowSize(), 1);
    EXPECT_EQ(label->AccelColor(), clRed);
    EXPECT_EQ(label->BlinkingInterval(), 400u);
    EXPECT_FALSE(label->BlinkingEnabled());
    // Blinking runs are hidden by drawing them in the background, so until something else applies
    // this is the label's own colour.
    EXPECT_EQ(label->BlinkingColor(), label->Color());
    EXPECT_EQ(label->Layout(), nullptr);

    label->SetIsBold(true);
    EXPECT_EQ(label->Font()->Style(), TFontStyles(fsBold));
    // SetIsBold(false) clears the whole style, not only the bold bit: italic and underline set
    // here are gone afterwards.
    label->Font()->SetStyle(fsItalic | fsUnderline);
    label->SetIsBold(false);
    EXPECT_EQ(label->Font()->Style(), TFontStyles());
}

TEST_F(ActiveLabel, PropertiesAreReadAndWrittenByName)
{
    KvxLabelsInit();
    auto *label = Add(QStringLiteral("x"), false);
    // Starts from an unformatted label so that the write by name makes a visible change. The
    // colour also has to come back as its name, "clBlue", and not as a number.
    SetPropAsString(label, QStringLiteral("IsFormated"), QStringLiteral("True"));
    SetPropAsString(label, QStringLiteral("AccelColor"), QStringLiteral("clBlue"));
    SetPropAsString(label, QStringLiteral("ShadowSize"), QStringLiteral("3"));
    SetPropAsString(label, QStringLiteral("BlinkingInterval"), QStringLiteral("250"));
    EXPECT_TRUE(label->IsFormated());
    EXPECT_EQ(label->AccelColor(), clBlue);
    EXPECT_EQ(GetPropAsString(label, QStringLiteral("AccelColor")), QStringLiteral("clBlue"));
    EXPECT_EQ(label->ShadowSize(), 3);
    EXPECT_EQ(label->BlinkingInterval(), 250u);
    int classes = 0;
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    // The test fails on the list of failures alone and prints one entry per line.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ActiveLabel, RunsOfARowShareOneBaselineAndRowsFollowTheAlignment)
{
    // Gives two rows: "ab" in the label's font with "CD" in size 24, then the blank that opens a
    // row and "e" in size 10. The mixed sizes are needed, as with one size baselines and tops
    // would agree even if the runs were aligned wrongly.
    auto *label = Add(QStringLiteral("ab^24CD\r^10e"));
    const TKvx_MultiLine *layout = label->Layout();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->Count(), 2);
    const TKvx_Row *first = layout->GetRow(0);
    ASSERT_EQ(first->Count(), 2);
    // An index past the end gives null for words and rows alike.
    EXPECT_EQ(first->GetWord(2), nullptr);
    EXPECT_EQ(layout->GetRow(2), nullptr);
    const TKvx_Word *small = first->GetWord(0);
    const TKvx_Word *big = first->GetWord(1);
    EXPECT_GT(big->Ascent(), small->Ascent());
    EXPECT_EQ(first->MaxAscent, big->Ascent());
    // PozX is the run's offset inside its row, the widths of the runs before it added up. The
    // row's own offset from the alignment is kept apart, in XBase.
    EXPECT_EQ(big->PozX, small->Width());
    EXPECT_EQ(first->Width, small->Width() + big->Width());
    // The block grew the label to its rows, stacked.
    const TKvx_Row *second = layout->GetRow(1);
    EXPECT_EQ(layout->Height, first->Height + second->Height);
    EXPECT_EQ(label->calculatedHeight(), layout->Height);
    EXPECT_EQ(label->Width(), std::max(first->Width, second->Width));
    EXPECT_EQ(label->Height(), layout->Height);

    // Wider than both rows, so that right and centre leave room to share out. A row 60 wide would
    // start at 240 when right-aligned and at 120 when centred.
    label->SetWidth(300);
    struct Case
    {
        TAlignment Alignment;
        int FirstOffset;
        int SecondOffset;
    };
    const Case cases[] = {
        {taLeftJustify, 0, 0},
        {taRightJustify, 300 - first->Width, 300 - second->Width},
        {taCenter, (300 - first->Width) / 2, (300 - second->Width) / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Alignment));
        label->SetAlignment(c.Alignment);
        // The offsets are checked after a drawing with the new alignment; each run of a row must
        // then carry the same XBase.
        Grab();
        EXPECT_EQ(small->XBase, c.FirstOffset);
        EXPECT_EQ(big->XBase, c.FirstOffset);
        EXPECT_EQ(second->GetWord(0)->XBase, c.SecondOffset);
        // One baseline: each run's top sits its ascent above the row's.
        EXPECT_EQ(small->PozY + small->Ascent(), first->MaxAscent);
        // The big run has the row's largest ascent, so it touches the top and the small one is
        // moved down by the difference.
        EXPECT_EQ(big->PozY, 0);
        // PozY counts from the top of the whole layout, not of the row, so the second row's
        // baseline includes the first row's height.
        EXPECT_EQ(second->GetWord(1)->PozY + second->GetWord(1)->Ascent(),
                  first->Height + second->MaxAscent);
    }
}

// A new layout takes over the measure of each run still of the same text and font at its
// place; every other run is measured afresh. Each step's layout must measure as the one a new
// label makes of the same caption and font.
TEST_F(ActiveLabel, AChangedCaptionMeasuresAsANewLabelDoes)
{
    struct Step
    {
        const char *Caption;
        int FontHeight;
    };
    // The order matters, since each step is measured against the layout left by the one before.
    // The fourth step keeps the text "Nume" but changes its font, so a measure taken over by text
    // alone would show up as a wrong width.
    const Step steps[] = {
        {"$1Nume$0 client ^10nr. 1", -16},
        {"$1Nume$0 client ^10nr. 22", -16},   // the last run changed
        {"$1Nume$0 clientul ^10nr. 22", -16}, // a middle run changed
        {"^10Nume$0 client ^10nr. 22", -16},  // the same text in another size
        {"$1Nume$0 client ^10nr. 22", -16},
        {"$1Nume$0 client ^10nr. 22", -22}, // the label's font changed
        {"nr. 22\r$1Nume$0 client", -22},   // the runs moved
        {"x", -22},
    };
    // This one label lives through all the steps; starting empty, it has no earlier run for the
    // first step to take over.
    auto *label = Add(QString());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Caption);
        label->Font()->SetHeight(step.FontHeight);
        label->SetCaption(QLatin1String(step.Caption));
        // The new label gets its caption first and the step's font after, the other way round from
        // the label under test. Both orders must lead to the same layout.
        auto *fresh = Add(QLatin1String(step.Caption));
        fresh->Font()->SetHeight(step.FontHeight);
        // Fetched again in each step, because a changed caption brings a new layout and an earlier
        // reference would no longer be valid.
        const TKvx_MultiLine &changed = *label->Layout();
        const TKvx_MultiLine &made = *fresh->Layout();
        ASSERT_EQ(changed.Count(), made.Count());
        for (int r = 0; r < made.Count(); ++r) {
            // An assertion that ends the test, since the loop below uses the words of both rows by
            // index and a missing one would be a null pointer.
            ASSERT_EQ(changed.GetRow(r)->Count(), made.GetRow(r)->Count());
            for (int w = 0; w < made.GetRow(r)->Count(); ++w) {
                const TKvx_Word &a = *changed.GetRow(r)->GetWord(w);
                const TKvx_Word &b = *made.GetRow(r)->GetWord(w);
                EXPECT_EQ(a.Word, b.Word);
                EXPECT_EQ(a.Width(), b.Width()) << a.Word.toStdString();
                EXPECT_EQ(a.Height(), b.Height()) << a.Word.toStdString();
                EXPECT_EQ(a.Ascent(), b.Ascent()) << a.Word.toStdString();
                EXPECT_EQ(a.PozX, b.PozX) << a.Word.toStdString();
            }
        }
        delete fresh;
    }
}

TEST_F(ActiveLabel, SizeCodesStayWithinOneToTwoHundredPoints)
{
    struct Case
    {
        const char *Caption;
        int Size; // 0: the label font's
    };
    // Tells apart two kinds of bad size: a number too long to hold leaves the label's font size,
    // while one that can be read is brought into range, so 0 becomes 1 and 500 becomes 200.
    const Case cases[] = {{"^99999999999x", 0}, {"^0x", 1}, {"^500x", 200}, {"^14x", 14}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Caption);
        auto *label = Add(QString::fromLatin1(c.Caption));
        const TKvx_Word *word = label->Layout()->GetRow(0)->GetWord(0);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->Word, QStringLiteral("x"));
        EXPECT_EQ(word->Font()->Size(), c.Size ? c.Size : label->Font()->Size());
        delete label;
    }
}

TEST_F(ActiveLabel, TheLayoutFollowsCaptionAndFontAndOnlyGrowsTheLabel)
{
    auto *label = Add(QStringLiteral("$1Wide caption"));
    const int wide = label->Width();
    const int height = label->Height();
    EXPECT_GT(wide, 50);
    // The layout is rebuilt narrower but the label keeps the width it had, so the two widths
    // differ from here on.
    label->SetCaption(QStringLiteral("x"));
    EXPECT_EQ(label->Width(), wide) << "the label never shrinks to a layout";
    EXPECT_LT(label->Layout()->Width, wide);

    label->Font()->SetHeight(-30);
    EXPECT_GT(label->Height(), height);
    EXPECT_EQ(label->calculatedHeight(), label->Layout()->Height);

    // A caption changed while the label shows plain text is read afresh when it turns formatted.
    label->SetIsFormated(false);
    // No layout follows the caption at this point. The three rows seen after the switch prove that
    // the markup is read at that moment and not taken from the earlier "x".
    label->SetCaption(QStringLiteral("A\rB\rC"));
    label->SetIsFormated(true);
    EXPECT_EQ(label->Layout()->Count(), 3);
}

TEST_F(ActiveLabel, DrawsShadowAndAcceleratorInTheirColours)
{
    // The "%" turns on the shadow and "&" makes the S the accelerator, so one short run shows
    // three colours: lime for the shadow, red for the S and black for the rest.
    auto *label = Add(QStringLiteral("%&Save"));
    label->SetShadowColor(clLime);
    label->SetShadowSize(2);
    const QImage frame = Grab();
    const QRect rect = label->BoundsRect();
    EXPECT_GT(Count(frame, rect, clLime), 0) << "the shadow";
    EXPECT_GT(Count(frame, rect, clBlack), 0) << "the text";
    EXPECT_GT(Count(frame, rect, clRed), 0) << "the accelerator";
    // Only the S: nothing red right of the first character.
    TCanvas measure;
    // Measured in the run's own font, so that the width of the S is the one it was drawn with. One
    // more pixel is allowed for its edge before the strip that must hold no red.
    measure.Font()->Assign(label->Layout()->GetRow(0)->GetWord(0)->Font());
    const int firstCharRight = rect.left() + measure.TextWidth(QStringLiteral("S")) + 1;
    EXPECT_EQ(
        Count(frame, QRect(firstCharRight, rect.top(), rect.right() - firstCharRight, 20), clRed),
        0);

    label->SetShowAccelChar(false);
    EXPECT_EQ(Count(Grab(), rect, clRed), 0);

    // Not formatted, the caption is drawn as a plain label would.
    auto *plain = Add(QStringLiteral("%Save"), false);
    // Placed below the first label so that the two rectangles do not overlap. The shadow colour is
    // left at its default, which is the one counted afterwards.
    plain->SetBounds(10, 100, 100, 20);
    const QImage again = Grab();
    EXPECT_EQ(Count(again, plain->BoundsRect(), clBtnShadow), 0);
    EXPECT_EQ(plain->Layout(), nullptr);
}

// A markup colour that would not read on what the label stands on (yellow on white or light
// grey, also behind a transparent label) is drawn in a darker shade of itself that reads; on
// a dark background the same run keeps its yellow.
TEST_F(ActiveLabel, AColourThatWouldNotReadIsDrawnInAReadableShade)
{
    // Colour row 11 is the filter line's condition colour, a light one.
    const TColor eleven = KvxColorIdents[11].Value;
    struct TCase
    {
        TColor Back;
        bool Transparent;
    };
    // The form and the label get the same colour, so the transparent label stands on the
    // background that the contrast is worked out against.
    for (const TCase &c :
         {TCase{clWhite, false}, TCase{TColor(0xD8D8D8), true}, TCase{clNavy, false}}) {
        Form->SetColor(c.Back);
        auto *label = Add(QStringLiteral("Filtru @11$1conditia"));
        label->SetColor(c.Back);
        label->SetTransparent(c.Transparent);
        const QImage frame = Grab();
        const QRect rect = label->BoundsRect();
        const TColor shade = ReadableTextColor(eleven, c.Back);
        EXPECT_GE(ContrastRatio(shade, c.Back), 3.0);
        // Splits the cases by contrast: below 3.0 the colour must be replaced by a shade of at
        // least 4.5, otherwise it must come back unchanged.
        if (ContrastRatio(eleven, c.Back) < 3.0) {
            EXPECT_GE(ContrastRatio(shade, c.Back), 4.5);
            // Only the odd edge pixel of the smoothed letters may blend into it.
            EXPECT_LT(Count(frame, rect, eleven) * 10, Count(frame, rect, shade))
                << "the colour that does not read";
        } else {
            EXPECT_EQ(shade, eleven) << "a colour that reads stays";
        }
        EXPECT_GT(Count(frame, rect, shade), 0) << "the condition's shade";
        delete label;
    }
}

TEST_F(ActiveLabel, TheBlinkTickHidesAndShowsTheBlinkingRuns)
{
    struct Case
    {
        const char *Name;
        bool Transparent;
        TColor HiddenIn; // the colour the runs are hidden in
    };
    const Case cases[] = {
        {"opaque: its own colour", false, clWhite},
        {"transparent: its owner's colour", true, TColor(0x336699)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The last "~" stands in the last place and so is text, not a code. The caption is one
        // blinking run, and nothing steady remains to spoil the count of hidden pixels below.
        auto *label = Add(QStringLiteral("~Blink~"));
        label->SetTransparent(c.Transparent);
        label->SetBlinkingEnabled(true);
        ASSERT_EQ(label->BlinkingList().size(), 1u);
        const QRect rect = label->BoundsRect();
        EXPECT_GT(Count(Grab(), rect, clBlack), 0);

        // One default interval of 400, so exactly one tick, which flips the state to hidden.
        AdvanceTimerClock(400);
        EXPECT_FALSE(label->BlinkingState());
        EXPECT_EQ(label->BlinkingColor(), c.HiddenIn);
        QImage frame = Grab();
        EXPECT_EQ(Count(frame, rect, clBlack), 0);
        // Each pixel of the label must have the hiding colour, so not even a smoothed edge of a
        // letter may remain visible.
        EXPECT_EQ(Count(frame, rect, c.HiddenIn), rect.width() * rect.height());

        AdvanceTimerClock(400);
        EXPECT_TRUE(label->BlinkingState());
        EXPECT_GT(Count(Grab(), rect, clBlack), 0);
        delete label;
    }
}

TEST_F(ActiveLabel, TheBlinkingListHoldsEachRunOnce)
{
    // Each "~" switches blinking on or off and the state carries over the line break: a, c and d
    // blink, b and e do not, nor does the blank that opens the second row. That makes three.
    auto *label = Add(QStringLiteral("~a~b~c\rd~e"));
    EXPECT_EQ(label->BlinkingList().size(), 3u);
    // Drawing again and again must not add the runs a second time.
    for (int i = 0; i < 5; ++i)
        Grab();
    EXPECT_EQ(label->BlinkingList().size(), 3u);
    label->SetCaption(QStringLiteral("plain"));
    EXPECT_TRUE(label->BlinkingList().empty());

    // Without a layout or blinking runs the tick does nothing.
    auto *unbuilt = Add(QStringLiteral("~x"), false);
    // The tick is called directly, without the timer. The state stays true, where a label with
    // blinking runs would have switched to hidden.
    unbuilt->BlinkTimerTick();
    EXPECT_TRUE(unbuilt->BlinkingState());
    label->BlinkTimerTick();
    EXPECT_TRUE(label->BlinkingState());
}

TEST_F(ActiveLabel, FontSizesAfterLoadingFollowTheScreenScale)
{
    struct Case
    {
        double Scale;
        int Size;
        int Loaded;
    };
    // At scale 1.0 sizes 9 and 10 come down to 8 while 7 and 11 stay; at 1.5 sizes 6 and 7 go up
    // to 8 while 9 and 10 stay.
    const Case cases[] = {
        {1.0, 9, 8}, {1.0, 10, 8}, {1.0, 7, 7}, {1.0, 11, 11},
        {1.5, 6, 8}, {1.5, 7, 8},  {1.5, 9, 9}, {1.5, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scale << " " << c.Size);
        // Set before the label is made, so that creation, font and Loaded all see the same scale.
        // Loaded is called by hand, as no form is being read here.
        PpiScale = c.Scale;
        auto label = std::make_unique<TKvxActiveLabel>(nullptr);
        label->Font()->SetSize(c.Size);
        label->Loaded();
        EXPECT_EQ(label->Font()->Size(), c.Loaded);
    }
}

TEST_F(ActiveLabel, TheAcceleratorClicksAndFocusesTheFocusControl)
{
    auto *edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 150, 100, 24);
    auto *other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(120, 150, 100, 24);
    auto *label = Add(QStringLiteral("First\r&Second"));
    label->SetFocusControl(edit);
    int clicks = 0;
    label->OnClick = [&](QObject *) { ++clicks; };
    // The form has to be shown and its events handled before focus can move between the two edits.
    Grab();
    QCoreApplication::processEvents();
    other->SetFocus();

    // The f of "First" is only text; the accelerator is the S after "&". The key is matched
    // without regard to case, and the result says whether the label took it.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'f'), 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 's'), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->Focused());

    other->SetFocus();
    label->SetEnabled(false);
    // A refused key must neither move the focus nor click. The clicks are not counted here, but
    // the total of 2 at the end would be too high if one had slipped through.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 's'), 0);
    label->SetEnabled(true);
    label->SetShowAccelChar(false);
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 's'), 0);
    EXPECT_TRUE(other->Focused());

    // A plain caption's "&" names the key.
    label->SetShowAccelChar(true);
    label->SetIsFormated(false);
    label->SetCaption(QStringLiteral("&Nume"));
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'n'), 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(ActiveLabel, RightPressTranslatesWhileTranslatingAndMovesAndReleasesAreSwallowed)
{
    auto *label = Add(QStringLiteral("x"));
    label->SetName(QStringLiteral("lblNume"));
    // Together with the label's name this identifies the text to translate, so both are set before
    // the first press.
    Form->SetName(QStringLiteral("frmEtichete")); // the translation file's name
    TTranslationEditorLog editors;
    int downs = 0, moves = 0, ups = 0;
    label->OnMouseDown = [&](QObject *, TMouseButton, TShiftState, int, int) { ++downs; };
    label->OnMouseMove = [&](QObject *, TShiftState, int, int) { ++moves; };
    label->OnMouseUp = [&](QObject *, TMouseButton, TShiftState, int, int) { ++ups; };

    // Outside translation mode the right press reaches the normal handler and opens no editor,
    // which gives the count of 1 that must not change later.
    label->Perform(WM_RBUTTONDOWN, 0, MakeLParam(2, 2));
    EXPECT_TRUE(editors.Opened.isEmpty());
    EXPECT_EQ(downs, 1);
    TranslationMode = true;
    editors.Expect();
    label->Perform(WM_RBUTTONDOWN, 0, MakeLParam(2, 2));
    EXPECT_EQ(editors.Opened, QStringList{"TFrmKvxTrad lblNume.Caption"});
    EXPECT_EQ(downs, 1);
    // With translation still on, the handlers for moving and releasing are not reached, so both
    // counts stay at 0.
    label->Perform(WM_MOUSEMOVE, 0, MakeLParam(3, 3));
    label->Perform(WM_RBUTTONUP, 0, MakeLParam(3, 3));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(ups, 0);
}

TEST_F(ActiveLabel, AnyCaptionIsLaidOutAndDrawn)
{
    QString huge;
    // Each round of three steps adds 23 characters with two line breaks, so the caption has more
    // than 8,000 rows, with codes and an oversized number in between.
    for (int i = 0; huge.size() < 100000; ++i)
        huge += (i % 3 == 0) ? QStringLiteral("^99999999999~%@") : QStringLiteral("ab\r$");
    const QString captions[] = {huge,
                                QStringLiteral("^"),
                                QStringLiteral("\\"),
                                QStringLiteral("~~~~"),
                                QStringLiteral("\r\r\r"),
                                QStringLiteral("^0@204$4%")};
    for (const QString &caption : captions) {
        auto *label = Add(caption);
        // Blinking is on so that the tick between the two drawings takes its path too: the first
        // shows blinking runs, the second hides them. Even a caption that yields no text, such as
        // a lone backslash, must still have a layout.
        label->SetBlinkingEnabled(true);
        Grab();
        AdvanceTimerClock(400);
        Grab();
        EXPECT_NE(label->Layout(), nullptr);
        delete label;
    }
}
