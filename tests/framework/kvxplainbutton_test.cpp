/*
 * Checks the button TKvxButton and the arithmetic that places its glyph and caption. The layout
 * test calls PlainButtonLayout directly with numbers; the others put buttons on a form, change
 * them by setter, property name or message, and compare single pixels of a grabbed image, the
 * button's state or the recorded script lines. Image source and class registration are set up once
 * for the suite, because kind pictures and creation by class name depend on them. The designer and
 * recorder switches are globals, which the fixture turns off after each of its tests.
 */
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPlainButton.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Screen.h"
#include "tests/support/MouseInput.h"
#include "tests/support/PublishedWalk.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/RecorderLines.h"

#include <optional>

#include <memory>

// --- Layout ------------------------------------------------------------------------------------

TEST(PlainButtonLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing)
{
    struct Case
    {
        const char *Name;
        QRect Inner;
        QSize Glyph;
        TButtonLayout Layout;
        // Margin and Spacing take -1 for automatic. If both are -1 the free room is split in
        // three: 100 - 20 - 30 leaves 50, so the margin is 16, the glyph starts at 16 and the
        // caption at 16 + 20 + 16 = 52.
        int Margin;
        int Spacing;
        QPoint GlyphAt;
        QPoint TextAt;
    };
    const QSize text(30, 13);
    // With only the margin automatic, glyph, spacing and caption are centred as a block and an odd
    // remainder rounds up: 16 + 4 + 13 = 33 of 40 leaves 7, so the glyph starts at 4. With only
    // the spacing automatic, the caption is centred in the room beside the glyph: the glyph at 75
    // leaves 75 - 30 = 45, half of it is 22, and 75 - 22 - 30 puts the caption at 23.
    const Case cases[] = {
        {"left, centred", {0, 0, 100, 40}, {20, 16}, blGlyphLeft, -1, 0, {25, 12}, {45, 14}},
        {"left, spread evenly", {0, 0, 100, 40}, {20, 16}, blGlyphLeft, -1, -1, {16, 12}, {52, 14}},
        {"right, margin given", {0, 0, 100, 40}, {20, 16}, blGlyphRight, 5, -1, {75, 12}, {23, 14}},
        {"top, spacing given", {0, 0, 100, 40}, {20, 16}, blGlyphTop, -1, 4, {40, 4}, {35, 24}},
        {"bottom, both given", {0, 0, 100, 40}, {20, 16}, blGlyphBottom, 3, 2, {40, 21}, {35, 6}},
        // Without a glyph the spacing counts as 0.
        {"no glyph", {0, 0, 100, 40}, {0, 0}, blGlyphLeft, -1, 5, {35, 20}, {35, 14}},
        // Across the axis room and size are halved apart: 15 - 7, not (30 - 15) / 2.
        {"odd glyph height", {0, 0, 100, 30}, {20, 15}, blGlyphLeft, -1, 0, {25, 8}, {45, 9}},
        {"moved inner", {2, 3, 100, 40}, {20, 16}, blGlyphLeft, -1, 0, {27, 15}, {47, 17}},
        // Wider than the button: the formulas' numbers, drawn clipped.
        {"crowded", {0, 0, 20, 10}, {20, 16}, blGlyphLeft, -1, -1, {-10, -3}, {0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPlainButtonPlaces places =
            PlainButtonLayout(c.Inner, c.Glyph, text, c.Layout, c.Margin, c.Spacing);
        EXPECT_EQ(places.Glyph, c.GlyphAt);
        EXPECT_EQ(places.Text, QRect(c.TextAt, text));
    }
}

// --- The button ----------------------------------------------------------------------------------

namespace {

class PlainButton : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitKvxImageSource();
        RegisterKvxPlainButtonClasses();
    }
    static void TearDownTestSuite() { DoneKvxImageSource(); }
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(10, 10, 400, 300);
        Form->SetColor(TColor(0x336699));
    }
    void TearDown() override
    {
        DesignerActive = false;
        ScriptRecorderOn = false;
    }
    TKvxButton *Add(TWinControl *parent, TKvxButtonKind kind = mkCustom)
    {
        // Owned by the form whatever the parent, so a button added without a parent is freed too.
        auto *button = new TKvxButton(Form.get(), kind);
        button->SetParent(parent);
        return button;
    }
    static QImage Grab(TWinControl *control) { return control->Handle()->grab().toImage(); }
    // A three-cell strip of 16 x 16 cells on a magenta background, each with a filled square
    // from (4, 4) to (11, 11): blue, grey, green.
    static std::unique_ptr<TBitmap> Strip()
    {
        auto strip = std::make_unique<TBitmap>(48, 16);
        TCanvas *c = strip->Canvas();
        c->Brush()->SetColor(clFuchsia);
        c->FillRect(QRect(0, 0, 48, 16));
        const TColor cells[3] = {clBlue, clGray, clLime};
        for (int i = 0; i < 3; ++i) {
            c->Brush()->SetColor(cells[i]);
            // Each square starts 4 pixels into its cell, so the grey one covers x 20 to 27. The
            // border around it stays magenta, the colour expected to vanish when the glyph is
            // drawn.
            c->FillRect(QRect(i * 16 + 4, 4, 8, 8));
        }
        return strip;
    }
    std::unique_ptr<TForm> Form;
};

} // namespace

TEST_F(PlainButton, StartsFromItsKindAndKeepsWhatWasSetByHand)
{
    auto *ok = Add(Form.get(), mkOK);
    EXPECT_EQ(ok->Caption(), KindDefaults(mkOK).Caption);
    EXPECT_EQ(ok->Width(), KindDefaults(mkOK).Width);
    EXPECT_EQ(ok->Height(), 40);
    EXPECT_EQ(ok->Prefix, QStringLiteral("KXQ_MButt"));
    EXPECT_EQ(ok->Font()->Height(), -11);
    EXPECT_FALSE(ok->Selectat());
    EXPECT_FALSE(ok->Invisible());

    // A kind set later fills an empty caption and the modal result...
    auto *button = Add(Form.get());
    button->SetKind(mkClose);
    EXPECT_EQ(button->Caption(), KindDefaults(mkClose).Caption);
    EXPECT_EQ(button->ModalResult(), KindDefaults(mkClose).ModalResult);
    // ...but not a caption that is there or a modal result set by hand.
    button->SetCaption(QStringLiteral("Gata"));
    button->SetModalResult(mrRetry);
    button->SetKind(mkOK);
    EXPECT_EQ(button->Caption(), QStringLiteral("Gata"));
    EXPECT_EQ(button->ModalResult(), mrRetry);

    // Kinds without defaults take mkCustom's.
    button->SetKind(static_cast<TKvxButtonKind>(200));
    EXPECT_EQ(button->Kind(), static_cast<TKvxButtonKind>(200));
    EXPECT_EQ(button->ModalResult(), mrRetry);

    button->SetNumGlyphs(0);
    EXPECT_EQ(button->NumGlyphs(), 3) << "0 is ignored";
    button->SetNumGlyphs(2);
    EXPECT_EQ(button->NumGlyphs(), 2);
}

TEST_F(PlainButton, PropertiesAreSetByName)
{
    const TComponentClass *cls = GetClass(QStringLiteral("TKvxButton"));
    ASSERT_NE(cls, nullptr);
    // Made without an owner, so the unique_ptr is the one to free it. The class is found because
    // SetUpTestSuite registered it.
    std::unique_ptr<TComponent> made(cls->Create(nullptr));
    auto *button = qobject_cast<TKvxButton *>(made.get());
    ASSERT_NE(button, nullptr);
    SetPropAsString(button, QStringLiteral("Kind"), QStringLiteral("mkSave"));
    SetPropAsString(button, QStringLiteral("Color"), QStringLiteral("clRed"));
    SetPropAsString(button, QStringLiteral("Style"), QStringLiteral("bsWin31"));
    SetPropAsString(button, QStringLiteral("ButtonLayout"), QStringLiteral("blGlyphTop"));
    EXPECT_EQ(button->Kind(), mkSave);
    EXPECT_EQ(button->Color(), clRed);
    EXPECT_EQ(button->Style(), bsWin31);
    EXPECT_EQ(button->ButtonLayout(), blGlyphTop);
    EXPECT_EQ(GetPropAsString(button, QStringLiteral("Color")), QStringLiteral("clRed"));
    button->setProperty("IsBold", true);
    EXPECT_TRUE(button->Font()->Style() & fsBold);

    // Every property reads as text and takes that text back unchanged.
    QStringList failures;
    published_walk::WalkProperties(button, button, QString(), failures);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PlainButton, BlackTakesThePanelsOrFormsColourAndIsIgnoredElsewhere)
{
    auto *panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetColor(TColor(0x00AA00));
    auto *onPanel = Add(panel);
    // Colour 0 is a request rather than black: the button copies the colour of the panel or form
    // it sits on. On another kind of parent, or with none, it keeps the colour it has: yellow, or
    // the initial clBtnFace.
    onPanel->SetColor(0);
    EXPECT_EQ(onPanel->Color(), TColor(0x00AA00));

    auto *onForm = Add(Form.get());
    onForm->setProperty("Color", 0);
    EXPECT_EQ(onForm->Color(), TColor(0x336699));

    auto *box = new TCustomControl(Form.get());
    box->SetParent(Form.get());
    auto *elsewhere = Add(box);
    elsewhere->SetColor(clYellow);
    elsewhere->SetColor(0);
    EXPECT_EQ(elsewhere->Color(), clYellow);
    auto *orphan = Add(nullptr);
    orphan->SetColor(0);
    EXPECT_EQ(orphan->Color(), clBtnFace);
}

TEST_F(PlainButton, ALightButtonShowsItsBevelOnlyWhileHot)
{
    Form->Show();
    auto *button = Add(Form.get());
    button->SetBounds(10, 10, 100, 40);
    button->SetCaption(QString());
    button->SetColor(TColor(0x80C0E0));
    const std::unique_ptr<TBitmap> strip = Strip();
    button->SetGlyph(strip.get());
    const QColor face = ColorToQColor(TColor(0x80C0E0));

    // Cold: a plain fill in the button's colour, the up cell centred (x 42, y 12), its
    // magenta background left out.
    QImage image = Grab(button);
    EXPECT_EQ(image.pixelColor(0, 0), face);
    // Pixel (42, 12) is the magenta corner of the centred cell, so the face must show through.
    // Pixel (50, 20) is (8, 8) within that cell, inside the filled square of 4 to 11.
    EXPECT_EQ(image.pixelColor(42, 12), face);
    EXPECT_EQ(image.pixelColor(50, 20), ColorToQColor(clBlue));

    button->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(button->Hot());
    image = Grab(button);
    EXPECT_EQ(image.pixelColor(0, 0), ColorToQColor(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(99, 39), ColorToQColor(clBtnShadow));
    EXPECT_EQ(image.pixelColor(50, 20), ColorToQColor(clBlue)) << "the glyph keeps its place";

    button->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(Grab(button).pixelColor(0, 0), face);

    // Without LightButton the classic face is there while cold too; disabled shows cell 1.
    button->SetLightButton(false);
    button->SetStyle(bsWin31);
    EXPECT_EQ(Grab(button).pixelColor(0, 0), ColorToQColor(clBtnHighlight));
    button->SetEnabled(false);
    EXPECT_EQ(Grab(button).pixelColor(50, 20), ColorToQColor(clGray));
}

TEST_F(PlainButton, KindStripsAreRecolouredOnACopyNeverOnTheSharedPicture)
{
    TBitmap *shared = GlobalImageSource->BtnImg()->BtnGetImage(mkSave);
    ASSERT_NE(shared, nullptr);
    ASSERT_FALSE(shared->Empty());
    // The copy has pixels of its own, so a later change to the shared picture cannot reach it and
    // hide itself from the final comparison.
    const QImage before = shared->Image().copy();

    Form->Show();
    // Two colours are needed: had the first button recoloured the shared strip, the second would
    // start from an altered background.
    const TColor colours[2] = {TColor(0x0000C0), TColor(0x00C000)};
    for (TColor colour : colours) {
        auto *panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetColor(colour);
        auto *button = Add(panel, mkSave);
        button->SetColor(0);
        button->SetCaptionVisible(false);
        const QImage image = Grab(button);
        // The strip's background (its top-left pixel) shows the button's colour.
        const QSize cell(shared->Width() / 3, shared->Height());
        // The cell's top-left corner, half a cell left of and above the button's centre. The 20
        // presumes a button height of 40.
        const QPoint glyph(button->Width() / 2 - cell.width() / 2, 20 - cell.height() / 2);
        EXPECT_EQ(image.pixelColor(glyph).rgb() & 0xFFFFFF, ColorToQColor(colour).rgb() & 0xFFFFFF);
    }
    EXPECT_EQ(shared->Image(), before);
}

TEST_F(PlainButton, TheAddKindsDrawNoBevelAndWearThePanelsColour)
{
    Form->Show();
    auto *panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetColor(TColor(0x204060));
    for (TKvxButtonKind kind : {mkAdd, mkPlusAdd, mkMinusDel}) {
        auto *button = Add(panel, kind);
        // Either the classic face or the hot state would bring out a bevel on a custom button, so
        // its absence here comes from the kind. The button also takes the panel's colour without a
        // SetColor(0).
        button->SetLightButton(false);
        button->Perform(CM_MOUSEENTER);
        const QImage image = Grab(button);
        EXPECT_EQ(image.pixelColor(0, 0), ColorToQColor(TColor(0x204060))) << int(kind);
        EXPECT_EQ(button->Color(), TColor(0x204060));
    }
}

TEST_F(PlainButton, ARecordedClickQuotesItsCaption)
{
    Form->SetName(QStringLiteral("Form1"));
    auto recorder = std::make_optional<RecorderLines>(false);
    auto *button = Add(Form.get());
    button->SetName(QStringLiteral("BNu"));
    button->SetCaption(QStringLiteral("&Nu'i#"));
    button->Click();
    EXPECT_TRUE(recorder->Lines().isEmpty()) << "nothing while the recorder is off";

    ScriptRecorderOn = true;
    button->Click();
    button->SetHint(QStringLiteral("Ajutor"));
    button->Click();
    button->FaraAddWiz = true;
    button->Click();
    // Four clicks give two lines: the first came before recording, the last had FaraAddWiz set.
    // The caption &Nu'i# loses its ampersand and hash and has its quote doubled, giving 'Nu''i';
    // once there is a hint, the hint is quoted instead.
    EXPECT_EQ(recorder->Lines(),
              (QStringList{
                  QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'BNu', 'Click', 'Nu''i');"),
                  QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'BNu', 'Click', 'Ajutor');")}));

    // No recorder memo: no name, no line.
    recorder.reset();
    ScriptRecorderOn = true;
    // Both switches are set so that nothing but the missing memo stops the line.
    button->FaraAddWiz = false;
    button->Click();
    EXPECT_EQ(RecorderMemo, nullptr);
}

TEST_F(PlainButton, ASelectedButtonIsSizedByItsGripAndTellsTheForm)
{
    class SurfaceForm : public TForm
    {
    public:
        using TForm::TForm;
        int Syncs = 0;

    protected:
        void Dispatch(TMessage &message) override
        {
            if (message.Msg == DesignSyncMessage)
                ++Syncs;
            TForm::Dispatch(message);
        }
    };
    auto surface = std::make_unique<SurfaceForm>(nullptr);
    surface->SetBounds(10, 10, 400, 300);
    surface->Show();
    // Activation arrives through the event queue, so the queue has to run before the active form
    // is checked.
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), surface.get());
    auto *button = new TKvxButton(surface.get());
    button->SetName(QStringLiteral("Buton1"));
    button->SetParent(surface.get());
    button->SetBounds(40, 30, 90, 60);
    button->setProperty("Selectat", true);
    ASSERT_FALSE(button->Marks().Handles()[0].isNull());
    EXPECT_EQ(button->Marks().Handles()[0]->Name(), QStringLiteral("Buton1PSelector0"));

    DesignerActive = true;
    QWidget *widget = button->Handle();
    // Five pixels in from the bottom-right corner of the 90 x 60 button, which is where the sizing
    // grip is. Taken in screen coordinates before the drag, so the growing button does not shift
    // it. The drag adds (30, 20): 90 + 30 = 120 wide and 60 + 20 = 80 high, with the position
    // unchanged.
    const QPoint start = widget->mapToGlobal(QPoint(85, 55));
    TestMouse::Drag(widget, start, start + QPoint(30, 20));
    Application->ProcessMessages();
    EXPECT_EQ(button->BoundsRect(), QRect(40, 30, 120, 80));
    EXPECT_GT(surface->Syncs, 0);
    // Mark 7 sits on the bottom-right corner, which moved to (160, 110); its own corner lies 4
    // pixels up and left of that, at (156, 106).
    EXPECT_EQ(button->Marks().Handles()[7]->BoundsRect().topLeft(), QPoint(156, 106));
}

TEST_F(PlainButton, TheFocusedClassicButtonWearsADarkFrameAndFocusMakesItHot)
{
    Form->Show();
    auto *button = Add(Form.get());
    button->SetLightButton(false);
    button->SetStyle(bsWin31);
    button->SetButtonStyle(true);
    EXPECT_EQ(Grab(button).pixelColor(0, 0), ColorToQColor(clWindowFrame));
    button->SetButtonStyle(false);
    EXPECT_EQ(Grab(button).pixelColor(0, 0), ColorToQColor(clBtnHighlight));

    auto *other = Add(Form.get());
    other->SetLeft(200);
    Application->ProcessMessages();
    button->SetFocus();
    EXPECT_TRUE(button->Hot());
    button->Perform(CM_MOUSELEAVE);
    EXPECT_TRUE(button->Hot()) << "the mouse leaving does not cool a focused button";
    // Heat follows the focus: giving it to the other button is what cools this one.
    other->SetFocus();
    EXPECT_FALSE(button->Hot());
    EXPECT_TRUE(other->Hot());
}

TEST_F(PlainButton, PrintAndRecordKindsLetTheirPanelsTakeTheFormsColour)
{
    Form->Show();
    auto *outer = new TPanel(Form.get());
    outer->SetParent(Form.get());
    outer->SetColor(clYellow);
    auto *inner = new TPanel(Form.get());
    inner->SetParent(outer);
    inner->SetColor(clLime);
    // The effect climbs the parents: inner and outer both switch to ParentColor, so the form's
    // 0x336699 passes through the yellow panel to the lime one. The colours are read after a
    // paint.
    auto *button = Add(inner, mkPrint);
    Grab(button);
    EXPECT_TRUE(inner->ParentColor());
    EXPECT_TRUE(outer->ParentColor());
    EXPECT_EQ(inner->Color(), TColor(0x336699));
}

TEST_F(PlainButton, BadInputPaintsClippedWithoutFailing)
{
    // A failure while painting would reach the application, not the caller.
    QStringList reported;
    // The handler holds a reference to the local list while Application outlives the test, so it
    // has to be removed again at the end.
    Application->OnException = [&](QObject *, const Exception &e) { reported << e.Message(); };
    Form->Show();
    auto *button = Add(Form.get());
    button->SetBounds(0, 0, 60, 24);
    // With three cells to a strip, widths 0, 1 and 2 divide down to a cell 0 pixels wide, and 48 x
    // 2 gives cells of 16 x 2. The lists below add values under -1 and far beyond the 60 x 24
    // button.
    const QSize strips[] = {{0, 0}, {1, 1}, {2, 16}, {48, 2}};
    const int margins[] = {-5, 0, 1000};
    const int spacings[] = {-7, -1, 500};
    const QString captions[] = {QStringLiteral("#"), QStringLiteral("&&"), QString(5000, 'W')};
    for (const QSize &size : strips) {
        TBitmap strip(size.width(), size.height());
        button->SetGlyph(&strip);
        for (int margin : margins) {
            for (int spacing : spacings) {
                for (const QString &caption : captions) {
                    for (bool enabled : {true, false}) {
                        button->SetMargin(margin);
                        button->SetSpacing(spacing);
                        button->SetCaption(caption);
                        button->SetEnabled(enabled);
                        // The layout follows the enabled flag, so both axes are covered without a
                        // further loop: 4 strips, 3 margins, 3 spacings, 3 captions and 2 states
                        // make 216 paints.
                        button->SetButtonLayout(enabled ? blGlyphRight : blGlyphBottom);
                        Grab(button);
                    }
                }
            }
        }
    }
    button->SetNumGlyphs(-2);
    button->SetKind(static_cast<TKvxButtonKind>(278));
    Grab(button);
    Application->OnException = nullptr;
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
}
