// The post journal on the server's invoice document (FACT with its lines FACTLIN), in a
// temporary program folder: the journal files written before a save, the questions after it
// answered through the scripted modal runner, the ignore file, the console lines, the details
// never compared, and damaged files that leave the save standing.

#include "KvxInvoiceFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageText.h"
#include "framework/grid/KvxDBDataViewProps.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

class KvxNetPostJournalTest : public KvxInvoiceTest
{
protected:
    void SetUp() override
    {
        KvxInvoiceTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path() + u'/');
        KvxDBRoutines::g_TestNetPost = true;

        Boxes.emplace(true);
        ShowMsgHolder();
        g_MsgHolder->OnTraceMessage = [this](QObject *, const QString &line) {
            if (line.startsWith(QLatin1String("ErrValue: ")))
                ErrValues << line;
        };

        Conn->Open();
        Master->SetPackageName(QStringLiteral("PKG_FACT"));
    }

    void TearDown() override
    {
        Boxes.reset();
        Details.clear();
        KvxDBRoutines::g_TestNetPost = false;
        SetProgramFolder(QString());
        KvxInvoiceTest::TearDown();
    }

    TKvxDBDetailTable *Detail(const QString &name, const QString &tableName)
    {
        Details.push_back(std::make_unique<TKvxDBDetailTable>(nullptr));
        TKvxDBDetailTable *const detail = Details.back().get();
        detail->SetName(name);
        detail->SetTableName(tableName);
        detail->UpdateOptions().KeyFields = QStringLiteral("CODFACTLIN");
        detail->SetMasterSource(MasterSource.get());
        detail->SetMasterFields(QStringLiteral("CODFACT"));
        detail->SetIndexFieldNames(QStringLiteral("CODFACT"));
        detail->SetMasterTable(Master.get());
        return detail;
    }

    // A document written behind the tables' back (total 0), one line per quantity at 2.5.
    void AddDocument(qint64 code, const QList<int> &quantities)
    {
        Exec(QStringLiteral("INSERT INTO firma1.fact VALUES (%1, 7, 'F', current_date, 0)")
                 .arg(code));
        for (int nr = 1; nr <= quantities.size(); ++nr)
            Exec(QStringLiteral("INSERT INTO firma1.factlin VALUES (%1, %2, %3, 100, %4, 2.5)")
                     .arg(code * 100 + nr)
                     .arg(code)
                     .arg(nr)
                     .arg(quantities[nr - 1]));
    }

    void SaveWithNumber(const QString &nrdoc)
    {
        Master->NetEdit();
        Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(nrdoc);
        Master->NetPost();
    }

    void Answer(TModalResult result) { Boxes->Answer(result); }
    QStringList Asked() const { return Boxes->Texts(); }

    static QString Question(const QString &entry, const QString &before, const QString &after)
    {
        return KvxMessageText::PrepareMessageText(entry + QStringLiteral("#: [") + before +
                                                  QStringLiteral("] <> [") + after +
                                                  QStringLiteral("]...##IGNORE field?#"));
    }

    QString NetPostFile(const QString &name) const
    {
        return Folder.filePath(QStringLiteral("NetPOST/") + name);
    }

    // Changes one value of a journal file, as if the save had written something else.
    void ChangeJournal(const QString &name, const QString &field, const QString &value)
    {
        TMemTable journal(nullptr);
        journal.LoadFromFile(NetPostFile(name));
        ASSERT_TRUE(journal.Locate(QStringLiteral("FN"), field));
        journal.Edit();
        journal.FieldByName(QStringLiteral("FV"))->SetAsString(value);
        journal.Post();
        journal.SaveToFile(NetPostFile(name));
    }

    QString Total() const { return Master->FieldByName(QStringLiteral("total"))->AsString(); }

    QTemporaryDir Folder;
    // Details beyond the invoice's lines.
    std::vector<std::unique_ptr<TKvxDBDetailTable>> Details;
    std::optional<TKvxScriptedBoxes> Boxes;
    QStringList ErrValues;
};

TEST_F(KvxNetPostJournalTest, WrittenBeforeTheSaveAndIgnoredFieldsAskedNoMore)
{
    AddDocument(1, {2, 4});
    OpenOn(1);
    // The server sums the lines into the total: the journal's 0 reads back as 15.
    const QString zero = Total();
    Answer(mrYes);
    SaveWithNumber(QStringLiteral("F-1b"));
    EXPECT_EQ(Asked(), QStringList{Question(QStringLiteral("FACT.total"), zero, Total())});

    TMemTable head(nullptr);
    head.LoadFromFile(NetPostFile(QStringLiteral("FACT.FDS")));
    EXPECT_EQ(head.FieldByName(QStringLiteral("FN"))->Size(), 50);
    EXPECT_EQ(head.FieldByName(QStringLiteral("FV"))->Size(), 500);
    ASSERT_EQ(head.RecordCount(), Master->FieldCount());
    ASSERT_TRUE(head.Locate(QStringLiteral("FN"), QStringLiteral("nrdoc")));
    EXPECT_EQ(head.FieldByName(QStringLiteral("FV"))->AsString(), QStringLiteral("F-1b"));
    TMemTable lines(nullptr);
    lines.LoadFromFile(NetPostFile(QStringLiteral("FACTLIN.FDS")));
    EXPECT_EQ(lines.RecordCount(), 2 * Lines->FieldCount());
    EXPECT_EQ(ReadTextFile(NetPostFile(QStringLiteral("FACT_IGNORE.TXT"))).trimmed(),
              QStringLiteral("FACT.total"));

    // The next save changes the total again and asks nothing; the ignore file stays as it was.
    Master->NetEdit();
    Lines->First();
    Lines->Edit();
    Lines->FieldByName(QStringLiteral("cantitate"))->SetAsFloat(10);
    Lines->Post();
    Master->NetPost();
    EXPECT_EQ(Asked().size(), 1);
    EXPECT_TRUE(ErrValues.isEmpty()) << qPrintable(ErrValues.join(u'|'));
    EXPECT_EQ(Lines->FieldByName(QStringLiteral("cantitate"))->AsFloat(), 10.0)
        << "the walk puts the lines' cursor back";
}

TEST_F(KvxNetPostJournalTest, RefusedDifferencesGoToTheConsoleAndInitialDetailsAreNotCompared)
{
    AddDocument(2, {1});
    // A detail of its own work table, which the package's procedures leave alone; the master
    // empties the details' work tables as it reads a record, so the test fills it again.
    Conn->ExecDirect(QStringLiteral("CREATE TEMP TABLE tmp_factlin_initial AS "
                                    "SELECT * FROM firma1.factlin WHERE false"));
    TKvxDBDetailTable *const initial =
        Detail(QStringLiteral("Initial"), QStringLiteral("TMP_FACTLIN_INITIAL"));
    const auto fillInitial = [this, initial] {
        Conn->ExecDirect(QStringLiteral("INSERT INTO tmp_factlin_initial SELECT * FROM "
                                        "tmp_factlin WHERE NOT EXISTS (SELECT 1 FROM "
                                        "tmp_factlin_initial)"));
        initial->Refresh();
    };
    OpenOn(2);
    const QString zero = Total();
    // The edit reads the record again, which empties the details' work tables: the detail is
    // filled once the edit has started, as the user's own lines would be.
    Master->NetEdit();
    fillInitial();
    ASSERT_EQ(initial->RecordCount(), 1);
    // What the server would have changed: the price of the line, in both journals.
    Master->AfterNetPost = [this, fillInitial](TDataSet *) {
        fillInitial();
        ChangeJournal(QStringLiteral("FACTLIN.FDS"), QStringLiteral("pret"), QStringLiteral("9"));
        ChangeJournal(QStringLiteral("FACTLIN_INITIAL.FDS"), QStringLiteral("pret"),
                      QStringLiteral("9"));
    };
    Answer(mrNo);
    Answer(mrCancel);
    Master->FieldByName(QStringLiteral("nrdoc"))->SetAsString(QStringLiteral("F-2b"));
    Master->NetPost();

    const QString price = Lines->FieldByName(QStringLiteral("pret"))->AsString();
    EXPECT_EQ(Asked(),
              (QStringList{Question(QStringLiteral("FACT.total"), zero, Total()),
                           Question(QStringLiteral("FACTLIN.pret"), QStringLiteral("9"), price)}));
    EXPECT_EQ(ErrValues,
              (QStringList{QStringLiteral("ErrValue: FACT.total: [") + zero +
                               QStringLiteral("] <> [") + Total() + u']',
                           QStringLiteral("ErrValue: FACTLIN.pret: [9] <> [") + price + u']'}));
    EXPECT_EQ(initial->RecordCount(), 1);
    EXPECT_TRUE(QFile::exists(NetPostFile(QStringLiteral("FACTLIN_INITIAL.FDS"))));
    EXPECT_FALSE(QFile::exists(NetPostFile(QStringLiteral("FACT_IGNORE.TXT"))));
}

TEST_F(KvxNetPostJournalTest, NoMarkerNoJournalAndEmptyAgainstZeroIsNoDifference)
{
    AddDocument(3, {});
    OpenOn(3);
    KvxDBRoutines::g_TestNetPost = false;
    SaveWithNumber(QStringLiteral("F-3b"));
    EXPECT_FALSE(QDir(Folder.filePath(QStringLiteral("NetPOST"))).exists());

    // An empty total before the save reads back as 0: no question.
    KvxDBRoutines::g_TestNetPost = true;
    Master->NetEdit();
    Master->FieldByName(QStringLiteral("total"))->Clear();
    Master->NetPost();
    EXPECT_EQ(Master->FieldByName(QStringLiteral("total"))->AsFloat(), 0.0);
    EXPECT_TRUE(Asked().isEmpty()) << qPrintable(Asked().join(u'|'));
}

TEST_F(KvxNetPostJournalTest, DamagedFilesAreReportedAndTheSaveStands)
{
    AddDocument(4, {1});
    OpenOn(4);
    // An ignore file that is not text: told, left as it is, nothing compared.
    QDir(Folder.path()).mkpath(QStringLiteral("NetPOST"));
    const QByteArray damaged("FACT.\xc3\x28\xff");
    AtomicWriteFile(NetPostFile(QStringLiteral("FACT_IGNORE.TXT")), damaged);
    Answer(mrOk);
    SaveWithNumber(QStringLiteral("F-4b"));
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("FACT_IGNORE.TXT"))) << qPrintable(Asked()[0]);
    QFile ignore(NetPostFile(QStringLiteral("FACT_IGNORE.TXT")));
    ASSERT_TRUE(ignore.open(QIODevice::ReadOnly));
    EXPECT_EQ(ignore.readAll(), damaged);
    QFile::remove(NetPostFile(QStringLiteral("FACT_IGNORE.TXT")));

    // A journal damaged between the write and the compare.
    Master->AfterNetPost = [this](TDataSet *) {
        AtomicWriteFile(NetPostFile(QStringLiteral("FACT.FDS")), QByteArray("KXMEMTBL\x01"));
    };
    Answer(mrOk);
    SaveWithNumber(QStringLiteral("F-4c"));
    ASSERT_EQ(Asked().size(), 2);
    EXPECT_TRUE(Asked()[1].contains(QStringLiteral("FACT.FDS"))) << qPrintable(Asked()[1]);
    EXPECT_EQ(Master->NetState(), dsNetBrowse);
    EXPECT_EQ(Scalar(*Admin, QStringLiteral("SELECT nrdoc FROM firma1.fact WHERE codfact = 4")),
              QStringLiteral("F-4c"));
}

} // namespace
