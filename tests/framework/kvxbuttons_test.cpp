// The nice button: kind defaults against the caller's own caption and modal result, the one lit
// button, the click protocol and its recorder line, hit testing over the drawn parts only, and
// its painting checked by pixels on offscreen windows.

#include "ButtonFixtures.h"
#include "SelColorPicker.h"
#include "TranslationEditorLog.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/Screen.h"
#include "support/MouseInput.h"
#include "support/PublishedWalk.h"

#include <QImage>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"
#include <stdexcept>

namespace {

// A glyph strip of three square cells (normal, disabled, lit) in solid colours on a key pixel
// of white at (0, 0).
std::unique_ptr<TBitmap> GlyphStrip(int cell, TColor normal, TColor disabled, TColor lit)
{
    // A cell of 16 gives a strip of 48 x 16, with cell i starting at x = i * 16. Distinct colours
    // let a test tell from one pixel which cell was painted.
    auto strip = std::make_unique<TBitmap>();
    strip->SetSize(3 * cell, cell);
    const TColor colors[] = {normal, disabled, lit};
    for (int i = 0; i < 3; ++i) {
        strip->Canvas()->Brush()->SetColor(colors[i]);
        strip->Canvas()->FillRect(QRect(i * cell, 0, cell, cell));
    }
    // The key pixel has to be set after the fills, because the first cell covers (0, 0) and would
    // paint over it.
    strip->Canvas()->SetPixels(0, 0, clWhite);
    return strip;
}

// Buttons made here belong to the form that the base fixture supplies, so a test deletes one
// itself only when the deletion matters to it.
class NiceButton : public ButtonFormTest
{
protected:
    // Both settings outlive a single test. Resetting them here also covers a test that stops early
    // at a failed assertion.
    void TearDown() override
    {
        ScriptRecorderOn = false;
        SetManualTimerClock(false);
    }
    // The kind goes through the constructor, before the button has a parent, and not through
    // SetKind.
    TKvxNiceButton *Add(TKvxButtonKind kind = mkCustom)
    {
        auto *button = new TKvxNiceButton(Form.get(), kind);
        button->SetParent(Form.get());
        return button;
    }
    // Grabbing the widget makes it paint, so some tests call this for the paint alone and drop the
    // picture.
    static QImage Shot(TKvxNiceButton *button) { return button->Handle()->grab().toImage(); }
};

// A kind brings a default caption and modal result. A value the caller set itself wins over them,
// whichever of the two came first.
TEST_F(NiceButton, OwnCaptionAndModalResultOutlastKindChanges)
{
    struct Case
    {
        const char *What;
        std::function<void(TKvxNiceButton &)> Steps;
        QString Caption;
        int ModalResult;
    };
    const Case cases[] = {
        {"kind alone", [](TKvxNiceButton &b) { b.SetKind(mkOK); }, "O&K", mrOk},
        {"kind then another kind",
         [](TKvxNiceButton &b) {
             // The caption left by the first kind must not count as the caller's own, or the
             // second kind could not replace it.
             b.SetKind(mkOK);
             b.SetKind(mkCancel);
         },
         "&Renunt", mrCancel},
        {"caption then kind",
         [](TKvxNiceButton &b) {
             b.SetCaption("Gata");
             b.SetKind(mkOK);
         },
         "Gata", mrOk},
        {"kind then caption",
         [](TKvxNiceButton &b) {
             b.SetKind(mkOK);
             b.SetCaption("Gata");
         },
         "Gata", mrOk},
        {"modal result then kind",
         [](TKvxNiceButton &b) {
             // The two values are tracked apart: the modal result stays mrYes while the caption
             // still follows the new kind.
             b.SetModalResult(mrYes);
             b.SetKind(mkCancel);
         },
         "&Renunt", mrYes},
        {"kind then modal result",
         [](TKvxNiceButton &b) {
             b.SetKind(mkCancel);
             b.SetModalResult(mrNo);
         },
         "&Renunt", mrNo},
        {"a kind without defaults clears them",
         [](TKvxNiceButton &b) {
             // mkSAFT has neither default, so the caption and the mrOk that came with mkOK must go
             // back to empty and mrNone.
             b.SetKind(mkOK);
             b.SetKind(mkSAFT);
         },
         "", mrNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case needs a fresh button, since a caption or modal result set by an earlier one
        // would keep winning.
        TKvxNiceButton *button = Add();
        c.Steps(*button);
        EXPECT_EQ(button->Caption(), c.Caption);
        EXPECT_EQ(button->ModalResult(), c.ModalResult);
        delete button;
    }
    // By name, as a form description sets them.
    TKvxNiceButton *byName = Add();
    // Setting the kind as text must run the same defaults as SetKind, which the caption checked
    // below shows.
    SetPropAsString(byName, "Kind", "mkSave");
    SetPropAsString(byName, "Color", "clBtnFace");
    EXPECT_EQ(byName->Kind(), mkSave);
    EXPECT_EQ(byName->Caption(), "Salve&z");
    EXPECT_EQ(byName->Color(), clBtnFace);
    EXPECT_EQ(GetPropAsString(byName, "Kind"), "mkSave");
}

TEST_F(NiceButton, OneButtonIsLitAtATime)
{
    TKvxNiceButton *first = Add();
    TKvxNiceButton *second = Add();
    first->SetLighted(true);
    EXPECT_EQ(TKvxNiceButton::LightedNiceButton(), first);
    second->SetLighted(true);
    EXPECT_FALSE(first->Lighted());
    EXPECT_EQ(TKvxNiceButton::LightedNiceButton(), second);

    // Disabling the lit button clears the shared pointer without touching the button's own flag,
    // so the two can disagree from here on.
    second->SetEnabled(false);
    EXPECT_EQ(TKvxNiceButton::LightedNiceButton(), nullptr);
    EXPECT_TRUE(second->Lighted()) << "disabling forgets the lit button but keeps its flag";

    // The pointer is null at this point, so lighting the first button names it again and the
    // deletion below has something to clear.
    first->SetLighted(true);
    delete first;
    EXPECT_EQ(TKvxNiceButton::LightedNiceButton(), nullptr) << "a freed button is never named";
    second->SetLighted(false);
}

TEST_F(NiceButton, AClickDuringItsOwnClickIsIgnored)
{
    TKvxNiceButton *button = Add();
    int clicks = 0;
    // The handler clicks its own button again. Unless a click in progress blocks the inner one,
    // this would recurse without end.
    button->OnClick = [&](QObject *) {
        ++clicks;
        button->Click(); // as a nested message loop would deliver it
    };
    button->Click();
    // The second outer click shows that the block is lifted after the first. Two outer clicks
    // count one each and the nested ones none, which makes 2.
    button->Click();
    EXPECT_EQ(clicks, 2);
}

// With automatic disabling on, the form is disabled while OnClick runs and enabled again
// afterwards, even when the handler leaves by an exception.
TEST_F(NiceButton, TheDisabledFormComesBackAlsoWhenOnClickRaises)
{
    TForm *form = Form.get();
    TKvxNiceButton *button = Add();
    button->SetAutoDisableParent();
    ASSERT_EQ(button->AutoDisabledForm(), form);

    // It starts as true so that the check for false passes only if the handler ran and found the
    // form disabled.
    bool enabledDuring = true;
    button->OnClick = [&](QObject *) {
        enabledDuring = form->Enabled();
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(button->Click(), std::runtime_error);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(form->Enabled());

    // The in-progress mark went too: the next click runs.
    int clicks = 0;
    // The throwing handler is replaced. If the exception had left the click marked as running,
    // this click would be swallowed and the count would stay 0.
    button->OnClick = [&](QObject *) { ++clicks; };
    button->Click();
    EXPECT_EQ(clicks, 1);

    // Adding kinds give up the disabling at their first click.
    TKvxNiceButton *add = Add(mkAdd);
    add->SetAutoDisableParent();
    // The flag is still false from the throwing handler, so true afterwards proves that this
    // handler ran and saw an enabled form.
    add->OnClick = [&](QObject *) { enabledDuring = form->Enabled(); };
    add->Click();
    EXPECT_TRUE(enabledDuring);
    EXPECT_EQ(add->AutoDisabledForm(), nullptr);
}

TEST_F(NiceButton, OnlyKeyboardAndProgramClicksFlashThePressedFace)
{
    // With the manual clock, time moves only through AdvanceTimerClock, so the 20 ms flash does
    // not depend on how fast the test runs.
    SetManualTimerClock(true);
    TKvxNiceButton *button = Add();
    button->SetBounds(10, 10, 120, 30);
    button->Click();
    EXPECT_TRUE(button->ForcedDown());
    AdvanceTimerClock(20);
    EXPECT_FALSE(button->ForcedDown()) << "one 20 ms tick";
    // Extra time runs out whatever is left of the flash, so a pressed face seen later could come
    // only from the mouse click.
    AdvanceTimerClock(100);

    int clicks = 0;
    button->OnClick = [&](QObject *) { ++clicks; };
    // The point (60, 15) is the middle of the 120 x 30 button in its own coordinates. Press and
    // release both land inside, which makes one click.
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(60, 15));
    button->Perform(WM_LBUTTONUP, 0, MakeLParam(60, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->ForcedDown());
}

TEST_F(NiceButton, AParentHearsTheKindOfItsClickedButtonAndItsKindChanges)
{
    // A parent that carries the two interfaces and writes down what its button tells it: the kind
    // clicked, and each move from one kind to another.
    struct Bar : TPanel, IKvxClickMe, IKvxKindSlots
    {
        using TPanel::TPanel;
        void ClickMe(TKvxButtonKind kind) override { Clicked.push_back(kind); }
        void KindSlotChanged(TButton *, TKvxButtonKind from, TKvxButtonKind to) override
        {
            Moves.emplace_back(from, to);
        }
        std::vector<TKvxButtonKind> Clicked;
        std::vector<std::pair<TKvxButtonKind, TKvxButtonKind>> Moves;
    };
    auto *bar = new Bar(Form.get());
    bar->SetParent(Form.get());
    // Owned by the bar: filed under its kind when made.
    auto *button = new TKvxNiceButton(bar, mkSave);
    button->SetParent(bar);
    button->SetKind(mkPrint);
    button->Click();
    // The click reports the kind the button has at that moment, not the mkSave it was made with.
    EXPECT_EQ(bar->Clicked, std::vector<TKvxButtonKind>{mkPrint});
    // The first pair comes from the constructor, where the kind moves from mkCustom to mkSave
    // before the button has a parent, and the second from SetKind.
    const std::vector<std::pair<TKvxButtonKind, TKvxButtonKind>> moves = {{mkCustom, mkSave},
                                                                          {mkSave, mkPrint}};
    EXPECT_EQ(bar->Moves, moves);
}

TEST_F(NiceButton, RecordsItsClickOnlyWhileRecording)
{
    // The form's name becomes part of the recorded line, so it has to be set before the clicks.
    Form->SetName(QStringLiteral("frmTest"));
    const RecorderLines recorder(false);
    TKvxNiceButton *button = Add();
    button->SetName("BNu");
    button->SetCaption("&Nu'i #1");

    button->Click();
    EXPECT_TRUE(recorder.Lines().isEmpty()) << "recording is off";

    ScriptRecorderOn = true;
    button->Click();
    // FaraAddWiz silences this button while recording stays on. Of the three clicks just the
    // middle one leaves a line.
    button->FaraAddWiz = true;
    button->Click();
    // The caption loses its & and #, and its quote is doubled to stay inside a quoted string:
    // "&Nu'i #1" is written as 'Nu''i 1'.
    EXPECT_EQ(recorder.Lines(),
              QStringList{"  ExecuteForm(Aliases.KXQ.frmTest,'BNu', 'Click', 'Nu''i 1');"});
}

TEST_F(NiceButton, AnswersHitTestsOnlyOverItsGlyphAndFace)
{
    TKvxNiceButton *button = Add();
    button->SetBounds(0, 0, 120, 40);
    // A 16 pixel glyph that ends at x 34 starts at 34 - 16 = 18. Centred in the height of 40 it
    // covers rows 12 to 27.
    const auto strip = GlyphStrip(16, clLime, clGray, clYellow);
    button->SetGlyph(strip.get());
    Shot(button); // a paint finds the glyph's size
    // The height is read from the loaded picture, so the rows at the face's top edge hold for a
    // picture of another size.
    const int faceH = GlobalImageSource->FacesImg()->FacesGetImage(faceButton)->Height();
    const int faceTop = (40 - faceH) / 2;
    auto over = [&](int x, int y) {
        // PointOverButton is asked in screen coordinates, while the table gives points within the
        // button.
        return button->PointOverButton(button->ClientToScreen(QPoint(x, y)));
    };
    struct Case
    {
        bool CaptionVisible;
        QPoint Point;
        bool Over;
        bool Faces = true; // the face pictures loaded
    };
    const Case cases[] = {
        {true, {18, 20}, true},           // the glyph, right-aligned at 34
        {true, {10, 20}, false},          // left of the glyph
        {true, {60, faceTop}, true},      // the face's top row
        {true, {60, faceTop - 1}, false}, // above the face
        {false, {8, 20}, true},           // the glyph at the left
        {false, {60, 20}, false},         // beside a glyph without caption
        // Without face pictures the button paints its whole height, and all of it answers.
        {true, {60, 0}, true, false},
        {true, {60, 39}, true, false},
        {true, {10, 20}, false, false},
    };
    // The image source is shared by the whole program. It is kept here because the loop sets the
    // pointer to null for some rows.
    TKvxImageSource *const loaded = GlobalImageSource;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Point.x() << "," << c.Point.y() << " faces " << c.Faces);
        GlobalImageSource = c.Faces ? loaded : nullptr;
        button->SetCaptionVisible(c.CaptionVisible);
        // The answer depends on what was last drawn, so the button is painted again after the
        // caption or the faces change.
        Shot(button);
        EXPECT_EQ(over(c.Point.x(), c.Point.y()), c.Over);
        const LRESULT hit =
            button->Perform(WM_NCHITTEST, 0, PointToLParam(button->ClientToScreen(c.Point)));
        // The window message must agree with the direct question: HTNOWHERE outside the drawn
        // parts and another code over them.
        EXPECT_EQ(hit != HTNOWHERE, c.Over);
    }
    GlobalImageSource = loaded;
}

TEST_F(NiceButton, PaintsTheGlyphEndingAt34AndARedCaptionWhileLit)
{
    TKvxNiceButton *button = Add();
    button->SetBounds(0, 0, 160, 40);
    button->SetCaption("MMMMMM");
    // With 20 pixel cells the glyph covers x 14 to 33. The pixels at 13 and 34 lie just outside
    // it, so the four checks pin both edges.
    const auto strip = GlyphStrip(20, clLime, clGray, clYellow);
    button->SetGlyph(strip.get());

    QImage shot = Shot(button);
    EXPECT_EQ(shot.pixelColor(33, 20), ColorToQColor(clLime));
    EXPECT_EQ(shot.pixelColor(14, 20), ColorToQColor(clLime));
    EXPECT_NE(shot.pixelColor(13, 20), ColorToQColor(clLime));
    EXPECT_NE(shot.pixelColor(34, 20), ColorToQColor(clLime));
    // Counting starts at x 40, clear of the glyph that ends at 34, so the red pixels found belong
    // to the caption's side.
    auto countRed = [](const QImage &image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 40; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    // Taken as a baseline, so that the limit of 20 measures what lighting adds.
    const int redUnlit = countRed(shot);

    button->SetLighted(true);
    shot = Shot(button);
    EXPECT_EQ(shot.pixelColor(33, 20), ColorToQColor(clYellow)) << "the lit cell";
    EXPECT_GT(countRed(shot), redUnlit + 20) << "the caption turns red";

    // The button is lit when it is disabled, and the gray cell shows that disabled wins over lit
    // in the choice of cell.
    button->SetEnabled(false);
    EXPECT_EQ(Shot(button).pixelColor(33, 20), ColorToQColor(clGray));
}

TEST_F(NiceButton, AKindWithABuiltFacePaintsOnlyTheStretchedFace)
{
    // The bitmap is declared before the picture that is given it, so it is destroyed after the
    // picture.
    auto face = std::make_unique<TBitmap>();
    face->SetSize(24, 24);
    face->Canvas()->Brush()->SetColor(clFuchsia);
    face->Canvas()->FillRect(QRect(0, 0, 24, 24));
    TPicture picture;
    picture.SetGraphic(face.get());

    TKvxNiceButton *button = Add(mkNorvik);
    button->SetBounds(0, 0, 120, 30);
    button->SetGlyph_BtnFace(&picture);
    button->EnableCache(8);
    const QImage shot = Shot(button);
    // The points lie near two opposite corners and in the middle. A 24 x 24 face reaches them all
    // only when stretched to 120 x 30, and nothing else may be painted over it there.
    for (const QPoint p : {QPoint(2, 2), QPoint(60, 15), QPoint(117, 27)})
        EXPECT_EQ(shot.pixelColor(p), ColorToQColor(clFuchsia)) << p.x() << "," << p.y();
}

TEST_F(NiceButton, TakesThePanelOrFormColourBehindIt)
{
    TKvxNiceButton *button = Add();
    // The test sets no colour on the button. The navy comes from the form it was placed on.
    EXPECT_EQ(button->Color(), clNavy);
    EXPECT_EQ(button->BackColor, clNavy);
    // A negative font height gives the size of the characters themselves, without the leading
    // above them.
    EXPECT_EQ(button->Font()->Height(), -11);
    EXPECT_TRUE(button->Font()->Style() & fsBold);
    EXPECT_EQ(button->BoundsRect().size(), QSize(120, 30));
}

TEST_F(NiceButton, RightClicksPickAColourOnlyOnColourButtonsAndTranslateWhileTranslating)
{
    TPickerSession picker;
    picker.Pick(clTeal);
    // The editors' log shares the picker's runner, so the colour dialog and the translation
    // editors are answered in one place.
    TTranslationEditorLog editors(picker.Runner);
    auto rightClick = [](TKvxNiceButton *b) {
        b->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(5, 5));
        b->Perform(WM_RBUTTONUP, 0, MakeLParam(5, 5));
    };
    TKvxNiceButton *nice = Add();
    nice->SetName(QStringLiteral("btnSalv"));
    Form->SetName(QStringLiteral("frmButoane")); // the translation file's name
    nice->SetCaption(QStringLiteral("Salveaza"));
    nice->SetHint(QStringLiteral("Salveaza datele"));
    auto *glass = new TKvxGlassButton(Form.get());
    glass->SetParent(Form.get());
    // Outside translation mode the same right click leaves the nice button navy and turns the
    // glass one to the teal the picker was told to choose.
    rightClick(nice);
    rightClick(glass);
    EXPECT_EQ(nice->Color(), clNavy);
    EXPECT_EQ(glass->Color(), clTeal);

    TranslationMode = true;
    // Two editors are expected from one right click because the button has both a caption and a
    // hint; they open in that order.
    editors.Expect(2);
    rightClick(nice);
    TranslationMode = false;
    EXPECT_EQ(editors.Opened,
              QStringList({"TFrmKvxTrad btnSalv.Caption", "TFrmKvxTrad btnSalv.Hint"}));
}

// The picker's and the translation editors' shut-downs take back the hooks the controls open
// them through: a right click then opens nothing, keeps the colour and does not click.
TEST_F(NiceButton, AfterTheFormsShutDownARightClickOpensNothing)
{
    StopModule(QStringLiteral("SelColor"));
    StopModule(QStringLiteral("KvxTradEditors"));
    auto runner = std::make_unique<TScriptedModalRunner>();
    // SetModalRunner takes over ownership, so a plain pointer is kept to ask the runner at the end
    // what it was shown.
    TScriptedModalRunner *shown = runner.get();
    SetModalRunner(std::move(runner));
    const bool answers = RightClickAnswers;
    // The guard puts the shared settings back however the test ends, including on an early return.
    const auto restore = qScopeGuard([answers] {
        SetModalRunner(nullptr);
        RightClickAnswers = answers;
        TranslationMode = false;
    });
    RightClickAnswers = false;
    auto *glass = new TKvxGlassButton(Form.get());
    glass->SetParent(Form.get());
    const TColor before = glass->Color();
    int clicks = 0;
    glass->OnClick = [&clicks](QObject *) { ++clicks; };
    // Both uses of a right click are tried, the colour choice and the translation, since each
    // opens its form through its own hook.
    for (const bool translating : {false, true}) {
        TranslationMode = translating;
        glass->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(5, 5));
        glass->Perform(WM_RBUTTONUP, 0, MakeLParam(5, 5));
    }
    EXPECT_EQ(glass->Color(), before);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(shown->Unanswered().isEmpty()) << qPrintable(shown->Unanswered().join(u'|'));
}

TEST_F(NiceButton, ASelectedGlassButtonIsSizedByItsGripAndTellsTheForm)
{
    // A form that counts the sync messages it gets and passes each message on, so its normal
    // handling stays intact.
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
    // The fixture's form goes first, leaving the new one to become the active form, which is
    // asserted before the drag.
    Form.reset();
    auto surface = std::make_unique<SurfaceForm>(nullptr);
    surface->SetBounds(10, 10, 400, 300);
    surface->Show();
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), surface.get());
    auto *button = new TKvxGlassButton(surface.get());
    button->SetParent(surface.get());
    button->SetBounds(40, 30, 90, 60);
    // Selecting the button creates its grips, and the drag further down needs one to take hold of.
    button->SetSelectat(true);
    ASSERT_FALSE(button->Marks().Handles()[0].isNull());

    DesignerActive = true;
    QWidget *widget = button->Handle();
    // (85, 55) is 5 pixels inside the bottom right corner of the 90 x 60 button, where its sizing
    // grip is taken.
    const QPoint start = widget->mapToGlobal(QPoint(85, 55));
    TestMouse::Drag(widget, start, start + QPoint(30, 20));
    Application->ProcessMessages();
    DesignerActive = false;
    // The drag of (30, 20) grows the size to 90 + 30 = 120 by 60 + 20 = 80, while the top left
    // corner stays at (40, 30).
    EXPECT_EQ(button->BoundsRect(), QRect(40, 30, 120, 80));
    EXPECT_GT(surface->Syncs, 0);
    delete button;
}

TEST(ButtonClasses, AreMadeByNameAndReadAndWriteTheirPropertiesAsText)
{
    // Starting the module registers the classes, so it must come before they are looked up by
    // name.
    StartModule(QStringLiteral("KvxButtons"));
    for (const char *name : {"TKvxNiceButton", "TKvxTouchButton", "TKvxGlassButton"})
        EXPECT_TRUE(GetClass(QString::fromLatin1(name))) << name;
    int classes = 0;
    const QStringList failures = published_walk::WalkRegisteredClasses(classes);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
