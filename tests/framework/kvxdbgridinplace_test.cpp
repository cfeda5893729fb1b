// The framework grid's cell editor and edit-text path on a shown form over a memory table: sums
// typed into a number cell, the default month and year of a date cell, combo-only and
// lookup-only cells, the pictures of the cell buttons, and texts the field refuses.

#include "tests/framework/KvxDBGridFixture.h"
#include "tests/framework/SettingsFolder.h"
#include "tests/framework/ShowingModule.h"
#include "tests/support/RecorderLines.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGridInplaceEdit.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Messages.h"
#include "platform/toolkit/StdCtrls.h"

#include "tests/framework/PadKeys.h"
#include <QApplication>

#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>

namespace {

// Answers every message box with OK at once, keeping its text.
class TBoxTextRunner : public TModalRunner
{
public:
    explicit TBoxTextRunner(QStringList &texts)
        : FTexts(texts)
    {}
    // Returns without running the event loop it is handed, so a modal form closes with mrOk before
    // any user could act. Code that would wait for an answer carries on at once.
    void Run(TCustomForm &form, QEventLoop &) override
    {
        // Forms of other types get OK too but leave no text, so the size of the list counts
        // message boxes and not modal forms in general.
        if (auto *box = qobject_cast<TMessageForm *>(&form))
            FTexts << box->CurrentMess;
        form.SetModalResult(mrOk);
    }

private:
    // A reference, so the list has to outlive the runner. The fixture passes its own Boxes and
    // takes the runner away in TearDown, while Boxes still exists.
    QStringList &FTexts;
};

// Adds to the base fixture a second table, Kinds, and a runner that collects message texts in
// Boxes. Tests either pass through EditKinds for that table or style a column of the first table,
// call Open and then EditCell.
class KvxDBGridInplaceTest : public KvxDBGridTest
{
protected:
    // The forms shown keep their settings there, out of the working folder.
    TSettingsFolderScope SettingsFolder;
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        MLCtrl32Init();
        // This flag, the modal runner and the default month and year are global state. TearDown
        // puts each of them back, so that a test does not inherit settings from the one before it.
        KvxDBCtrl32Global::g_Interactive = true;
        SetModalRunner(std::make_unique<TBoxTextRunner>(Boxes));
        // A second table with the field kinds the editor treats apart.
        Kinds = new TMemTable(Form.get());
        Kinds->FieldDefs().Add(QStringLiteral("Suma"), ftFloat);
        Kinds->FieldDefs().Add(QStringLiteral("Data"), ftDate);
        Kinds->FieldDefs().Add(QStringLiteral("Cod"), ftInteger);
        Kinds->CreateDataSet();
        // In this mask the 9s may stay blank while the 0s of the year are required. The 1 keeps
        // the dots in the text, which is why the date tests compare against strings such as
        // 15.03.2026.
        Kinds->FieldByName(QStringLiteral("Data"))->SetEditMask(QStringLiteral("!99.99.0000;1; "));
        // The refusal tests count on these starting values: Suma is still 1.0 after a bad sum,
        // Data is still null after a bad date, and Cod is still 7 after a refused code.
        Kinds->AppendRecord({1.0, QVariant(), 7});
        Kinds->First();
        KindsSource = new TDataSource(Form.get());
        KindsSource->SetDataSet(Kinds);
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        DefaultMonth = 0;
        DefaultYear = 0;
        KvxDBGridTest::TearDown();
        MLCtrl32Done();
    }

    // The grid over the kinds table, its columns Suma, Data and Cod, shown with the editor on
    // data column dataCol.
    TKvxDBGridInplaceEdit *EditKinds(int dataCol)
    {
        // Tests call this in a loop. Without the clearing, each round would append another three
        // columns and the data column numbers would no longer be a reliable way to name them.
        Grid->Columns()->Clear();
        for (const char *name : {"Suma", "Data", "Cod"}) {
            TKvxDBColumn *column = Grid->AddColumn(QString::fromLatin1(name));
            column->SetWidth(120);
            column->SetColor(clWhite);
        }
        Grid->SetDataSource(KindsSource);
        // The order matters: the form is shown first, then the grid takes the focus, then the
        // editor opens, because the tests send key events to the editor's real window.
        Form->Show();
        Grid->SetFocus();
        return EditCell(dataCol);
    }
    TKvxDBGridInplaceEdit *EditCell(int dataCol)
    {
        Grid->SetSelectedIndex(dataCol);
        Grid->SetEditorMode(true);
        auto *editor = qobject_cast<TKvxDBGridInplaceEdit *>(Grid->InplaceEditor());
        // EXPECT is used because gtest's fatal ASSERT macros cannot stand in a function that
        // returns a value. A null editor is therefore reported here and still returned to the
        // caller.
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    static QWidget *Window(TKvxDBGridInplaceEdit *editor) { return editor->Handle(); }
    static void Type(TKvxDBGridInplaceEdit *editor, const QString &text)
    {
        QTest::keyClicks(Window(editor), text);
    }
    static void Press(TKvxDBGridInplaceEdit *editor, Qt::Key key)
    {
        QTest::keyClick(Window(editor), key);
    }
    // A text pasted over the cell's text, as the user's paste does.
    static void Paste(TKvxDBGridInplaceEdit *editor, const QString &text)
    {
        Clipboard()->SetAsText(text);
        editor->SelectAll();
        // Goes through the line edit's own paste and so past the key handling, which is how
        // letters get into an integer cell. The selection made just before lets the pasted text
        // replace the old one.
        qobject_cast<QLineEdit *>(Window(editor))->paste();
    }
    // A cell on the first table's Stare column with that button style and a value list.
    TKvxDBColumn *StyledStare(TKvxDBColumnButtonStyle style)
    {
        TKvxDBColumn *column = Grid->Column(2);
        column->SetButtonStyle(style);
        // Lines are appended without clearing the list, so one call per test gives the rows the
        // tests rely on: Pornit 0, Oprit 1, Suspendat 2.
        column->PickList()->Add(QStringLiteral("Pornit"));
        column->PickList()->Add(QStringLiteral("Oprit"));
        column->PickList()->Add(QStringLiteral("Suspendat"));
        return column;
    }

    QStringList Boxes;
    TMemTable *Kinds = nullptr;
    TDataSource *KindsSource = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Sums typed into a number cell

TEST_F(KvxDBGridInplaceTest, SumsInANumberCellAreComputedWhenWritten)
{
    // The stored text is compared through the field's Text, so it is written with a decimal comma,
    // as in the typed sums.
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    // A product or quotient rounds to CalcDecimals (2); a plain sum is not rounded; a trailing
    // operator is ignored.
    for (const Case &c : {Case{"10*3/4", "7,5"}, Case{"10+5", "15"}, Case{"5+", "5"},
                          Case{"10/3", "3,33"}, Case{"0,1+0,125", "0,225"}}) {
        SCOPED_TRACE(c.typed);
        // Each round reopens the editor on the same record, which still holds the previous round's
        // result. Selecting all makes the new sum replace it.
        TKvxDBGridInplaceEdit *editor = EditKinds(0);
        editor->SelectAll();
        Type(editor, QString::fromLatin1(c.typed));
        EXPECT_EQ(editor->Text(), QString::fromLatin1(c.typed)) << "'*' and '/' are typed as such";
        Press(editor, Qt::Key_Return);
        // 10*3/4 is 30/4, so 7,5, and 10/3 is cut from 3,333... to 3,33. The plain sum 0,225 keeps
        // its third decimal; rounding to two places would have lost it.
        EXPECT_EQ(Kinds->FieldByName(QStringLiteral("Suma"))->Text(),
                  QString::fromLatin1(c.stored));
        // One Enter both writes the value and leaves the dataset out of edit state, so nothing is
        // pending when the next round rebuilds the columns.
        EXPECT_EQ(Kinds->State(), dsBrowse);
    }
    // Covers all the rounds together, so the unfinished sum 5+ has to be accepted without a
    // message as well.
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

TEST_F(KvxDBGridInplaceTest, EqualsComputesInTheCellAndIsNotTyped)
{
    TKvxDBGridInplaceEdit *editor = EditKinds(0);
    editor->SelectAll();
    Type(editor, QStringLiteral("2*3,5="));
    // 2*3,5 is worked out in the cell as soon as the equals sign arrives, and the sign itself does
    // not remain in the text.
    EXPECT_EQ(editor->Text(), QStringLiteral("7"));
    // A key after an expression lands at its end, whatever the selection.
    editor->SelectAll();
    // The cell holds the plain number 7 here, so typing over the selection replaces it as usual.
    // The special caret rule applies once the text is an expression.
    Type(editor, QStringLiteral("1*2"));
    editor->SelectAll();
    Type(editor, QStringLiteral("0"));
    // With 1*2 fully selected, an ordinary edit would have replaced it and left just 0. Getting
    // 1*20 shows that the key was appended instead.
    EXPECT_EQ(editor->Text(), QStringLiteral("1*20"));
}

TEST_F(KvxDBGridInplaceTest, ASumThatDoesNotEvaluateReachesTheFieldAsTyped)
{
    QString seen;
    // The handler receives the text on its way to the field, by reference, so it could change it.
    // Here it just records what the editor passed on after the evaluation failed.
    Grid->OnBeforeUpdateData = [&](QObject *, QString &text) { seen = text; };
    TKvxDBGridInplaceEdit *editor = EditKinds(0);
    editor->SelectAll();
    Type(editor, QStringLiteral("5/0"));
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(seen, QStringLiteral("5/0"));
    // The float field refuses it: one message, the old value stays.
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Kinds->FieldByName(QStringLiteral("Suma"))->AsFloat(), 1.0);
}

// ---------------------------------------------------------------------------------------------
// Texts the field refuses

TEST_F(KvxDBGridInplaceTest, ARefusedTextTellsItsReasonOnceAndTheFieldKeepsItsValue)
{
    TField *cod = Kinds->FieldByName(QStringLiteral("Cod"));
    // The limit is checked on the converted value, so this runs for 250 but has no number to look
    // at for abc. The exception's text is what the message box is expected to show.
    cod->OnValidate = [](TField *field) {
        if (field->AsInteger() > 100)
            throw Exception(QStringLiteral("Codul trebuie sa fie cel mult 100"));
    };
    struct Case
    {
        const char *text;
        // Tells which refusal to expect. When the conversion fails, the wording is not this test's
        // own, so that case just asks for a message that is not empty.
        bool fromValidation;
    };
    for (const Case &c : {Case{"abc", false}, Case{"250", true}}) {
        SCOPED_TRACE(c.text);
        // Cleared in each round so that the count of one below belongs to this case alone.
        Boxes.clear();
        TKvxDBGridInplaceEdit *editor = EditKinds(2);
        // Letters cannot be typed into an integer cell; a paste can bring them.
        Paste(editor, QString::fromLatin1(c.text));
        // The refusal has to be turned into a message inside the grid's own handling. Qt does not
        // support exceptions thrown out of event handlers.
        EXPECT_NO_THROW(Press(editor, Qt::Key_Return));
        // Fatal on purpose, because reading the front of an empty list below would not be valid.
        ASSERT_EQ(Boxes.size(), 1);
        if (c.fromValidation)
            EXPECT_EQ(Boxes.front(), QStringLiteral("Codul trebuie sa fie cel mult 100"));
        else
            EXPECT_FALSE(Boxes.front().isEmpty());
        EXPECT_EQ(cod->AsInteger(), 7);
        EXPECT_EQ(editor->Text(), QStringLiteral("7")) << "the old text is back in the cell";
        // Drops whatever edit the refused text left open, so the next round starts from the stored
        // record.
        Kinds->Cancel();
    }
}

TEST_F(KvxDBGridInplaceTest, AWrongDateShowsTheDateMessage)
{
    TKvxDBGridInplaceEdit *editor = EditKinds(1);
    // Every character fits the mask, but there is no day 45 and no month 13. The text is therefore
    // refused as a date and not for its form.
    Paste(editor, QStringLiteral("45.13.2026"));
    Press(editor, Qt::Key_Return);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.front(), QStringLiteral("Data este eronata !!"));
    EXPECT_TRUE(Kinds->FieldByName(QStringLiteral("Data"))->IsNull());
}

// ---------------------------------------------------------------------------------------------
// Dates

TEST_F(KvxDBGridInplaceTest, TheFirstKeyOfABlankDateFillsTheDefaultMonthAndYear)
{
    DefaultMonth = 3;
    DefaultYear = 2026;
    Grid->Columns()->Clear();
    TKvxDBGridInplaceEdit *editor = EditKinds(1);
    // Can be set no earlier, since EditKinds rebuilds the columns. The editor is already open by
    // then, hence the refresh of its contents before any key is sent.
    Grid->Column(1)->DefaultMonthYear = true;
    editor->UpdateContents();
    editor->Deselect();
    // Puts the caret before the first day digit, so that the key typed next is the first one of a
    // blank date.
    QTest::keyClick(Window(editor), Qt::Key_Home);
    Type(editor, QStringLiteral("1"));
    // The mask shows a day of one digit right-aligned.
    EXPECT_EQ(editor->Text().mid(2), QStringLiteral(".03.2026"));
    // Trimmed because the single digit shares the two day positions with a blank.
    EXPECT_EQ(editor->Text().left(2).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(editor->SelStart(), 1) << "the caret stays where the key was typed";
    // Typed at caret 1, so it becomes the second day digit: 1 and then 5 give 15, with the
    // filled-in month and year untouched.
    Type(editor, QStringLiteral("5"));
    EXPECT_EQ(editor->Text(), QStringLiteral("15.03.2026"));
}

TEST_F(KvxDBGridInplaceTest, MonthYearReadOnlyTakesKeysOnlyInTheDay)
{
    // The cell needs a full date beforehand, since the test is about protecting a month and year
    // that are already there.
    Kinds->Edit();
    Kinds->FieldByName(QStringLiteral("Data"))->SetAsString(QStringLiteral("12.05.2025"));
    Kinds->Post();
    TKvxDBGridInplaceEdit *editor = EditKinds(1);
    Grid->Column(1)->MonthYearReadOnly = true;
    const QString before = editor->Text();
    // In 12.05.2025, position 3 is the start of the month, 6 the start of the year and 10 the end
    // of the text.
    for (int caret : {3, 6, 10}) {
        editor->Deselect();
        // Counts back from the end of the ten-character text, so it relies on Deselect leaving the
        // caret there: seven Lefts for 3, four for 6 and none for 10.
        for (int i = 0; i < 10 - caret; ++i)
            QTest::keyClick(Window(editor), Qt::Key_Left);
        Type(editor, QStringLiteral("9"));
        EXPECT_EQ(editor->Text(), before) << caret;
    }
    QTest::keyClick(Window(editor), Qt::Key_Home);
    Type(editor, QStringLiteral("2"));
    // The day still takes keys, and they overwrite: a 2 typed over the 1 of 12 gives 22.
    EXPECT_EQ(editor->Text().left(3), QStringLiteral("22."));
}

// ---------------------------------------------------------------------------------------------
// Combo-only and lookup-only cells

TEST_F(KvxDBGridInplaceTest, ComboOnlyEnterOpensTheListAndDownStopsOnTheLast)
{
    StyledStare(cbsComboOnly);
    Open(3);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    EXPECT_TRUE(editor->ReadOnly());
    // A character already queued for the editor goes with the Enter that opens the list.
    PostMessage(editor, WM_CHAR, u'\r');
    Press(editor, Qt::Key_Return);
    ASSERT_TRUE(editor->ListVisible());
    TMessage pending;
    // The queued carriage return must be gone by now. Left in the queue, it would reach the editor
    // as one more Enter after the list had opened.
    EXPECT_FALSE(PeekMessage(pending, editor, WM_CHAR, WM_CHAR));
    auto *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    // From Pornit on row 0, two Downs reach row 2. The other three must neither wrap to the top
    // nor leave the list.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    // The choice is in the field as soon as the list closes, with no further key in the cell.
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(), QStringLiteral("Suspendat"));
    EXPECT_EQ(editor->Text(), QStringLiteral("Suspendat"));
}

TEST_F(KvxDBGridInplaceTest, WhileRecordingAChoiceAndEnterGoToTheGridsKeys)
{
    StyledStare(cbsComboOnly);
    Open(2);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    // Discards anything gathered while the grid and editor were opening, so the comparison at the
    // end sees just the keys of this choice.
    Grid->KeysBuffer.clear();
    const RecorderLines recorder;
    Press(editor, Qt::Key_Return);
    auto *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // No Home key was pressed, yet one is recorded. The choice is written as a path from the top
    // of the list, so the keys lead to the same item whatever value the cell holds at replay.
    EXPECT_EQ(Grid->KeysBuffer, QStringLiteral("[Enter][Home][Down][Down][Enter]"));
}

TEST_F(KvxDBGridInplaceTest, ComboOnlyChoiceOfATranslatedColumnStoresTheValue)
{
    TKvxDBColumn *column = Grid->Column(2);
    column->SetFieldName(QStringLiteral("Cod"));
    column->SetButtonStyle(cbsComboOnly);
    // Each pick list line is then read as stored value, two equals signs, displayed text. A stored
    // 1 shows as Activ.
    column->SetTranslateValue(true);
    column->PickList()->Add(QStringLiteral("1==Activ"));
    column->PickList()->Add(QStringLiteral("2==Inactiv"));
    column->PickList()->Add(QStringLiteral("9==Suspendat"));
    Open(1);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    EXPECT_EQ(editor->Text(), QStringLiteral("Activ"));
    Press(editor, Qt::Key_Return);
    auto *list = qobject_cast<QListWidget *>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Inactiv")) << "the display parts show";
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    // The last line is third in the list but carries the code 9, so this cannot pass by storing
    // the row's position instead of its value.
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Cod"))->AsInteger(), 9);
}

TEST_F(KvxDBGridInplaceTest, ComboOnlyDownWithTheListClosedMovesTheRecordOnlyFromTheLastItem)
{
    StyledStare(cbsComboOnly);
    Open(3);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    // "Pornit" is the first item: two Downs stay in the list, the third moves on.
    Press(editor, Qt::Key_Down);
    Press(editor, Qt::Key_Down);
    // The ID tells whether the record moved. The cell's text would not, because the Downs change
    // the choice as well.
    EXPECT_EQ(Table->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    Press(editor, Qt::Key_Down);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

TEST_F(KvxDBGridInplaceTest, LookupOnlyIsReadOnlyAndTheWholeCellIsTheButton)
{
    TKvxDBColumn *column = StyledStare(cbsLookupOnly);
    int clicks = 0;
    Grid->OnEditButtonClick = [&](QObject *) { ++clicks; };
    Open(2);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    EXPECT_TRUE(editor->ReadOnly());
    // Here the button is as wide as the column, so a click at any point of the cell counts as a
    // click on the button. Enter has the same effect, which brings the count to two.
    EXPECT_EQ(editor->ButtonWidth(), column->Width());
    EXPECT_EQ(editor->ButtonRect(), QRect(0, 0, editor->Width(), editor->Height()));
    editor->SelectAll();
    EXPECT_EQ(editor->SelLength(), 0) << "its text cannot be selected";
    TestMouse::Click(Window(editor), Window(editor)->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(clicks, 1);
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

// ---------------------------------------------------------------------------------------------
// Touch-screen mode

TEST_F(KvxDBGridInplaceTest, ATouchOnACellEditsItOnTheKeyboard)
{
    Open(2);
    TKvxDBGridInplaceEdit *editor = EditCell(2);
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Kept before the ownership moves to SetModalRunner, so the test can still script and question
    // the runner. It replaces the box runner of SetUp until TearDown.
    TScriptedModalRunner *answers = runner.get();
    SetModalRunner(std::move(runner));
    // Turns the global mode off on every way out of the test, so later tests do not get the
    // keyboard on a click.
    const auto off = qScopeGuard([] { TouchMode = false; });
    TColor colorWhileTyping = clNone;
    // The pad types into a hidden data-aware carrier of the cell's field: Del empties it, Shift
    // gives one capital.
    answers->Answer([&](TCustomForm &form) {
        TFrmAlphaKeys &pad = PadKeys::Pad(form);
        // Read while the pad is up, because the grid wears the touch colour just for that time.
        // The starting clNone would expose an answer that was never run.
        colorWhileTyping = Grid->Color();
        EXPECT_TRUE(pad.Clona);
        EXPECT_EQ(pad.AlignControl->Text(), QStringLiteral("Pornit"));
        PadKeys::Press(pad.Bdel);
        PadKeys::Press(pad.bTab);
        PadKeys::Type(pad, QStringLiteral("Oprit"));
        PadKeys::Press(pad.benter);
    });
    const TColor before = Grid->Color();
    TouchMode = true;
    TestMouse::Click(Window(editor), Window(editor)->mapToGlobal(QPoint(5, 5)));
    // Nothing pending means the scripted answer was used, so the pad did open. Nothing unanswered
    // means no further form came up after it.
    EXPECT_EQ(answers->Pending(), 0u);
    EXPECT_TRUE(answers->Unanswered().isEmpty());
    EXPECT_EQ(colorWhileTyping, TouchEditColor);
    EXPECT_EQ(Grid->Color(), before);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("Stare"))->AsString(), QStringLiteral("Oprit"));

    // A column that keeps the mouse (NotTouchMode) opens nothing.
    Grid->Column(2)->NotTouchMode = true;
    TestMouse::Click(Window(editor), Window(editor)->mapToGlobal(QPoint(5, 5)));
    // No answer is scripted for this second click, so a pad opened by mistake would be listed as
    // unanswered.
    EXPECT_TRUE(answers->Unanswered().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Button pictures

TEST_F(KvxDBGridInplaceTest, TheThreeButtonPictures)
{
    const QColor black(Qt::black);
    {
        SCOPED_TRACE("pick list: a triangle");
        StyledStare(cbsComboEdit);
        Open(1);
        TKvxDBGridInplaceEdit *editor = EditCell(2);
        // The picture is read with the editor's own coordinates, which match its pixels at a
        // device pixel ratio of 1.
        const QImage image = Window(editor)->grab().toImage();
        const QRect button = editor->ButtonRect();
        // Leaves four pixels on each side and rounds down to an even width, so the triangle has a
        // middle column. A button 17 wide would give 9, then 8.
        const int w = (editor->ButtonWidth() - 8) & ~1;
        const int c = button.height() / 2 - 1;
        const int x = button.left() + 4;
        const int y = c - w / 4;
        EXPECT_EQ(image.pixelColor(x + w / 2, y + 1), black) << "inside the triangle";
        // The triangle points down and is about w / 2 high. For w = 8 the probe is six rows below
        // its top, past the tip, where the button face shows again.
        EXPECT_EQ(image.pixelColor(x + w / 2, y + w / 2 + 2), ColorToQColor(clBtnFace))
            << "below it";
        EXPECT_EQ(image.pixelColor(button.right(), c), ColorToQColor(cl3DDkShadow))
            << "raised edge";
    }
    {
        SCOPED_TRACE("lookup edit: three squares");
        Grid->Column(2)->SetButtonStyle(cbsLookupEdit);
        TKvxDBGridInplaceEdit *editor = EditCell(2);
        // The cell was already being edited when the style changed, so the editor is refreshed
        // before its picture is taken.
        editor->UpdateContents();
        const QImage image = Window(editor)->grab().toImage();
        const QRect button = editor->ButtonRect();
        // For a button 17 wide, m is 7 and the squares start at 3, 7 and 11. Each is two pixels
        // wide with a gap of two, so two opposite corners are probed for black and the next pixel
        // for the face colour.
        const int m = button.width() / 2 - 1;
        const int c = button.height() / 2 - 1;
        for (int left : {m - 4, m, m + 4}) {
            EXPECT_EQ(image.pixelColor(button.left() + left, c), black) << left;
            EXPECT_EQ(image.pixelColor(button.left() + left + 1, c + 1), black) << left;
            EXPECT_EQ(image.pixelColor(button.left() + left + 2, c), ColorToQColor(clBtnFace))
                << left;
        }
    }
    {
        SCOPED_TRACE("lookup only: the whole cell framed as a button");
        Grid->Column(2)->SetButtonStyle(cbsLookupOnly);
        TKvxDBGridInplaceEdit *editor = EditCell(2);
        editor->UpdateContents();
        const QImage image = Window(editor)->grab().toImage();
        const int midY = editor->Height() / 2;
        EXPECT_EQ(image.pixelColor(editor->Width() - 1, midY), ColorToQColor(cl3DDkShadow));
        EXPECT_EQ(image.pixelColor(0, midY), ColorToQColor(clBtnHighlight));
        // Five pixels in from the right edge the cell is still white, so just a frame is drawn and
        // the text area is not painted as a button face.
        EXPECT_EQ(image.pixelColor(editor->Width() - 5, midY), ColorToQColor(clWhite))
            << "the text's background";
    }
}

// ---------------------------------------------------------------------------------------------
// The record a code cell names

class KvxDBGridShowRecordTest : public KvxDBGridInplaceTest
{
protected:
    // Builds a grid dataset and a lookup view that live in different modules, so the tests can
    // tell in which of the two a record was opened.
    void SetUp() override
    {
        KvxDBGridInplaceTest::SetUp();
        Own.reset(TDataModule::Create<TShowingModule>(nullptr));
        Lookup.reset(TDataModule::Create<TShowingModule>(nullptr));
        // The grid's dataset belongs to one module, the lookup's view to another.
        Codes = new TMemTable(Own.get());
        Codes->FieldDefs().Add(QStringLiteral("CodArt"), ftFMTBcd, 0);
        Codes->FieldDefs().Add(QStringLiteral("CodDoc"), ftFMTBcd, 0);
        Codes->FieldDefs().Add(QStringLiteral("Den"), ftString, 20);
        Codes->CreateDataSet();
        // The two codes differ on purpose: a 5 or a 9 in the result tells which field was read.
        Codes->AppendRecord({5, 9, QStringLiteral("Surub")});
        Codes->First();
        auto *info = new TKvxDBDataViewInfo(Lookup.get());
        info->SetGetViewClosed(true);
        Connection = std::make_unique<TKvxDBDataConnection>(nullptr);
        Connection->SetDataSet(info->GetView(1));
        // The connection gets its module from the view it is given. The tests depend on this link,
        // and a fatal failure in SetUp keeps gtest from running the test body.
        ASSERT_EQ(Connection->Module(), Lookup.get());
        CodesSource = new TDataSource(Form.get());
        CodesSource->SetDataSet(Codes);
    }
    void TearDown() override
    {
        // The grid and its columns go first: a column holds the connection as lookup source.
        KvxDBGridInplaceTest::TearDown();
        // The connection frees the view and releases the lookup's module.
        const QPointer<TShowingModule> lookup = Lookup.release();
        // Ownership was released first because this may already destroy the module. The guarded
        // pointer is then null and the delete does nothing; otherwise the delete frees the module,
        // so it is freed exactly once either way.
        Connection.reset();
        delete lookup.data();
        // The codes table goes with its owner, once the grid that showed it has been taken down.
        Own.reset();
    }
    // The grid over the codes with a lookup-only column on field, right-pressed in its cell:
    // on the cell editor, or on the grid's own cell while no editor shows.
    void RightPressOn(const QString &field, const QStringList &pickList, bool lookupPair,
                      bool onEditor = true)
    {
        Grid->Columns()->Clear();
        TKvxDBColumn *column = Grid->AddColumn(field);
        column->SetWidth(120);
        column->SetButtonStyle(cbsLookupOnly);
        column->SetLookupSource(Connection.get());
        // With the pair set, the column itself says which field to look up. Without it, that has
        // to come from the pick list lines.
        if (lookupPair) {
            column->SetLookupField(QStringLiteral("CodArt"));
            column->SetLookupDisplay(QStringLiteral("Den"));
        }
        for (const QString &line : pickList)
            column->PickList()->Add(line);
        Grid->SetDataSource(CodesSource);
        Form->Show();
        Grid->SetFocus();
        if (!onEditor) {
            // The offsets skip the indicator column and the title row, which gives the first data
            // cell.
            const QRect cell = Grid->CellRect(Grid->IndicatorOffset(), Grid->TitleOffset());
            QWidget *window = Grid->Handle();
            TestMouse::Click(window, window->mapToGlobal(cell.topLeft() + QPoint(5, 5)),
                             Qt::RightButton);
            // Leaves before EditCell, so the press lands on the grid's window and not on an
            // editor.
            return;
        }
        TKvxDBGridInplaceEdit *editor = EditCell(0);
        TestMouse::Click(Window(editor), Window(editor)->mapToGlobal(QPoint(5, 5)),
                         Qt::RightButton);
    }

    std::unique_ptr<TShowingModule> Own;
    std::unique_ptr<TShowingModule> Lookup;
    TMemTable *Codes = nullptr;
    TDataSource *CodesSource = nullptr;
    std::unique_ptr<TKvxDBDataConnection> Connection;
};

TEST_F(KvxDBGridShowRecordTest, ACodeCellOpensItsRecordInTheLookupsModule)
{
    RightPressOn(QStringLiteral("CodArt"), {}, true);
    // The column keeps its lookup field's name upper-cased.
    EXPECT_EQ(Lookup->Shown, QStringList{QStringLiteral("CODART=5")});
    // The dataset belongs to this module, but the record must open in the one behind the lookup
    // source.
    EXPECT_TRUE(Own->Shown.isEmpty());
}

TEST_F(KvxDBGridShowRecordTest, ARightPressOnTheGridsOwnCellOpensTheRecordToo)
{
    RightPressOn(QStringLiteral("CodArt"), {}, true, false);
    EXPECT_EQ(Lookup->Shown, QStringList{QStringLiteral("CODART=5")});
    // Emptied so that the second half checks its own press and not the record opened by the first.
    Lookup->Shown.clear();
    RightPressOn(QStringLiteral("Den"), {QStringLiteral("[ShowRecord"), QStringLiteral("x")}, false,
                 false);
    EXPECT_TRUE(Lookup->Shown.isEmpty()) << "a broken pick list opens nothing";
}

TEST_F(KvxDBGridShowRecordTest, ThePickListNamesTheCodeAndLookupFields)
{
    RightPressOn(QStringLiteral("Den"),
                 {QStringLiteral("[ShowRecord]"), QStringLiteral("CodeField=CodDoc"),
                  QStringLiteral("LookupField=CodDocument")},
                 false);
    // The press is on Den, yet the value 9 comes from CodDoc, as CodeField asks. The name is taken
    // from LookupField with its case kept, unlike the column's own lookup field.
    EXPECT_EQ(Lookup->Shown, QStringList{QStringLiteral("CodDocument=9")});
}

TEST_F(KvxDBGridShowRecordTest, ABrokenOrIncompletePickListOpensNothing)
{
    // In order: an unclosed section header, a code field the table does not have, a code field
    // holding text instead of a number, a different section, and a lone word with neither section
    // nor value.
    const QList<QStringList> lists = {
        {QStringLiteral("[ShowRecord"), QStringLiteral("CodeField=CodDoc")},
        {QStringLiteral("[ShowRecord]"), QStringLiteral("CodeField=Lipsa")},
        {QStringLiteral("[ShowRecord]"), QStringLiteral("CodeField=Den")},
        {QStringLiteral("[Alta]"), QStringLiteral("CodeField=CodDoc")},
        {QStringLiteral("CodeField")},
    };
    for (const QStringList &list : lists) {
        SCOPED_TRACE(list.join(u'|').toStdString());
        EXPECT_NO_THROW(RightPressOn(QStringLiteral("Den"), list, false));
        // Shown is not cleared between rounds, since it has to stay empty through all of them. The
        // trace names the first list that opened something.
        EXPECT_TRUE(Lookup->Shown.isEmpty());
    }
}

} // namespace
