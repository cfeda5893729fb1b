/*
 * Checks how a grid column turns a stored key into display text, lets the user choose another key,
 * and copies one cell to other lines. The in-memory tests build a lines table and a names table on
 * one form, and helpers then point the column at the names either directly or through a data
 * source and a list dialog. The auto-complete tests add a header table whose edit state permits
 * the copying. The last group repeats the lookups against a database view, with a fake search form
 * making the choice. Keys above 32 bits run through all groups, so a narrowing anywhere on the way
 * from lookup to stored field changes a result.
 */
#include "framework/grid/KvxDBColumns.h"

#include "KvxDBGridFixture.h"
#include "KvxDBTableFixture.h"
#include "KvxScriptedBoxes.h"
#include "KvxSearchFormFake.h"
#include "WideCodes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBListDlg.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Forms.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A grid that counts the recorder lines its lookup buttons ask for.
class TSelectingGrid : public TKvxDBGrid
{
public:
    using TKvxDBGrid::TKvxDBGrid;
    // Only counts the call, so a test can tell that editing through the lookup asked for exactly
    // one recorder line.
    void RecordLookupLine() override { ++Recorded; }
    int Recorded = 0;
};

// Counts the display texts a lookup table composes: each read of the display field is one
// lookup that reached the table.
struct TReadCounter
{
    // The handler captures this, so the field's text must not be read once the counter is gone.
    explicit TReadCounter(TField *field)
    {
        field->OnGetText = [this](TField *sender, QString &text, bool) {
            ++Reads;
            // With a handler set, the field shows whatever the handler supplies, so the value is
            // passed on unchanged to keep the lookup results real.
            text = sender->AsString();
        };
    }
    int Reads = 0;
};

// A shown grid over lines (ID, COD 64-bit, NOTA) whose COD column looks its key up in a
// memory table of names (COD, DEN, ALT, GRUPA).
class KvxDBColumnLookupTest : public KvxDBGridTest
{
protected:
    // The grid fixture's colours, pictures and form, with a grid of its own.
    void SetUp() override
    {
        // This replaces the base set-up and does not call it, but fills the inherited Form, and
        // TearDown still goes through the base.
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        Lines = new TMemTable(Form.get());
        Lines->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Lines->FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
        Lines->FieldDefs().Add(QStringLiteral("NOTA"), ftString, 20);
        Lines->CreateDataSet();
        LinesSource = new TDataSource(Form.get());
        LinesSource->SetDataSet(Lines);

        Names = new TMemTable(Form.get());
        Names->FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
        Names->FieldDefs().Add(QStringLiteral("DEN"), ftString, 30);
        Names->FieldDefs().Add(QStringLiteral("ALT"), ftString, 30);
        Names->FieldDefs().Add(QStringLiteral("GRUPA"), ftInteger);
        Names->CreateDataSet();
        // Group 3 has no row in the groups table of the detail test, so this key serves there as
        // the one whose second lookup fails.
        Names->AppendRecord({Code32, QStringLiteral("Peste 2^32"), QStringLiteral("P32"), 3});
        Names->AppendRecord({3, QStringLiteral("Trei"), QStringLiteral("T3"), 1});
        // The empty DEN is deliberate test data: the list den;alt must then give just Doisprezece,
        // with no leading separator.
        Names->AppendRecord({12, QString(), QStringLiteral("Doisprezece"), 2});
        Names->AppendRecord({Code31, QStringLiteral("Peste 2^31"), QStringLiteral("P31"), 1});
        Names->First();
        NamesSource = new TDataSource(Form.get());
        NamesSource->SetDataSet(Names);

        LookupGrid = new TSelectingGrid(Form.get());
        LookupGrid->SetParent(Form.get());
        LookupGrid->SetBounds(0, 0, 600, 300);
        LookupGrid->SetDataSource(LinesSource);
        Column = LookupGrid->AddColumn(QStringLiteral("COD"));
        Column->SetWidth(200);
        Column->SetButtonStyle(cbsLookupOnly);
        LookupGrid->AddColumn(QStringLiteral("NOTA"))->SetWidth(120);
    }
    void TearDown() override
    {
        // The scripted runner is removed first, so it does not stay installed for the next test.
        SetModalRunner(nullptr);
        KvxDBGridTest::TearDown();
    }

    // The column looks up in the names table directly.
    void UseMemTable()
    {
        // Leaves the lookup style at its default. The lower-case key name and the padded " den "
        // also check that names are matched regardless of case and surrounding spaces.
        Column->ExternalMemTable = Names;
        Column->SetLookupField(QStringLiteral("cod"));
        Column->SetLookupDisplay(QStringLiteral(" den "));
    }
    // The column looks up through the names' data source and a list dialog.
    void UseDialog()
    {
        // Sets the source last, once style, key and display field are in place. Key 0 gives an
        // empty text in this style, not the question mark of the in-memory one.
        Column->LookupStyle = lcsDialog;
        Column->SetLookupField(QStringLiteral("cod"));
        Column->SetLookupDisplay(QStringLiteral("den"));
        Column->SetLookupSource(NamesSource);
    }
    void AddLines(std::initializer_list<qint64> codes)
    {
        int id = 0;
        // A braced list is evaluated left to right, so the id is incremented before the note uses
        // it: the first line is 1, its code, N1.
        for (const qint64 code : codes)
            Lines->AppendRecord({++id, code, QStringLiteral("N%1").arg(id)});
        Lines->First();
    }
    void Paint()
    {
        Form->Show();
        // Grabbing the widget renders it immediately, so the drawing code has run by the time this
        // returns, without an event loop.
        LookupGrid->Repaint();
        (void)LookupGrid->Handle()->grab();
    }
    TField *CodField() const { return Lines->FieldByName(QStringLiteral("COD")); }

    TMemTable *Lines = nullptr;
    TDataSource *LinesSource = nullptr;
    TMemTable *Names = nullptr;
    TDataSource *NamesSource = nullptr;
    TSelectingGrid *LookupGrid = nullptr;
    TKvxDBColumn *Column = nullptr;
};

} // namespace

TEST_F(KvxDBColumnLookupTest, IsLookupBtnNeedsTheLookupStyleAndASource)
{
    // The fixture has already set the lookup button style, so what is missing here is the key
    // field and the source.
    EXPECT_FALSE(Column->IsLookupBtn());
    Column->SetLookupField(QStringLiteral("cod"));
    EXPECT_EQ(Column->LookupField(), QStringLiteral("COD"));
    EXPECT_FALSE(Column->IsLookupBtn()) << "a key field without a source";
    Column->SetLookupSource(NamesSource);
    EXPECT_TRUE(Column->IsLookupBtn());
    // Key field and source are both still set, so the button style alone decides this result.
    Column->SetButtonStyle(cbsLookupEdit);
    EXPECT_FALSE(Column->IsLookupBtn());
    Column->SetButtonStyle(cbsLookupOnly);
    Column->SetLookupSource(nullptr);
    Column->ExternalMemTable = Names;
    EXPECT_TRUE(Column->IsLookupBtn()) << "an in-memory table alone";
    Column->ExternalMemTable = nullptr;
    EXPECT_EQ(Column->GetLookupText(3), QString()) << "lcsView with neither source";
}

TEST_F(KvxDBColumnLookupTest, TextsOfKeysFromAnInMemoryTable)
{
    UseMemTable();
    // Covers joining, fallback and failure. A separator of ; is placed between the texts, while #
    // gives a carriage return: key 3 reads Trei;T3 or Trei\rT3. Key 7 has no row and is named in
    // the message, and key 0 gives a bare question mark, though both count as not found.
    const struct
    {
        const char *Display;
        const char *Separator;
        qint64 Key;
        QString Expected;
        bool NotFound;
    } cases[] = {
        {"den", ";", 3, QStringLiteral("Trei"), false},
        {"den ; alt", ";", 3, QStringLiteral("Trei;T3"), false},
        {"den;alt", "#", 3, QStringLiteral("Trei\rT3"), false},
        {"den;alt", ";", 12, QStringLiteral("Doisprezece"), false},
        {"den", ";", Code32, QStringLiteral("Peste 2^32"), false},
        {"den", ";", Code31, QStringLiteral("Peste 2^31"), false},
        {"den", ";", 7, QStringLiteral("Cod inexistent: 7"), true},
        {"den", ";", 0, QStringLiteral("?"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Display << ' ' << c.Key);
        Column->SetLookupDisplay(QLatin1String(c.Display));
        Column->Separator = QLatin1String(c.Separator);
        EXPECT_EQ(Column->GetLookupText(c.Key), c.Expected);
        // Checked straight after each lookup, because the flag describes the latest key: found
        // rows must clear it and the last two must set it.
        EXPECT_EQ(Column->KeyNotFound(), c.NotFound);
    }
    // KeyValue keeps 64 bits and refreshes the text.
    Column->SetLookupDisplay(QStringLiteral("den"));
    Column->SetKeyValue(Code32);
    EXPECT_EQ(Column->KeyValue(), Code32);
    EXPECT_EQ(Column->LookupText(), QStringLiteral("Peste 2^32"));
}

TEST_F(KvxDBColumnLookupTest, ASecondTableGivesTheTextOfTheFirstOnesDetailKey)
{
    UseMemTable();
    // The second step of a chained lookup: key 3 leads to group 1 in the names table, and group 1
    // leads to Grupa unu here.
    TMemTable groups(nullptr);
    groups.FieldDefs().Add(QStringLiteral("GRUPA"), ftInteger);
    groups.FieldDefs().Add(QStringLiteral("NUME"), ftString, 30);
    groups.CreateDataSet();
    groups.AppendRecord({1, QStringLiteral("Grupa unu")});
    groups.AppendRecord({2, QStringLiteral("Grupa doi")});
    Column->ExternalMemDetail = &groups;
    Column->LookupFieldDetail = QStringLiteral("GRUPA");
    Column->LookupDisplayDetail = QStringLiteral("NUME");

    EXPECT_EQ(Column->GetLookupText(3), QStringLiteral("Grupa unu"));
    EXPECT_EQ(Column->GetLookupText(12), QStringLiteral("Grupa doi"));
    // The message carries the key that failed in the second table, 3, and not the wide key the
    // lookup began with.
    EXPECT_EQ(Column->GetLookupText(Code32), QStringLiteral("Cod inexistent: 3"))
        << "group 3 is missing";
    Column->LookupDisplayDetail = QStringLiteral("LIPSA");
    EXPECT_EQ(Column->GetLookupText(3), QStringLiteral("???")) << "any error under the detail";
    // A closed detail table is told apart from an error inside an open one: a single question mark
    // against three.
    groups.Close();
    EXPECT_EQ(Column->GetLookupText(3), QStringLiteral("?"));
}

TEST_F(KvxDBColumnLookupTest, DialogStyleTextsComeFromTheSourcesDataset)
{
    Column->LookupStyle = lcsDialog;
    EXPECT_EQ(Column->GetLookupText(3), QStringLiteral("?")) << "no source nor key field";
    UseDialog();
    EXPECT_EQ(Column->GetLookupText(Code32), QStringLiteral("Peste 2^32"));
    EXPECT_EQ(Column->GetLookupText(7), QStringLiteral("Cod inexistent: 7"));
    EXPECT_EQ(Column->GetLookupText(0), QString()) << "key 0 leaves the text empty";
    // Nothing is cached: every drawing asks the dataset again.
    Lines->AppendRecord({1, 3, QStringLiteral("a")});
    // AppendRecord leaves the new line current, so the field passed in holds key 3.
    EXPECT_EQ(Column->CachedLookupText(CodField()), QStringLiteral("Trei"));
    EXPECT_TRUE(Column->LookupCache().empty());
}

TEST_F(KvxDBColumnLookupTest, DrawingLooksEachFoundKeyUpOncePerColumn)
{
    UseMemTable();
    // Six lines with four distinct keys, of which 7 and 0 have no row. Only 3 and 2^32 + 7 reach
    // the display field, hence two reads instead of six.
    AddLines({3, Code32, 3, 7, Code32, 0});
    TReadCounter reads(Names->FieldByName(QStringLiteral("DEN")));

    Paint();
    EXPECT_EQ(reads.Reads, 2) << "3 and 2^32 + 7, each once";
    ASSERT_EQ(Column->LookupCache().size(), 2u) << "keys not found are not kept";
    // Entries are kept in the order the keys were first drawn, so 3 comes before the wide key.
    EXPECT_EQ(Column->LookupCache()[0]->KeyValue, 3);
    EXPECT_EQ(Column->LookupCache()[1]->KeyValue, Code32);
    EXPECT_EQ(Column->LookupCache()[1]->Value, QStringLiteral("Peste 2^32"));
    Paint();
    EXPECT_EQ(reads.Reads, 2) << "the second drawing is answered from the cache";

    // Another display list alone keeps the cached texts.
    Column->SetLookupDisplay(QStringLiteral("alt"));
    Lines->First();
    // A fresh lookup would now give T3, so getting Trei proves that the text came from the cache.
    EXPECT_EQ(Column->CachedLookupText(CodField()), QStringLiteral("Trei"));

    // Another key field clears the cache; the next drawing asks again.
    Column->SetLookupField(QStringLiteral("grupa"));
    Column->SetLookupField(QStringLiteral("cod"));
    Column->SetLookupDisplay(QStringLiteral("den"));
    EXPECT_TRUE(Column->LookupCache().empty());
    Paint();
    // Two reads from before the clearing plus one for each of the two found keys.
    EXPECT_EQ(reads.Reads, 4);
    EXPECT_EQ(Column->CachedLookupText(CodField()), QStringLiteral("Trei"));
}

TEST_F(KvxDBColumnLookupTest, AMissingDisplayFieldRaisesFromTheLookupButNotFromPainting)
{
    UseMemTable();
    AddLines({3, Code32});
    // The names table has no field lipsa. A direct lookup passes the error to its caller, while
    // drawing has to absorb it and keep no entry for the key.
    Column->SetLookupDisplay(QStringLiteral("den;lipsa"));
    EXPECT_ANY_THROW(Column->GetLookupText(3));
    EXPECT_NO_THROW(Paint());
    EXPECT_TRUE(Column->LookupCache().empty());
}

TEST_F(KvxDBColumnLookupTest, EditInDialogStyleWritesTheChosenKeyWhole)
{
    UseDialog();
    AddLines({3, 12});
    Paint();
    // Moves to the second line, so a write that landed on the first record would be noticed by the
    // ID check.
    Lines->Next();
    auto runner = std::make_unique<TScriptedModalRunner>();
    // Ownership passes to the toolkit on the next line. The raw pointer is kept for scripting and
    // is valid until the runner is replaced in TearDown.
    TScriptedModalRunner *scripted = runner.get();
    SetModalRunner(std::move(runner));
    QList<qint64> offered;
    // Runs inside Column->Edit, while the dialog is up, and plays the user: it notes every offered
    // key, then picks the row with the wide one.
    scripted->Answer([&](TCustomForm &form) {
        auto &list = static_cast<TKvxListDialogFrm &>(form);
        TKvxDBListDlg *dialog = Column->LookupListDlg();
        ASSERT_NE(dialog, nullptr);
        int row = -1;
        for (int i = 0; i < dialog->Count(); ++i) {
            offered << dialog->DBItem(i)->Cod;
            if (dialog->DBItem(i)->Cod == Code32)
                row = i;
        }
        list.Grid->SetRow(row);
        list.ChooseCurrentRow();
    });

    Column->Edit();
    EXPECT_EQ(LookupGrid->Recorded, 1);
    // Nothing pending means the scripted answer was used, so the dialog really opened.
    EXPECT_EQ(scripted->Pending(), 0u);
    EXPECT_EQ(offered.size(), 4);
    EXPECT_TRUE(offered.contains(Code32));
    // The key is written into the record but not posted, so saving it is left to the caller.
    EXPECT_EQ(Lines->State(), dsEdit);
    EXPECT_EQ(CodField()->AsLargeInt(), Code32) << "the key arrives whole";
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("ID"))->AsInteger(), 2) << "on the edited row";
    EXPECT_EQ(Column->KeyValue(), Code32);
    EXPECT_EQ(Column->LookupText(), QStringLiteral("Peste 2^32"));
    Lines->Post();

    // Cancelled: nothing changes.
    scripted->AnswerWith(mrCancel);
    Column->Edit();
    EXPECT_EQ(CodField()->AsLargeInt(), Code32);
}

TEST_F(KvxDBColumnLookupTest, EditWithoutALookupOnlyPutsTheFieldIntoEdit)
{
    // No source is set here, so although the column has the lookup button style there is nothing
    // to choose from.
    AddLines({3});
    Column->Edit();
    EXPECT_EQ(Lines->State(), dsEdit);
    Lines->Cancel();
    // Without a button style the same call must leave the dataset in browse, which is why the
    // earlier edit is cancelled first.
    Column->SetButtonStyle(cbsNone);
    Column->Edit();
    EXPECT_EQ(Lines->State(), dsBrowse);
}

namespace {

// Five lines whose NOTA column completes; the header table stands for the form's record.
class KvxDBColumnAutoCompleteTest : public KvxDBColumnLookupTest
{
protected:
    void SetUp() override
    {
        KvxDBColumnLookupTest::SetUp();
        Head = new TMemTable(Form.get());
        Head->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Head->CreateDataSet();
        Head->AppendRecord({1});
        HeadSource = new TDataSource(Form.get());
        HeadSource->SetDataSet(Head);
        // Completion depends on the state of this header and not on that of the lines, so the
        // header is put into edit for the tests.
        LookupGrid->SetStateDataSource(HeadSource);
        Head->Edit();
        AddLines({1, 2, 3, 4, 5});
        Nota = LookupGrid->GetColumnByFieldName(QStringLiteral("NOTA"));
        Nota->SetIsAutoComplete(true);
        // Keeps the IDs in the order the lines are completed, so tests can check the sequence as
        // well as the set. Other columns are filtered out.
        LookupGrid->AfterLineCompleted = [this](QObject *sender) {
            if (sender == Nota)
                Completed << Lines->FieldByName(QStringLiteral("ID"))->AsInteger();
        };
    }
    // Walks the table and leaves it at the end, so anything about the current record has to be
    // checked before calling this.
    QStringList Notes() const
    {
        QStringList notes;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            notes << Lines->FieldByName(QStringLiteral("NOTA"))->AsString();
        return notes;
    }
    // The third line holds the value to copy and is current.
    void OnThirdWith(const QString &value)
    {
        // Record numbers start at 1, so this is the line with ID 3. The edit is left unposted, and
        // completion has to cope with that.
        Lines->SetRecNo(3);
        Lines->Edit();
        Lines->FieldByName(QStringLiteral("NOTA"))->SetAsString(value);
    }

    TMemTable *Head = nullptr;
    TDataSource *HeadSource = nullptr;
    TKvxDBColumn *Nota = nullptr;
    QList<int> Completed;
};

} // namespace

TEST_F(KvxDBColumnAutoCompleteTest, TheTitleButtonCompletesToTheEndAndComesBack)
{
    EXPECT_TRUE(Nota->Title()->ButtonProps()->Active());
    EXPECT_EQ(Nota->Title()->ButtonProps()->Width(), 20);
    ASSERT_TRUE(Nota->OnTitleButtonClick);
    OnThirdWith(QStringLiteral("X"));
    TKvxScriptedBoxes boxes(true);
    // The answer is queued before the click, as the question is asked within it.
    boxes.Answer(mrYes);

    Nota->OnTitleButtonClick(Nota);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Completez automat")))
        << qPrintable(boxes.Shown[0].Text);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("X")));
    EXPECT_EQ(boxes.Shown[0].Type, mtWarning);
    EXPECT_EQ(Lines->RecNo(), 3) << "back on the record it started from";
    // The starting line counts as completed too, and the lines above it are neither reported nor
    // changed.
    EXPECT_EQ(Completed, (QList<int>{3, 4, 5}));
    EXPECT_EQ(Notes(), (QStringList{"N1", "N2", "X", "X", "X"}));
}

TEST_F(KvxDBColumnAutoCompleteTest, RefusalsStopOrSkip)
{
    // The blocks below share this value and the Completed list. The first three must complete
    // nothing, so the last block sees only its own lines.
    OnThirdWith(QStringLiteral("Y"));
    {
        // The form's record browses: nothing is asked.
        Head->Post();
        TKvxScriptedBoxes boxes(true);
        Nota->AutoCompleteColls(Nota);
        EXPECT_TRUE(boxes.Shown.empty());
        // Puts the header back into edit; otherwise the following blocks would be refused for this
        // reason and not for their own.
        Head->Edit();
    }
    {
        bool asked = false;
        // This veto comes before the question, so the handler must have been called while no box
        // is shown.
        LookupGrid->CanStartAutocomplete = [&](QObject *, bool &canModify) {
            asked = true;
            canModify = false;
        };
        TKvxScriptedBoxes boxes(true);
        Nota->AutoCompleteColls(Nota);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(boxes.Shown.empty());
        // Removed again, or it would also refuse the two runs below.
        LookupGrid->CanStartAutocomplete = nullptr;
    }
    {
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrNo);
        Nota->AutoCompleteColls(Nota);
        EXPECT_EQ(boxes.Shown.size(), 1u);
        EXPECT_TRUE(Completed.isEmpty()) << "No stops";
    }
    {
        // A refusal for a single record skips it without ending the run: 4 is passed over and 5 is
        // still completed.
        LookupGrid->OnCheckAutoCompleteCol = [this](QObject *, bool &canModify) {
            canModify = Lines->RecNo() != 4;
        };
        Lines->SetRecNo(3);
        TKvxScriptedBoxes boxes(true);
        boxes.Answer(mrYes);
        Nota->AutoCompleteColls(Nota);
        EXPECT_EQ(Completed, (QList<int>{3, 5})) << "the refused record is skipped";
        EXPECT_EQ(Notes(), (QStringList{"N1", "N2", "Y", "N4", "Y"}));
    }
}

TEST_F(KvxDBColumnAutoCompleteTest, OnlyTheSelectedRowsAreCompleted)
{
    // The grid's own multi-selection, on the ID field, picks lines 5 and 2 in that order.
    LookupGrid->SetMultiSelectField(0);
    // Picked in descending order on purpose, so completing in selection order can be told from
    // completing in table order.
    for (const int id : {5, 2}) {
        ASSERT_TRUE(Lines->Locate(QStringLiteral("ID"), id));
        LookupGrid->AddRowSelected(LinesSource);
    }
    OnThirdWith(QStringLiteral("Z"));
    TKvxScriptedBoxes boxes(true);
    boxes.Answer(mrYes);
    Nota->AutoCompleteColls(Nota);
    EXPECT_EQ(Completed, (QList<int>{5, 2}));
    EXPECT_EQ(Notes(), (QStringList{"N1", "Z", "Z", "N4", "Z"}))
        << "the third line was posted with its own value";
}

TEST_F(KvxDBColumnAutoCompleteTest, TheQuestionShowsTheLookupTextOfAKeyColumn)
{
    UseMemTable();
    // The key column's cell value is copied; the question names its display text.
    Column->SetLookupSource(NamesSource);
    Column->SetIsAutoComplete(true);
    Lines->SetRecNo(2);
    Lines->Edit();
    CodField()->SetAsLargeInt(Code32);
    // Posted beforehand, so the value to copy is already stored when completion starts.
    Lines->Post();
    TKvxScriptedBoxes boxes(true);
    boxes.Answer(mrYes);
    Column->AutoCompleteColls(Column);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains(QStringLiteral("Peste 2^32")));
    QList<qint64> codes;
    for (Lines->First(); !Lines->Eof(); Lines->Next())
        codes << CodField()->AsLargeInt();
    EXPECT_EQ(codes, (QList<qint64>{1, Code32, Code32, Code32, Code32}));
}

// --- Views on the PostgreSQL fixture
// ---------------------------------------------------------------

namespace {

class KvxDBColumnLookupPgTest : public KvxDBTablePgTest
{
protected:
    void SetUp() override
    {
        KvxDBTablePgTest::SetUp();
        // A skip in the base set-up only leaves that function, so this one has to stop by itself
        // before using the connection.
        if (IsSkipped())
            return;
        g_UseRights = false;
        // Choose is copied when the fake form is created, so a test must set it before its first
        // Edit and afterwards change it on the form itself.
        Searches = std::make_unique<TFakeSearchFormScope>([this](TFakeSearchForm &form) {
            Search = &form;
            form.Choose = Choose;
        });
        Info = std::make_unique<TKvxDBDataViewInfo>(nullptr);
        Info->SetName(QStringLiteral("Nview"));
        Info->SetSQLConnection(Connection);
        Info->SetViewMode(vmTable);
        Info->SetSQLText(QStringLiteral("nview64"));
        // The view is held by this fixture, while Props is a plain pointer obtained from it and
        // must not be used after the view is reset.
        View.reset(Info->GetView(1));
        Props = GetDataViewProps(View.get());
        DataConnection = std::make_unique<TKvxDBDataConnection>(nullptr);
        DataConnection->SetDataSet(View.get());

        Form = std::make_unique<TForm>(nullptr);
        Lines = new TMemTable(Form.get());
        Lines->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        Lines->FieldDefs().Add(QStringLiteral("COD"), ftLargeint);
        Lines->CreateDataSet();
        Lines->AppendRecord({1, 3});
        Lines->AppendRecord({2, 12});
        LinesSource = new TDataSource(Form.get());
        LinesSource->SetDataSet(Lines);
        Grid = new TKvxDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 200);
        Grid->SetDataSource(LinesSource);
        Column = Grid->AddColumn(QStringLiteral("COD"));
        Column->SetButtonStyle(cbsLookupOnly);
        Column->SetLookupField(QStringLiteral("cod"));
        Column->SetLookupDisplay(QStringLiteral("denumire"));
        Column->SetLookupSource(DataConnection.get());
    }
    void TearDown() override
    {
        // Users go before what they use: the form with its grid and column first, then the
        // connection, the view and the view's description.
        Searches.reset();
        Form.reset();
        DataConnection.reset();
        View.reset();
        Info.reset();
        g_UseRights = true;
        KvxDBTablePgTest::TearDown();
    }

    std::unique_ptr<TKvxDBDataViewInfo> Info;
    std::unique_ptr<TDataSet> View;
    TKvxDBDataViewProps *Props = nullptr;
    std::unique_ptr<TKvxDBDataConnection> DataConnection;
    std::unique_ptr<TForm> Form;
    TMemTable *Lines = nullptr;
    TDataSource *LinesSource = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxDBColumn *Column = nullptr;
    std::unique_ptr<TFakeSearchFormScope> Searches;
    // Becomes null if the form is deleted, so a test can check that a search form was made and
    // still exists before reading it.
    QPointer<TFakeSearchForm> Search;
    std::function<void(TKvxDBDataViewProps &)> Choose;
};

} // namespace

TEST_F(KvxDBColumnLookupPgTest, ViewTextsAndTheCacheOfDrawing)
{
    if (IsSkipped())
        return;
    ASSERT_TRUE(View->Active());
    EXPECT_EQ(Column->GetLookupText(Code32), QStringLiteral("Peste 2^32"));
    // Unlike the in-memory names, the view has a row for key 7, so 8 serves as the missing key
    // here.
    EXPECT_EQ(Column->GetLookupText(7), QStringLiteral("Sapte"));
    EXPECT_EQ(Column->GetLookupText(8), QStringLiteral("Cod inexistent: 8"));
    EXPECT_TRUE(Column->KeyNotFound());
    EXPECT_EQ(Column->GetLookupText(0), QStringLiteral("?"));

    TReadCounter reads(View->FieldByName(QStringLiteral("denumire")));
    TField *cod = Lines->FieldByName(QStringLiteral("COD"));
    for (int pass = 0; pass < 2; ++pass)
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            Column->CachedLookupText(cod);
    // Two lines with different keys, visited in two passes, make four requests but only two reads.
    EXPECT_EQ(reads.Reads, 2) << "each key once";
    Column->SetLookupField(QStringLiteral("grupa"));
    Column->SetLookupField(QStringLiteral("cod"));
    Lines->First();
    EXPECT_EQ(Column->CachedLookupText(cod), QStringLiteral("Trei"));
    // Only the current line was asked for again after the clearing, which adds one read to the
    // earlier two.
    EXPECT_EQ(reads.Reads, 3);
}

TEST_F(KvxDBColumnLookupPgTest, EditInAViewWritesTheChosenKeyWhole)
{
    if (IsSkipped())
        return;
    // Plays the user's choice by moving the view to the wide key; the column then takes the key
    // from there.
    Choose = [](TKvxDBDataViewProps &view) { view.SetToPos(QChar(13), Code32); };
    Lines->SetRecNo(2);
    Column->Edit();
    ASSERT_TRUE(Search);
    // The search is opened with the key of the line being edited, 12 on the second line.
    EXPECT_EQ(Search->SearchInitCode(), 12);
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("COD"))->AsLargeInt(), Code32);
    EXPECT_EQ(Column->KeyValue(), Code32);
    EXPECT_EQ(Column->LookupText(), QStringLiteral("Peste 2^32"));
    Lines->Post();

    // A cancelled search writes nothing.
    Search->Choose = [](TKvxDBDataViewProps &view) { view.SetToPos(QChar(13), 3); };
    // The view has still been moved to 3, so a column that ignored the cancel result would write 3
    // over the wide key.
    Search->Result = mrCancel;
    Column->Edit();
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("COD"))->AsLargeInt(), Code32);
    Lines->Cancel();
}

TEST_F(KvxDBColumnLookupPgTest, MultipleSelectionWritesEachChosenRecordThroughAfterChoose)
{
    if (IsSkipped())
        return;
    QList<qint64> passedOn;
    // Reads the line's field instead of the view, so the list shows that each key was already
    // written when the view's own handler was called.
    Props->AfterChoose = [&](QObject *) {
        passedOn << Lines->FieldByName(QStringLiteral("COD"))->AsLargeInt();
    };
    Props->SetMultiSelect(true);
    Choose = [](TKvxDBDataViewProps &view) {
        for (const qint64 code : {qint64(3), Code31}) {
            view.SetToPos(QChar(13), code);
            // Reports a record chosen while the search is still open. The final position below is
            // not reported this way, yet must still arrive as the third entry.
            view.AfterChoose(view.View());
        }
        view.SetToPos(QChar(13), Code32);
    };
    Lines->First();
    Column->Edit();
    EXPECT_EQ(passedOn, (QList<qint64>{3, Code31, Code32}))
        << "each chosen record, then the one the search ended on";
    // All the choices go into the same line one after another, so the last one remains.
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("COD"))->AsLargeInt(), Code32);
    ASSERT_TRUE(Props->AfterChoose);
    // Emptied so that the single call below is counted by itself, which shows that the handler set
    // by the test is in place again after Edit.
    passedOn.clear();
    Props->AfterChoose(View.get());
    EXPECT_EQ(passedOn.size(), 1) << "the view's own handler is back";
    Lines->Cancel();
}
