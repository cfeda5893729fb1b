// The grid's multi-selection: values of 64 bits, deleting the selected rows, the FMTBcd
// switch, and the selection file "Clona.dat" saved and appended back, also when it is damaged.

#include "KvxDBGridFixture.h"

#include "framework/base/KvxCtrl32Global.h"
#include "platform/db/Bcd.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The low 32 bits of 2^32 + 1 = 4294967297 are 1, and 2^31 + 1 = 2147483649 would turn into
// -2147483647 in a signed 32-bit value; a cut code would therefore be taken for another one.
constexpr qint64 Two32Plus1 = (qint64(1) << 32) + 1;
constexpr qint64 Two31Plus1 = (qint64(1) << 31) + 1;

// A table keyed by 64-bit codes beside the fixture's grid.
class KvxDBGridSelectionTest : public KvxDBGridTest
{
protected:
    void SetUp() override
    {
        KvxDBGridTest::SetUp();
        SavedConfigFolder = ConfigFolder;
        // The selection file is placed by this global, so each test is pointed at its own
        // temporary folder and starts without a Clona.dat. TearDown must put the old folder back,
        // as the global outlives the test.
        ConfigFolder = Folder.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        ConfigFolder = SavedConfigFolder;
        KvxDBGridTest::TearDown();
    }
    // Cod (64 bits) and Name, one row per code, the grid on it with multi-selection on Cod.
    TMemTable *CodeTable(const std::vector<qint64> &codes)
    {
        // Owned by the form, so a second call in one test makes another table and moves the shared
        // source over to it.
        auto *table = new TMemTable(Form.get());
        table->FieldDefs().Add(QStringLiteral("Cod"), ftLargeint);
        table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        table->CreateDataSet();
        for (const qint64 code : codes)
            table->AppendRecord({code, QStringLiteral("R%1").arg(code)});
        table->First();
        Source->SetDataSet(table);
        Grid->SetDataSource(Source);
        Grid->SetMultiSelectField(0);
        return table;
    }
    // Walks to the end, so the table no longer stands on its former row afterwards.
    static std::vector<qint64> Codes(TDataSet *table)
    {
        std::vector<qint64> codes;
        table->First();
        for (; !table->Eof(); table->Next())
            codes.push_back(table->FieldByName(QStringLiteral("Cod"))->AsLargeInt());
        return codes;
    }
    static void SelectCode(TKvxDBCustomGrid *grid, TDataSet *table, qint64 code)
    {
        // AddRowSelected takes the current row, so the code is located first. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(table->Locate(QStringLiteral("Cod"), QVariant::fromValue(code)));
        grid->AddRowSelected(grid->DataSource());
    }

    QTemporaryDir Folder;
    QString SavedConfigFolder;
};

} // namespace

TEST_F(KvxDBGridSelectionTest, CodesAboveThirtyTwoBitsStayApart)
{
    TMemTable *table = CodeTable({1, Two32Plus1, Two31Plus1, 7});
    SelectCode(Grid, table, Two32Plus1);
    ASSERT_EQ(Grid->MultiSelectCount(), 1);
    EXPECT_EQ(Grid->MultiSelectColl()->front(), Two32Plus1);

    table->First(); // code 1 shares the low 32 bits of 2^32 + 1
    EXPECT_FALSE(Grid->FindRowSelected());
    EXPECT_FALSE(Grid->SelectieValida());

    SelectCode(Grid, table, Two31Plus1);
    EXPECT_TRUE(Grid->FindRowSelected()) << "2^31 + 1 is found as it was stored";

    Grid->DeleteSelectedRecords();
    // Row 1 must survive: a comparison of the low 32 bits would delete it along with 2^32 + 1.
    EXPECT_EQ(Codes(table), (std::vector<qint64>{1, 7}));
    EXPECT_EQ(Grid->MultiSelectCount(), 0);
}

TEST_F(KvxDBGridSelectionTest, SelectionOperationsAndCount)
{
    TMemTable *table = CodeTable({10, 20, 30});
    EXPECT_TRUE(Grid->SelectieValida()) << "an empty selection lets every row through";
    // On an unselected row InvertRowSelected adds, so the AddRowSelected after it finds the code
    // there and the count stays 1.
    Grid->InvertRowSelected(Source);
    Grid->AddRowSelected(Source); // already there
    EXPECT_EQ(Grid->MultiSelectCount(), 1);
    EXPECT_TRUE(Grid->SelectieValida());
    table->Next();
    EXPECT_FALSE(Grid->SelectieValida());
    // Row 20 goes in and out again and the second removal finds nothing, which leaves the code 10
    // from before: 1 + 1 - 1 = 1.
    Grid->InvertRowSelected(Source);
    Grid->DelRowSelected(Source);
    Grid->DelRowSelected(Source); // not there any more
    EXPECT_EQ(Grid->MultiSelectCount(), 1);

    // Field -1 switches multi-selection off: the collection is gone, not just empty, and the row
    // counts as valid again.
    Grid->SetMultiSelectField(-1);
    EXPECT_EQ(Grid->MultiSelectColl(), nullptr);
    EXPECT_EQ(Grid->MultiSelectCount(), 0);
    EXPECT_TRUE(Grid->SelectieValida());
}

TEST_F(KvxDBGridSelectionTest, DeletingThreeSelectedRowsThroughTheDatasetOrTheEvent)
{
    for (const bool withEvent : {false, true}) {
        TMemTable *table = CodeTable({1, 2, 3, 4, 5});
        // 4 and 5 are neighbours at the end: deleting 4 brings 5 under the cursor, and it must
        // still be taken in its turn.
        for (const qint64 code : {2, 4, 5})
            SelectCode(Grid, table, code);
        std::vector<qint64> asked;
        if (withEvent)
            Grid->OnDeleteSelected = [&] {
                // The event replaces the deletion. The grid only makes each selected row current
                // and calls it, so the codes are seen in turn and all five records stay.
                asked.push_back(table->FieldByName(QStringLiteral("Cod"))->AsLargeInt());
            };
        else
            Grid->OnDeleteSelected = nullptr;
        Grid->DeleteSelectedRecords();
        EXPECT_EQ(Grid->MultiSelectCount(), 0);
        if (withEvent) {
            EXPECT_EQ(asked, (std::vector<qint64>{2, 4, 5}));
            EXPECT_EQ(table->RecordCount(), 5);
        } else {
            EXPECT_EQ(Codes(table), (std::vector<qint64>{1, 3}));
        }
    }
}

TEST_F(KvxDBGridSelectionTest, WithoutASelectionTheCurrentRowGoesAndAnEditIsPostedFirst)
{
    TMemTable *table = CodeTable({1, 2, 3});
    table->Next();
    table->Edit();
    table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    Grid->DeleteSelectedRecords();
    EXPECT_EQ(Codes(table), (std::vector<qint64>{1, 3}));
}

TEST_F(KvxDBGridSelectionTest, AFirstFMTBcdFieldSwitchesMultiSelectionOnOnce)
{
    auto *table = new TMemTable(Form.get());
    table->FieldDefs().Add(QStringLiteral("Cod"), ftFMTBcd, 0).Precision = 18;
    table->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    table->CreateDataSet();
    Grid->SetMultiSelectField(-1);
    EXPECT_EQ(Grid->MultiSelectField(), -1) << "no link yet: not tested";
    Source->SetDataSet(table);
    Grid->SetDataSource(Source);
    EXPECT_EQ(Grid->MultiSelectField(), 0);
    ASSERT_NE(Grid->MultiSelectColl(), nullptr);

    Grid->SetMultiSelectField(-1);
    EXPECT_EQ(Grid->MultiSelectField(), -1) << "asked once only";

    // A first field of another type leaves it off.
    auto *people = new TDataSource(Form.get());
    people->SetDataSet(Table);
    // A new grid, because the first has already used up its single test of the first field.
    auto *other = new TTestKvxDBGrid(Form.get());
    other->SetDataSource(people);
    EXPECT_EQ(other->MultiSelectField(), -1);
}

TEST_F(KvxDBGridSelectionTest, SavedRowsAreAppendedBackAsNewRecords)
{
    TMemTable *table = CodeTable({1, 2, 3, 4});
    Grid->LoadSelectedFromDataset();
    EXPECT_EQ(table->RecordCount(), 4) << "no file: nothing";
    Grid->SaveSelectedToDataset();
    EXPECT_FALSE(QFile::exists(Grid->SelectionFileName())) << "nothing selected: no file";

    for (const qint64 code : {1, 3, 4})
        SelectCode(Grid, table, code);
    Grid->SaveSelectedToDataset();
    ASSERT_TRUE(QFile::exists(Folder.filePath(QStringLiteral("Clona.dat"))));
    EXPECT_EQ(table->RecNo(), 4) << "the dataset stays on its last record";

    // Stand on record 2, which was not saved: its name occurs once even after loading, so Locate
    // below can only find the original, and RecNo 2 shows it was not overwritten.
    table->First();
    table->Next();
    const QVariant before = table->FieldByName(QStringLiteral("Name"))->AsVariant();
    Grid->LoadSelectedFromDataset();
    EXPECT_EQ(Codes(table), (std::vector<qint64>{1, 2, 3, 4, 1, 3, 4}));
    ASSERT_TRUE(table->Locate(QStringLiteral("Name"), before));
    EXPECT_EQ(table->RecNo(), 2) << "the former current record is unchanged";
}

TEST_F(KvxDBGridSelectionTest, AFileOfOtherFieldsAppendsNothing)
{
    TMemTable foreign(nullptr);
    foreign.FieldDefs().Add(QStringLiteral("Other"), ftInteger);
    foreign.CreateDataSet();
    foreign.AppendRecord({5});
    // A readable file under the selection's name, with no field in common with Cod and Name: it
    // must add no records, not even blank ones.
    foreign.SaveToFile(Grid->SelectionFileName());
    TMemTable *table = CodeTable({1, 2});
    Grid->LoadSelectedFromDataset();
    EXPECT_EQ(table->RecordCount(), 2);
}

TEST_F(KvxDBGridSelectionTest, ADamagedFileIsReportedAndLeavesTheDatasetAsItWas)
{
    TMemTable *table = CodeTable({1, 2, 3});
    SelectCode(Grid, table, 2);
    Grid->SaveSelectedToDataset();
    QFile file(Grid->SelectionFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Real contents, so that the first damaged case begins correctly and breaks off halfway.
    const QByteArray whole = file.readAll();
    file.close();

    const QByteArray damaged[] = {whole.left(whole.size() / 2), QByteArray("not a table"),
                                  QByteArray()};
    for (const QByteArray &bytes : damaged) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        table->Locate(QStringLiteral("Cod"), 3);
        table->Edit();
        table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("pending"));
        EXPECT_ANY_THROW(Grid->LoadSelectedFromDataset());
        EXPECT_EQ(table->RecordCount(), 3);
        // Appending would first have to end the pending edit, so dsEdit shows that the file is
        // read and found bad before the first append.
        EXPECT_EQ(table->State(), dsEdit) << "the pending edit is not even cancelled";
        table->Cancel();
    }
}
