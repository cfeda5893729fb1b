/*
 * Drives check boxes, radio buttons and radio groups with mouse and key messages, then checks
 * their state, events, recorder lines and painting. The fixture replaces the two shared glyph
 * strips with plain coloured ones, so one pixel tells which frame a control drew, and puts the
 * originals back after the form is gone. Controls are owned by the form, and a recorder is created
 * where a test needs one. Tests of loading build their controls inside a form's BuildComponents,
 * since sizes, fonts and group buttons are settled when loading ends.
 */
#include "TranslationEditorLog.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/PublishedWalk.h"
#include "tests/support/RecorderLines.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Strips keyed on magenta, each frame a 13 x 13 cell with a filled 7 x 7 square in its middle:
// glCheck checked blue, unchecked green, grayed red; glRadio unchecked yellow, checked aqua.
std::unique_ptr<TBitmap> Strip(const std::vector<TColor> &frames)
{
    // A cell of 13 with a square of 7 leaves (13 - 7) / 2 = 3 pixels on each side. The square of
    // frame 1 therefore starts at x 13 + 3 = 16, with the key colour all round it.
    const int n = static_cast<int>(frames.size());
    auto strip = std::make_unique<TBitmap>(13 * n, 13);
    TCanvas *c = strip->Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(QRect(0, 0, 13 * n, 13));
    for (int i = 0; i < n; ++i) {
        c->Brush()->SetColor(frames[i]);
        c->FillRect(QRect(i * 13 + 3, 3, 7, 7));
    }
    return strip;
}

QColor PlainQColor(TColor color)
{
    // A TColor holds red in its lowest byte and blue in the third, so clBlue, 0xFF0000, becomes
    // QColor(0, 0, 255). System colours such as clBtnFace are not resolved here, so callers pass
    // plain ones.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

class CheckBoxes : public testing::Test
{
protected:
    // The image source and the class registration serve the whole suite. The tests need the first
    // for the glyph list and the last one needs the second to find classes by name.
    static void SetUpTestSuite()
    {
        InitKvxImageSource();
        RegisterKvxCheckBoxClasses();
    }
    static void TearDownTestSuite() { DoneKvxImageSource(); }
    void SetUp() override
    {
        auto &glyphs = GlobalImageSource->GlifeImg()->GlifeImageList;
        // The original strips are kept by QPointer, which turns null if the bitmap is destroyed
        // meanwhile, so no dangling pointer is put back.
        SavedCheck = glyphs[glCheck];
        SavedRadio = glyphs[glRadio];
        ASSERT_TRUE(SavedCheck && SavedRadio) << "the image source draws both strips";
        EXPECT_EQ(SavedCheck->Width(), 3 * SavedCheck->Height());
        CheckStrip = Strip({clBlue, clLime, clRed});
        RadioStrip = Strip({clYellow, clAqua});
        // The list takes plain pointers while the fixture keeps ownership, so these entries have
        // to be replaced before the strips are destroyed.
        glyphs[glCheck] = CheckStrip.get();
        glyphs[glRadio] = RadioStrip.get();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("frmTest"));
        Form->SetBounds(10, 10, 400, 300);
    }
    void TearDown() override
    {
        // The form and its controls go first, while the strips they draw from still exist. After
        // that the list can get its original pictures back.
        Form.reset();
        auto &glyphs = GlobalImageSource->GlifeImg()->GlifeImageList;
        glyphs[glCheck] = SavedCheck;
        glyphs[glRadio] = SavedRadio;
        // These switches are shared by the program, so they are turned off here whether or not the
        // test set them.
        ScriptRecorderOn = false;
        TranslationMode = false;
        LargeFonts = false;
        Recorder.reset();
    }
    template<class T>
    T *Add(TWinControl *parent)
    {
        // The form is the owner whatever parent is passed, so a control that a test does not
        // delete goes away with the form.
        auto *control = new T(Form.get());
        control->SetParent(parent);
        return control;
    }
    // The recorder on, its lines collected.
    void Record() { Recorder.emplace(); }
    static void ClickAt(TControl *control, int x = 2, int y = 2)
    {
        // The position is in the control's own coordinates. Press and release at the same point
        // make one complete click.
        control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
        control->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    }
    static void Space(TControl *control)
    {
        // The whole key sequence is sent, including the character message between key down and key
        // up, as a real key press would.
        control->Perform(WM_KEYDOWN, VK_SPACE);
        control->Perform(WM_CHAR, ' ');
        control->Perform(WM_KEYUP, VK_SPACE);
    }
    static QImage Grab(TWinControl *control) { return control->Handle()->grab().toImage(); }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TBitmap> CheckStrip;
    std::unique_ptr<TBitmap> RadioStrip;
    QPointer<TBitmap> SavedCheck;
    QPointer<TBitmap> SavedRadio;
    std::optional<RecorderLines> Recorder;
    // Without a recorder the list is empty, so a test need not have started one to ask.
    QStringList Lines() const { return Recorder ? Recorder->Lines() : QStringList(); }
};

} // namespace

// --- Check box -----------------------------------------------------------------------------------

TEST_F(CheckBoxes, AUserToggleCyclesTheStatesWithOneClickAndOneAfterChangeEach)
{
    struct Case
    {
        const char *Name;
        bool AllowGrayed;
        bool ByMouse;
        // The states expected after three toggles, starting from unchecked. With grayed allowed
        // the order is grayed, checked, unchecked; without it the box alternates between two
        // states.
        std::vector<TCheckBoxState> Cycle;
    };
    const Case cases[] = {
        {"mouse, grayed allowed", true, true, {cbGrayed, cbChecked, cbUnchecked}},
        {"mouse, two states", false, true, {cbChecked, cbUnchecked, cbChecked}},
        {"space key, grayed allowed", true, false, {cbGrayed, cbChecked, cbUnchecked}},
        {"space key, two states", false, false, {cbChecked, cbUnchecked, cbChecked}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new box per case makes sure that the cycle starts from unchecked.
        auto *box = Add<TKvxActiveCheckBox>(Form.get());
        box->SetAllowGrayed(c.AllowGrayed);
        std::vector<TCheckBoxState> seenOnClick;
        int afterChange = 0;
        int clicks = 0;
        box->OnClick = [&](QObject *) {
            ++clicks;
            // Reading the state inside the handler shows whether the click comes before or after
            // the change.
            seenOnClick.push_back(box->State());
        };
        box->AfterChange = [&](QObject *) { ++afterChange; };
        for (const TCheckBoxState expected : c.Cycle) {
            if (c.ByMouse)
                ClickAt(box);
            else
                Space(box);
            EXPECT_EQ(box->State(), expected);
        }
        // Each of the three toggles must raise the event once. A double notification would give 6.
        EXPECT_EQ(clicks, 3);
        EXPECT_EQ(afterChange, 3);
        // OnClick comes after the toggle, so its handler reads the new state.
        EXPECT_EQ(seenOnClick, c.Cycle);
        delete box;
    }
}

// AfterChange is kept for changes made by the user, so its count stays 0 through all the settings
// in code here.
TEST_F(CheckBoxes, AStateSetInCodeRaisesOnClickOnlyAndNotWhileSuppressed)
{
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    int clicks = 0;
    int afterChange = 0;
    box->OnClick = [&](QObject *) { ++clicks; };
    box->AfterChange = [&](QObject *) { ++afterChange; };

    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box->SetState(cbChecked);
    EXPECT_EQ(clicks, 1) << "an unchanged state raises nothing";
    // The flag silences the event but not the change itself: the box does become grayed, which the
    // check below reads as not checked.
    box->FDoNotGenerateOnClick = true;
    box->SetState(cbGrayed);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box->Checked()) << "grayed reads as not checked";
    box->FDoNotGenerateOnClick = false;
    // Once the flag is off again, the next real change raises OnClick as before, giving the second
    // click.
    box->SetState(cbUnchecked);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(afterChange, 0);
}

TEST_F(CheckBoxes, ARefusedToggleKeepsTheStateButStillRecordsAndRaisesAfterChange)
{
    Record();
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    box->SetName(QStringLiteral("chkTest"));
    box->SetCaption(QStringLiteral("&Auto"));
    // Both start as grayed, a value that neither argument should have, so the checks below fail if
    // OnChanging is not called.
    TCheckBoxState asked[2] = {cbGrayed, cbGrayed};
    box->OnChanging = [&](QObject *, TCheckBoxState oldState, TCheckBoxState newState,
                          bool &allow) {
        asked[0] = oldState;
        asked[1] = newState;
        // The refusal is handed back through the reference, and the box reads it before it takes
        // the new state.
        allow = false;
    };
    int clicks = 0;
    int afterChange = 0;
    box->OnClick = [&](QObject *) { ++clicks; };
    box->AfterChange = [&](QObject *) { ++afterChange; };

    ClickAt(box);
    EXPECT_EQ(box->State(), cbUnchecked);
    EXPECT_EQ(asked[0], cbUnchecked);
    EXPECT_EQ(asked[1], cbChecked);
    EXPECT_EQ(afterChange, 1);
    EXPECT_EQ(clicks, 1) << "the toolkit's click still comes";
    // The line says 'False' because the refused toggle left the box unchecked, and the caption is
    // written without its &.
    EXPECT_EQ(Lines(), QStringList{QStringLiteral(
                           "  ExecuteForm(Aliases.KXQ.frmTest,'chkTest', 'False', 'Auto');")});
}

TEST_F(CheckBoxes, RecorderLinesQuoteCaptionsAndTextsSafely)
{
    struct Case
    {
        const char *Name;
        // Selects the control: a radio group records the item's text and index, a check box its
        // state and caption.
        bool Group;
        QString Text;
        // The item to click, which is also the number expected in the line. Check box rows do not
        // use it.
        int Index;
        QString Line;
    };
    const Case cases[] = {
        {"check box caption", false, QStringLiteral("It's &#on"), -1,
         QStringLiteral("  ExecuteForm(Aliases.KXQ.frmTest,'Ctl', 'True', 'It''s on');")},
        {"group item", true, QStringLiteral("O'Brien"), 1,
         QStringLiteral("  ExecuteForm(Aliases.KXQ.frmTest,'Ctl', 'O''Brien', '1');")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Record();
        if (c.Group) {
            auto *group = Add<TKvxRadioGroup>(Form.get());
            group->SetName(QStringLiteral("Ctl"));
            // An item is added ahead of the tested one so that the tested text has index 1, not 0.
            group->Items()->Add(QStringLiteral("first"));
            group->Items()->Add(c.Text);
            ClickAt(group->Buttons(c.Index));
            delete group;
        } else {
            auto *box = Add<TKvxActiveCheckBox>(Form.get());
            box->SetName(QStringLiteral("Ctl"));
            box->SetCaption(c.Text);
            // A new box is unchecked, so this click makes it checked and the line reads 'True'.
            ClickAt(box);
            delete box;
        }
        // Comparing the whole list also proves that the click wrote a single line.
        EXPECT_EQ(Lines(), QStringList{c.Line});
    }
}

TEST_F(CheckBoxes, TheRecorderWritesNothingWhileOffOrForAGroupWithoutItemsUsesItsCaptionOrHint)
{
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    // This recorder collects while recording is off, so an empty list means that the box wrote
    // nothing.
    Recorder.emplace(false);
    ClickAt(box);
    EXPECT_TRUE(Lines().isEmpty());

    Record();
    auto *group = Add<TKvxRadioGroup>(Form.get());
    group->SetName(QStringLiteral("rg"));
    group->SetHint(QStringLiteral("Tip"));
    // AddWiz is called directly because a group without items has no button to click. The index is
    // then written as -1 and the text comes from the hint while the group has no caption.
    group->AddWiz();
    // The hint is still set, so the second line shows that a caption goes before it. The & is left
    // out of the text.
    group->SetCaption(QStringLiteral("&Mod"));
    group->AddWiz();
    EXPECT_EQ(
        Lines(),
        (QStringList{QStringLiteral("  ExecuteForm(Aliases.KXQ.frmTest,'rg', 'Tip', '-1');"),
                     QStringLiteral("  ExecuteForm(Aliases.KXQ.frmTest,'rg', 'Mod', '-1');")}));
}

TEST_F(CheckBoxes, FramesFollowTheAlignmentAndTheState)
{
    struct Case
    {
        const char *Name;
        bool Radio;
        // The alignment is that of the caption, so taRightJustify puts the frame at the left edge
        // and taLeftJustify at the right.
        TLeftRight Alignment;
        TCheckBoxState State;
        TColor Frame;
    };
    const Case cases[] = {
        {"box at the left, checked", false, taRightJustify, cbChecked, clBlue},
        {"box at the left, unchecked", false, taRightJustify, cbUnchecked, clLime},
        {"box at the right, grayed", false, taLeftJustify, cbGrayed, clRed},
        {"radio at the left, checked", true, taRightJustify, cbChecked, clAqua},
        {"radio at the right, unchecked", true, taLeftJustify, cbUnchecked, clYellow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TButtonControl *control = nullptr;
        if (c.Radio) {
            auto *radio = Add<TKvxRadioButton>(Form.get());
            radio->SetAlignment(c.Alignment);
            // A radio button has two states, so whatever is not cbChecked counts as unchecked.
            radio->SetChecked(c.State == cbChecked);
            control = radio;
        } else {
            auto *box = Add<TKvxActiveCheckBox>(Form.get());
            box->SetAlignment(c.Alignment);
            box->SetState(c.State);
            control = box;
        }
        control->SetBounds(0, 0, 120, 20);
        // A face colour found in none of the frames lets the check beside the square tell the face
        // from the picture.
        control->SetColor(clGray);
        const QImage image = Grab(control);
        // A frame at the right starts at 120 - 13 = 107.
        const int frameLeft = c.Alignment == taRightJustify ? 0 : 120 - 13;
        // A box frame is centred on a taller caption; a radio frame stays at the top.
        TCanvas measure;
        measure.Font()->Assign(control->Font());
        const int textHeight = measure.TextHeight(QStringLiteral("Wg"));
        // With a text 17 high the box starts at (17 - 13) / 2 = 2, and with one 13 high or less it
        // starts at 0. The font's real height is measured because it differs between systems.
        const int frameTop = c.Radio ? 0 : std::max(0, (textHeight - 13) / 2);
        // Offset 6 is the centre of the 13 pixel cell, well inside the square that covers offsets
        // 3 to 9.
        EXPECT_EQ(image.pixelColor(frameLeft + 6, frameTop + 6), PlainQColor(c.Frame));
        // The key colour stays out: the face shows around the square.
        EXPECT_EQ(image.pixelColor(frameLeft + 1, frameTop + 1), PlainQColor(clGray));
        delete control;
    }
}

TEST_F(CheckBoxes, WithoutItsPictureABoxDrawsTheCaptionAlone)
{
    // The entries are cleared before the controls are made and painted. The fixture's TearDown
    // puts the originals back.
    GlobalImageSource->GlifeImg()->GlifeImageList[glCheck] = nullptr;
    GlobalImageSource->GlifeImg()->GlifeImageList[glRadio] = nullptr;
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    auto *radio = Add<TKvxRadioButton>(Form.get());
    for (TButtonControl *control :
         {static_cast<TButtonControl *>(box), static_cast<TButtonControl *>(radio)}) {
        control->SetBounds(0, 0, 100, 20);
        // Black text on a white face makes any pixel that is not white count as ink.
        control->SetColor(clWhite);
        control->Font()->SetColor(clBlack);
        control->SetCaption(QStringLiteral("MMMM"));
        const QImage image = Grab(control);
        bool inkNearLeft = false;
        // The frame would take the first 13 columns. Ink within the first 6 therefore means that
        // the caption begins at the edge and no room is kept for the absent picture.
        for (int x = 0; x < 6 && !inkNearLeft; ++x)
            for (int y = 0; y < 20 && !inkNearLeft; ++y)
                inkNearLeft = image.pixelColor(x, y) != PlainQColor(clWhite);
        EXPECT_TRUE(inkNearLeft) << qPrintable(control->ClassName());
    }
}

TEST_F(CheckBoxes, LoadingGrowsTheBoxToItsPictureAndAppliesTheLargeFontRule)
{
    // The controls are made in BuildComponents so that they pass through loading, which is when
    // the growth and the font rule are applied.
    struct BoxForm : TForm
    {
        using TForm::TForm;
        void BuildComponents() override
        {
            Box = new TKvxActiveCheckBox(this);
            Box->SetParent(this);
            // The height of 10 is less than the 13 of the picture, so loading has to raise it.
            Box->SetHeight(10);
            // The box must stop following its parent's font, so that the size of 8 set next is its
            // own and the rule has a known start.
            Box->SetParentFont(false);
            Box->Font()->SetSize(8);
            Group = new TKvxRadioGroup(this);
            Group->SetParent(this);
            Group->SetParentFont(false);
            Group->Font()->SetSize(8);
        }
        TKvxActiveCheckBox *Box = nullptr;
        TKvxRadioGroup *Group = nullptr;
    };
    // The switch has to be on before the form is created, because the fonts are adjusted while it
    // loads: 8 becomes 9.
    LargeFonts = true;
    std::unique_ptr<BoxForm> form(TForm::Create<BoxForm>(nullptr));
    EXPECT_EQ(form->Box->Height(), 13);
    EXPECT_EQ(form->Box->Font()->Size(), 9);
    EXPECT_EQ(form->Group->Font()->Size(), 9);
}

TEST_F(CheckBoxes, TheAcceleratorFocusesAndTogglesTheBoxButOnlyFocusesARadioButton)
{
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    box->SetCaption(QStringLiteral("&Monitor"));
    auto *radio = Add<TKvxRadioButton>(Form.get());
    radio->SetCaption(QStringLiteral("&Zi"));
    int clicks = 0;
    box->OnClick = [&](QObject *) { ++clicks; };
    // Focus can be taken only on a visible form, so the form is shown and its pending events
    // handled before the keys are tried.
    Form->Show();
    QCoreApplication::processEvents();

    // A return of 0 means that the key was not for this control, so the search for its owner can
    // go on.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x'), 0);
    // The accelerator is the M of "&Monitor", and the lower case letter matches it. One key gives
    // focus, the toggle and a single OnClick.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'm'), 1);
    EXPECT_TRUE(box->Focused());
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(radio->Perform(CM_DIALOGCHAR, 'z'), 1);
    EXPECT_TRUE(radio->Focused());
    // The radio button gets the focus but stays unchecked, so its accelerator alone does not
    // change the choice.
    EXPECT_FALSE(radio->Checked());
}

TEST_F(CheckBoxes, ARightPressInTranslationModeTranslatesInsteadOfActing)
{
    TTranslationEditorLog editors;
    // One editor is expected for the box, one for the group and one more for the press on the
    // group's button.
    editors.Expect(3);
    TranslationMode = true;
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    box->SetName(QStringLiteral("chkActiv"));
    box->SetCaption(QStringLiteral("Activ"));
    auto *group = Add<TKvxRadioGroup>(Form.get());
    group->SetName(QStringLiteral("rgMod"));
    group->Items()->Add(QStringLiteral("a"));
    // Just the press is sent, which shows that the editor opens on button down.
    for (TControl *control : {static_cast<TControl *>(box), static_cast<TControl *>(group)})
        control->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(2, 2));
    // On a group's button the right click translates the group, once.
    TKvxGroupButton *button = group->Buttons(0);
    button->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(2, 2));
    // The release must not open another editor. The list would then hold four entries instead of
    // three.
    button->Perform(WM_RBUTTONUP, 0, MakeLParam(2, 2));
    EXPECT_EQ(editors.Opened, QStringList({"TFrmKvxTrad chkActiv.Caption", "TFrmKvxTrad rgMod.Text",
                                           "TFrmKvxTrad rgMod.Text"}));
}

// --- Radio buttons and groups
// ------------------------------------------------------------------------

TEST_F(CheckBoxes, CheckingARadioButtonUnchecksItsSiblingsAndMovesTheTabStop)
{
    // Both buttons have the form as their parent, and that is what makes them exclude each other.
    auto *a = Add<TKvxRadioButton>(Form.get());
    auto *b = Add<TKvxRadioButton>(Form.get());
    // An unchecked radio button is not a tab stop. The stop goes with the checked one, so the Tab
    // key reaches a set of buttons once.
    EXPECT_FALSE(a->TabStop());
    a->SetChecked(true);
    ClickAt(b);
    EXPECT_FALSE(a->Checked());
    EXPECT_FALSE(a->TabStop());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(b->TabStop());
}

TEST_F(CheckBoxes, AGroupFillsItselfColumnByColumnWithNamedButtons)
{
    auto *group = Add<TKvxRadioGroup>(Form.get());
    group->SetName(QStringLiteral("rgMod"));
    group->SetBounds(0, 0, 200, 90);
    // Five items in two columns need three rows, so a button is 200 / 2 = 100 wide and 90 / 3 = 30
    // high. The fourth item, index 3, starts the second column at (100, 0).
    group->SetColumns(2);
    for (const char *item : {"a", "b", "c", "d", "e"})
        group->Items()->Add(QLatin1String(item));
    ASSERT_EQ(group->ButtonCount(), 5);
    const QRect expected[] = {
        {0, 0, 100, 30}, {0, 30, 100, 30}, {0, 60, 100, 30}, {100, 0, 100, 30}, {100, 30, 100, 30}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(group->Buttons(i)->BoundsRect(), expected[i]) << i;
        EXPECT_TRUE(group->Buttons(i)->Visible());
        // The names are numbered from 1 while the buttons are indexed from 0, so button 0 is
        // "rgMod1".
        EXPECT_EQ(group->Buttons(i)->Name(), QStringLiteral("rgMod%1").arg(i + 1));
        EXPECT_EQ(group->Buttons(i)->Caption(), group->Items()->Strings(i));
    }

    struct Clamp
    {
        int Set;
        int Read;
    };
    // The number of columns is held between 1 and 16, so 0 reads back as 1 and 20 as 16, while 3
    // passes unchanged.
    for (const Clamp c : {Clamp{0, 1}, Clamp{20, 16}, Clamp{3, 3}}) {
        group->SetColumns(c.Set);
        EXPECT_EQ(group->Columns(), c.Read) << c.Set;
    }
}

TEST_F(CheckBoxes, TheItemIndexIsClampedAndFollowsDeletedItems)
{
    auto *group = Add<TKvxRadioGroup>(Form.get());
    for (const char *item : {"a", "b", "c"})
        group->Items()->Add(QLatin1String(item));
    // A group without a name has none to give its buttons.
    EXPECT_TRUE(group->Buttons(0)->Name().isEmpty());
    int afterChange = 0;
    group->AfterChange = [&](QObject *) { ++afterChange; };

    struct Case
    {
        int Set;
        int Read;
        // A running total over the cases, not a count per case. It stays at 1 for the second,
        // because 7 was already clamped to 2 and setting 2 changes nothing.
        int AfterChanges;
    };
    for (const Case c : {Case{7, 2, 1}, Case{2, 2, 1}, Case{-5, -1, 2}, Case{1, 1, 3}}) {
        group->SetItemIndex(c.Set);
        EXPECT_EQ(group->ItemIndex(), c.Read) << c.Set;
        EXPECT_EQ(afterChange, c.AfterChanges) << c.Set;
        // With an index of -1 no button matches, so this also checks that clearing the choice
        // unchecks them all.
        for (int i = 0; i < group->ButtonCount(); ++i)
            EXPECT_EQ(group->Buttons(i)->Checked(), i == c.Read) << c.Set << " button " << i;
    }

    // The last item is chosen and then deleted. The index falls back from 2 to 1, the new last
    // item, and its button becomes the checked one.
    group->SetItemIndex(2);
    group->Items()->Delete(2);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    // With no items left there is nothing to fall back to, so the index becomes -1.
    group->Items()->Clear();
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(group->ButtonCount(), 0);
}

TEST_F(CheckBoxes, AClickOnAGroupButtonChoosesItUnlessTheGroupRefuses)
{
    auto *group = Add<TKvxRadioGroup>(Form.get());
    group->SetBounds(0, 0, 100, 60);
    for (const char *item : {"a", "b", "c"})
        group->Items()->Add(QLatin1String(item));
    bool allow = true;
    int asked = 0;
    int clicks = 0;
    int afterChange = 0;
    int keyPresses = 0;
    // The handler answers from a variable, so the same group can first accept a choice and later
    // refuse one.
    group->OnModify = [&](QObject *, bool &canModify) {
        ++asked;
        canModify = allow;
    };
    group->OnClick = [&](QObject *) { ++clicks; };
    group->AfterChange = [&](QObject *) { ++afterChange; };
    group->OnKeyPress = [&](QObject *, QChar &) { ++keyPresses; };

    ClickAt(group->Buttons(1));
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(afterChange, 1);

    allow = false;
    // The count is cleared so that the later check concerns the refused attempts alone.
    asked = 0;
    ClickAt(group->Buttons(2));
    // The space key is a second way to choose an item, and the refusal must hold for it as well as
    // for the mouse.
    Space(group->Buttons(0));
    // How often the group asks is left open. What matters is that it asked before refusing.
    EXPECT_GT(asked, 0);
    EXPECT_EQ(group->ItemIndex(), 1);
    // A refused button must not stay checked, and the one chosen earlier must keep its mark.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->Buttons(i)->Checked(), i == 1) << i;
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(afterChange, 1);
    EXPECT_EQ(keyPresses, 1) << "the group hears the key a button got";
}

TEST_F(CheckBoxes, AnItemIndexSetWhileLoadingIsAppliedOnceTheItemsAreThere)
{
    struct GroupForm : TForm
    {
        using TForm::TForm;
        void BuildComponents() override
        {
            // The index is set before there are any items, so it cannot be clamped yet and has to
            // be kept until loading ends: 1 is valid later, while 7 is too high for three items.
            for (int index : {1, 7}) {
                auto *group = new TKvxRadioGroup(this);
                group->SetParent(this);
                group->SetItemIndex(index);
                for (const char *item : {"a", "b", "c"})
                    group->Items()->Add(QLatin1String(item));
                EXPECT_EQ(group->ButtonCount(), 0) << "no buttons while loading";
                Groups.push_back(group);
            }
        }
        std::vector<TKvxRadioGroup *> Groups;
    };
    std::unique_ptr<GroupForm> form(TForm::Create<GroupForm>(nullptr));
    // Asserted first because the loop below indexes the vector directly.
    ASSERT_EQ(form->Groups.size(), 2u);
    // An index stored beyond the items lands on the last one.
    const int expected[] = {1, 2};
    for (int g = 0; g < 2; ++g) {
        TKvxRadioGroup *group = form->Groups[g];
        ASSERT_EQ(group->ButtonCount(), 3);
        EXPECT_EQ(group->ItemIndex(), expected[g]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group->Buttons(i)->Checked(), i == expected[g]) << g << " " << i;
    }
}

TEST_F(CheckBoxes, TheDesignerMarksFollowSelectatOnBoxAndGroup)
{
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    box->SetName(QStringLiteral("chk"));
    auto *group = Add<TKvxRadioGroup>(Form.get());
    group->SetName(QStringLiteral("rg"));
    // The two switches make different marks: Selectat gives the box its handles, and Invisible
    // gives the group its marker.
    box->SetSelectat(true);
    group->SetInvisible(true);
    EXPECT_NE(box->Marks().Handles()[0], nullptr);
    EXPECT_NE(group->Marks().Marker(), nullptr);
    box->SetSelectat(false);
    ASSERT_NE(box->Marks().Handles()[0], nullptr) << "kept for the next selection";
    // Deselecting hides the handles and does not destroy them.
    EXPECT_FALSE(box->Marks().Handles()[0]->Visible());
}

TEST_F(CheckBoxes, PublishedPropertiesReadAndWriteBackAsText)
{
    QStringList failures;
    for (const char *name : {"TKvxActiveCheckBox", "TKvxRadioButton", "TKvxRadioGroup"}) {
        // The component is made without an owner, so the unique_ptr is the one that frees it.
        std::unique_ptr<TComponent> made(FindClass(QLatin1String(name)).Create(nullptr));
        EXPECT_EQ(made->ClassName(), QLatin1String(name));
        // Failures are gathered in one list over the three classes, so a single run names every
        // property that does not survive the round trip.
        published_walk::WalkProperties(made.get(), made.get(), QString(), failures);
    }
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));
    auto *box = Add<TKvxActiveCheckBox>(Form.get());
    // A newly made box is checked for its defaults, before anything has changed its size or its
    // tab stop.
    EXPECT_EQ(box->Prefix, QStringLiteral("KXQ_CheckBox"));
    EXPECT_EQ(box->BoundsRect().size(), QSize(97, 18));
    EXPECT_TRUE(box->TabStop());
}
