/*
 * Drives the framework's active edit, memo, combo box and list box and compares what they leave
 * behind: label colours, items, recorder lines and opened pads. Each test gets a fresh form with
 * one red label, puts controls on it through the fixture and calls their enter, exit, key and
 * click handlers or sends mouse events. The recorder, touch, translation, designer and font modes
 * are globals that the controls consult, so a test switches on what it needs and the fixture
 * resets them afterwards. Pads are answered by a scripted modal runner, and the drag test steps
 * its timers by hand.
 */
#include "PlainTitleForm.h"
#include "TranslationEditorLog.h"
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/PadKeys.h"
#include "tests/support/MouseInput.h"
#include "tests/support/PublishedWalk.h"

#include <QCursor>
#include <QScopeGuard>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/framework/SettingsFolder.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"

#include <optional>

#include <functional>
#include <memory>

namespace {

// Members are destroyed in reverse order of declaration, so the settings folder scope declared
// first outlives the form. The recorder goes earlier still, in TearDown.
class ActiveInputs : public ::testing::Test
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    // The pads the touch mode opens are installed by their start-up, as in the program.
    static void SetUpTestSuite()
    {
        // The by-name test looks the control classes up through GetClass, so they are registered
        // before any test runs.
        RegisterKvxActiveInputsClasses();
        StartModule(QStringLiteral("KvxAlphaKeys"));
    }
    // Pairs with the start in SetUpTestSuite. A test that stops the module on its own has to start
    // it again before it ends.
    static void TearDownTestSuite() { StopModule(QStringLiteral("KvxAlphaKeys")); }
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(200, 200, 400, 300);
        Label = new TKvxActiveLabel(Form.get());
        Label->SetParent(Form.get());
        // The recorder lines expect this caption as 'Nume', so the accelerator mark and the
        // trailing hash are there to be stripped.
        Label->SetCaption(QStringLiteral("&Nume#"));
        // Red differs from the white that the controls give the label on entry, so both the
        // recolouring and the restoring can be seen.
        Label->Font()->SetColor(clRed);
        // The form's name becomes part of each recorded line, as in Aliases.KXQ.Form1; with an
        // empty name nothing is recorded.
        Form->SetName(QStringLiteral("Form1"));
        Recorder.emplace(false);
    }
    void TearDown() override
    {
        // These switches are globals and outlive the fixture, so one left on would change how the
        // controls behave in the next test.
        ScriptRecorderOn = false;
        TouchMode = false;
        TranslationMode = false;
        DesignerActive = false;
        LargeFonts = false;
        ControlFontSize = 9;
        // Dropped here by hand, while the form still exists.
        Recorder.reset();
    }
    // Makes a control owned by the form and placed on it. Every control gets the same bounds, so
    // several on one form overlap; tests reach them by pointer or widget, not by what lies under a
    // point of the form.
    template<class T>
    T *Add(const QString &name)
    {
        auto *control = new T(Form.get());
        control->SetName(name);
        control->SetParent(Form.get());
        control->SetBounds(10, 40, 150, 60);
        return control;
    }
    // A filled list box that allows moving. Its name is fixed, and the recorder test expects it as
    // 'Lista'.
    TKvxActiveListBox *List(const QStringList &items)
    {
        auto *list = Add<TKvxActiveListBox>(QStringLiteral("Lista"));
        for (const QString &item : items)
            list->Items()->Add(item);
        list->SetAllowMove(true);
        return list;
    }
    // Copies the items out in order, so a whole arrangement can be compared in one expectation.
    QStringList Items(TKvxActiveListBox *list)
    {
        QStringList items;
        for (int i = 0; i < list->Count(); ++i)
            items << list->Items()->Strings(i);
        return items;
    }

    std::unique_ptr<TForm> Form;
    // A plain pointer to a label made with the form as its owner. A test that deletes the label
    // must also clear this.
    TKvxActiveLabel *Label = nullptr;
    // Optional because it is built in SetUp and destroyed in TearDown rather than with the
    // fixture.
    std::optional<RecorderLines> Recorder;
    // Dereferences the recorder, so it may be called only between SetUp and TearDown.
    QStringList Lines() const { return Recorder->Lines(); }
};

} // namespace

TEST_F(ActiveInputs, TheLabelIsRecolouredFromEntryToExit)
{
    struct Case
    {
        TWinControl *Control;
        // The list box also makes its label bold.
        bool Bold;
    };
    // The edit must stay first: the last part of the test casts cases[0] to TKvxActiveEdit without
    // a check.
    const Case cases[] = {
        {Add<TKvxActiveEdit>(QStringLiteral("Edit1")), false},
        {Add<TKvxActiveMemo>(QStringLiteral("Memo1")), false},
        {Add<TKvxActiveCombo>(QStringLiteral("Combo1")), false},
        {Add<TKvxActiveListBox>(QStringLiteral("List1")), true},
    };
    // Starting from italic shows that bold is added to the style rather than replacing it: the
    // list box gives italic and bold on entry and italic alone after exit.
    Label->Font()->SetStyle(fsItalic);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Control->ClassName().toStdString());
        // Qt's setProperty returns true only for a property the class declares, so this also
        // proves that AssocLabel can be set by name.
        ASSERT_TRUE(c.Control->setProperty("AssocLabel", QVariant::fromValue(Label)));
        EXPECT_EQ(Label->FocusControl(), c.Control);
        EXPECT_EQ(c.Control->property("LabelColor").value<TColor>(), clWhite);
        c.Control->DoEnter();
        EXPECT_EQ(Label->Font()->Color(), clWhite);
        EXPECT_EQ(Label->Font()->Style(), c.Bold ? (fsItalic | fsBold) : TFontStyles(fsItalic));
        c.Control->DoExit();
        EXPECT_EQ(Label->Font()->Color(), clRed);
        EXPECT_EQ(Label->Font()->Style(), TFontStyles(fsItalic));
    }

    // A label that goes away is let go: entering and leaving touch nothing.
    auto *edit = static_cast<TKvxActiveEdit *>(cases[0].Control);
    edit->SetLabelColor(clYellow);
    edit->DoEnter();
    // Deleted between entry and exit, so the DoExit below runs with a former colour to restore but
    // no label to put it on.
    delete Label;
    Label = nullptr;
    EXPECT_EQ(edit->AssocLabel(), nullptr);
    edit->DoExit();
    edit->DoEnter();
    edit->DoExit();
}

// Each line carries the form, the control's name, a value and a description. For edits and memos
// the value is the text; for combo and list boxes it is the item index. The description comes from
// the label, the hint or the chosen item, depending on the control.
TEST_F(ActiveInputs, RecorderLinesQuoteTheirValues)
{
    // The date below is written with dots, so the separator is set to match instead of depending
    // on the machine's locale.
    FormatSettings.DateSeparator = u'.';
    auto *date = Add<TKvxActiveEdit>(QStringLiteral("EData"));
    date->SetEditMask(QStringLiteral("99/99/9999"));
    date->SetText(QStringLiteral("01.02.2024"));
    date->SetAssocLabel(Label);
    auto *name = Add<TKvxActiveEdit>(QStringLiteral("ENume"));
    name->SetText(QStringLiteral("O'Brien"));
    // This edit gets no label, so its hint has to serve as the description.
    name->SetHint(QStringLiteral("Nume 'scurt'"));
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("MObs"));
    memo->SetText(QStringLiteral("It's"));
    memo->SetAssocLabel(Label);
    auto *editable = Add<TKvxActiveCombo>(QStringLiteral("CEdit"));
    editable->Items()->Add(QStringLiteral("Unu"));
    editable->SetItemIndex(0);
    auto *fixed = Add<TKvxActiveCombo>(QStringLiteral("CFix"));
    // With this style the chosen item's text is recorded as the description, while the editable
    // combo box above, also with an item chosen, leaves it empty.
    fixed->SetStyle(csDropDownList);
    fixed->Items()->Add(QStringLiteral("Unu"));
    fixed->Items()->Add(QStringLiteral("D'Artagnan"));
    fixed->SetItemIndex(1);
    auto *list = List({QStringLiteral("A&b's#"), QStringLiteral("C")});
    list->SetItemIndex(0);
    auto *empty = Add<TKvxActiveListBox>(QStringLiteral("LGol"));
    empty->SetHint(QStringLiteral("Gol'"));

    struct Case
    {
        TWinControl *Control;
        QString Line;
    };
    // Quotes are doubled as in Pascal strings, so O'Brien is written 'O''Brien'. The date
    // 01.02.2024 loses its separators and becomes 01022024; the list item A&b's# loses both marks
    // and becomes 'Ab''s'. A list with nothing selected records -1 and falls back to its hint.
    const Case cases[] = {
        {date, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'EData', '01022024', 'Nume');")},
        {name,
         QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'ENume', 'O''Brien', 'Nume ''scurt''');")},
        {memo, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'MObs', 'It''s', 'Nume');")},
        {editable, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'CEdit', '0', '');")},
        {fixed, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'CFix', '1', 'D''Artagnan');")},
        {list, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'Lista', '0', 'Ab''s');")},
        {empty, QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'LGol', '-1', 'Gol''');")},
    };
    // The same exits run first with the recorder off, so the lines found later can only come from
    // the switch.
    for (const Case &c : cases)
        c.Control->DoExit();
    EXPECT_TRUE(Lines().isEmpty()) << "nothing while the recorder is off";

    ScriptRecorderOn = true;
    for (const Case &c : cases) {
        // Cleared for each control, so the comparison also fails if one exit writes more than one
        // line.
        Recorder->Clear();
        c.Control->DoExit();
        EXPECT_EQ(Lines(), QStringList{c.Line}) << c.Control->Name().toStdString();
    }

    Recorder->Clear();
    // Setting this flag keeps the memo from recording. Its exit comes before the form loses its
    // name, so each of the two reasons for silence is tested by itself.
    memo->FaraAddWiz = true;
    memo->DoExit();
    Form->SetName(QString());
    name->DoExit();
    EXPECT_TRUE(Lines().isEmpty()) << "a memo without lines, a form without a recorder name";
}

TEST_F(ActiveInputs, TheEditRecordsBeforeItsLabelIsRestoredTheOthersAfter)
{
    ScriptRecorderOn = true;
    auto *edit = Add<TKvxActiveEdit>(QStringLiteral("E"));
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("M"));
    QList<TColor> seen;
    // The handler runs at the moment a line reaches the recorder's memo, so it catches the label's
    // colour as it is while the control records.
    Recorder->Memo()->OnChange = [&](QObject *) { seen << Label->Font()->Color(); };
    for (TWinControl *control :
         {static_cast<TWinControl *>(edit), static_cast<TWinControl *>(memo)}) {
        control->setProperty("AssocLabel", QVariant::fromValue(Label));
        control->DoEnter();
        control->DoExit();
    }
    // The edit's line arrives with the label still white, the memo's after it has turned red
    // again. Exactly two entries also mean one change per exit.
    EXPECT_EQ(seen, (QList<TColor>{clWhite, clRed}));
}

TEST_F(ActiveInputs, DesignerMarksAreMadeOnceAndNamedAfterTheControl)
{
    auto *edit = Add<TKvxActiveEdit>(QStringLiteral("Edit1"));
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("Memo1"));
    auto *combo = Add<TKvxActiveCombo>(QStringLiteral("Combo1"));
    EXPECT_EQ(edit->Prefix, QStringLiteral("KXQ_Edit"));
    EXPECT_EQ(memo->Prefix, QStringLiteral("KXQ_Memo"));
    EXPECT_EQ(combo->Prefix, QStringLiteral("KXQ_Combo"));
    // The first selection creates the handles. Selecting again below must give back the same
    // panel, not a second set.
    edit->setProperty("Selectat", true);
    TPanel *first = edit->Marks().Handles()[0].data();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), QStringLiteral("Edit1PSelector0"));
    edit->setProperty("Selectat", true);
    EXPECT_EQ(edit->Marks().Handles()[0].data(), first);
    // Three input controls, the fixture's label and eight handles: 12 children. The count is the
    // same after the second selection because nothing is made twice.
    EXPECT_EQ(Form->ControlCount(), 3 + 1 + 8);

    memo->setProperty("Invisible", true);
    ASSERT_NE(memo->Marks().Marker(), nullptr);
    EXPECT_EQ(memo->Marks().Marker()->Name(), QStringLiteral("Memo1PInvisible"));
    edit->setProperty("Selectat", false);
    memo->setProperty("Invisible", false);
    // The marker goes; the handles stay, hidden, for the next selection.
    EXPECT_EQ(Form->ControlCount(), 3 + 1 + 8);
    EXPECT_FALSE(first->Visible());

    // The selected control answers the designer's hit test along its border.
    combo->SetSelectat(true);
    // The last pixel inside the bottom right corner, in screen coordinates because WM_NCHITTEST
    // carries those.
    const QPoint corner = combo->ClientToScreen(QPoint(combo->Width() - 1, combo->Height() - 1));
    // Being selected is not enough: with the designer off the border still answers as ordinary
    // client area.
    EXPECT_EQ(combo->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTCLIENT);
    DesignerActive = true;
    DesignSingleSelect = true;
    EXPECT_NE(combo->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTCLIENT);
}

TEST_F(ActiveInputs, ClassesAreMadeByNameAndTheirPropertiesReadBack)
{
    for (const char *name :
         {"TKvxActiveEdit", "TKvxActiveMemo", "TKvxActiveCombo", "TKvxActiveListBox"}) {
        SCOPED_TRACE(name);
        const TComponentClass *cls = GetClass(QLatin1String(name));
        ASSERT_NE(cls, nullptr);
        // Held by a unique_ptr, so each component is gone before the next is made, although the
        // form is its owner.
        std::unique_ptr<TComponent> made(cls->Create(Form.get()));
        auto *control = qobject_cast<TControl *>(made.get());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Font()->Height(), -11) << "the framework's own font";
        // Goes through the text form of the property, so the colour's name must be turned into its
        // value.
        SetPropAsString(made.get(), QStringLiteral("LabelColor"), QStringLiteral("clYellow"));
        EXPECT_EQ(control->property("LabelColor").value<TColor>(), clYellow);
        QStringList failures;
        published_walk::WalkProperties(made.get(), made.get(), QString(), failures);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    }
    auto *combo = Add<TKvxActiveCombo>(QStringLiteral("C"));
    EXPECT_EQ(GetPropAsString(combo, QStringLiteral("BevelKind")), QStringLiteral("bkSoft"));
    EXPECT_EQ(GetPropAsString(combo, QStringLiteral("BevelInner")), QStringLiteral("bvRaised"));
    // Both values are moved away from what is expected, so the checks below show that Loaded
    // forces them back.
    combo->SetBevelKind(bkFlat);
    combo->SetCtl3D(true);
    combo->Loaded();
    EXPECT_EQ(combo->BevelKind(), bkSoft);
    EXPECT_FALSE(combo->Ctl3D());
    EXPECT_EQ(Add<TKvxActiveEdit>(QStringLiteral("E"))->BorderStyle(), bsSingle);
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("M"));
    EXPECT_EQ(memo->BorderStyle(), bsNone);
    // For the memo, Caption is another way in to its text.
    memo->setProperty("Caption", QStringLiteral("Rand"));
    EXPECT_EQ(memo->Text(), QStringLiteral("Rand"));
    memo->setProperty("IsBold", true);
    EXPECT_EQ(memo->Font()->Style(), TFontStyles(fsBold));
    memo->setProperty("IsBold", false);
    EXPECT_EQ(memo->Font()->Style(), TFontStyles());
}

TEST_F(ActiveInputs, ShiftArrowsMoveTheSelectedItem)
{
    // Consumed tells whether the control kept the key for itself; if not, the key must reach
    // OnKeyDown. Moves lists the expected from and to pairs.
    struct Case
    {
        const char *What;
        bool AllowMove;
        int Index;
        WORD Key;
        QStringList After;
        int Selected;
        bool Consumed;
        QList<QPair<int, int>> Moves;
    };
    const QStringList abc = {"a", "b", "c"};
    // From a, b, c with the first item selected, Shift+Down swaps it with b: the order becomes b,
    // a, c, the selection follows to 1 and the move is reported as 0 to 1. At either end there is
    // no place to go, so the key is passed on. With moving off it is swallowed and nothing
    // changes.
    const Case cases[] = {
        {"down from the first", true, 0, VK_DOWN, {"b", "a", "c"}, 1, true, {{0, 1}}},
        {"up from the last", true, 2, VK_UP, {"a", "c", "b"}, 1, true, {{2, 1}}},
        {"down from the last goes to the list", true, 2, VK_DOWN, abc, 2, false, {}},
        {"up from the first goes to the list", true, 0, VK_UP, abc, 0, false, {}},
        {"moving not allowed", false, 1, VK_DOWN, abc, 1, true, {}},
        {"moving not allowed, up", false, 1, VK_UP, abc, 1, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        auto *list = List(abc);
        // Overrides the permission that List has just granted.
        list->SetAllowMove(c.AllowMove);
        list->SetItemIndex(c.Index);
        QList<QPair<int, int>> moves;
        list->OnItemMove = [&](QObject *, int from, int to) { moves << qMakePair(from, to); };
        int changes = 0;
        list->OnChange = [&](QObject *) { ++changes; };
        bool reachedList = false;
        list->OnKeyDown = [&](QObject *, WORD &, TShiftState) { reachedList = true; };
        WORD key = c.Key;
        list->KeyDown(key, ssShift);
        EXPECT_EQ(Items(list), c.After);
        EXPECT_EQ(list->ItemIndex(), c.Selected);
        EXPECT_EQ(reachedList, !c.Consumed);
        EXPECT_EQ(moves, c.Moves);
        // Moving an item takes the selection along but does not count as a change of selection.
        EXPECT_EQ(changes, 0);
        // Holds the index from before the key, also where nothing moved.
        EXPECT_EQ(list->OldItemIndex(), c.Index);
        // The next round makes another list with the same name, so this one must not stay on the
        // form.
        delete list;
    }

    // A plain arrow moves the selection and tells of the change.
    auto *list = List(abc);
    // Set before the handler is attached, so only the arrow key can raise the count.
    list->SetItemIndex(0);
    int changes = 0;
    list->OnChange = [&](QObject *) { ++changes; };
    WORD key = VK_DOWN;
    list->KeyDown(key, {});
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->OldItemIndex(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Items(list), abc);
}

TEST_F(ActiveInputs, AMouseDragCarriesTheItemAndRunsTheTimerUntilRelease)
{
    // From here on timers fire only when the test advances the clock, which makes the number of
    // ticks exact.
    SetManualTimerClock(true);
    struct Counting : TKvxActiveListBox
    {
        using TKvxActiveListBox::TKvxActiveListBox;
        int Ticks = 0;
        // Counts the drag timer's messages and then hands every message on, so the list behaves as
        // usual.
        void WndProc(TMessage &message) override
        {
            if (message.Msg == WM_TIMER && message.WParam == DragTimerId)
                ++Ticks;
            TKvxActiveListBox::WndProc(message);
        }
    };
    auto *list = Add<Counting>(QStringLiteral("Lista"));
    list->SetBounds(10, 40, 150, 100);
    for (const char *item : {"a", "b", "c", "d"})
        list->Items()->Add(QLatin1String(item));
    list->SetAllowMove(true);
    Form->Show();
    Application->ProcessMessages();
    QList<QPair<int, int>> moves;
    list->OnItemMove = [&](QObject *, int from, int to) { moves << qMakePair(from, to); };
    int changes = 0;
    list->OnChange = [&](QObject *) { ++changes; };

    QWidget *widget = list->Handle();
    // Screen position of the middle of a row. The argument is a row, not an item, so after a move
    // the same index points at another item.
    const auto at = [&](int index) { return widget->mapToGlobal(list->ItemRect(index).center()); };
    TestMouse::Send(widget, QEvent::MouseButtonPress, at(0));
    EXPECT_EQ(list->ItemIndex(), 0);
    // The press itself selects, taking the index from -1 to 0, and that is the one change
    // reported.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->OldItemIndex(), -1);
    TestMouse::Send(widget, QEvent::MouseMove, at(1));
    TestMouse::Send(widget, QEvent::MouseMove, at(2));
    // Item a travels one row per mouse move: a, b, c, d becomes b, a, c, d and then b, c, a, d,
    // reported as 0 to 1 and 1 to 2.
    EXPECT_EQ(Items(list), (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(list->ItemIndex(), 2);

    // The pointer rests beside the list while the selection moved on (the list scrolled): the
    // tick takes the item along.
    QCursor::setPos(widget->mapToGlobal(QPoint(-50, -50)));
    AdvanceTimerClock(TKvxActiveListBox::DragTimerInterval);
    EXPECT_EQ(list->Ticks, 1);
    // Stands in for the scrolling: the selection goes from row 2 to row 3 without the mouse, and
    // the next tick moves item a there.
    list->SetItemIndex(3);
    AdvanceTimerClock(TKvxActiveListBox::DragTimerInterval);
    EXPECT_EQ(Items(list), (QStringList{"b", "c", "d", "a"}));
    EXPECT_EQ(list->ItemIndex(), 3);

    TestMouse::Send(widget, QEvent::MouseButtonRelease, at(3), Qt::NoButton);
    const int ticks = list->Ticks;
    AdvanceTimerClock(500);
    EXPECT_EQ(list->Ticks, ticks) << "the release stops the timer";

    // Losing the mouse stops the timer as a release does.
    TestMouse::Send(widget, QEvent::MouseButtonPress, at(1));
    AdvanceTimerClock(TKvxActiveListBox::DragTimerInterval);
    // One more tick proves that the new press started the timer again; without it the check after
    // the cancel would show nothing.
    EXPECT_EQ(list->Ticks, ticks + 1);
    list->Perform(WM_CANCELMODE);
    AdvanceTimerClock(500);
    EXPECT_EQ(list->Ticks, ticks + 1);
    // Ends the press that was cancelled, so the next drag starts with the button up.
    TestMouse::Send(widget, QEvent::MouseButtonRelease, at(1), Qt::NoButton);

    // Moving not allowed: the drag only selects.
    list->SetAllowMove(false);
    TestMouse::Drag(widget, at(0), at(2));
    EXPECT_EQ(Items(list), (QStringList{"b", "c", "d", "a"}));
    // The manual clock is a global setting, so it is handed back for later tests.
    SetManualTimerClock(false);
}

TEST_F(ActiveInputs, LargeFontsAfterLoading)
{
    LargeFonts = true;
    ControlFontSize = 12;
    struct Case
    {
        TControl *Control;
        int Before;
        int After;
    };
    // Only controls at size 8 grow. The edit takes the full ControlFontSize of 12, while the memo,
    // combo box and list box go to 9; a size of 10 is left alone.
    const Case cases[] = {
        {Add<TKvxActiveEdit>(QStringLiteral("E8")), 8, 12},
        {Add<TKvxActiveEdit>(QStringLiteral("E10")), 10, 10},
        {Add<TKvxActiveMemo>(QStringLiteral("M8")), 8, 9},
        {Add<TKvxActiveCombo>(QStringLiteral("C8")), 8, 9},
        {Add<TKvxActiveListBox>(QStringLiteral("L8")), 8, 9},
        {Add<TKvxActiveListBox>(QStringLiteral("L10")), 10, 10},
    };
    for (const Case &c : cases) {
        c.Control->Font()->SetSize(c.Before);
        // Called by hand because these controls are built in code, and the enlarging happens in
        // Loaded. The size has to be set before it.
        c.Control->Loaded();
        EXPECT_EQ(c.Control->Font()->Size(), c.After) << c.Control->Name().toStdString();
    }
}

TEST_F(ActiveInputs, TheTouchKeyboardEditsAndACancelKeepsTheFormerText)
{
    auto *edit = Add<TKvxActiveEdit>(QStringLiteral("E"));
    edit->SetText(QStringLiteral("17"));
    edit->SetColor(clAqua);
    // Makes the touch press open the number pad, which the first answer checks through the pad's
    // Tag.
    edit->Numeric = true;
    const int fontSize = edit->Font()->Size();
    QString typed;
    edit->OnKeyPress = [&](QObject *, QChar &key) { typed += key; };
    Form->Show();
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Ownership passes to SetModalRunner below, so this plain pointer is good only while that
    // runner stays installed.
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    const auto restore = qScopeGuard([] { SetModalRunner(nullptr); });

    edit->Click();
    EXPECT_EQ(answers->Unanswered().size(), 0) << "nothing opens outside touch mode";

    // The number pad takes the edit into its buffer; Esc gives the former text back.
    TouchMode = true;
    // Answers are queued before the click, because Click does not return until the pad has closed;
    // the answer runs while the pad is open.
    answers->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        EXPECT_EQ(pad.Tag(), TFrmAlphaKeys::pkNumber);
        EXPECT_EQ(edit->Parent(), pad.PBuffer);
        PadKeys::Type(pad, QStringLiteral("4"));
        // Typing 4 replaces the selected 17. Had the text not been selected, the result would hold
        // the old digits too.
        EXPECT_EQ(edit->Text(), QStringLiteral("4")) << "the whole text was selected";
        PadKeys::Press(pad.bcalcely);
    });
    edit->Click();
    EXPECT_EQ(edit->Text(), QStringLiteral("17"));
    EXPECT_EQ(edit->Parent(), Form.get()) << "the edit went back";
    EXPECT_TRUE(TouchMode);

    // Drops the key noted during the cancelled round, so the next comparison sees only its own.
    typed.clear();
    answers->Answer(PadKeys::TypeAndClose(QStringLiteral("42")));
    edit->Click();
    EXPECT_EQ(edit->Text(), QStringLiteral("42"));
    EXPECT_EQ(typed, QStringLiteral("42\r")) << "the keys, then Enter for the edit";
    EXPECT_EQ(edit->Color(), clAqua);
    EXPECT_EQ(edit->Parent(), Form.get());
    EXPECT_EQ(edit->Font()->Size(), fontSize) << "the buffer's large font is given back";

    // The memo wears the touch colour while the keyboard is open; a press on the combo box
    // opens the keyboard, not the list.
    TColor colourDuring = clNone;
    TWinControl *aligned = nullptr;
    // Builds an answer for one control. The control is captured by value because the parameter is
    // gone by the time the answer runs; the results are captured by reference so the test can read
    // them.
    auto closeNoting = [&](TWinControl *control) {
        return [&, control](TCustomForm &form) {
            TFrmAlphaKeys &pad = PadKeys::Pad(form);
            aligned = pad.AlignControl.data();
            colourDuring = control->Color();
            PadKeys::Press(pad.BCancelMic);
        };
    };
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("M"));
    memo->SetColor(clAqua);
    answers->Answer(closeNoting(memo));
    memo->Click();
    EXPECT_EQ(aligned, memo);
    EXPECT_EQ(colourDuring, TouchEditColor);
    EXPECT_EQ(memo->Color(), clAqua);
    auto *combo = Add<TKvxActiveCombo>(QStringLiteral("C"));
    combo->Items()->Add(QStringLiteral("a"));
    Application->ProcessMessages();
    // Cleared so that the check below cannot pass on the value the memo left.
    aligned = nullptr;
    answers->Answer(closeNoting(combo));
    QWidget *widget = combo->Handle();
    TestMouse::Send(widget, QEvent::MouseButtonPress, widget->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(aligned, combo);
    EXPECT_FALSE(combo->DroppedDown());
    // Each pad that opened found an answer waiting, so none opened unasked.
    EXPECT_TRUE(answers->Unanswered().isEmpty());
}

// The pads' shut-down takes back the hook the input controls open them through: a press in
// touch mode then opens nothing and the text and colour stay.
TEST_F(ActiveInputs, AfterThePadsShutDownATouchOpensNothing)
{
    StopModule(QStringLiteral("KvxAlphaKeys"));
    // Starts the module again however the test ends, since later tests and the suite's shut-down
    // expect it to be running.
    const auto reinstall = qScopeGuard([] { StartModule(QStringLiteral("KvxAlphaKeys")); });
    auto *edit = Add<TKvxActiveEdit>(QStringLiteral("E"));
    edit->SetText(QStringLiteral("17"));
    edit->SetColor(clAqua);
    auto *memo = Add<TKvxActiveMemo>(QStringLiteral("M"));
    memo->SetColor(clAqua);
    Form->Show();
    auto runner = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *shown = runner.get();
    SetModalRunner(std::move(runner));
    const auto restore = qScopeGuard([] { SetModalRunner(nullptr); });
    TouchMode = true;
    edit->Click();
    memo->Click();
    EXPECT_EQ(edit->Text(), QStringLiteral("17"));
    EXPECT_EQ(edit->Color(), clAqua);
    EXPECT_EQ(memo->Color(), clAqua);
    // No answer was queued, so a pad that opened would be listed here.
    EXPECT_TRUE(shown->Unanswered().isEmpty()) << qPrintable(shown->Unanswered().join(u'|'));
}

TEST_F(ActiveInputs, ComboEvents)
{
    auto *combo = Add<TKvxActiveCombo>(QStringLiteral("C"));
    combo->Items()->Add(QStringLiteral("a"));
    int drops = 0;
    int closes = 0;
    int clicks = 0;
    combo->OnDropDown = [&](QObject *) { ++drops; };
    combo->OnCloseUp = [&](QObject *) { ++closes; };
    combo->OnClick = [&](QObject *) { ++clicks; };
    // Holds back OnDropDown for the first of the two DropDown calls, so only the second is
    // counted.
    combo->SkipDrop = true;
    combo->DropDown();
    combo->SkipDrop = false;
    combo->DropDown();
    combo->CloseUp();
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(closes, 1);
    // A click in the designer must not reach the program's handler, so of the two clicks one is
    // counted.
    DesignerActive = true;
    combo->Click();
    DesignerActive = false;
    combo->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ActiveInputs, ATitleFormRecordsOnlyOnceShownAndActivated)
{
    ScriptRecorderOn = true;
    std::unique_ptr<TPlainTitleForm> form(TForm::Create<TPlainTitleForm>(nullptr));
    form->SetName(QStringLiteral("Form2"));
    auto *edit = new TKvxActiveEdit(form.get());
    edit->SetName(QStringLiteral("E"));
    edit->SetParent(form.get());
    edit->DoExit();
    EXPECT_TRUE(Lines().isEmpty()) << "a hidden form";
    form->Show();
    Application->ProcessMessages();
    // Put back by hand after the form is shown, to test the activation condition apart from
    // visibility.
    form->Activated = false;
    edit->DoExit();
    EXPECT_TRUE(Lines().isEmpty()) << "a form not activated yet";
    form->Activated = true;
    edit->DoExit();
    EXPECT_EQ(Lines(),
              QStringList{QStringLiteral("  ExecuteForm(Aliases.KXQ.Form2,'E', '', '');")});
}

TEST_F(ActiveInputs, ComboKeysAndTranslationPresses)
{
    auto *combo = Add<TKvxActiveCombo>(QStringLiteral("C"));
    combo->Items()->Add(QStringLiteral("a"));
    Form->Show();
    Application->ProcessMessages();
    WORD key = VK_ESCAPE;
    combo->KeyDown(key, {});
    EXPECT_FALSE(combo->WasDroppedDown()) << "Escape with the list closed";
    combo->SetDroppedDown(true);
    key = VK_ESCAPE;
    combo->KeyDown(key, {});
    // The flag belongs to the latest key: Escape with the list open sets it, and the Down that
    // follows clears it again.
    EXPECT_TRUE(combo->WasDroppedDown());
    key = VK_DOWN;
    combo->KeyDown(key, {});
    EXPECT_FALSE(combo->WasDroppedDown());
    combo->SetDroppedDown(false);

    // The list, then the combo's own text.
    TTranslationEditorLog editors;
    // A single right press opens two editors one after the other, so two are announced beforehand.
    editors.Expect(2);
    TranslationMode = true;
    combo->SetText(QStringLiteral("a"));
    QWidget *widget = combo->Handle();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // sendEvent delivers the press at once, so both editors are already in the log when it
    // returns.
    QCoreApplication::sendEvent(widget, &press);
    EXPECT_EQ(editors.Opened, QStringList({"TFrmKvxTrad C.PickList.Text", "TFrmKvxTrad C.Text"}));
}
