// The incremental-search grid over a memory table, driven by real keys and clicks.

#include "KvxDBGridFixture.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "platform/toolkit/Messages.h"

#include <QDateTime>
#include <QTest>

namespace {

// The using-declarations make MoveColumn callable from the tests and let this class be constructed
// exactly as its base is.
class TTestSearchGrid : public TKvxDBSearchGrid
{
public:
    using TCustomGrid::MoveColumn;
    using TKvxDBSearchGrid::TKvxDBSearchGrid;
};

// Adds five known records to the Table that the base fixture provides and offers short helpers
// that send keys and read back state. Columns and the data source are attached only in Open, so
// each test picks its own search column first.
class KvxDBSearchGridTest : public KvxGridOnFormTest<TTestSearchGrid>
{
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in the base, so the base set-up has to be called by
        // name, before the grid classes are registered.
        KvxGridOnFormTest::SetUpTestSuite();
        RegisterKvxDBSearchGridClasses();
    }
    void SetUp() override
    {
        // The base set-up must run first, because the next lines already use Table.
        KvxGridOnFormTest::SetUp();
        Table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        Table->FieldDefs().Add(QStringLiteral("Data"), ftDateTime);
        Table->CreateDataSet();
        const char *const names[] = {"Cris", "ALFA BETA", "Dan", "Bogdan", "Ana"};
        // Counts down from 5, so "Cris" gets 5 and "Ana" gets 1. Neither ID nor Name is ascending
        // as appended, so an ascending order seen later must come from the grid's sorting. The id
        // is also the day in January 2020 and has to stay a valid day.
        int id = 5;
        for (const char *name : names) {
            Table->AppendRecord(
                {id, QString::fromLatin1(name), QDateTime(QDate(2020, 1, id), QTime(8, 0))});
            --id;
        }
        Table->First();
    }

    // The first name given lands at grid column 1, the search column. Later names only supply
    // neighbours to move or click.
    void Open(std::initializer_list<const char *> columns = {"Name", "ID", "Data"})
    {
        for (const char *name : columns)
            Grid->AddColumn(QString::fromLatin1(name))->SetWidth(150);
        Grid->SetDataSource(Source);
        Form->Show();
        Grid->SetFocus();
    }
    QWidget *Target() const { return Grid->Handle(); }
    // Sends one press and release per character, so the search runs after each letter just as in
    // real typing.
    void Type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(Target(), *c);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Target(), key, mods); }
    // Reads the table's current record, which shows where a search or a key has moved the cursor.
    QString Current(const char *field) const
    {
        return Table->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // Walks the whole table and leaves it at the end without restoring the position. Check the
    // current record before calling this, not after.
    QStringList Order(const char *field) const
    {
        QStringList values;
        Table->First();
        while (!Table->Eof()) {
            values << Current(field);
            Table->Next();
        }
        return values;
    }
    // The colour of the search title cell clear of its text (near the right edge).
    QColor TitleColor() const
    {
        Grid->Repaint();
        const QImage image = Viewport()->grab().toImage();
        // Row 0 is the title row.
        const QRect cell = Grid->CellRect(Grid->SearchColumn(), 0);
        return image.pixelColor(cell.right() - 4, cell.center().y());
    }
};

} // namespace

// A blank belongs to the word before it. Dropping from "ALFA BETA" therefore leaves "ALFA " with
// its blank, and a second trailing blank counts as a word of its own, so "ALFA  " only shrinks to
// "ALFA ".
TEST(KvxDBSearchWords, DropAndCompleteByWords)
{
    using namespace KvxDBSearchWords;
    const struct
    {
        const char *Search;
        const char *Rest;
    } drops[] = {
        {"ALFA BETA", "ALFA "}, {"ALFA ", ""}, {"ALFA", ""}, {"ALFA  ", "ALFA "}, {"", ""}};
    for (const auto &c : drops)
        EXPECT_EQ(DropLastWord(QString::fromLatin1(c.Search)), QString::fromLatin1(c.Rest))
            << c.Search;
    // From is a zero-based index, and the result runs through the next blank. Index 2 gives "FA ",
    // index 4 is the blank itself, and index 9, the length of the text, gives an empty word.
    const struct
    {
        int From;
        const char *Word;
    } words[] = {{2, "FA "}, {4, " "}, {5, "BETA"}, {9, ""}, {0, "ALFA "}};
    for (const auto &c : words)
        EXPECT_EQ(NextWord(QStringLiteral("ALFA BETA"), c.From), QString::fromLatin1(c.Word))
            << c.From;
}

TEST_F(KvxDBSearchGridTest, CreatedAsAReadOnlyRowSelectingGridSortedByTheSearchColumn)
{
    Open();
    EXPECT_TRUE(Grid->ReadOnly());
    EXPECT_TRUE(Grid->Options() & dgRowSelect);
    EXPECT_TRUE(Grid->Options() & dgAlwaysShowSelection);
    EXPECT_EQ(Grid->SearchColumn(), 1);
    EXPECT_FALSE(Grid->OkToChoose());
    EXPECT_EQ(Order("Name"), QStringList({"ALFA BETA", "Ana", "Bogdan", "Cris", "Dan"}));
    // One more fixed column pushes the search column from 1 to 2.
    Grid->SetNewFixedCols(1);
    EXPECT_EQ(Grid->SearchColumn(), 2);
}

TEST_F(KvxDBSearchGridTest, ChangeCaseUpperCasesOnlyTheFirstTypedLetter)
{
    Open();
    Type("bo");
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("Bo"));
    EXPECT_EQ(Current("Name"), QStringLiteral("Bogdan"));
    // A match means that a record begins with the text, not that it equals it: "Bo" is enough for
    // "Bogdan".
    EXPECT_TRUE(Grid->ExactMatch());

    // Two backspaces empty the two-letter search, so the "d" below is a first letter again, the
    // only one that ChangeCase would alter.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    Grid->SetChangeCase(false);
    Type("d");
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("d"));
}

TEST_F(KvxDBSearchGridTest, NoSearchInADateTimeColumn)
{
    Open({"Data", "Name"});
    // Taken after Open, since sorting on opening may change which record is current.
    const QString before = Current("Name");
    Type("2");
    EXPECT_TRUE(Grid->SearchText().isEmpty());
    EXPECT_EQ(Current("Name"), before);
}

TEST_F(KvxDBSearchGridTest, OkToChooseFollowsTheEdgeSequenceAndTheTitleTurnsRed)
{
    Open();
    Type("d");
    EXPECT_TRUE(Grid->OkToChoose());
    EXPECT_TRUE(Grid->ExactMatch());
    EXPECT_EQ(TitleColor(), Pixel(TKvxDBSearchGrid::MatchColor));

    // Backspace on one character: empty, no match, not to be chosen ...
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(Grid->SearchText().isEmpty());
    EXPECT_FALSE(Grid->ExactMatch());
    EXPECT_FALSE(Grid->OkToChoose());
    // ... until the next key, Enter included.
    Key(Qt::Key_Return);
    EXPECT_TRUE(Grid->OkToChoose());

    // A text no record begins with paints red and is not to be chosen, Enter or not.
    Type("x");
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("X"));
    EXPECT_FALSE(Grid->ExactMatch());
    EXPECT_FALSE(Grid->OkToChoose());
    EXPECT_EQ(TitleColor(), Pixel(clRed));
    // Unlike after the emptied search above, Enter does not lift the refusal while the text
    // matches nothing.
    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid->OkToChoose());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(Grid->OkToChoose());
    Type("c");
    EXPECT_TRUE(Grid->OkToChoose());
    EXPECT_EQ(Current("Name"), QStringLiteral("Cris"));
}

TEST_F(KvxDBSearchGridTest, ArrowsCompleteAndShortenTheSearchByWords)
{
    Open();
    // An empty search: Ctrl+Right starts one with the first character of the value.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("A"));
    Type("L");
    EXPECT_EQ(Current("Name"), QStringLiteral("ALFA BETA"));

    // The steps build on each other, starting from "AL". Ctrl+Right appends the next word from
    // index 2, "FA ", then "BETA", then nothing at the end of the value. Plain Left and Right
    // remove or add one character, and the last Ctrl+Left drops "ALFA " whole.
    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char *Search;
    } steps[] = {
        {Qt::Key_Right, Qt::ControlModifier, "ALFA "},
        {Qt::Key_Right, Qt::ControlModifier, "ALFA BETA"},
        {Qt::Key_Right, Qt::ControlModifier, "ALFA BETA"},
        {Qt::Key_Left, Qt::ControlModifier, "ALFA "},
        {Qt::Key_Left, {}, "ALFA"},
        {Qt::Key_Right, {}, "ALFA "},
        {Qt::Key_Left, Qt::ControlModifier, ""},
    };
    for (const auto &s : steps) {
        Key(s.Key, s.Mods);
        EXPECT_EQ(Grid->SearchText(), QString::fromLatin1(s.Search)) << s.Search;
    }
    // Left and Right without a search leave everything as it is.
    Key(Qt::Key_Right);
    EXPECT_TRUE(Grid->SearchText().isEmpty());
}

TEST_F(KvxDBSearchGridTest, CtrlLeftTypesTheRestAgainWhenTheValueDoesNotBeginWithIt)
{
    Open();
    Type("Bo x");
    // "Bo" reached Bogdan, and the record stays there although the blank and the "x" find nothing.
    EXPECT_EQ(Current("Name"), QStringLiteral("Bogdan"));
    EXPECT_FALSE(Grid->ExactMatch());
    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid->OkToChoose());
    // "Bo " does not begin "Bogdan": its blank is typed again, which searches again.
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("Bo "));
    EXPECT_FALSE(Grid->ExactMatch());
    EXPECT_FALSE(Grid->OkToChoose());
}

TEST_F(KvxDBSearchGridTest, KeyboardMovesClearOrTakeTheSearch)
{
    Open();
    Type("b");
    Key(Qt::Key_Down);
    // Cris follows Bogdan in name order, so Down moved from the found record.
    EXPECT_EQ(Current("Name"), QStringLiteral("Cris"));
    EXPECT_TRUE(Grid->SearchText().isEmpty());

    Grid->SetSearchAlways(true);
    Type("a");
    Key(Qt::Key_Down);
    // "A" finds ALFA BETA and Down goes on to Ana. With SearchAlways set, the search takes the new
    // record's whole value instead of being cleared.
    EXPECT_EQ(Grid->SearchText(), QStringLiteral("Ana"));
    EXPECT_TRUE(Grid->ExactMatch());
}

TEST_F(KvxDBSearchGridTest, AClickTheWheelOrEditingClearTheSearch)
{
    Open();
    const auto global = [this](int col, int row) {
        return Viewport()->mapToGlobal(Grid->CellRect(col, row).center());
    };
    Type("c");
    TestMouse::Click(Viewport(), global(2, 2));
    EXPECT_TRUE(Grid->SearchText().isEmpty());

    Type("d");
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent wheel(QPointF(Grid->CellRect(2, 2).center()), QPointF(global(2, 2)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Viewport(), &wheel);
    EXPECT_TRUE(Grid->SearchText().isEmpty());

    Type("b");
    // The edit starts on the table, not in the read-only grid, so the grid has to notice the
    // change of state through its data source.
    Table->Edit();
    EXPECT_TRUE(Grid->SearchText().isEmpty());
    Table->Cancel();
}

TEST_F(KvxDBSearchGridTest, AColumnMovedToOrFromTheSearchPositionResorts)
{
    Open();
    // ID to the search position: sorted by ID.
    Grid->MoveColumn(2, 1);
    // Grid positions count from 1 here but Columns items from 0, so position 1 is item 0.
    EXPECT_EQ(Grid->Columns()->Items(0)->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(Order("ID"), QStringList({"1", "2", "3", "4", "5"}));
    // ID away from it: sorted by the column that took its place.
    Grid->MoveColumn(1, 3);
    // Moving ID from 1 to 3 leaves Name, Data, ID.
    EXPECT_EQ(Grid->Columns()->Items(0)->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(Order("Name"), QStringList({"ALFA BETA", "Ana", "Bogdan", "Cris", "Dan"}));
}

TEST_F(KvxDBSearchGridTest, RefreshFiresBeforeRefreshViewWithTheDataSetThenTheBaseEvent)
{
    Open();
    QStringList calls;
    Grid->BeforeRefreshView = [&](QObject *sender) {
        calls << (sender == Table ? QStringLiteral("before") : QStringLiteral("?"));
    };
    Grid->OnRefreshButtonClick = [&](QObject *sender) {
        calls << (sender == Grid ? QStringLiteral("click") : QStringLiteral("?"));
    };
    Grid->RefreshRecords();
    EXPECT_EQ(calls, QStringList({"before", "click"}));
    EXPECT_TRUE(Table->Active());

    Grid->SetHasRefreshButton(false);
    Grid->RefreshRecords();
    // The list still holds the two earlier calls, so an unchanged size shows that neither event
    // fired without the refresh button.
    EXPECT_EQ(calls.size(), 2);
}
