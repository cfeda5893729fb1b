/*
 * Tests a data-bound combo box against a live in-memory table: a line such as 1==Da shows its text
 * and stores its value, and a != line supplies the text for a number that matches nothing. The
 * fixture builds a form, a one-record table and a data source, and Combo binds a new control to
 * one field. SetValue sends data from the record to the control, while Pick goes the other way
 * through the Qt widget. The designer, touch and font switches are globals that some tests change,
 * so TearDown puts them back.
 */
#include "framework/base/DesignerGlobals.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/data/KvxHolder.h"
#include "framework/grid/KvxDBActiveCombo.h"
#include "framework/grid/KvxDBActives.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/MouseInput.h"
#include "tests/support/RecorderLines.h"

#include "tests/framework/PadKeys.h"
#include "tests/framework/SettingsFolder.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Copies the list into a QStringList, so whole lists can be compared at once and both are printed
// on a mismatch.
QStringList Lines(const TStrings *list)
{
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i)
        lines << list->Strings(i);
    return lines;
}

// A shown form over a memory table with an integer and a string field, and the trace lines.
class DBActiveCombo : public ::testing::Test
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    // The order matters: the field definitions must stand before CreateDataSet. The one record
    // holds 1 in both fields, so a combo over DaNu starts out showing "Da".
    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName(QStringLiteral("Form1"));
        Form->SetBounds(100, 100, 400, 300);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add("Cod", ftInteger);
        Table->FieldDefs().Add("Tip", ftString, 20);
        Table->CreateDataSet();
        Table->AppendRecord({1, QStringLiteral("1")});
        Table->First();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        g_TraceListener = std::make_unique<TTraceListener>();
        // The lambda writes into the fixture's own list, so the listener must not outlive the
        // fixture; TearDown drops it.
        g_TraceListener->OnTrace = [this](QObject *, const QString &text) { Traced << text; };
    }
    void TearDown() override
    {
        // The listener goes before the form, so nothing the controls do while they are destroyed
        // can call back into Traced.
        g_TraceListener.reset();
        // The form owns the table, the source and the combos still alive, so the raw pointers of
        // the fixture are dangling from here on.
        Form.reset();
        DesignerActive = false;
        TouchMode = false;
        TranslationMode = false;
        LargeFonts = false;
        ControlFontSize = 9;
    }

    // Fills the list before switching translation on, so the switch always meets existing lines,
    // and binds the field last. The form owns the result, but a test may delete it earlier.
    TKvxDBActiveCombo *Combo(const QString &field, const QStringList &items, bool translate,
                             TComboBoxStyle style = csDropDownList)
    {
        auto *combo = new TKvxDBActiveCombo(Form.get());
        combo->SetName(QStringLiteral("CB") + field);
        combo->SetParent(Form.get());
        combo->SetBounds(10, 10, 160, 21);
        combo->SetStyle(style);
        for (const QString &item : items)
            combo->Items()->Add(item);
        combo->SetTranslateValue(translate);
        combo->SetDataSource(Source);
        combo->SetDataField(field);
        return combo;
    }
    void Show()
    {
        Form->Show();
        Application->ProcessMessages();
    }
    // The user picks item index in the platform's list.
    static void Pick(TKvxDBActiveCombo *combo, int index)
    {
        // Going through the widget lets the control hear of the pick as it would from a user. Qt
        // signals only a changed index, so the picked entry has to differ from the current one.
        static_cast<QComboBox *>(combo->Handle())->setCurrentIndex(index);
    }
    void SetValue(const QString &field, const QVariant &value)
    {
        // A full edit and post leaves the table browsing again, so a later dsEdit can only come
        // from what the control did.
        Table->Edit();
        Table->FieldByName(field)->SetValue(value);
        Table->Post();
    }
    QString Stored(const QString &field) const { return Table->FieldByName(field)->AsString(); }

    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
    QStringList Traced;
};

// DaNu pairs a value with each text. Plain has no values, so the position counts from 1: a stored
// 2 shows "Doi", and picking index 2 stores 3.
const QStringList DaNu{QStringLiteral("1==Da"), QStringLiteral("2==Nu")};
const QStringList Plain{QStringLiteral("Unu"), QStringLiteral("Doi"), QStringLiteral("Trei")};

} // namespace

// Each case runs both ways, field to text and then pick to field. For example, 7 in Cod matches
// neither 1 nor 2, so the editable style shows "Altceva" from the != line; picking index 0 then
// stores 1.
TEST_F(DBActiveCombo, TranslatedListsShowTextsAndStoreValues)
{
    struct Case
    {
        const char *name;
        QString field;
        QStringList items;
        QVariant value;
        QString shown;
        // Index in the list, counted from 0, while stored is the field read back as a string.
        int pick;
        QString stored;
        TComboBoxStyle style = csDropDownList;
    };
    const QStringList withDefault{QStringLiteral("1==Da"), QStringLiteral("2==Nu"),
                                  QStringLiteral("!=Altceva")};
    const std::vector<Case> cases{
        {"pairs over an integer", "Cod", DaNu, 1, "Da", 1, "2"},
        {"pairs over a string", "Tip", DaNu, "1", "Da", 1, "2"},
        {"plain items by position", "Cod", Plain, 2, "Doi", 2, "3"},
        {"a string field takes no default", "Tip", withDefault, "7", "", 0, "1"},
        {"the default of an unmatched number", "Cod", withDefault, 7, "Altceva", 0, "1",
         csDropDown},
        {"a list shows no default it does not hold", "Cod", withDefault, 7, "", 0, "1"},
        {"no entry and no default", "Cod", DaNu, 9, "", 0, "1"},
    };
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *combo = Combo(c.field, c.items, true, c.style);
        SetValue(c.field, c.value);
        EXPECT_EQ(combo->Text(), c.shown);
        Pick(combo, c.pick);
        EXPECT_EQ(Stored(c.field), c.stored) << "the field takes the value before leaving";
        // SetValue has posted, so it is the pick itself that brought the table into edit state.
        EXPECT_EQ(Table->State(), dsEdit);
        // Throws the picked value away and returns to browsing, so the next case can start its own
        // edit. Deleting the combo leaves just one control bound at a time.
        Table->Cancel();
        delete combo;
    }
}

TEST_F(DBActiveCombo, TheRewriteOfTheListKeepsOnlyTheLinesItHad)
{
    // Switching on over a filled list: the texts that replace the lines are not new items.
    auto *combo = Combo("Cod", DaNu, true);
    // OrigItems keeps the full lines that translation needs, while Items holds just the texts on
    // show.
    EXPECT_EQ(Lines(combo->OrigItems()), DaNu);
    EXPECT_EQ(Lines(combo->Items()), (QStringList{"Da", "Nu"}));
    Show();
    // If the two texts had been taken for new items, the lines would be 1==Da, 2==Nu, Da, Nu, and
    // the value 3 would find the third by position.
    SetValue("Cod", 3);
    EXPECT_EQ(combo->Text(), QString()) << "not the positional \"Da\" of a doubled list";
    // The style has to change first, since a pure drop-down list shows no default text that is not
    // one of its items.
    combo->SetStyle(csDropDown);
    combo->Items()->Add(QStringLiteral("!=Altul"));
    SetValue("Cod", 5);
    EXPECT_EQ(combo->Text(), QStringLiteral("Altul"));

    // Items added later, by any way into the list, keep their full lines.
    combo->Items()->Insert(0, QStringLiteral("0==Zero"));
    // After the insert the list reads Zero, Da, Nu, !=Altul, so position 1 is "Da".
    combo->Items()->SetStrings(1, QStringLiteral("1==Yes"));
    EXPECT_EQ(Lines(combo->Items()), (QStringList{"Zero", "Yes", "Nu", "!=Altul"}));
    // New lines are appended in order of arrival, whatever their place in the list, and the
    // replaced 1==Da stays. That makes three lines from before plus two.
    EXPECT_EQ(Lines(combo->OrigItems()),
              (QStringList{"1==Da", "2==Nu", "!=Altul", "0==Zero", "1==Yes"}));

    // Off puts the full lines back; on again keeps the list and OrigItems as they are.
    combo->SetTranslateValue(false);
    EXPECT_EQ(Lines(combo->Items()), (QStringList{"0==Zero", "1==Yes", "2==Nu", "!=Altul"}));
    combo->SetTranslateValue(true);
    EXPECT_EQ(Lines(combo->Items()), (QStringList{"0==Zero", "1==Yes", "2==Nu", "!=Altul"}));
    EXPECT_EQ(combo->OrigItems()->Count(), 5);
}

TEST_F(DBActiveCombo, TheDesignerLeavesTheListAsItIs)
{
    // Set before the combo is made, so that switching translation on already meets the designer.
    // The lines then stay whole and OrigItems stays empty.
    DesignerActive = true;
    auto *combo = Combo("Cod", DaNu, true);
    combo->Items()->Add(QStringLiteral("3==Poate"));
    EXPECT_EQ(Lines(combo->Items()), (QStringList{"1==Da", "2==Nu", "3==Poate"}));
    EXPECT_EQ(combo->OrigItems()->Count(), 0);
    Show();
    combo->SetDroppedDown(true);
    EXPECT_FALSE(combo->DroppedDown());
    // Opening the list would normally start an edit, as other tests here rely on; under the
    // designer the record must stay untouched.
    EXPECT_EQ(Table->State(), dsBrowse);
}

// Lines with and without a value may be mixed. With a==Alfa and Beta, the number 2 does not match
// "a", but Beta has no value of its own and stands for its position, 2.
TEST_F(DBActiveCombo, OddValueListsShowATextOrNothing)
{
    struct Case
    {
        const char *name;
        QString field;
        QStringList items;
        QVariant value;
        QString shown;
    };
    const std::vector<Case> cases{
        {"\"==\" alone", "Cod", {"==", "1==Da"}, 1, "Da"},
        {"\"!=\" alone", "Cod", {"1==Da", "!="}, 5, ""},
        {"blank lines", "Cod", {"", "2==Nu", ""}, 2, "Nu"},
        {"a value that is no number over a number field", "Cod", {"a==Alfa", "Beta"}, 2, "Beta"},
        {"a string that is no number", "Tip", {"M==Masculin", "F==Feminin"}, "F", "Feminin"},
        {"a string matching nothing", "Tip", {"M==Masculin"}, "X", ""},
        {"a null value", "Cod", DaNu, QVariant(), ""},
    };
    Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *combo = Combo(c.field, c.items, true);
        // The call covers the edit, the post and the refresh of the control, so an exception from
        // any of them fails the case.
        EXPECT_NO_THROW(SetValue(c.field, c.value));
        // Trimmed, so a blank text counts as nothing shown.
        EXPECT_EQ(combo->Text().trimmed(), c.shown);
        // Paints at once, so an exception from drawing an odd list shows up within its own case.
        EXPECT_NO_THROW(combo->Repaint());
        delete combo;
    }
    // Picking the entry whose value is no number stores 0 into the number field.
    auto *combo = Combo("Cod", {"a==Alfa", "Beta"}, true);
    Pick(combo, 0);
    EXPECT_EQ(Stored("Cod"), QStringLiteral("0"));
}

TEST_F(DBActiveCombo, EditableStylesShowTheTextAndWriteAsTheyChange)
{
    Show();
    auto *combo = Combo("Tip", {}, false, csDropDown);
    SetValue("Tip", QStringLiteral("abc"));
    EXPECT_EQ(combo->Text(), QStringLiteral("abc"));
    combo->SetFocus();
    auto *line = static_cast<QComboBox *>(combo->Handle())->lineEdit();
    // With the caret after the "a", typing x turns "abc" into "axbc" and should leave the caret at
    // 2. The write to the field refreshes the control, and that refresh must not reset the caret.
    line->setCursorPosition(1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    // Sent straight to the inner line edit, which is where an editable combo box takes its typing.
    QApplication::sendEvent(line, &press);
    EXPECT_EQ(Stored("Tip"), QStringLiteral("axbc"));
    EXPECT_EQ(line->cursorPosition(), 2) << "the caret stays where the user types";
    EXPECT_EQ(Traced.last(), QStringLiteral("--combo-Tip:abc"))
        << "the untranslated trace shows the field before the write";

    combo->SetStyle(csSimple);
    combo->SetTranslateValue(true);
    combo->Items()->Add(QStringLiteral("7==Sapte"));
    // The text takes the spelling of the item it matches, "Sapte", and not the one passed in.
    combo->PutComboText(QStringLiteral("SAPTE"));
    EXPECT_EQ(combo->ItemIndex(), 0) << "an item equal but for case";
    EXPECT_EQ(combo->CurrentComboText(), QStringLiteral("Sapte"));
    // A text that no item holds is kept as free text, with no item selected.
    combo->PutComboText(QStringLiteral("liber"));
    EXPECT_EQ(combo->CurrentComboText(), QStringLiteral("liber"));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(DBActiveCombo, TraceLinesAndRecorderLines)
{
    RecorderLines recorder;
    Show();
    auto *combo = Combo("Cod", DaNu, true);
    Pick(combo, 1);
    // With translation on the trace carries the shown text, not the stored 2. Other trace lines
    // may stand beside it, whereas the recorder must hold exactly the one line.
    EXPECT_TRUE(Traced.contains(QStringLiteral("--combo-Cod:Nu")));
    EXPECT_EQ(recorder.Lines(),
              QStringList{QStringLiteral("  ExecuteForm(Aliases.KXQ.Form1,'CBCod', '1', 'Nu');")});
}

TEST_F(DBActiveCombo, TypingIntoATranslatedDropDownListChangesNothing)
{
    Show();
    auto *combo = Combo("Cod", DaNu, true);
    combo->SetFocus();
    Application->ProcessMessages();
    for (const auto &[key, text] : {std::pair{Qt::Key_N, "N"}, {Qt::Key_D, "D"}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        // A plain QComboBox jumps to the entry starting with the typed letter, so N would select
        // "Nu" and change the field.
        QApplication::sendEvent(combo->Handle(), &press);
    }
    EXPECT_EQ(combo->Text(), QStringLiteral("Da"));
    EXPECT_EQ(Stored("Cod"), QStringLiteral("1"));
}

TEST_F(DBActiveCombo, EscapeWithTheListOpenAndADataChangeMeanwhile)
{
    Show();
    auto *combo = Combo("Cod", DaNu, true);
    // Opening the list puts the table into edit state, which is why the field can be set below
    // without a call to Edit.
    combo->SetDroppedDown(true);
    ASSERT_TRUE(combo->DroppedDown());
    Table->FieldByName("Cod")->SetAsInteger(2);
    EXPECT_EQ(combo->Text(), QStringLiteral("Da")) << "the open list keeps what it shows";
    // KeyDown takes the key by reference and may change it, so it needs a variable that is set
    // afresh for each call.
    WORD key = VK_ESCAPE;
    combo->KeyDown(key, {});
    // Escape leaves this mark for whoever handles the key next, and the following key takes it
    // away.
    EXPECT_TRUE(combo->WasDroppedDown());
    key = VK_DOWN;
    combo->KeyDown(key, {});
    EXPECT_FALSE(combo->WasDroppedDown());
    combo->SetDroppedDown(false);
    Table->Post();
    // With the list closed, the post brings the field's 2 to the control, which was held back
    // while it was open.
    EXPECT_EQ(combo->Text(), QStringLiteral("Nu"));
}

TEST_F(DBActiveCombo, ARefusedEditStopsChangeClickDropDownAndSelection)
{
    Show();
    auto *combo = Combo("Cod", DaNu, true);
    // A read-only combo cannot start an edit, so everything below that needs one has to be
    // refused.
    combo->SetReadOnly(true);
    int changes = 0;
    int clicks = 0;
    int drops = 0;
    combo->OnChange = [&](QObject *) { ++changes; };
    combo->OnClick = [&](QObject *) { ++clicks; };
    combo->OnDropDown = [&](QObject *) { ++drops; };
    // The widget itself moves to "Nu" here; the refusal has to bring it back to "Da", as checked
    // further down.
    Pick(combo, 1);
    combo->Change();
    combo->Click();
    combo->SetDroppedDown(true);
    WORD key = VK_DOWN;
    combo->KeyDown(key, {});
    EXPECT_EQ(key, 0) << "the arrows do not move a refused selection";
    // Counters never go below zero, so a sum of 0 means that no handler ran at all.
    EXPECT_EQ(changes + clicks + drops, 0);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->Text(), QStringLiteral("Da"));
    EXPECT_EQ(Stored("Cod"), QStringLiteral("1"));

    combo->SetReadOnly(false);
    // Holds the list shut on its own, even though an edit would now be allowed.
    combo->SkipDrop = true;
    combo->SetDroppedDown(true);
    EXPECT_FALSE(combo->DroppedDown());
    combo->SkipDrop = false;
    combo->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(DBActiveCombo, ClosingTheListWithoutAnEditShowsTheFieldAgain)
{
    Show();
    auto *combo = Combo("Cod", DaNu, true);
    int closes = 0;
    combo->OnCloseUp = [&](QObject *) { ++closes; };
    combo->SetDroppedDown(true);
    // Ends the edit that opening the list began. Index 1 is then set in the control alone, so
    // closing finds no edit to keep it and goes back to the field's "Da".
    Table->Cancel();
    combo->SetItemIndex(1);
    combo->SetDroppedDown(false);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Da"));
}

TEST_F(DBActiveCombo, TouchModeMakesADropDownListThatOpensTheKeyboard)
{
    // Set before the control is made, because the style is checked straight after the constructor.
    TouchMode = true;
    auto *combo = new TKvxDBActiveCombo(Form.get());
    EXPECT_EQ(combo->Style(), csDropDownList);
    combo->SetParent(Form.get());
    combo->SetBounds(10, 10, 160, 21);
    TColor during = clNone;
    TWinControl *aligned = nullptr;
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Runs while the keyboard is open. The colour and the aligned control are stored here and
    // compared after it has closed.
    runner->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        during = combo->Color();
        aligned = pad.AlignControl.data();
        PadKeys::Press(pad.BCancelMic);
    });
    SetModalRunner(std::move(runner));
    // Takes the runner out again however the test ends, so it cannot answer dialogs of a later
    // test.
    const auto restore = qScopeGuard([] { SetModalRunner(nullptr); });
    Show();
    QWidget *widget = combo->Handle();
    TestMouse::Send(widget, QEvent::MouseButtonPress, widget->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(aligned, combo);
    EXPECT_EQ(during, TouchEditColor);
    EXPECT_NE(combo->Color(), TouchEditColor);
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(DBActiveCombo, FamilyLookLabelAndLargeFont)
{
    auto *label = new TKvxActiveLabel(Form.get());
    label->SetParent(Form.get());
    label->Font()->SetColor(clRed);
    auto *combo = Combo("Cod", DaNu, true);
    EXPECT_EQ(combo->Prefix, QStringLiteral("KXQ_DBCombo"));
    EXPECT_EQ(combo->BevelKind, bkSoft);
    EXPECT_FALSE(combo->Ctl3D);
    combo->SetAssocLabel(label);
    EXPECT_EQ(label->FocusControl(), combo);
    combo->DoEnter();
    // Entering paints the label in its lit colour, white as no other was set, and leaving gives
    // back the red it had before.
    EXPECT_EQ(label->Font()->Color(), clWhite);
    combo->DoExit();
    EXPECT_EQ(label->Font()->Color(), clRed);
    // While designing, leaving keeps the label lit.
    combo->DoEnter();
    DesignerActive = true;
    combo->DoExit();
    EXPECT_EQ(label->Font()->Color(), clWhite);
    DesignerActive = false;

    LargeFonts = true;
    ControlFontSize = 10;
    combo->Font()->SetSize(8);
    combo->Ctl3D = true;
    // Called by hand, as no form file is read here. Size 8 and Ctl3D were set just before, so that
    // the change made by loading can be seen.
    combo->Loaded();
    EXPECT_EQ(combo->Font()->Size(), 10);
    EXPECT_FALSE(combo->Ctl3D);
}

TEST_F(DBActiveCombo, MadeByNameAndSizedByTheDesignersGrips)
{
    // Must come before FindClass, which looks the class up by its name.
    KvxDBActives::RegisterClasses();
    // Made without an owner, so the unique_ptr has to free it.
    std::unique_ptr<QObject> made(FindClass(QStringLiteral("TKvxDBActiveCombo")).Create(nullptr));
    auto *byName = dynamic_cast<TKvxDBActiveCombo *>(made.get());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Prefix, QStringLiteral("KXQ_DBCombo"));
    for (const char *name : {"DataSource", "DataField", "AssocLabel", "LabelColor", "IsBold",
                             "Selectat", "Invisible", "ReadOnly", "Style", "Items", "BevelKind"})
        EXPECT_TRUE(made->property(name).isValid()) << name;
    ASSERT_TRUE(made->setProperty("TranslateValue", true));
    EXPECT_TRUE(byName->TranslateValue());

    auto *combo = Combo("Cod", DaNu, true);
    DesignerActive = true;
    // The last pixel inside the control: at 160 by 21 it is (159, 20). It counts as a sizing grip
    // only once the control is selected.
    const QPoint corner = combo->ClientToScreen(QPoint(combo->Width() - 1, combo->Height() - 1));
    EXPECT_EQ(combo->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTCLIENT);
    combo->SetSelectat(true);
    EXPECT_EQ(combo->Perform(WM_NCHITTEST, 0, PointToLParam(corner)), HTBOTTOMRIGHT);
    Show();
    combo->SetBounds(30, 40, 160, 21);
    ASSERT_NE(combo->Marks().Handles()[0], nullptr);
    // The grip is centred on the left edge, so it starts half its size before 30.
    EXPECT_EQ(combo->Marks().Handles()[0]->Left(), 30 - SelectionHandleHalf);

    // Under the designer the combo box takes no input: no key reaches the list.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo->Handle(), &down);
    EXPECT_EQ(combo->Text(), QStringLiteral("Da"));
    EXPECT_EQ(Table->State(), dsBrowse);
}
