// The framework's data source without a server: its events while the application closes and
// while a script writes back, the master-table name, the document types, the destination table
// kept on the record's 64-bit code, the script placeholders and, through the recording fake
// driver, a script run in the Oracle dialect.

#include "KvxConnectionFixture.h"
#include "WideCodes.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBDataSourceText.h"
#include "framework/data/KvxDBTables.h"
#include "framework/shell/KvxWindows.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/ClassRegistry.h"

#include <gtest/gtest.h>

using namespace KvxDBDataSourceText;

namespace {

// A field dictionary as a host hands it over: 25 columns read by position (0 table, 1 field,
// 3 document type, 21 copy into the destination, 24 script) and the three indexes.
class TTestFieldDictionary : public TMemTable
{
public:
    // The columns are named by position, C0 to C24, because the data source reads them by number.
    // Only 0, 1 and 24 are text, the script column being the wide one at 400 characters; all the
    // others are integers.
    TTestFieldDictionary()
        : TMemTable(nullptr)
    {
        for (int i = 0; i < 25; ++i) {
            const QString name = QStringLiteral("C%1").arg(i);
            if (i < 2 || i == 24)
                FieldDefs().Add(name, ftString, i == 24 ? 400 : 30);
            else
                FieldDefs().Add(name, ftInteger);
        }
        // The columns have to exist before the indexes that name them. C0;C1 finds one field of a
        // table, C0 all fields of a table, and C3;C0 the fields of a table under one document
        // type.
        CreateDataSet();
        AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("C0;C1"));
        AddIndex(QStringLiteral("Master"), QStringLiteral("C0"));
        AddIndex(QStringLiteral("TipMasterFld"), QStringLiteral("C3;C0"));
        // TBL_FLD is the resting index. The switch test checks that it is current again after each
        // search.
        SetIndexName(QStringLiteral("TBL_FLD"));
        // The provider hands out this very object and keeps a bare pointer to it, so the
        // dictionary must outlive every lookup made through it.
        KvxDBTables::SetFieldsDictionaryProvider([this](bool) -> TMemTable * { return this; });
    }
    // Takes the provider away together with the object; otherwise the next lookup would go through
    // a pointer to a destroyed table.
    ~TTestFieldDictionary() override { KvxDBTables::SetFieldsDictionaryProvider(nullptr); }

    void Add(const QString &table, const QString &field, int tipDoc, int copy,
             const QString &script = QString())
    {
        // All 25 values start as null QVariants, so the columns a test does not name stay null.
        // The list has to keep this length because positions up to 24 are assigned.
        QVariantList values(25);
        values[0] = table;
        values[1] = field;
        values[3] = tipDoc;
        values[21] = copy;
        values[24] = script;
        AppendRecord(values);
    }
};

// A browsing table of codes with a text and a date.
std::unique_ptr<TMemTable> CodeTable(const QList<qint64> &codes)
{
    // Without codes the result is an open table with no rows, which the literal and Oracle tests
    // fill with rows of their own. The caller owns the table and must keep it alive as long as a
    // source points to it.
    auto table = std::make_unique<TMemTable>(nullptr);
    table->FieldDefs().Add(QStringLiteral("CODABC"), ftLargeint);
    table->FieldDefs().Add(QStringLiteral("NUME"), ftString, 40);
    table->FieldDefs().Add(QStringLiteral("DATADOC"), ftDateTime);
    table->CreateDataSet();
    // The text repeats the code, 7 giving "n7", so a test can tell from the text alone which row
    // was written. Only two of the three values are given; the date is left out.
    for (const qint64 code : codes)
        table->AppendRecord({code, QStringLiteral("n%1").arg(code)});
    // Callers start on the first code, wherever the appends left the cursor.
    table->First();
    return table;
}

class KvxDBDataSourceTest : public KvxConnectionTest
{
protected:
    void TearDown() override
    {
        // The flag is global to the process; left set, it would silence the events of later tests.
        g_AppClosing = false;
        KvxConnectionTest::TearDown();
    }
};

} // namespace

// Each handler adds a word to one list, so the test sees both which events came through and that
// nothing else did. The same kind of edit is made three times: while closing, with the write-back
// flag set, and with neither.
TEST(KvxDBDataSource, EventsWhileClosingAndWhileAScriptWritesBack)
{
    auto table = CodeTable({1, 2});
    TKvxDBDataSource source(nullptr);
    QStringList seen;
    source.SetOnRecordChanged([&](QObject *) { seen << QStringLiteral("record"); });
    source.SetOnStateChange([&](QObject *) { seen << QStringLiteral("state"); });
    source.SetOnDataChange([&](QObject *, TField *field) {
        // With a field the entry reads "data NUME"; a change without a field gives plain "data".
        // The last phase relies on telling them apart.
        seen << (field ? QStringLiteral("data ") + field->FieldName() : QStringLiteral("data"));
    });
    source.SetOnUpdateData([&](QObject *) { seen << QStringLiteral("update"); });
    source.SetDataSet(table.get());

    // Set only after the dataset is connected, and the list is cleared after that, so events from
    // connecting do not count.
    g_AppClosing = true;
    seen.clear();
    table->Next();
    table->Edit();
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("x"));
    table->Post();
    // Checked first because the next comparison would also hold for an empty list.
    EXPECT_FALSE(seen.isEmpty());
    // The filter keeps the entries containing "record"; it equals the whole list only when no
    // state, data or update entry is in it.
    EXPECT_EQ(seen.filter(QStringLiteral("record")), seen) << "only the record change goes on";

    g_AppClosing = false;
    // This flag is narrower than closing: the state change from Edit still arrives, while data
    // changes are held back, with or without a field.
    source.LocalSkipDataChange = true;
    seen.clear();
    table->Edit();
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("y"));
    EXPECT_TRUE(seen.contains(QStringLiteral("state")));
    // Matching on "data" catches both forms of the entry but not "update", which does not contain
    // that text.
    EXPECT_TRUE(seen.filter(QStringLiteral("data")).isEmpty());

    // The record is still being edited from the step before, so the assignment below is the only
    // change and the list must hold exactly one entry.
    source.LocalSkipDataChange = false;
    seen.clear();
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("z"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("data NUME")})
        << "a field change is no record change";
    // The same Post gave no "update" while the application was closing; here it must.
    table->Post();
    EXPECT_TRUE(seen.contains(QStringLiteral("update")));
}

TEST(KvxDBDataSource, MasterTableNameComesFromTheWorkTable)
{
    // The name is what follows TMP_, in upper case, after at most one schema part: "x.tmp_abc"
    // gives "ABC". Without the prefix, or with two parts in front as in "X.Y.TMP_ABC", the answer
    // is empty.
    const struct
    {
        const char *TableName;
        const char *Expected;
    } cases[] = {{"X.TMP_ABC", "ABC"}, {"x.tmp_abc", "ABC"}, {"TMP_ABC", "ABC"},
                 {"X.ABC", ""},        {"ABC", ""},          {"X.Y.TMP_ABC", ""}};
    for (const auto &c : cases) {
        // Each case needs its own source, because a source keeps the first name it derives.
        TKvxDBMasterTable table(nullptr);
        table.SetTableName(QString::fromLatin1(c.TableName));
        TKvxDBDataSource source(nullptr);
        source.SetDataSet(&table);
        EXPECT_EQ(source.NumeTablaMaster(), QString::fromLatin1(c.Expected)) << c.TableName;
    }
    // Kept once derived; not derived for other datasets.
    TKvxDBMasterTable table(nullptr);
    table.SetTableName(QStringLiteral("TMP_ABC"));
    TKvxDBDataSource source(nullptr);
    source.SetDataSet(&table);
    EXPECT_EQ(source.NumeTablaMaster(), QStringLiteral("ABC"));
    auto plain = CodeTable({});
    source.SetDataSet(plain.get());
    EXPECT_EQ(source.NumeTablaMaster(), QStringLiteral("ABC"));
    // Clearing the name by hand makes the getter derive again, and with a plain table connected
    // there is nothing to derive from, so it stays empty.
    source.SetNumeTablaMaster(QString());
    EXPECT_EQ(source.NumeTablaMaster(), QString());
}

TEST(KvxDBDataSource, DocumentTypesAreNormalised)
{
    // Several types share one representative, for example 20 and 26 both become 19. The last three
    // pairs show that a representative (19), a type outside the groups (32) and 0 come back
    // unchanged.
    const std::pair<int, int> cases[] = {{20, 19},  {26, 19},  {34, 27}, {25, 10},  {65, 17},
                                         {98, 17},  {78, 77},  {86, 77}, {29, 104}, {30, 104},
                                         {31, 104}, {33, 104}, {19, 19}, {32, 32},  {0, 0}};
    for (const auto &[tipDoc, expected] : cases)
        EXPECT_EQ(KvxDBDataSource::NormalizeDocType(tipDoc), expected) << tipDoc;
}

TEST(KvxDBDataSource, SwitchesNeedAnEditableTableAndTheDictionary)
{
    // The rows are chosen so that each refusal has one cause: ABC has a copy mark and a script but
    // is filed under 20, DEF has a copy mark under 19, and GHI has neither mark nor script.
    TTestFieldDictionary dictionary;
    dictionary.Add(QStringLiteral("ABC"), QStringLiteral("NUME"), 20, 1);
    dictionary.Add(QStringLiteral("ABC"), QStringLiteral("TOTAL"), 20, 0,
                   QStringLiteral("SELECT 1"));
    dictionary.Add(QStringLiteral("DEF"), QStringLiteral("NUME"), 19, 1);
    dictionary.Add(QStringLiteral("GHI"), QStringLiteral("NUME"), 5, 0);
    auto dest = CodeTable({1});

    TKvxDBMasterTable table(nullptr);
    table.SetTableName(QStringLiteral("TMP_ABC"));
    TKvxDBDataSource source(nullptr);
    source.SetDataSet(&table);
    // With an empty name the source uses its own master name, ABC from TMP_ABC, and finds the
    // script on TOTAL.
    source.SetActiv_SQLonChange(true, QString());
    EXPECT_TRUE(source.Activ_SQLonChange);
    // A name that is passed in takes the place of the derived one, and a failed search switches
    // off what the call before had switched on.
    source.SetActiv_SQLonChange(true, QStringLiteral("GHI"));
    EXPECT_FALSE(source.Activ_SQLonChange) << "no script among GHI's fields";
    EXPECT_EQ(dictionary.IndexName(), QStringLiteral("TBL_FLD"));

    // ABC is filed under 20, searched as 19: nothing there. DEF is 19 itself.
    source.SetActiv_ToBeUPDATED(true, 0, dest.get(), false, QStringLiteral("ABC"));
    // Type 0 means the type is looked up in the dictionary: 20 is found for ABC and normalised to
    // 19 before the search for marked fields.
    EXPECT_EQ(source.TipDocDS, 19);
    // The code field's name is set even though the switch itself stays off.
    EXPECT_EQ(source.CampCodTablaMaster, QStringLiteral("CodABC"));
    EXPECT_FALSE(source.Activ_ToBeUPDATED);
    source.SetActiv_ToBeUPDATED(true, 0, dest.get(), false, QStringLiteral("DEF"));
    EXPECT_TRUE(source.Activ_ToBeUPDATED);
    // The resolved type is handed on to the master table as well.
    EXPECT_EQ(table.TipDocTbl, 19);
    EXPECT_EQ(dictionary.IndexName(), QStringLiteral("TBL_FLD"));
    // XYZ has no dictionary row, so no type can be looked up and it stays 0.
    source.SetActiv_ToBeUPDATED(true, 0, dest.get(), false, QStringLiteral("XYZ"));
    EXPECT_FALSE(source.Activ_ToBeUPDATED) << "document type 0";
    // DEF with type 19 qualified above, so the missing destination alone is the reason here.
    source.SetActiv_ToBeUPDATED(true, 19, nullptr, false, QStringLiteral("DEF"));
    EXPECT_FALSE(source.Activ_ToBeUPDATED) << "no destination";
    EXPECT_EQ(dictionary.IndexName(), QStringLiteral("TBL_FLD"));

    // Any other dataset never gets either switch.
    auto plain = CodeTable({1});
    source.SetDataSet(plain.get());
    // ABC has a script and DEF a marked field, so only the kind of dataset can cause the two
    // refusals below.
    source.SetNumeTablaMaster(QStringLiteral("ABC"));
    source.SetActiv_SQLonChange(true, QStringLiteral("ABC"));
    EXPECT_FALSE(source.Activ_SQLonChange);
    source.SetActiv_ToBeUPDATED(true, 19, dest.get(), false, QStringLiteral("DEF"));
    EXPECT_FALSE(source.Activ_ToBeUPDATED);
}

// The destination follows the record by its 64-bit code and takes the marked field only on the
// record's own row: a code it lacks (with the low 32 bits of another) changes none of its rows.
TEST(KvxDBDataSource, DestinationTableKeepsToTheRecordsCode)
{
    TTestFieldDictionary dictionary;
    dictionary.Add(QStringLiteral("ABC"), QStringLiteral("NUME"), 19, 1);
    // Code32 is 4294967303, that is 2^32 + 7, so cut to 32 bits it would be 7. Both codes are in
    // the destination, and a cut code would therefore hit the wrong row without any error.
    auto table = CodeTable({7, Code31, Code32});
    auto dest = CodeTable({7, Code32});
    TKvxDBDataSource source(nullptr);
    source.SetDataSet(table.get());
    source.SetOnRecordChanged([](QObject *) {});
    // The members are set directly because SetActiv_ToBeUPDATED refuses a plain table, as the test
    // above shows.
    source.DestTbl = dest.get();
    source.Activ_SincWithExt = true;
    source.Activ_ToBeUPDATED = true;
    source.TipDocDS = 19;
    source.SetNumeTablaMaster(QStringLiteral("ABC"));
    source.CampCodTablaMaster = QStringLiteral("CODABC");
    const auto destCode = [&] { return dest->FieldByName(QStringLiteral("CODABC"))->AsLargeInt(); };

    // Moving the record moves the destination too; without the wide comparison it could stop on
    // row 7.
    ASSERT_TRUE(table->Locate(QStringLiteral("CODABC"), Code32));
    EXPECT_EQ(destCode(), Code32);
    ASSERT_TRUE(table->Locate(QStringLiteral("CODABC"), Code31));
    EXPECT_EQ(destCode(), Code32) << "a failed positioning leaves the destination where it was";

    // The record is Code31 while the destination still stands on Code32. Writing to the
    // destination's current row without comparing codes would put "changed" into a foreign record.
    table->Edit();
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("changed"));
    table->Post();
    // The destination was not even put into edit mode; both of its rows are then read to show
    // their first texts.
    EXPECT_EQ(dest->State(), dsBrowse);
    dest->First();
    EXPECT_EQ(dest->FieldByName(QStringLiteral("NUME"))->AsString(), QStringLiteral("n7"));
    dest->Last();
    EXPECT_EQ(dest->FieldByName(QStringLiteral("NUME"))->AsString(),
              QStringLiteral("n%1").arg(Code32));

    // Now the two codes agree, so the same edit must reach the destination.
    ASSERT_TRUE(table->Locate(QStringLiteral("CODABC"), Code32));
    table->Edit();
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("copied"));
    // The source puts the destination into edit mode and fills the field but leaves posting to the
    // caller, which is why the test posts it below.
    EXPECT_EQ(dest->State(), dsEdit);
    EXPECT_EQ(destCode(), Code32);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("NUME"))->AsString(), QStringLiteral("copied"));
    dest->Post();
    dest->First();
    // Row 7, which shares the low 32 bits of Code32, keeps its text.
    EXPECT_EQ(dest->FieldByName(QStringLiteral("NUME"))->AsString(), QStringLiteral("n7"));
}

TEST(KvxDBDataSource, PlaceholdersAreFilledAsSQLValues)
{
    struct Case
    {
        QString Script;
        QString Expected;
    };
    // Gives the SQL text for a name, or nothing for an unknown one. "A" is matched in any case and
    // "B" only as written, so finding [<a>] is the callback's doing.
    const auto literalOf = [](const QString &name) -> std::optional<QString> {
        // Text that was put in is not searched again; if it were, this value would be replaced
        // inside itself without end.
        if (name.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("'[<A>]'"); // a value holding its own placeholder
        if (name == QStringLiteral("B"))
            return QStringLiteral("2");
        return std::nullopt;
    };
    // Filling goes from left to right and stops at the first placeholder it cannot resolve: in the
    // second case B becomes 2, NONE is unknown, and the [<A>] after it stays as written. An
    // unclosed opening, or a closing mark before the first opening, stops it too. In "[<[<B>]>]"
    // the name runs to the first closing mark, giving "[<B", which is unknown.
    const Case cases[] = {
        {"x = [<A>] and y = [<a>] and z = [<B>]", "x = '[<A>]' and y = '[<A>]' and z = 2"},
        {"[<B>] [<NONE>] [<A>]", "2 [<NONE>] [<A>]"},
        {"[<B>] [<A", "2 [<A"},
        {">] [<B>]", ">] [<B>]"},
        {"[<>]", "[<>]"},
        {"[<[<B>]>]", "[<[<B>]>]"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillFieldPlaceholders(c.Script, literalOf), c.Expected) << qPrintable(c.Script);

    // A code may carry a zero fraction, with point or comma: "3,00" goes in as 3. A real fraction,
    // an empty text, "nan" or anything after the number is refused.
    const struct
    {
        const char *Code;
        bool Runs;
        const char *Script;
    } codes[] = {{"12", true, "c = 12 or 12"},
                 {"-7", true, "c = -7 or -7"},
                 {"3.00", true, "c = 3 or 3"},
                 {"3,00", true, "c = 3 or 3"},
                 {"4294967303", true, "c = 4294967303 or 4294967303"},
                 {"12.5", false, nullptr},
                 {"", false, nullptr},
                 {"1; drop", false, nullptr},
                 {"nan", false, nullptr}};
    for (const auto &c : codes) {
        // Two spellings in one script show that the placeholder is matched in any case and
        // replaced at each occurrence.
        QString script = QStringLiteral("c = <FIELD> or <field>");
        EXPECT_EQ(FillFieldCode(script, QString::fromLatin1(c.Code)), c.Runs) << c.Code;
        // After a refusal the script text is not checked; only the result tells the caller not to
        // run it.
        if (c.Runs) {
            EXPECT_EQ(script, QString::fromLatin1(c.Script));
        }
    }
    // Without a placeholder the code is not needed, so even "abc" does not stop the script.
    QString none = QStringLiteral("no code here");
    EXPECT_TRUE(FillFieldCode(none, QStringLiteral("abc")));
}

TEST(KvxDBDataSource, FieldValuesAsLiteralsOfBothDialects)
{
    auto table = CodeTable({});
    // The first row has a text with a quote and a date with a time; the second is all null, for
    // the replacements that nulls get.
    table->AppendRecord(
        {QVariant(), QStringLiteral("O'Brien"), QDateTime(QDate(2026, 12, 13), QTime(10, 30))});
    table->AppendRecord({});
    const auto literal = [&](const char *name) {
        return KvxDBDataSource::FieldSQLLiteral(*table->FieldByName(QString::fromLatin1(name)));
    };
    // A null date becomes this fixed date, with the same text in both dialects; only a real date
    // changes function.
    const QString nullDate = QStringLiteral(" to_date ('01.01.1900','dd.mm.yyyy') ");
    // The dialect is a global flag read while the literal is built, so the same rows serve for
    // both.
    for (const bool postgreSQL : {false, true}) {
        KvxDBRoutines::g_IsPostgreSQL = postgreSQL;
        table->First();
        EXPECT_EQ(literal("DATADOC"),
                  (postgreSQL ? QStringLiteral(" TO_TIMESTAMP") : QStringLiteral(" TO_DATE")) +
                      QStringLiteral("('13.12.2026 10:30', 'DD.MM.YYYY hh24:mi') "));
        EXPECT_EQ(literal("NUME"), QStringLiteral("'O''Brien'"));
        table->Last();
        EXPECT_EQ(literal("DATADOC"), nullDate);
    }
    // Puts the global flag back for later tests. The table still stands on the null row, whose
    // text becomes an empty literal, not NULL.
    KvxDBRoutines::g_IsPostgreSQL = false;
    EXPECT_EQ(literal("NUME"), QStringLiteral("''"));
    EXPECT_EQ(TextLiteral(QStringLiteral("a'; drop table x; --")),
              QStringLiteral("'a''; drop table x; --'"));

    TMemTable numbers(nullptr);
    numbers.FieldDefs().Add(QStringLiteral("I"), ftInteger);
    numbers.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    numbers.CreateDataSet();
    // Null numbers become 0, so a filled script never has a gap where a number belongs.
    numbers.AppendRecord({QVariant(), QVariant()});
    EXPECT_EQ(KvxDBDataSource::FieldSQLLiteral(*numbers.Fields()[0]), QStringLiteral("0"));
    EXPECT_EQ(KvxDBDataSource::FieldSQLLiteral(*numbers.Fields()[1]), QStringLiteral("0"));
    numbers.Edit();
    numbers.Fields()[0]->SetAsInteger(-4);
    numbers.Fields()[1]->SetValue(2.5);
    EXPECT_EQ(KvxDBDataSource::FieldSQLLiteral(*numbers.Fields()[0]), QStringLiteral("-4"));
    EXPECT_EQ(KvxDBDataSource::FieldSQLLiteral(*numbers.Fields()[1]), QStringLiteral("2.5"));
    // A decimal comma becomes a point; of two commas only the first.
    EXPECT_EQ(NumberLiteral(QStringLiteral("1,5"), false), QStringLiteral("1.5"));
    EXPECT_EQ(NumberLiteral(QStringLiteral("1,234,5"), false), QStringLiteral("1.234,5"));
}

// On Oracle the script goes to the server as written, with TO_DATE; its row comes back into the
// record without starting the scripts of the fields it writes. A script whose "<FIELD>" is not a
// whole number never reaches the server.
TEST_F(KvxDBDataSourceTest, ScriptsRunInTheOracleDialectAndWriteBackQuietly)
{
    auto connection = FakeConnection(QStringLiteral("S"));
    connection->SkipGetDateSkema = true;
    connection->Open();
    // Scripts run on this global connection, not on one belonging to the dataset.
    KvxMent32Global::g_CurrentConnection = connection.get();
    TTestFieldDictionary dictionary;
    // The script uses both placeholder forms and returns a column NOSUCH that the record lacks;
    // the write-back has to pass over it.
    dictionary.Add(
        QStringLiteral("ABC"), QStringLiteral("CODABC"), 19, 0,
        QStringLiteral("SELECT 'copied' AS NUME, 1 AS NOSUCH FROM DUAL WHERE C = <FIELD> "
                       "AND D = [<DATADOC>] AND N = [<NUME>]"));
    dictionary.Add(QStringLiteral("ABC"), QStringLiteral("NUME"), 19, 0,
                   QStringLiteral("SELECT 1 AS CODABC FROM DUAL WHERE C = <FIELD>"));
    auto table = CodeTable({});
    table->AppendRecord(
        {QVariant(), QStringLiteral("it's"), QDateTime(QDate(2026, 12, 13), QTime(10, 30))});
    TKvxDBDataSource source(nullptr);
    source.SetDataSet(table.get());
    source.SetNumeTablaMaster(QStringLiteral("ABC"));
    // Set directly, since SetActiv_SQLonChange accepts only the master table kind.
    source.Activ_SQLonChange = true;
    TFakeSqlAnswer answer;
    answer.Columns = {{QStringLiteral("NUME"), ftString, 10},
                      {QStringLiteral("NOSUCH"), ftInteger}};
    answer.Rows = {{QStringLiteral("copied"), 1}};
    // The answer has to be ready before the field changes, because the script runs inside the
    // assignment.
    Script->Answer(answer);
    // Drops the calls recorded so far, so that the list below holds only what the field change
    // sends.
    Script->Calls.clear();

    table->Edit();
    table->FieldByName(QStringLiteral("CODABC"))->SetAsLargeInt(Code32);
    // Comparing with a list of one also proves that writing NUME back sent no second statement.
    // The double spaces come from the date literal, which brings a space on each side.
    EXPECT_EQ(Script->Texts(TFakeSqlCall::Execute),
              QStringList{QStringLiteral("SELECT 'copied' AS NUME, 1 AS NOSUCH FROM DUAL WHERE C = "
                                         "4294967303 AND D =  TO_DATE('13.12.2026 10:30', "
                                         "'DD.MM.YYYY hh24:mi')  AND N = 'it''s'")});
    EXPECT_EQ(table->FieldByName(QStringLiteral("NUME"))->AsString(), QStringLiteral("copied"));
    // The flag must be down again after the run, or later data changes would be swallowed.
    EXPECT_FALSE(source.LocalSkipDataChange);

    Script->Calls.clear();
    // This starts the script of NUME, whose placeholder needs a whole number; the text begins with
    // one but goes on, so it is refused.
    table->FieldByName(QStringLiteral("NUME"))->SetAsString(QStringLiteral("1 OR 1=1"));
    EXPECT_TRUE(Script->Texts(TFakeSqlCall::Execute).isEmpty());
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODABC"))->AsLargeInt(), Code32);

    // With the copying on, the same change runs no script.
    auto dest = CodeTable({Code32});
    source.DestTbl = dest.get();
    // The two switches are both on here, and copying wins.
    source.Activ_ToBeUPDATED = true;
    // 8 is a whole number, so the script would have run if copying were off.
    table->FieldByName(QStringLiteral("CODABC"))->SetAsLargeInt(8);
    EXPECT_TRUE(Script->Texts(TFakeSqlCall::Execute).isEmpty());
}

TEST(KvxDBDataSource, ProxyReachesItsStubWhileItLives)
{
    KvxDBDataSource::RegisterClasses();
    // The registry finds classes by name, so both names must be known after registration.
    for (const char *name : {"TKvxDBDataSource", "TKvxDBNotPersistentDataSource"})
        EXPECT_NE(GetClass(QString::fromLatin1(name)), nullptr) << name;
    TKvxDBEventProxy proxy(nullptr);
    // The proxy may be called before a stub is set, and with a stub that has no handler; both
    // calls do nothing.
    proxy.FieldChanged(nullptr, nullptr);
    auto *stub = new TKvxDBEventStub(nullptr);
    proxy.SetStub(stub);
    proxy.FieldChanged(nullptr, nullptr);
    int fired = 0;
    // Adds 1 for the right sender and 100 for any other, so a total of 1 proves one call with the
    // proxy as sender.
    stub->OnFieldChanged = [&](QObject *sender, TField *) { fired += sender == &proxy ? 1 : 100; };
    proxy.FieldChanged(&proxy, nullptr);
    EXPECT_EQ(fired, 1);
    // Deleting the stub makes the proxy forget it, so the call below reaches nothing and the count
    // stays at 1.
    delete stub;
    EXPECT_EQ(proxy.Stub(), nullptr);
    proxy.FieldChanged(&proxy, nullptr);
    EXPECT_EQ(fired, 1);
}
