// SQL-on-change scripts end to end on the server's invoice document: the host's field
// dictionary (fixture 063) names a script per field of FACT; changing the field runs it on the
// current connection, or with "<SQLITE>" on the document's local SQL module, and its row comes
// back into the record. Values reach the server as data, quotes and all.

#include "KvxInvoiceFixture.h"
#include "WideCodes.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"

#include <gtest/gtest.h>

namespace {

class KvxDataSourceScriptTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        KvxMent32Global::g_CurrentConnection = Conn.get();
    }

    void TearDown() override
    {
        KvxDBTables::SetFieldsDictionaryProvider(nullptr);
        Source.reset();
        Dictionary.reset();
        KvxInvoiceTest::TearDown();
    }

    void AddScript(const QString &field, const QString &script)
    {
        Exec(QStringLiteral("INSERT INTO vurevero.dictcampurisql (tabela, camp, tipdoc, "
                            "tobeupdated, sqlonchange) VALUES ('FACT', '%1', 1500, 0, '%2')")
                 .arg(field, QString(script).replace(u'\'', QStringLiteral("''"))));
    }

    // The host's provider: the dictionary read once, with the indexes the data source uses.
    void InstallDictionary()
    {
        Dictionary = std::make_unique<TKvxDBSQLTable>(nullptr);
        Dictionary->SetConnection(Admin.get());
        Dictionary->SQL()->SetText(QStringLiteral("SELECT * FROM vurevero.dictcampurisql"));
        Dictionary->Open();
        Dictionary->AddIndex(QStringLiteral("TBL_FLD"), QStringLiteral("tabela;camp"), {}, {},
                             QStringLiteral("tabela;camp"));
        Dictionary->AddIndex(QStringLiteral("Master"), QStringLiteral("tabela"));
        Dictionary->AddIndex(QStringLiteral("TipMasterFld"), QStringLiteral("tipdoc;tabela"));
        Dictionary->SetIndexName(QStringLiteral("TBL_FLD"));
        KvxDBTables::SetFieldsDictionaryProvider(
            [this](bool) -> TMemTable * { return Dictionary.get(); });
    }

    TField *Head(const char *name) const { return Master->FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<TKvxDBSQLTable> Dictionary;
    std::unique_ptr<TKvxDBDataSource> Source;
};

} // namespace

TEST_F(KvxDataSourceScriptTest, FieldScriptsRunOnTheServerAndLocally)
{
    AddScript(QStringLiteral("NRDOC"), QStringLiteral("SELECT length([<NRDOC>]) AS total"));
    AddScript(QStringLiteral("CODPART"), QStringLiteral("SELECT 'P' || <FIELD> AS nrdoc"));
    AddScript(QStringLiteral("TOTAL"), QStringLiteral("SELECT 'T' || <FIELD> AS nrdoc"));
    AddScript(QStringLiteral("DATADOC"),
              QStringLiteral("<sqlite>SELECT total * 2 AS total, 'L' || nrdoc AS nrdoc FROM FACT"));
    Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (1, 7, 'F-1', current_date, 10)"));
    InstallDictionary();
    OpenOn(1);
    Source = std::make_unique<TKvxDBDataSource>(nullptr);
    Source->SetDataSet(Master.get());
    Source->SetActiv_SQLonChange(true, QString());
    ASSERT_TRUE(Source->Activ_SQLonChange);
    Master->NetEdit();

    // Quotes inside a value stay data: the script sees the whole text, the table stays.
    Head("nrdoc")->SetAsString(QStringLiteral("O'Brien"));
    EXPECT_EQ(Head("total")->AsInteger(), 7);
    Head("nrdoc")->SetAsString(QStringLiteral("a'; drop table x; --"));
    EXPECT_EQ(Head("total")->AsInteger(), 20);
    EXPECT_TRUE(Value(QStringLiteral("SELECT to_regclass('firma1.x') IS NOT NULL")).toBool());

    // The code goes in whole; the name it writes back starts no script of its own.
    Head("codpart")->SetAsLargeInt(Code32);
    EXPECT_EQ(Head("nrdoc")->AsString(), QStringLiteral("P4294967303"));
    EXPECT_EQ(Head("total")->AsInteger(), 20);

    // A value that is no whole number never fills "<FIELD>": the script does not run.
    Console.clear();
    Head("total")->SetValue(12.5);
    EXPECT_EQ(Head("nrdoc")->AsString(), QStringLiteral("P4294967303"));
    EXPECT_TRUE(Console.join(u'\n').contains(QStringLiteral("not a whole number")))
        << qPrintable(Console.join(u'\n'));
    Head("total")->SetValue(3);
    EXPECT_EQ(Head("nrdoc")->AsString(), QStringLiteral("T3"));

    // "<SQLITE>" runs on the copy of the record being edited.
    Head("datadoc")->SetAsDateTime(46000);
    EXPECT_EQ(Head("total")->AsInteger(), 6);
    EXPECT_EQ(Head("nrdoc")->AsString(), QStringLiteral("LT3"));
    EXPECT_FALSE(Source->LocalSkipDataChange);
    Master->NetCancel();
}
