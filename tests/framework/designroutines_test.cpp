/*
 * Checks the designer's free routines: the family name of a document type number, a component name
 * that is free on one or two forms, and the predefined values of a data field with their list and
 * read-only flags. The dictionary tests never hand their TestDictionaryProvider to the routine
 * under test. Constructing it is what makes it reachable, so it has to exist before the call and
 * stay in scope during it. The naming tests work on bare component owners built from name lists.
 */
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/designer/DesignRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Component.h"
#include "tests/framework/FieldDictionaryFixture.h"
#include "tests/framework/KvxScriptedBoxes.h"

#include <gtest/gtest.h>

#include <memory>

TEST(DocTypeFamily, FamiliesOfDocumentTypes)
{
    // Families are not contiguous ranges: 107 and 109 are "Intrari" while 108 between them is
    // "Comanda". The table therefore probes neighbours and gaps, and a number without a family,
    // zero and negatives included, must give an empty string.
    const std::pair<int, const char *> cases[] = {
        {-5, ""},          {0, ""},          {100, ""},         {101, "Intrari"},
        {107, "Intrari"},  {108, "Comanda"}, {109, "Intrari"},  {110, "Contract"},
        {111, ""},         {112, "Transf"},  {113, "Transf"},   {114, "Iesiri"},
        {116, "Iesiri"},   {117, ""},        {118, "Comanda"},  {119, "Iesiri"},
        {122, ""},         {126, "Iesiri"},  {127, "Contract"}, {128, "Compens"},
        {129, "Trezor"},   {131, "Trezor"},  {132, ""},         {135, "NC"},
        {136, "mifix"},    {143, "Comanda"}, {153, "Comanda"},  {182, "Oportunitati"},
        {189, "FAZ"},      {192, "Comanda"}, {194, "Comanda"},  {195, ""},
        {300, ""},         {301, ""},        {503, "Certif"},   {603, ""},
        {998, "Inventar"}, {999, ""},
    };
    for (const auto &[type, family] : cases)
        EXPECT_EQ(DocTypeFamily(type), QString::fromLatin1(family)) << type;
}

namespace {

// A form-like owner with components of the given names.
std::unique_ptr<TComponent> Owner(const QStringList &names)
{
    // The owner frees its components, so the caller must hold the returned pointer for as long as
    // it searches the names.
    auto owner = std::make_unique<TComponent>(nullptr);
    for (const QString &name : names)
        (new TComponent(owner.get()))->SetName(name);
    return owner;
}

} // namespace

// A name nobody holds comes back as it is, even beside numbered relatives: "Edit1" and "Edit2"
// leave "Edit" free. A taken name gets the largest numeric suffix plus one.
TEST(UniqueComponentName, TheNextNumberAfterTheLargestTaken)
{
    struct Case
    {
        QStringList Names;
        const char *Name;
        const char *Expected;
    };
    // "KXQ_LabelX" has no number and is passed over, so 7 is the largest suffix and 8 the result.
    // Matching ignores case, but the result keeps the spelling asked for. The suffix may grow past
    // a signed 32-bit integer, to 2147483648, while one of eleven digits is not counted and
    // "Panel1" results.
    const Case cases[] = {
        {{"KXQ_Label", "KXQ_Label7", "KXQ_LabelX"}, "KXQ_Label", "KXQ_Label8"},
        {{"KXQ_Label", "KXQ_Label7", "KXQ_LabelX"}, "kxq_label", "kxq_label8"},
        {{"Edit1", "Edit2"}, "Edit", "Edit"},
        {{}, "Edit", "Edit"},
        {{"Edit"}, "Edit", "Edit1"},
        {{"Panel", "Panel2147483647"}, "Panel", "Panel2147483648"},
        {{"Panel", "Panel99999999999"}, "Panel", "Panel1"},
    };
    for (const Case &c : cases) {
        auto owner = Owner(c.Names);
        EXPECT_EQ(UniqueComponentName(owner.get(), QString::fromLatin1(c.Name)),
                  QString::fromLatin1(c.Expected))
            << c.Names.join(',').toStdString();
    }
}

// The tool's form and the form being edited are both searched.
TEST(UniqueComponentName, TwoFormsShareTheNames)
{
    auto tool = Owner({QStringLiteral("Edit"), QStringLiteral("Edit2")});
    auto edited = Owner({QStringLiteral("Edit4"), QStringLiteral("Memo")});
    // The largest suffix is taken over both forms: 2 on the tool's and 4 on the edited one give 5.
    EXPECT_EQ(UniqueComponentName(tool.get(), QStringLiteral("Edit"), edited.get()),
              QStringLiteral("Edit5"));
    EXPECT_EQ(UniqueComponentName(tool.get(), QStringLiteral("Memo"), edited.get()),
              QStringLiteral("Memo1"));
    // "Memo" is held by the edited form alone, so without that second argument it is free.
    EXPECT_EQ(UniqueComponentName(tool.get(), QStringLiteral("Memo")), QStringLiteral("Memo"));
    EXPECT_EQ(UniqueComponentName(tool.get(), QStringLiteral("Label"), edited.get()),
              QStringLiteral("Label"));
}

TEST(UniqueComponentName, WithoutAFormTheNameStaysAndTheErrorIsShown)
{
    TKvxScriptedBoxes boxes(true);
    // The answer is queued before the call, because the error box opens inside it.
    boxes.Answer(mrOk);
    EXPECT_EQ(UniqueComponentName(nullptr, QStringLiteral("Edit")), QStringLiteral("Edit"));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Eroare de verificare nume unic pe forma!"));
    EXPECT_EQ(boxes.Shown[0].Type, mtError);
}

namespace {

// The defaults are values the failing lookups must not return, so a flag the routine left
// unwritten shows up as true or 7.
struct Predefined
{
    QString Values;
    bool IsList = true;
    int ReadOnly = 7;
};

Predefined Read(TDataSource *source, const QString &field)
{
    Predefined result;
    result.Values = FieldPredefinedValues(source, field, result.IsList, result.ReadOnly);
    return result;
}

} // namespace

TEST(FieldPredefinedValues, WithoutADictionaryNothing)
{
    TKvxDBDataSource source(nullptr);
    // The master table is named so that the absent dictionary alone accounts for the empty result.
    source.SetNumeTablaMaster(QStringLiteral("DOC"));
    const Predefined none = Read(&source, QStringLiteral("Stare"));
    EXPECT_TRUE(none.Values.isEmpty());
    EXPECT_FALSE(none.IsList);
    EXPECT_EQ(none.ReadOnly, -1);
    EXPECT_EQ(GetFieldValPredef(QStringLiteral("Stare")), 0);
}

TEST(FieldPredefinedValues, ListsMarkersAndModes)
{
    const QStringList codes{QStringLiteral("1==Da"), QStringLiteral("2==Nu")};
    struct Case
    {
        const char *What;
        QString Marker;
        int Count;
        QStringList Values;
        int Mode;
        const char *Expected;
        bool IsList;
        int ReadOnly;
    };
    // A list needs both the "N" marker and values of the form code==text; either alone gives plain
    // values. A code list stays read-only despite READONLY=FALSE. The READONLY lines steer the
    // flag and are left out of the joined values. A zero count hides values that are present, and
    // then the read-only flag is -1.
    const Case cases[] = {
        {"a code list is read-only", "N", 2, codes + QStringList{"READONLY=FALSE"}, 0,
         "1==Da\r\n2==Nu", true, 1},
        {"plain values marked editable", "C", 2, codes + QStringList{"READONLY=FALSE"}, 0,
         "1==Da\r\n2==Nu", false, 0},
        {"a list without codes is plain", "N", 2, {"A", "B"}, 0, "A\r\nB", false, 1},
        {"mode 2 makes unmarked values editable", "C", 2, {"A", "B"}, 2, "A\r\nB", false, 0},
        {"the later marker wins",
         "C",
         3,
         {"READONLY=FALSE", "A", "READONLY=TRUE"},
         2,
         "A",
         false,
         1},
        {"no values counted", "C", 0, {"A"}, 0, "", false, -1},
        {"no values listed", "N", 2, {}, 0, "", false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TestDictionaryProvider dictionary;
        dictionary.Mode = c.Mode;
        dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("STARE"), c.Marker, c.Count,
                            c.Values);
        // A second field of the same table: its "9==Alt" would appear in the result if the reading
        // ran past the rows of STARE.
        dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("TIP"), QStringLiteral("N"), 1,
                            {QStringLiteral("9==Alt")});
        TKvxDBDataSource source(nullptr);
        source.SetNumeTablaMaster(QStringLiteral("DOC"));
        const Predefined read = Read(&source, QStringLiteral("Stare"));
        EXPECT_EQ(read.Values, QString::fromLatin1(c.Expected));
        EXPECT_EQ(read.IsList, c.IsList);
        EXPECT_EQ(read.ReadOnly, c.ReadOnly);
    }
}

TEST(FieldPredefinedValues, TheDictionaryIndexIsPutBackExceptWithoutAMasterTable)
{
    TestDictionaryProvider dictionary;
    // The count says 2 but one value is stored; that value is still returned.
    dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("STARE"), QStringLiteral("N"), 2,
                        {QStringLiteral("1==Da")});
    // An index other than the one the lookup uses is set first, otherwise putting it back could
    // not be seen.
    dictionary.Fields.SetIndexName(QStringLiteral("BY_CODE"));
    TKvxDBDataSource source(nullptr);
    source.SetNumeTablaMaster(QStringLiteral("DOC"));
    EXPECT_EQ(Read(&source, QStringLiteral("stare")).Values, QStringLiteral("1==Da"));
    EXPECT_EQ(dictionary.Fields.IndexName(), QStringLiteral("BY_CODE"));
    // A field that is not found must restore the index too.
    EXPECT_TRUE(Read(&source, QStringLiteral("Missing")).Values.isEmpty());
    EXPECT_EQ(dictionary.Fields.IndexName(), QStringLiteral("BY_CODE"));

    TKvxDBDataSource noMaster(nullptr);
    const Predefined none = Read(&noMaster, QStringLiteral("Stare"));
    EXPECT_TRUE(none.Values.isEmpty());
    EXPECT_EQ(none.ReadOnly, -1);
    EXPECT_EQ(dictionary.Fields.IndexName(), QStringLiteral("TBL_FLD"))
        << "the early return leaves the field index on";
    EXPECT_TRUE(Read(nullptr, QStringLiteral("Stare")).Values.isEmpty());
}

TEST(GetFieldValPredef, TheCountOfTheNamedField)
{
    TestDictionaryProvider dictionary;
    // Both value lists are empty, so the results 2 and 5 can only come from the stored count.
    dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("STARE"), QStringLiteral("N"), 2, {});
    dictionary.AddField(QStringLiteral("DOC"), QStringLiteral("TIP"), QStringLiteral("N"), 5, {});
    dictionary.Fields.First();
    EXPECT_EQ(GetFieldValPredef(QString()), 0);
    EXPECT_EQ(GetFieldValPredef(QStringLiteral("stare")), 2);
    EXPECT_EQ(GetFieldValPredef(QStringLiteral("Tip")), 5);
    // The previous call has just found this field; asking again must not depend on starting from
    // an earlier row.
    EXPECT_EQ(GetFieldValPredef(QStringLiteral("TIP")), 5) << "from the current row";
    EXPECT_EQ(GetFieldValPredef(QStringLiteral("Absent")), 0);
}
