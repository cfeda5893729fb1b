/*
 * Checks the rules that design tables and their files rest on: which properties a kind of control
 * has, the bitmap of applied fields, tree paths, line lists, and saving and loading. The plain
 * functions are compared with literal values, including indexes outside their tables. The file
 * tests append records to a memory table, post them, save it into a temporary folder and load the
 * file into a second table. LoadDesignFile and LoadDesignBytes raise on bad data, while
 * ReadDesignFile returns false and traces it; either way the table ends as an empty design. Trace
 * lines are caught through a global listener, so a TracedLines object has to exist around the call
 * being checked.
 */
#include "framework/data/DesignFiles.h"
#include "framework/data/KvxHolder.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Trace lines while a test runs.
class TracedLines
{
public:
    TracedLines()
    {
        g_TraceListener = std::make_unique<TTraceListener>();
        // The listener keeps a pointer to this object, so the object must stay in place while it
        // is installed. The destructor removes the listener before Lines goes.
        g_TraceListener->OnTrace = [this](QObject *, const QString &text) { Lines << text; };
    }
    // The global is left empty, not set back to an earlier listener, so two of these objects must
    // not overlap.
    ~TracedLines() { g_TraceListener.reset(); }
    QStringList Lines;
};

// The field is given by its position. The df constants are the column positions of a design table,
// so this also works on a loaded file.
QString Text(const TDataSet &table, int field)
{
    return table.Fields().Fields(field)->AsString();
}

int Number(const TDataSet &table, int field)
{
    return table.Fields().Fields(field)->AsInteger();
}

// A table built like a design table from a list of (name, type, size).
void MakeTable(TMemTable &table, const std::vector<TDesignFieldDef> &fields)
{
    for (const TDesignFieldDef &field : fields)
        table.FieldDefs().Add(QString::fromLatin1(field.Name), field.DataType, field.Size);
    // The definitions have to be complete at this point, because the data set is created from
    // them.
    table.CreateDataSet();
}

std::vector<TDesignFieldDef> DesignFields()
{
    // Returns a copy, so a test can change single definitions without touching the constant table.
    return {DesignFieldTable.begin(), DesignFieldTable.end()};
}

} // namespace

// --- Constant tables -------------------------------------------------------------------------

TEST(DesignTables, EachKindHasItsPropertiesAndNoIndexLeavesTheTables)
{
    // The number of design properties of each kind 0 to 26.
    const int counts[DesignKindCount] = {0,  9,  10, 13, 9,  11, 12, 12, 11, 11, 15, 15, 14, 14,
                                         10, 13, 9,  11, 10, 11, 9,  11, 7,  7,  9,  1,  5};
    for (int tip = 0; tip < DesignKindCount; ++tip) {
        int count = 0;
        // Runs two past the last field, so a property reported for an index outside the table
        // would make the count wrong.
        for (int field = 0; field < DesignFieldCount + 2; ++field)
            count += DesignFieldApplies(tip, field) ? 1 : 0;
        EXPECT_EQ(count, counts[tip]) << "kind " << tip;
    }
    struct Cell
    {
        int Tip, Field;
        bool Applies;
    };
    // Single cells, as the counts above would not notice two properties exchanged within a kind.
    // Kind 22, for example, has dfColorSec but not dfColor. The later rows hold identity fields
    // and indexes outside the table, which never apply.
    const Cell cells[] = {
        {1, dfCaption, true},   {1, dfTranslateValue, false}, {3, dfValues, true},
        {10, dfValues, true},   {11, dfValues, false},        {16, dfAlign, false},
        {22, dfColorSec, true}, {22, dfColor, false},         {25, dfCaption, true},
        {26, dfAlign, true},    {26, dfVisible, false},       {6, dfTipBulina, true},
        {1, dfName, false},     {1, dfNull, false},           {1, 30, false},
        {-1, dfCaption, false}, {27, dfCaption, false},       {1000, dfAlign, false},
    };
    for (const Cell &cell : cells)
        EXPECT_EQ(DesignFieldApplies(cell.Tip, cell.Field), cell.Applies)
            << cell.Tip << "/" << cell.Field;

    EXPECT_EQ(DesignKindClass(0), QStringLiteral("TKvxForm"));
    EXPECT_EQ(DesignKindClass(25), QStringLiteral("TKvxTabSheet"));
    EXPECT_EQ(DesignKindClass(26), QStringLiteral("TKvxNetscapeToolbar"));
    // The kinds run from 0 to 26. Values just outside, far outside and at the lowest int must be
    // turned down before they index a table.
    for (int tip : {-1, 27, 99999999, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(IsDesignKind(tip));
        EXPECT_TRUE(DesignKindClass(tip).isEmpty()) << tip;
    }
    // Kinds 1, 22 and 25 are the containers. Kind 0, the form itself, does not count as one.
    for (int tip = 0; tip < DesignKindCount; ++tip)
        EXPECT_EQ(IsDesignContainerKind(tip), tip == 1 || tip == 22 || tip == 25);
}

TEST(DesignTables, CaptionsAndLookupSources)
{
    // Two different answers for fields without a caption of their own: "?" for dfNull and
    // dfParentOrig, an empty text for dfTree and unknown numbers. Number 30 has a caption although
    // it is not a property of kind 1.
    const std::pair<int, const char *> captions[] = {
        {dfName, "Name"},
        {dfNull, "?"},
        {dfParentOrig, "?"},
        {dfCaption, "Caption"},
        {dfColorSec, "MiddleColor"},
        {dfTranslateValue, "IsBold"},
        {dfInvertDSState, "InvertDSState"},
        {30, "ActionID"},
        {dfTree, ""},
        {31, ""},
        {-5, ""},
    };
    for (const auto &[field, caption] : captions)
        EXPECT_EQ(DesignFieldCaption(field), QString::fromLatin1(caption)) << field;

    // A name written in lower case is found as well. An unknown, incomplete or empty name gives 0,
    // which is no source number.
    EXPECT_EQ(LookupSourceNumber(QStringLiteral("dcagenda")), 5);
    EXPECT_EQ(LookupSourceNumber(QStringLiteral("DcClasePart")), 20);
    EXPECT_EQ(LookupSourceNumber(QStringLiteral("DcNArtObj")), 1);
    EXPECT_EQ(LookupSourceNumber(QStringLiteral("Dc")), 0);
    EXPECT_EQ(LookupSourceNumber(QString()), 0);
    EXPECT_EQ(LookupSourceKeyField(16), QStringLiteral("CODLOCATIE"));
    EXPECT_EQ(LookupSourceDisplay(16), QStringLiteral("Dennumire"));
    // A source can display several fields, separated by semicolons.
    EXPECT_EQ(LookupSourceDisplay(4), QStringLiteral("NrDoc;Datadoc"));
    EXPECT_EQ(LookupSourceKeyField(13), QStringLiteral("CodPers"));
    // The sources are numbered 1 to 20, so these are the two neighbours of that range and a
    // negative number.
    for (int number : {0, 21, -1}) {
        EXPECT_TRUE(LookupSourceName(number).isEmpty());
        EXPECT_TRUE(LookupSourceKeyField(number).isEmpty());
        EXPECT_TRUE(LookupSourceDisplay(number).isEmpty());
    }
}

// --- Bitmap ----------------------------------------------------------------------------------

TEST(DesignBitmap, BitsBelongToFieldsAndApplyOnlyWhereTheKindAllows)
{
    // A field has one bit of its own, while dfName and numbers outside the table have none. A
    // result of 0 therefore means that the field cannot be marked.
    EXPECT_EQ(DesignFieldBit(dfCaption), 4);
    EXPECT_EQ(DesignFieldBit(dfLeft), 1 << 12);
    EXPECT_EQ(DesignFieldBit(dfInvertDSState), 1 << 24);
    EXPECT_EQ(DesignFieldBit(dfName), 0);
    EXPECT_EQ(DesignFieldBit(30), 0);

    // A form control's record applies only what its bits say.
    qint32 bitmap = 0;
    for (int field = 0; field < DesignFieldCount; ++field)
        EXPECT_FALSE(DesignFieldApplied(bitmap, 1, field));
    // Without a third argument the bit is set; passing false clears it again, as done below.
    SetDesignFieldPresent(bitmap, dfLeft);
    EXPECT_EQ(bitmap, 1 << 12);
    EXPECT_TRUE(DesignFieldApplied(bitmap, 1, dfLeft));
    EXPECT_FALSE(DesignFieldApplied(bitmap, 1, dfTop));
    SetDesignFieldPresent(bitmap, dfLeft, false);
    EXPECT_EQ(bitmap, 0);

    // An added control's record applies what its kind allows, never more.
    for (int tip = -1; tip <= DesignKindCount; ++tip)
        for (int field = 0; field < DesignFieldCount; ++field)
            EXPECT_EQ(DesignFieldApplied(DesignAllFieldsPresent, tip, field),
                      DesignFieldApplies(tip, field));
}

TEST(DesignBitmap, ASavedRecordGainsTheBitsOfChangedValues)
{
    QVariantList before, now;
    for (int field = 0; field < DesignFieldCount; ++field) {
        // Both lists hold one value per field, in field order, as the comparison goes by position.
        before << QVariant(field);
        now << QVariant(field);
    }
    EXPECT_EQ(DesignSavedBitmap(0, before, now), 0) << "nothing changed: the record is dropped";
    // A bit that is already set stays, even when the value has not changed since.
    EXPECT_EQ(DesignSavedBitmap(DesignFieldBit(dfColor), before, now), DesignFieldBit(dfColor));
    now[dfTop] = 99;
    // An invalid variant differs from the old value, so it counts as a change and not as nothing
    // to compare.
    now[dfItems] = QVariant();
    now[dfName] = QStringLiteral("Other"); // identity fields never count
    // The old bit of dfColor is joined with the bits of the two changed properties. The new name
    // adds nothing.
    EXPECT_EQ(DesignSavedBitmap(DesignFieldBit(dfColor), before, now),
              DesignFieldBit(dfColor) | DesignFieldBit(dfTop) | DesignFieldBit(dfItems));
    // 0x01FFFFFC has bits 2 to 24 set, one for each field that owns a bit. Too short a list must
    // mark them all and not be read past its end.
    EXPECT_EQ(DesignSavedBitmap(0, before, QVariantList()), 0x01FFFFFC)
        << "a missing value is a changed one";
}

// --- Tree path and line lists ------------------------------------------------------------------

TEST(DesignTreePath, ChildrenExtendTheirParentsPath)
{
    // The child's position is added as two digits, so sorting paths as text keeps siblings in
    // order: 02 comes before 11, where 2 would come after it.
    EXPECT_EQ(DesignTreePath(QString::fromLatin1(DesignRootPath), 0), QStringLiteral("0.00"));
    EXPECT_EQ(DesignTreePath(QStringLiteral("0"), 3), QStringLiteral("0.03"));
    EXPECT_EQ(DesignTreePath(QStringLiteral("0.03"), 0), QStringLiteral("0.03.00"));
    EXPECT_EQ(DesignTreePath(QStringLiteral("0.01.02"), 11), QStringLiteral("0.01.02.11"));
}

TEST(DesignLines, ListsTravelWithAtSigns)
{
    EXPECT_EQ(DesignJoinLines(QStringLiteral("unu\r\ndoi\r\ntrei")),
              QStringLiteral("unu@doi@trei"));
    // A CR LF pair counts as one break, a lone CR or LF as one too. A break at the end is kept as
    // a closing '@', so the text gives "a@b@c@".
    EXPECT_EQ(DesignJoinLines(QStringLiteral("a\nb\rc\r\n")), QStringLiteral("a@b@c@"));
    EXPECT_EQ(DesignJoinLines(QString()), QString());
    // Splitting writes CR LF whatever the breaks were before joining, so a list with plain LF
    // comes back with CR LF.
    EXPECT_EQ(DesignSplitLines(QStringLiteral("unu@doi@trei")),
              QStringLiteral("unu\r\ndoi\r\ntrei"));
    EXPECT_EQ(DesignSplitLines(QStringLiteral("unu@doi@trei")).split(QStringLiteral("\r\n")).size(),
              3);
}

// --- Tables and files --------------------------------------------------------------------------

class DesignFiles : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return Folder.filePath(name); }
    // Saves table under name and returns the file's path.
    QString Save(const TMemTable &table, const QString &name)
    {
        // Saving twice under one name replaces the first file, which the last test relies on.
        const QString path = Path(name);
        SaveDesignFile(table, path);
        return path;
    }
    // The folder and its files are removed with the fixture, so no test sees the files of another.
    QTemporaryDir Folder;
};

TEST_F(DesignFiles, AnEmptyDesignTableHasTheFieldsAndTheTwoIndexes)
{
    TMemTable table(nullptr);
    // The table starts open with a foreign field, to show that MakeDesignTable replaces the
    // definitions and does not add to them.
    table.FieldDefs().Add(QStringLiteral("Other"), ftInteger);
    table.CreateDataSet();
    MakeDesignTable(table);
    ASSERT_TRUE(table.Active());
    EXPECT_TRUE(HasDesignLayout(table));
    EXPECT_EQ(table.IndexName(), QStringLiteral("TreeTip"));
    ASSERT_EQ(table.IndexDefs().Count(), 2);
    EXPECT_TRUE(table.IndexDefs().Find(QStringLiteral("NameTip")));
    EXPECT_EQ(table.Fields().Fields(dfTree)->Size(), 255);
    // The caption and both lists are memos, so they are not cut at a fixed length. The test with
    // 40 items depends on this.
    EXPECT_EQ(table.Fields().Fields(dfCaption)->DataType(), ftMemo);
    EXPECT_EQ(table.Fields().Fields(dfItems)->DataType(), ftMemo);
    EXPECT_EQ(table.Fields().Fields(dfValues)->DataType(), ftMemo);

    // Appending leaves the record open, so that the caller can fill in more fields before posting
    // it. The second argument says whether the control was added by the design. The record with
    // the later path goes in first, which lets the walk below prove the index order.
    AppendDesignRecord(table, true, 14, QStringLiteral("0.01"), QStringLiteral("KXQ_Radio"),
                       QStringLiteral("Panel1"));
    table.Post();
    AppendDesignRecord(table, false, 1, QStringLiteral("0.00"), QStringLiteral("Panel1"),
                       QString());
    table.Post();
    table.First();
    EXPECT_EQ(Text(table, dfName), QStringLiteral("Panel1")) << "TreeTip order";
    // dfNull holds the bitmap. A form control's record starts at 0 and applies nothing yet, while
    // an added control's record starts with all fields present.
    EXPECT_EQ(Number(table, dfNull), 0);
    table.Next();
    EXPECT_EQ(Number(table, dfNull), DesignAllFieldsPresent);
    EXPECT_EQ(Number(table, dfCustom), 1);

    // The name is compared without regard to case, but the kind has to match too: the same name
    // with kind 15 is not found.
    EXPECT_TRUE(LocateDesignRecord(table, QStringLiteral("kxq_RADIO"), 14));
    EXPECT_EQ(Text(table, dfName), QStringLiteral("KXQ_Radio"));
    EXPECT_FALSE(LocateDesignRecord(table, QStringLiteral("KXQ_Radio"), 15));
    // The search must leave TreeTip as the current index, otherwise a later walk would no longer
    // meet containers before their contents.
    EXPECT_EQ(table.IndexName(), QStringLiteral("TreeTip"));

    EXPECT_EQ(DesignFileNameAll(QStringLiteral("/cfg/"), QStringLiteral("FrmDoc_3")),
              QStringLiteral("/cfg/FrmDoc_3_All.fds"));
    EXPECT_EQ(DesignFileNameCompany(QString(), QStringLiteral("FrmDoc"), QStringLiteral("KX")),
              QStringLiteral("FrmDoc_KX.fds"));
}

// A radio group of 40 items with a long caption: the lists and the caption come back whole,
// with their line breaks.
TEST_F(DesignFiles, LongListsAndCaptionsRoundTripWhole)
{
    QStringList items, values;
    for (int i = 1; i <= 40; ++i) {
        items << QStringLiteral("Optiunea numarul %1").arg(i);
        values << QString::number(i * 10);
    }
    // 300 characters are more than a 255 character string field could hold.
    const QString caption = QString(300, QLatin1Char('c'));
    auto table = NewDesignTable();
    AppendDesignRecord(*table, true, 15, QStringLiteral("0.00"), QStringLiteral("KXQ_Radio1"),
                       QStringLiteral("KvxDBEditForm1"));
    table->Fields().Fields(dfCaption)->SetAsString(caption);
    // The items are joined from CR LF and the values from LF. Both come back with CR LF, so the
    // checks below split the two in the same way.
    table->Fields().Fields(dfItems)->SetAsString(
        DesignJoinLines(items.join(QStringLiteral("\r\n"))));
    table->Fields().Fields(dfValues)->SetAsString(
        DesignJoinLines(values.join(QStringLiteral("\n"))));
    table->Post();
    const QString path = Save(*table, QStringLiteral("Frm_KX.fds"));

    TMemTable loaded(nullptr);
    ASSERT_TRUE(ReadDesignFile(loaded, path));
    ASSERT_EQ(loaded.RecordCount(), 1);
    loaded.First();
    EXPECT_EQ(Text(loaded, dfCaption), caption);
    EXPECT_EQ(DesignSplitLines(Text(loaded, dfItems)).split(QStringLiteral("\r\n")), items);
    EXPECT_EQ(DesignSplitLines(Text(loaded, dfValues)).split(QStringLiteral("\r\n")), values);
}

// Records of a control 12 levels deep and of its parents, stored deepest first, come back
// containers first, and every path is whole.
TEST_F(DesignFiles, DeepPathsOrderContainersBeforeTheirContents)
{
    QStringList paths{QStringLiteral("0")};
    for (int level = 1; level <= 12; ++level)
        paths << DesignTreePath(paths.last(), level % 3);
    auto table = NewDesignTable();
    // Records go in from the deepest to the form, so the order of storing is the reverse of the
    // one expected after loading.
    for (int level = 12; level >= 0; --level) {
        AppendDesignRecord(*table, true, level == 0 ? 0 : 1, paths[level],
                           QStringLiteral("P%1").arg(level), QStringLiteral("P%1").arg(level - 1));
        table->Post();
    }
    // A sibling of level 1 after the deep branch.
    AppendDesignRecord(*table, true, 4, DesignTreePath(paths[0], 2), QStringLiteral("E"),
                       QStringLiteral("P0"));
    table->Post();

    TMemTable loaded(nullptr);
    ASSERT_TRUE(ReadDesignFile(loaded, Save(*table, QStringLiteral("Deep_All.fds"))));
    QStringList names, order;
    // The walk follows the index set by loading. "0.02" sorts after all paths that begin with
    // "0.01", so E comes after the whole deep branch.
    for (loaded.First(); !loaded.Eof(); loaded.Next()) {
        names << Text(loaded, dfName);
        order << Text(loaded, dfTree);
    }
    QStringList expected;
    for (int level = 0; level <= 12; ++level)
        expected << QStringLiteral("P%1").arg(level);
    expected << QStringLiteral("E");
    EXPECT_EQ(names, expected);
    // The first thirteen paths are compared; the fourteenth is that of E, which is not in the
    // list.
    EXPECT_EQ(order.mid(0, 13), paths);
}

TEST_F(DesignFiles, AFileBringsItsRecordsButNotItsIndexes)
{
    auto table = NewDesignTable();
    table->AddIndex(QStringLiteral("ByColor"), QStringLiteral("Color"));
    // The extra index is also the current one when the table is saved, so the loaded table could
    // have taken over both the index and its order.
    table->SetIndexName(QStringLiteral("ByColor"));
    AppendDesignRecord(*table, false, 1, QStringLiteral("0.00"), QStringLiteral("Panel1"), {});
    table->Post();
    TMemTable loaded(nullptr);
    LoadDesignFile(loaded, Save(*table, QStringLiteral("Idx_All.fds")));
    EXPECT_EQ(loaded.IndexName(), QStringLiteral("TreeTip"));
    EXPECT_EQ(loaded.IndexDefs().Count(), 2);
    EXPECT_FALSE(loaded.IndexDefs().Find(QStringLiteral("ByColor")));
    // Finding the record shows that the name index works on loaded data. It also makes Panel1 the
    // current record for the copy below.
    EXPECT_TRUE(LocateDesignRecord(loaded, QStringLiteral("PANEL1"), 1));

    // Appending a loaded record to another design copies every field.
    auto target = NewDesignTable();
    // This form copies the current record of the source table.
    AppendDesignRecord(*target, loaded);
    target->First();
    EXPECT_EQ(Text(*target, dfName), QStringLiteral("Panel1"));
    EXPECT_EQ(Text(*target, dfTree), QStringLiteral("0.00"));
}

// A file of another layout is not a design: loading raises and leaves an empty design; the
// first-show reading traces it and goes on with the empty design.
TEST_F(DesignFiles, AFileOfAnotherLayoutIsIgnoredAndTraced)
{
    // Each changed copy departs from the design layout in one respect: the number of fields, a
    // name, a type or a size limit. One such difference is enough to turn the file down.
    std::vector<TDesignFieldDef> short29 = DesignFields();
    short29.pop_back();
    std::vector<TDesignFieldDef> renamed = DesignFields();
    renamed[dfTree].Name = "Path";
    std::vector<TDesignFieldDef> retyped = DesignFields();
    retyped[dfLeft].DataType = ftString;
    retyped[dfLeft].Size = 10;
    std::vector<TDesignFieldDef> older = DesignFields();
    // With a caption of 100 characters the file would otherwise look right, so the check has to
    // compare types and not just names and count.
    older[dfCaption] = {"Caption", ftString, 100};
    const std::vector<std::pair<const char *, std::vector<TDesignFieldDef>>> layouts = {
        {"other", {{"Cod", ftInteger, 0}, {"Den", ftString, 40}}},
        {"29 fields", short29},
        {"a renamed field", renamed},
        {"a retyped field", retyped},
        {"a bounded caption", older},
    };
    for (const auto &[what, fields] : layouts) {
        SCOPED_TRACE(what);
        TMemTable foreign(nullptr);
        MakeTable(foreign, fields);
        // The file holds a record, so an empty table after loading proves that nothing was taken
        // from it.
        foreign.Append();
        foreign.Fields().Fields(0)->SetAsInteger(1);
        foreign.Post();
        const QString path = Save(foreign, QStringLiteral("Foreign.fds"));

        TMemTable table(nullptr);
        EXPECT_THROW(LoadDesignFile(table, path), EDatabaseError);
        EXPECT_TRUE(HasDesignLayout(table));
        EXPECT_TRUE(table.IsEmpty());

        // Created after the raising call, so the count below covers ReadDesignFile alone.
        TracedLines traced;
        EXPECT_FALSE(ReadDesignFile(table, path));
        EXPECT_TRUE(HasDesignLayout(table));
        EXPECT_TRUE(table.IsEmpty());
        EXPECT_EQ(table.IndexName(), QStringLiteral("TreeTip"));
        // An assertion, because the next line reads the first entry.
        ASSERT_EQ(traced.Lines.size(), 1);
        EXPECT_TRUE(traced.Lines[0].contains(QStringLiteral("Foreign.fds")));
    }
}

TEST_F(DesignFiles, DamagedTruncatedAndMissingFiles)
{
    auto table = NewDesignTable();
    for (int i = 0; i < 5; ++i) {
        AppendDesignRecord(*table, true, 4, DesignTreePath(QStringLiteral("0"), i),
                           QStringLiteral("E%1").arg(i), QStringLiteral("F"));
        table->Post();
    }
    const QString good = Save(*table, QStringLiteral("Good.fds"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    QByteArray flipped = bytes;
    // The exclusive or with 0x5A turns four bits, so the byte is sure to differ from the original.
    // The file keeps its length, so the size alone cannot give the damage away.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    // Losing the last 7 bytes must be noticed as well as losing half the file. No bytes at all and
    // plain text are failures too, not an empty design.
    const std::pair<const char *, QByteArray> damaged[] = {
        {"truncated", bytes.left(bytes.size() - 7)},
        {"half", bytes.left(bytes.size() / 2)},
        {"flipped", flipped},
        {"empty", QByteArray()},
        {"text", QByteArrayLiteral("[Design]\nLeft=10\n")},
    };
    for (const auto &[what, data] : damaged) {
        SCOPED_TRACE(what);
        TMemTable loaded(nullptr);
        EXPECT_THROW(LoadDesignBytes(loaded, data), EDatabaseError);
        EXPECT_TRUE(HasDesignLayout(loaded));
        EXPECT_TRUE(loaded.IsEmpty());

        const QString path = Path(QStringLiteral("Bad.fds"));
        QFile bad(path);
        // Bad.fds is reused for all cases, so Truncate keeps the tail of a longer earlier case out
        // of a shorter one.
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(data);
        bad.close();
        TracedLines traced;
        EXPECT_FALSE(ReadDesignFile(loaded, path));
        EXPECT_TRUE(loaded.IsEmpty());
        // One line per failed file, so a bad file shows up once in the trace.
        EXPECT_EQ(traced.Lines.size(), 1);
    }

    TMemTable loaded(nullptr);
    // The undamaged bytes load in full, which shows that the failures above come from the damage
    // and not from the data.
    LoadDesignBytes(loaded, bytes);
    EXPECT_EQ(loaded.RecordCount(), 5);

    TracedLines traced;
    // The table still holds the five records from above, so this also shows that a missing file
    // empties it instead of leaving the old design.
    EXPECT_FALSE(ReadDesignFile(loaded, Path(QStringLiteral("Missing.fds"))));
    EXPECT_TRUE(HasDesignLayout(loaded));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_TRUE(traced.Lines.isEmpty()) << "no file is no failure";
    // A missing file is a failure here, unlike in ReadDesignFile. A caller that can do without a
    // design uses the other one.
    EXPECT_THROW(LoadDesignFile(loaded, Path(QStringLiteral("Missing.fds"))), EDatabaseError);
}

TEST_F(DesignFiles, SavingReplacesTheFileWhole)
{
    auto table = NewDesignTable();
    AppendDesignRecord(*table, false, 1, QStringLiteral("0.00"), QStringLiteral("Panel1"), {});
    table->Post();
    const QString path = Save(*table, QStringLiteral("Frm_All.fds"));
    // The second save has fewer records than the first, so remains of the longer file would show
    // up when it is read.
    table->EmptyDataSet();
    Save(*table, QStringLiteral("Frm_All.fds"));
    TMemTable loaded(nullptr);
    // True means that a valid file was read, not that it has records. An empty design gives true,
    // a missing file false.
    ASSERT_TRUE(ReadDesignFile(loaded, path));
    EXPECT_TRUE(loaded.IsEmpty());
    // The folder is new for this test, so the one saved file must be all it contains after two
    // saves.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Frm_All.fds")})
        << "no temporary file is left behind";
}
