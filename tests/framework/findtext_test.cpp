// The shared find dialog over each of its targets: a data grid's records and column names, a
// string grid, a tree and a rich edit. The dialog is answered by the scripted modal runner
// while it is open; placements are checked over fixed screen metrics and fixed client origins.

#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxActiveLabel.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/forms/KvxForms.h"
#include "framework/grid/FindText.h"
#include "framework/grid/FindTextRules.h"
#include "framework/grid/KvxDBGrids.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Grids.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/TreeView.h"
#include "tests/framework/StartupModules.h"
#include "tests/support/qt_printers.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A grid that searches one field it does not show, as a browse form's grid does.
class TExtrasGrid : public TKvxDBGrid
{
public:
    using TKvxDBGrid::TKvxDBGrid;
    // The base call comes first: it receives the list pointer by reference and may change it, and
    // the next line uses the pointer without a check. "Nota" therefore stands after whatever names
    // the base put in.
    void AddSuplimentare(TStringList *&suplim) override
    {
        TKvxDBGrid::AddSuplimentare(suplim);
        suplim->Add(QStringLiteral("Nota"));
    }
};

// Makes BackgroundMoveEnabled and its setter public, so that a test can switch the state on before
// a search and read it again afterwards.
class TCallerForm : public TKvxForm
{
public:
    using TKvxForm::BackgroundMoveEnabled;
    using TKvxForm::SetBackgroundMoveEnabled;
    using TKvxForm::TKvxForm;
};

// Builds one form with a four-field table and a three-column grid for each test. The fourth field,
// "Nota", has no column and reaches the search through AddSuplimentare alone. Answers are queued
// first with WhileOpen or SearchWith, and then an Execute call opens the dialog and uses them up.
class FindTextTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterKvxColorNames();
        InitKvxImageSource();
        StartModule(QStringLiteral("KvxDBGrids"));
        StartModule(QStringLiteral("FindText"));
    }
    static void TearDownTestSuite()
    {
        StopModule(QStringLiteral("FindText"));
        DoneKvxImageSource();
        UnregisterKvxColorNames();
    }
    void SetUp() override
    {
        // The placement test computes its expected positions from these two numbers, for example
        // 1024 minus the dialog's width at the right edge, so changing them means changing that
        // table.
        TScreenMetrics metrics;
        metrics.Width = 1024;
        metrics.Height = 768;
        Screen->SetMetrics(metrics);
        auto runner = std::make_unique<TScriptedModalRunner>();
        // The raw pointer is taken before ownership moves to the toolkit. It stays usable until
        // TearDown replaces the runner, so no test may install another one in between.
        Runner = runner.get();
        SetModalRunner(std::move(runner));

        Form = std::make_unique<TCallerForm>(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        // The table, the source and the grid take the form as owner, so Form.reset() in TearDown
        // frees them and these pointers must not be used after it.
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Stare"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("Nota"), ftString, 20);
        Table->CreateDataSet();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        Grid = new TExtrasGrid(Form.get());
        Grid->SetParent(Form.get());
        // The 200 height enters the placement test: a dialog that finds no room above the grid
        // goes to the grid's top + 200 - 30.
        Grid->SetBounds(0, 100, 600, 200);
        for (const char *name : {"ID", "Name", "Stare"})
            Grid->AddColumn(QString::fromLatin1(name))->SetWidth(120);
        // The state shows through its value list.
        TKvxDBColumn *stare = Grid->Column(2);
        // With translation on, a stored 1 shows as "Activ" and a stored 2 as "Inactiv". The search
        // test depends on this, since it looks for the shown text and not for the digit.
        stare->SetTranslateValue(true);
        stare->PickList()->Add(QStringLiteral("1==Activ"));
        stare->PickList()->Add(QStringLiteral("2==Inactiv"));
    }
    // The dialog belongs to the process and not to the form, so it is freed here explicitly;
    // otherwise its history and end mark would carry over into the next test. The remembered text,
    // the runner, the screen metrics and the main form are global as well and are put back for the
    // same reason.
    void TearDown() override
    {
        TFrmFindText::FreeInstance();
        g_NextFindText.clear();
        Form.reset();
        SetModalRunner(nullptr);
        Screen->SetMetrics(std::nullopt);
        Application->SetMainForm(nullptr);
    }

    void OpenPeople()
    {
        // The identifiers run from 1 to 4 in this order. "an" occurs in Ana, Dan and Bogdan, which
        // gives the stops 2, 3 and 4; "ascuns" stands in the hidden field of record 3 alone, and
        // Dan is also the one record whose state is 2.
        const struct
        {
            const char *name;
            int stare;
            const char *nota;
        } rows[] = {{"Cris", 1, ""}, {"Ana", 1, ""}, {"Dan", 2, "ascuns"}, {"Bogdan", 1, ""}};
        int id = 1;
        for (const auto &row : rows)
            Table->AppendRecord(
                {id++, QString::fromLatin1(row.name), row.stare, QString::fromLatin1(row.nota)});
        Table->First();
        // The grid gets its data here and not in SetUp, so a test that skips OpenPeople works with
        // a grid that has no data source.
        Grid->SetDataSource(Source);
        Form->Show();
    }
    // The next dialog runs the answer; a dialog the answer left open is cancelled.
    void WhileOpen(std::function<void(TFrmFindText &)> answer)
    {
        // The cast is unchecked, so the next modal window has to be the find dialog. When the
        // answer sets no result, mrCancel is set for it, because the modal call would otherwise
        // have nothing to end it.
        Runner->Answer([answer = std::move(answer)](TCustomForm &form) {
            answer(static_cast<TFrmFindText &>(form));
            if (form.ModalResult() == mrNone)
                form.SetModalResult(mrCancel);
        });
    }
    // Types text into the dialog's box and presses one of its buttons.
    void SearchWith(const QString &text, TKvxGlassButton *TFrmFindText::*button)
    {
        // Text and button are captured by value, since the answer runs later, inside Execute, when
        // the arguments of this call may be gone.
        WhileOpen([text, button](TFrmFindText &dialog) {
            dialog.Combo->SetText(text);
            (dialog.*button)->Click();
        });
    }
    // The grid's record and selected column.
    std::pair<int, int> Position() const
    {
        // The first number is the record's ID and not its row index, so (2, 1) means Ana's record
        // with the Name column selected.
        return {Table->FieldByName(QStringLiteral("ID"))->AsInteger(), Grid->SelectedIndex()};
    }
    // Checks both directions of the script: no window opened without an answer, and no queued
    // answer was left unused. The search flag must be off too, because a call made while it is on
    // ends the search instead of starting one.
    void ExpectAllAnswered() const
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        EXPECT_EQ(Runner->Pending(), 0u);
        EXPECT_FALSE(TFrmFindText::SearchTextMode());
    }

    std::unique_ptr<TCallerForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
    TExtrasGrid *Grid = nullptr;
    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

// A percent sign counts as a wildcard at the ends of a pattern only: "NAM%" asks for a beginning,
// "%AME" for an ending, "%AM%" for a part. In "A%B%" the inner sign is literal, so "A%B%" matches
// and "AXB" does not. "%COD" must match "CODXCOD" although the first COD stands at the start, so
// the ending has to be tested and not the first occurrence.
TEST(FindTextRules, NamePatternsAndContainment)
{
    using namespace FindTextRules;
    const struct
    {
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"name", "NAME", true},     {"NAM", "NAME", false},    {"NAM%", "NAME", true},
        {"AME%", "NAME", false},    {"%AME", "NAME", true},    {"%NAM", "NAME", false},
        {"%AM%", "NAME", true},     {"%COD", "CODXCOD", true}, {"%COD", "CODX", false},
        {"%", "NAME", false},       {"%%", "NAME", false},     {"", "NAME", false},
        {"A%B%", "A%B%", true},     {"A%B%", "AXB", false},    {"\"NAME\"", "NAME", false},
        {"'NAME'", "'NAME'", true}, {"%ș%", "CÂMPȘ", true},    {"%Ș%", "câmpș", false},
    };
    for (const auto &c : cases) {
        // Parsing upper-cases the pattern, while the name is compared as given: "name" matches
        // "NAME", but "%Ș%" misses the lower-case "câmpș". Names therefore have to arrive in upper
        // case.
        const TNamePattern pattern = ParseNamePattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(NameMatches(pattern, QString::fromUtf8(c.name)), c.matches)
            << c.pattern << " / " << c.name;
    }
    // An empty text counts as contained in nothing. A plain substring test would answer yes here,
    // and an empty search would then stop at the first cell.
    EXPECT_FALSE(TextContains(QStringLiteral("ANA"), QString()));
    EXPECT_TRUE(TextContains(QStringLiteral("BOGDAN"), QStringLiteral("DAN")));
    // One letter stays one letter, so positions in the copy hold in the original.
    EXPECT_EQ(FindTextRules::UpperCase(QStringLiteral("straße ș")).size(), 8);
    EXPECT_EQ(FindTextRules::UpperCase(QStringLiteral("ana ș")), QStringLiteral("ANA Ș"));
}

// Follows one dialog through a first search, three repeats up to the end and two new searches. The
// object is kept between the calls, so the repeats know the text and the found column without
// asking again.
TEST_F(FindTextTest, GridRecordsColumnsValueListsAndExtraFields)
{
    OpenPeople();
    // From the start: the first record and column containing the text.
    SearchWith(QStringLiteral("an"), &TFrmFindText::bFind);
    TFrmFindText::Execute(Form.get(), Grid);
    // Record 1 is skipped because neither Cris nor Activ contains "an". Ana in record 2 is the
    // first hit, in column 1.
    EXPECT_EQ(Position(), std::make_pair(2, 1));
    EXPECT_EQ(Grid->FindedColumn(), 1);
    // F5 goes on from the found column without the dialog.
    TFrmFindText::FindNext(Form.get(), Grid);
    EXPECT_EQ(Position(), std::make_pair(3, 1));
    TFrmFindText::FindNext(Form.get(), Grid);
    EXPECT_EQ(Position(), std::make_pair(4, 1));
    EXPECT_FALSE(TFrmFindText::Instance()->EndShown());
    // Bogdan was the last match, so this repeat runs through the remaining records. It shows the
    // end mark and leaves the table at Eof.
    TFrmFindText::FindNext(Form.get(), Grid);
    EXPECT_TRUE(TFrmFindText::Instance()->EndShown());
    EXPECT_TRUE(Table->Eof());

    // The value list's text is searched, not the stored number.
    SearchWith(QStringLiteral("inactiv"), &TFrmFindText::bFind);
    TFrmFindText::Execute(Form.get(), Grid);
    // The table stood at Eof before this search, so the hit in record 3 also shows that bFind
    // starts again from the first record. "Activ" in records 1 and 2 does not contain "inactiv".
    EXPECT_EQ(Position(), std::make_pair(3, 2));
    // A field the grid does not show, after the last column: the first column is marked.
    SearchWith(QStringLiteral("ascuns"), &TFrmFindText::bFind);
    TFrmFindText::Execute(Form.get(), Grid);
    // There is no column to select for a hit in "Nota". The grid marks column 0 instead, and the
    // dialog keeps -1 as its current column.
    EXPECT_EQ(Position(), std::make_pair(3, 0));
    EXPECT_EQ(Grid->FindedColumn(), 0);
    EXPECT_EQ(TFrmFindText::Instance()->CurrentCol(), -1);
    // The targets and the dataset last for one call.
    EXPECT_EQ(TFrmFindText::Instance()->SearchGrid(), nullptr);
    ExpectAllAnswered();
}

// A lone percent sign, a text in double quotes, a single quote and an empty text must all run to
// the end without a hit. None of them may be taken as "matches everything".
TEST_F(FindTextTest, BadTextsFindNothingAndShowTheEnd)
{
    OpenPeople();
    for (const QString &text :
         {QStringLiteral("%"), QStringLiteral("\"ana\""), QStringLiteral("'"), QString()}) {
        // Going back to the first record makes the Eof check below meaningful, since the previous
        // text left the table at its end.
        Table->First();
        bool endShown = false;
        WhileOpen([&](TFrmFindText &dialog) {
            dialog.Combo->SetText(text);
            dialog.bFindNextAll->Click();
            // The mark is read while the dialog is still open. The captured references are good
            // because Execute runs the answer before this pass of the loop ends.
            endShown = dialog.EndShown();
        });
        TFrmFindText::Execute(Form.get(), Grid);
        EXPECT_TRUE(endShown) << qPrintable(text);
        EXPECT_TRUE(Table->Eof()) << qPrintable(text);
    }
    ExpectAllAnswered();
}

// The history after each search is ANA, then DAN ANA, then ANA DAN, then ANA DAN again. Texts are
// kept in upper case, so "ana" and "ANA" are one entry, and a repeated text moves to the top
// instead of being added.
TEST_F(FindTextTest, HistoryKeepsOneEntryPerTextOnTop)
{
    OpenPeople();
    for (const char *text : {"ana", "dan", "ANA", "ana"}) {
        SearchWith(QLatin1String(text), &TFrmFindText::bFind);
        TFrmFindText::Execute(Form.get(), Grid);
    }
    TStrings *history = TFrmFindText::Instance()->Combo->Items();
    // An assert and not an expect, because the next two lines index into the list.
    ASSERT_EQ(history->Count(), 2);
    EXPECT_EQ(history->Strings(0), "ANA");
    EXPECT_EQ(history->Strings(1), "DAN");
    EXPECT_EQ(TFrmFindText::Instance()->LastText(), "ANA");
    ExpectAllAnswered();
}

TEST_F(FindTextTest, EndLabelBlinksAndHomeHidesItUnlessTheDataSetIsEmpty)
{
    // The clock is switched to manual before the dialog opens, so the blinking advances by exactly
    // the milliseconds given below. TearDown does not undo this; the test switches it back itself.
    SetManualTimerClock(true);
    OpenPeople();
    WhileOpen([](TFrmFindText &dialog) {
        dialog.Combo->SetText(QStringLiteral("zzz"));
        dialog.bFindNextAll->Click();
        ASSERT_TRUE(dialog.EndShown());
        EXPECT_EQ(dialog.LEOF->Caption(), "~Sfarsit !");
        const bool phase = dialog.LEOF->BlinkingState();
        // 399 ms leave the phase as it was and one more flips it, which fixes the blink interval
        // at 400 ms.
        AdvanceTimerClock(399);
        EXPECT_EQ(dialog.LEOF->BlinkingState(), phase);
        AdvanceTimerClock(1);
        EXPECT_NE(dialog.LEOF->BlinkingState(), phase);
        // Going home selects the first record, clears the found column to -1 and hides the mark,
        // as the two checks after Execute confirm.
        dialog.bHome->Click();
        EXPECT_FALSE(dialog.EndShown());
    });
    TFrmFindText::Execute(Form.get(), Grid);
    EXPECT_EQ(Table->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(Grid->FindedColumn(), -1);

    // With no record to go to, bHome keeps the end mark showing instead of hiding it.
    Table->EmptyDataSet();
    WhileOpen([](TFrmFindText &dialog) {
        dialog.bHome->Click();
        EXPECT_TRUE(dialog.EndShown());
    });
    TFrmFindText::Execute(Form.get(), Grid);
    SetManualTimerClock(false);
    ExpectAllAnswered();
}

TEST_F(FindTextTest, ACallWhileASearchRunsOnlyEndsIt)
{
    OpenPeople();
    WhileOpen([this](TFrmFindText &dialog) {
        dialog.Combo->SetText(QStringLiteral("dan"));
        EXPECT_TRUE(TFrmFindText::SearchTextMode());
        // Neither searches nor opens a second dialog (the runner has no answer for one).
        TFrmFindText::FindNext(Form.get(), Grid);
        EXPECT_FALSE(TFrmFindText::SearchTextMode());
        EXPECT_EQ(Position().first, 1);
        EXPECT_EQ(dialog.SearchGrid(), Grid);
    });
    TFrmFindText::Execute(Form.get(), Grid);
    EXPECT_EQ(Position().first, 1);
    ExpectAllAnswered();
}

// A text left in g_NextFindText is used once: it shows in the box in upper case, is cleared, and
// finds Bogdan in record 4. The search also leaves the form's background move switched off.
TEST_F(FindTextTest, DefaultTextShowsInTheBoxAndBackgroundMoveEnds)
{
    OpenPeople();
    Form->SetBackgroundMoveEnabled(true);
    g_NextFindText = QStringLiteral("bog");
    QString shown;
    WhileOpen([&](TFrmFindText &dialog) {
        shown = dialog.Combo->Text();
        dialog.bFind->Click();
    });
    TFrmFindText::Execute(Form.get(), Grid);
    EXPECT_EQ(shown, "BOG");
    EXPECT_TRUE(g_NextFindText.isEmpty());
    EXPECT_EQ(Position(), std::make_pair(4, 1));
    EXPECT_FALSE(Form->BackgroundMoveEnabled());
    ExpectAllAnswered();
}

TEST_F(FindTextTest, ColumnNamesByPatternAndFindNextColOnTheLastColumn)
{
    OpenPeople();
    SearchWith(QStringLiteral("%a%"), &TFrmFindText::bFind);
    // The column search compares the names ID, NAME and STARE. "%a%" misses ID, stops at column 1,
    // and the repeat goes on to column 2.
    TFrmFindText::ExecuteCol(Form.get(), Grid);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->FindedColumn(), 1);
    TFrmFindText::FindNextCol(Form.get(), Grid);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    // On the last column nothing happens: no end mark, nothing moves.
    TFrmFindText::FindNextCol(Form.get(), Grid);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    EXPECT_EQ(Grid->FindedColumn(), 2);
    EXPECT_FALSE(TFrmFindText::Instance()->EndShown());
    EXPECT_FALSE(TFrmFindText::SearchTextMode());

    // A lone "%" is no valid name pattern. The dialog shows the end mark, and the selection stays
    // on column 2, where the previous search left it.
    WhileOpen([](TFrmFindText &dialog) {
        dialog.Combo->SetText(QStringLiteral("%"));
        dialog.bFind->Click();
        EXPECT_TRUE(dialog.EndShown());
    });
    TFrmFindText::ExecuteCol(Form.get(), Grid);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    ExpectAllAnswered();
}

TEST_F(FindTextTest, StringGridSecondColumnAndNoRows)
{
    auto *sgrid = new TStringGrid(Form.get());
    sgrid->SetParent(Form.get());
    sgrid->SetBounds(0, 0, 300, 200);
    sgrid->SetColCount(2);
    sgrid->SetFixedCols(0);
    sgrid->SetFixedRows(0);
    sgrid->SetRowCount(4);
    const char *texts[] = {"Alfa", "Beta", "alfabet", "gama"};
    for (int row = 0; row < 4; ++row) {
        // Column 0 holds a match in each row. If it were searched too, the repeat would stop at
        // row 1 ("Beta") instead of going on to row 2 ("alfabet").
        sgrid->SetCells(0, row, QStringLiteral("alfa"));
        sgrid->SetCells(1, row, QLatin1String(texts[row]));
    }
    Form->Show();
    SearchWith(QStringLiteral("alf"), &TFrmFindText::bFind);
    TFrmFindText::ExecuteString(Form.get(), sgrid);
    EXPECT_EQ(sgrid->Row(), 0);
    TFrmFindText::FindStringNext(Form.get(), sgrid);
    EXPECT_EQ(sgrid->Row(), 2);
    // No row after 2 contains "alf". The row stays selected and the end mark reports the miss.
    TFrmFindText::FindStringNext(Form.get(), sgrid);
    EXPECT_EQ(sgrid->Row(), 2);
    EXPECT_TRUE(TFrmFindText::Instance()->EndShown());

    // The fewest rows a grid has: one, empty.
    sgrid->SetRowCount(0);
    sgrid->SetCells(1, 0, QString());
    WhileOpen([](TFrmFindText &dialog) {
        dialog.Combo->SetText(QStringLiteral("alf"));
        dialog.bFind->Click();
        EXPECT_TRUE(dialog.EndShown());
    });
    TFrmFindText::ExecuteString(Form.get(), sgrid);
    ExpectAllAnswered();
}

// A text given in the call, or one left in g_NextFindText, replaces the dialog's answer, so the
// search selects a node without opening a window. Nodes are visited in item order: root 0,
// "Vanzari" 1, "Stocuri lunare" 2.
TEST_F(FindTextTest, TreeWithADefaultTextSelectsWithoutTheDialog)
{
    auto *tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    tree->SetBounds(0, 0, 300, 200);
    TTreeNode *root = tree->Items()->Add(nullptr, QStringLiteral("Rapoarte"));
    tree->Items()->AddChild(root, QStringLiteral("Vanzari"));
    TTreeNode *child = tree->Items()->AddChild(root, QStringLiteral("Stocuri lunare"));
    Form->Show();

    // No answer is scripted: a shown dialog would be left unanswered.
    TFrmFindText::ExecuteTree(Form.get(), tree, QStringLiteral("lunare"));
    EXPECT_EQ(tree->Selected(), child);
    // The match lies under a collapsed root, so the root must be opened for the selected node to
    // be visible.
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(TFrmFindText::Instance()->Combo->Text(), "LUNARE");
    // The remembered text serves as well; F5 goes on from the selected node.
    g_NextFindText = QStringLiteral("r");
    TFrmFindText::ExecuteTree(Form.get(), tree);
    EXPECT_EQ(tree->Selected(), root);
    EXPECT_TRUE(g_NextFindText.isEmpty());
    // "r" occurs in the text of all three nodes, so the repeats stop at items 1 and 2 in turn. One
    // more repeat finds nothing and keeps the last node selected.
    for (int index : {1, 2}) {
        TFrmFindText::FindTreeNext(Form.get(), tree);
        EXPECT_EQ(tree->Selected(), tree->Items()->Item(index));
    }
    TFrmFindText::FindTreeNext(Form.get(), tree);
    EXPECT_EQ(tree->Selected(), child);
    EXPECT_TRUE(TFrmFindText::Instance()->EndShown());

    // A tree without nodes: the end, no failure.
    tree->Items()->Clear();
    TFrmFindText::ExecuteTree(Form.get(), tree, QStringLiteral("x"));
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_TRUE(TFrmFindText::Instance()->EndShown());
    ExpectAllAnswered();
}

TEST_F(FindTextTest, RichEditSelectsEachMatchAndHidesTheRepeatButtons)
{
    auto *edit = new TRichEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(0, 0, 300, 200);
    edit->SetText(QStringLiteral("Alfa beta\r\nșir alfa"));
    Form->Show();
    QList<QPair<int, int>> selections;
    const auto selection = [&] { selections.append({edit->SelStart(), edit->SelLength()}); };
    WhileOpen([&](TFrmFindText &dialog) {
        EXPECT_FALSE(dialog.BFindNext->Visible());
        EXPECT_FALSE(dialog.bFindNextAll->Visible());
        dialog.Combo->SetText(QStringLiteral("alfa"));
        // The button is hidden for a rich edit, but its click still searches, here from the start
        // of the text.
        dialog.bFindNextAll->Click();
        selection();
        // Enter searches on.
        QChar enter(u'\r');
        dialog.KeyPress(enter);
        selection();
        EXPECT_FALSE(dialog.EndShown());
        // The copy is upper-cased letter by letter: positions hold past a Romanian letter.
        dialog.Combo->SetText(QStringLiteral("șir"));
        dialog.bFind->Click();
        selection();
    });
    TFrmFindText::ExecuteRich(Form.get(), edit);
    // The line break counts as two characters: "Alfa beta" fills 0 to 8, the break 9 and 10, "șir"
    // starts at 11 and the second "alfa" at 15. The last pair lies before the second one because
    // bFind starts again from the beginning.
    EXPECT_EQ(selections, (QList<QPair<int, int>>{{0, 4}, {15, 4}, {11, 3}}));
    TFrmFindText::FindRichNext(Form.get(), edit);
    EXPECT_EQ(edit->SelStart(), 11);
    EXPECT_TRUE(TFrmFindText::Instance()->EndShown());

    // Repeating over another edit searches that edit's text from its start.
    auto *other = new TRichEdit(Form.get());
    other->SetParent(Form.get());
    other->SetText(QStringLiteral("un alt șir"));
    // In "un alt șir" the match starts at 7. Continuing from the first edit's position 11 would go
    // past the end of this text and find nothing.
    TFrmFindText::FindRichNext(Form.get(), other);
    EXPECT_EQ(other->SelStart(), 7);
    EXPECT_EQ(other->SelText(), QStringLiteral("șir"));

    // Another target shows the repeat buttons again.
    OpenPeople();
    WhileOpen([](TFrmFindText &dialog) { EXPECT_TRUE(dialog.bFindNextAll->Visible()); });
    TFrmFindText::Execute(Form.get(), Grid);
    ExpectAllAnswered();
}

// The usual place is 30 pixels above a grid and to the right of a tree. Each row of the table pins
// the target at a screen origin and names the place expected there, including the cases where the
// usual place would fall outside the screen.
TEST_F(FindTextTest, PlacementsOverAFixedScreen)
{
    OpenPeople();
    auto *tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    tree->SetBounds(0, 0, 200, 150);
    auto *sgrid = new TStringGrid(Form.get());
    sgrid->SetParent(Form.get());
    sgrid->SetBounds(0, 0, 250, 120);
    // The string grid's rules measure against the main form. It is 420 high and stands at 0, so
    // the dialog beside it has its top at 420 - h.
    Application->SetMainForm(Form.get());
    // The dialog's size, from a first opening.
    QSize size;
    // Width and height are taken from a real opening, so the expected positions follow the
    // dialog's own layout instead of fixed numbers.
    WhileOpen([&](TFrmFindText &dialog) { size = QSize(dialog.Width(), dialog.Height()); });
    TFrmFindText::Execute(Form.get(), Grid);
    const int w = size.width();
    const int h = size.height();
    ASSERT_GT(w, 0);

    enum Kind { KGrid, KString, KTree };
    const struct
    {
        Kind kind;
        QPoint origin;
        QPoint expected;
    } cases[] = {
        {KGrid, {100, 400}, {100, 400 - h - 30}},
        {KGrid, {100, 10}, {100, 10 + 200 - 30}},       // above the screen: below the top
        {KGrid, {1000, 400}, {1024 - w, 400 - h - 30}}, // past the right edge
        {KString, {100, 400}, {100, 400 - h - 30}},
        {KString, {100, 10}, {100, 10 + 120 - 30}},
        {KString, {300, 480}, {300 - w, 420 - h}}, // past the main form's bottom: beside it
        {KString, {900, 400}, {900 - 250, 400 - h - 30}},
        {KTree, {300, 400}, {300 + tree->ClientWidth(), 400 - 150 - 30}},
        {KTree, {300, 100}, {300 + tree->ClientWidth(), 100 - 30}},
        {KTree, {900, 400}, {900 - w, 400 - 150 - 30}},
    };
    for (const auto &c : cases) {
        TWinControl *target = c.kind == KGrid     ? static_cast<TWinControl *>(Grid)
                              : c.kind == KString ? static_cast<TWinControl *>(sgrid)
                                                  : static_cast<TWinControl *>(tree);
        Screen->SetClientOriginOf(target, c.origin);
        QPoint placed;
        WhileOpen([&](TFrmFindText &dialog) { placed = QPoint(dialog.Left(), dialog.Top()); });
        if (c.kind == KGrid)
            TFrmFindText::Execute(Form.get(), Grid);
        else if (c.kind == KString)
            TFrmFindText::ExecuteString(Form.get(), sgrid);
        else
            TFrmFindText::ExecuteTree(Form.get(), tree);
        EXPECT_EQ(placed, c.expected)
            << int(c.kind) << " at " << c.origin.x() << "," << c.origin.y();
        // The pinned origin is removed after each case, so it does not stay in force for later
        // windows.
        Screen->SetClientOriginOf(target, std::nullopt);
    }
    // The grid's bottom rule: a tall grid near the top puts the dialog on its origin.
    Grid->SetHeight(760);
    Screen->SetClientOriginOf(Grid, QPoint(100, 10));
    QPoint placed;
    WhileOpen([&](TFrmFindText &dialog) { placed = QPoint(dialog.Left(), dialog.Top()); });
    TFrmFindText::Execute(Form.get(), Grid);
    EXPECT_EQ(placed, QPoint(100, 10));
    Screen->SetClientOriginOf(Grid, std::nullopt);
    ExpectAllAnswered();
}

// The dialog is made by the first Execute and reused by the later ones, whichever kind of search
// they start. It has no owner, so closing or freeing a form does not take it along; stopping the
// module does.
TEST_F(FindTextTest, OneDialogPerProcessFreedAtShutDown)
{
    EXPECT_EQ(TFrmFindText::Instance(), nullptr);
    // Repeating without a dialog does nothing.
    TFrmFindText::FindNext(Form.get(), Grid);
    EXPECT_EQ(TFrmFindText::Instance(), nullptr);
    OpenPeople();
    WhileOpen([](TFrmFindText &) {});
    TFrmFindText::Execute(Form.get(), Grid);
    // A guarded pointer, because the test has to see the object disappear when the module stops.
    QPointer<TFrmFindText> first = TFrmFindText::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Owner(), nullptr);
    WhileOpen([&](TFrmFindText &dialog) { EXPECT_EQ(&dialog, first.data()); });
    TFrmFindText::ExecuteCol(Form.get(), Grid);
    StopModule(QStringLiteral("FindText"));
    EXPECT_TRUE(first.isNull());
    // The module is started again because later tests of the suite need it and TearDownTestSuite
    // stops it once more.
    StartModule(QStringLiteral("FindText"));
    ExpectAllAnswered();
}
