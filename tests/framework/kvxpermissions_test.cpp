// User rights on the PostgreSQL test server (fixture 050: users 7 and 8 with their groups'
// functions) and on the recording fake driver for Oracle's package; the host's status texts;
// the admin schema's routines: the report's document, sequences and configuration uploads.

#include "framework/data/Permissions.h"

#include "KvxConnectionFixture.h"
#include "KvxScriptedBoxes.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxStatusControls.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using KvxDBTables::g_CurrentUserID;
using KvxStatusControls::g_ModuleStatusControl;
using KvxStatusControls::g_OptionStatusControl;
using KvxStatusControls::g_SavedModuleStatus;
using Permissions::g_RightsTable;

// The host's pieces the rights touch: the status texts, the console's refused-access memo and
// the message box, answered by a scripted runner that keeps each box's text and caption.
class RightsHost : public TKvxScriptedBoxes
{
public:
    RightsHost()
    {
        g_ModuleStatusControl = &ModuleStatus;
        g_OptionStatusControl = &OptionStatus;
        g_HolderDebug = true;
        ShowMsgHolder();
    }
    ~RightsHost() { g_SavedModuleStatus.clear(); }

    // Answers the next box with OK, keeping what it showed.
    void ExpectBox()
    {
        Runner->Answer([this](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            Boxes << box.Titlu->Caption() + QLatin1Char('|') + box.CurrentMess;
            form.SetModalResult(mrOk);
        });
    }
    // The refused-access memo's lines without the rules between them, and empties it.
    QStringList TakeDenied()
    {
        QStringList lines;
        const QStringList all = g_MsgHolder->PMemo->Lines()->Text().split(QStringLiteral("\n"));
        for (const QString &line : all) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1String("Denied:")))
                lines << trimmed;
        }
        g_MsgHolder->PMemo->Clear();
        return lines;
    }

    TLabel ModuleStatus{nullptr};
    TLabel OptionStatus{nullptr};
    QStringList Boxes;
};

// The caption and the text of the refusal box, as the box keeps it ("#" breaks the line, an
// empty line is dropped).
const QString kRefusal = QStringLiteral(
    "Sistem de securitate|ACCES INTERZIS !\r________________________\rNu ai dreptul la "
    "aceasta optiune.");

class KvxPermissionsTest : public KvxPgConnectionTest
{
protected:
    void SetUp() override
    {
        KvxPgConnectionTest::SetUp();
        if (IsSkipped())
            return;
        Connection = NewConnection(QStringLiteral("FIRMA1"));
        KvxMent32Global::g_CurrentConnection = Connection.get();
    }
    void TearDown() override
    {
        ClearRightsTable();
        g_CurrentUserID = 0;
        KvxMent32Global::g_DefaultConnection = nullptr;
        Connection.reset();
        KvxPgConnectionTest::TearDown();
    }

    QVariant Value(const QString &sql) { return Scalar(*Admin, sql); }

    std::unique_ptr<TKvxSQLConnection> Connection;
};

} // namespace

TEST_F(KvxPermissionsTest, RightsAsATable)
{
    RightsHost host;
    struct Case
    {
        qint64 User;
        const char *Code;
        const char *Module;
        int Bits;
        bool Allowed;       // CheckRight
        bool Refused;       // CheckOptionRight
        const char *Denied; // the refused-access line of CheckRight, and of the refusal
        const char *ModuleShown;
        const char *OptionShown;
    };
    const Case cases[] = {
        // Without a signed-in user everything is allowed and nothing is queried or shown.
        {0, "CONFIGGRILE", "ADM", 7, true, false, "", "-", "-"},
        {0, "NIMIC", "ADM", 1, true, false, "", "-", "-"},
        {7, "CONFIGGRILE", "ADM", 1, true, false, "", "ADM", "Optiune Configurare grile"},
        {7, "CONFIGGRILE", "ADM", 2, false, false, "Denied:Configurarea grilelor (ADM)", "ADM",
         "Optiune Configurare grile"},
        // The code is trimmed for the lookup; "@" shows neither module nor option.
        {7, " EXPORTCFGMACH ", "@", 3, true, false, "", "-", "-"},
        {7, "FACTURI", "VNZ", 2, true, true, "Denied:Facturi emise (VNZ)", "VNZ",
         "Optiune Facturi"},
        // A missing code has level 0 and is named by itself.
        {7, "LIPSA", "?", 1, false, true, "Denied:LIPSA (?)", "", "-"},
        {7, "ORFAN", "DWH", 7, true, false, "", "Depozit de date", ""},
        {7, "", "ADM", 7, true, false, "", "-", "-"},
        // Another group's rights.
        {8, "CONFIGGRILE", "ADM", 7, true, false, "", "ADM", "Optiune Configurare grile"},
        {8, "FACTURI", "VNZ", 1, false, true, "Denied:FACTURI (VNZ)", "VNZ", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Code) + " for user " + std::to_string(c.User));
        ClearRightsTable(); // as the host does on a change of user
        g_CurrentUserID = c.User;
        host.ModuleStatus.SetText(QStringLiteral("-"));
        host.OptionStatus.SetText(QStringLiteral("-"));
        EXPECT_EQ(CheckRight(QString::fromUtf8(c.Code), QString::fromUtf8(c.Module), c.Bits),
                  c.Allowed);
        EXPECT_EQ(host.ModuleStatus.Text(), QString::fromUtf8(c.ModuleShown));
        EXPECT_EQ(host.OptionStatus.Text(), QString::fromUtf8(c.OptionShown));
        const QString denied = QString::fromUtf8(c.Denied);
        EXPECT_EQ(host.TakeDenied(), c.Allowed ? QStringList() : QStringList{denied});
        EXPECT_EQ(g_RightsTable != nullptr, c.User != 0 && *c.Code);

        g_SavedModuleStatus = QStringLiteral("saved");
        if (c.Refused)
            host.ExpectBox();
        EXPECT_EQ(CheckOptionRight(QString::fromUtf8(c.Code), QString::fromUtf8(c.Module)),
                  c.Refused);
        EXPECT_EQ(host.ModuleStatus.Text(), QStringLiteral("saved")) << "put back in every case";
        EXPECT_EQ(host.Boxes.join(u'/').toStdString(),
                  c.Refused ? kRefusal.toStdString() : std::string());
        EXPECT_EQ(host.TakeDenied(), c.Refused ? QStringList{denied} : QStringList());
        EXPECT_TRUE(host.Runner->Unanswered().isEmpty());
        host.Boxes.clear();
    }

    // The rights table: the code index is current and the table keeps no change log.
    g_CurrentUserID = 7;
    GetDrepturi(7);
    ASSERT_NE(g_RightsTable, nullptr);
    EXPECT_EQ(g_RightsTable->IndexName(), QStringLiteral("CodExternFunctie"));
    EXPECT_FALSE(g_RightsTable->CachedUpdates());
    EXPECT_EQ(g_RightsTable->RecordCount(), 4);
    EXPECT_EQ(GetRightLevel(QStringLiteral("EXPORTCFGMACH"), false, QStringLiteral("@")), 3);
    EXPECT_EQ(GetFunctionName(QStringLiteral("EXPORTCFGMACH")),
              QStringLiteral("Exportul configurarilor"));
    EXPECT_EQ(GetFunctionName(QStringLiteral("NIMIC")), QStringLiteral("NIMIC"));
}

TEST_F(KvxPermissionsTest, WithoutAUserNoConnectionIsNeeded)
{
    KvxMent32Global::g_CurrentConnection = nullptr;
    EXPECT_TRUE(CheckRight(QStringLiteral("X"), QStringLiteral("M"), 0x7fffffff));
    EXPECT_FALSE(CheckOptionRight(QStringLiteral("X"), QStringLiteral("M")));
    EXPECT_EQ(GetRightLevel(QStringLiteral("X"), true, QStringLiteral("M")), 2147483647);
    EXPECT_EQ(g_RightsTable, nullptr);
}

TEST_F(KvxPermissionsTest, FailedLoadLeavesNoTableAndTheNextLookupLoadsAgain)
{
    // The ordinary role may not read the rights tables.
    auto ordinary = NewConnection(QStringLiteral("FIRMA1"), QStringLiteral("kx_ordinary"));
    KvxMent32Global::g_CurrentConnection = ordinary.get();
    g_CurrentUserID = 7;
    EXPECT_THROW(CheckRight(QStringLiteral("CONFIGGRILE"), QStringLiteral("ADM"), 1),
                 EDatabaseError);
    EXPECT_EQ(g_RightsTable, nullptr);
    EXPECT_EQ(GetFunctionName(QStringLiteral("CONFIGGRILE")), QStringLiteral("CONFIGGRILE"));

    KvxMent32Global::g_CurrentConnection = Connection.get();
    EXPECT_TRUE(CheckRight(QStringLiteral("CONFIGGRILE"), QStringLiteral("ADM"), 1));
    ASSERT_NE(g_RightsTable, nullptr);

    // An explicit load that fails takes the table that was there with it.
    KvxMent32Global::g_CurrentConnection = ordinary.get();
    EXPECT_THROW(GetDrepturi(7), EDatabaseError);
    EXPECT_EQ(g_RightsTable, nullptr);
}

TEST_F(KvxConnectionTest, OracleRightsComeFromTheUserPackage)
{
    auto connection = FakeConnection(QStringLiteral("FIRMA1"));
    connection->SkipGetDateSkema = true;
    KvxMent32Global::g_CurrentConnection = connection.get();
    TSQLProcInfo proc;
    proc.Name = QStringLiteral("VUREVERO.PKG_USERFIRME.GET_DREPTURI_USER");
    proc.HasResult = true;
    proc.ReturnsSet = true;
    proc.Args.push_back({QStringLiteral("P_USER"), ftFMTBcd, ptInput, QStringLiteral("NUMBER")});
    Script->Procedures.push_back(proc);
    TFakeSqlAnswer answer;
    answer.Match = QStringLiteral("GET_DREPTURI_USER");
    // The package's own column names and order: read by position and by these two names.
    answer.Columns = {{QStringLiteral("CODEXTERNFUNCTIE"), ftWideString, 30},
                      {QStringLiteral("ACCES"), ftInteger},
                      {QStringLiteral("ETICHETA"), ftWideString, 60},
                      {QStringLiteral("DENFUNCTIE"), ftWideString, 80}};
    answer.Rows = {{QStringLiteral("B"), 3, QStringLiteral("Bee"), QStringLiteral("Functia B")},
                   {QStringLiteral("A"), 1, QStringLiteral("Aa"), QStringLiteral("Functia A")}};
    Script->Answer(answer);
    g_CurrentUserID = 12;

    EXPECT_TRUE(CheckRight(QStringLiteral("A"), QStringLiteral("M"), 1));
    EXPECT_FALSE(CheckRight(QStringLiteral("A"), QStringLiteral("M"), 2));
    EXPECT_EQ(GetRightLevel(QStringLiteral("B"), false, QStringLiteral("@")), 3);
    EXPECT_EQ(GetFunctionName(QStringLiteral("B")), QStringLiteral("Functia B"));
    const auto executed =
        std::find_if(Script->Calls.begin(), Script->Calls.end(),
                     [](const TFakeSqlCall &call) { return call.Kind == TFakeSqlCall::Execute; });
    ASSERT_NE(executed, Script->Calls.end());
    EXPECT_TRUE(executed->Text.contains(QLatin1String("VUREVERO.PKG_USERFIRME.GET_DREPTURI_USER")))
        << qPrintable(executed->Text);
    // The user's code is the argument after the result, sent as a decimal number.
    ASSERT_EQ(executed->Params.size(), 1u);
    EXPECT_EQ(executed->Params[0].DataType, ftFMTBcd);
    EXPECT_EQ(executed->Params[0].Value.value<TBcd>().ToInt64(), 12);
    ASSERT_EQ(Console.filter(QStringLiteral("GetDrepturi")).size(), 1);
    EXPECT_TRUE(Console.filter(QStringLiteral("GetDrepturi"))[0].startsWith("crono="));

    // A failing load still traces its time, raises, and leaves no table.
    TFakeSqlAnswer failure;
    failure.Match = QStringLiteral("GET_DREPTURI_USER");
    failure.ErrorText = QStringLiteral("ORA-04068: existing state of packages has been discarded");
    failure.ErrorCode = 4068;
    Script->Answer(failure);
    Console.clear();
    EXPECT_THROW(GetDrepturi(12), Exception);
    EXPECT_EQ(g_RightsTable, nullptr);
    EXPECT_EQ(Console.filter(QStringLiteral("GetDrepturi")).size(), 1);
    g_CurrentUserID = 0;
}

TEST(KvxStatusControls, AFrameworkFormGoingPutsTheStatusTextsBack)
{
    TLabel module(nullptr);
    TLabel option(nullptr);
    module.SetText(QStringLiteral("Vanzari"));
    option.SetText(QStringLiteral("Optiune Facturi"));
    {
        TKvxForm form(nullptr);
    }
    EXPECT_EQ(module.Text(), QStringLiteral("Vanzari")) << "not installed: left alone";
    g_ModuleStatusControl = &module;
    g_OptionStatusControl = &option;
    {
        TKvxForm form(nullptr);
    }
    EXPECT_EQ(module.Text(), QString());
    EXPECT_EQ(option.Text(), QStringLiteral("Optiuni pe module"));
    g_ModuleStatusControl = nullptr;
    g_OptionStatusControl = nullptr;
}

TEST_F(KvxPermissionsTest, ReportDocumentAndSequences)
{
    SetRecIdDocListare(nullptr, 1234567890123);
    EXPECT_EQ(Scalar(*Connection, QStringLiteral("SELECT current_setting('kx.recid_doc_listare')"))
                  .toString(),
              QStringLiteral("1234567890123"));
    auto other = NewConnection(QStringLiteral("FIRMA1"));
    SetRecIdDocListare(other.get(), 5);
    EXPECT_EQ(
        Scalar(*other, QStringLiteral("SELECT current_setting('kx.recid_doc_listare')")).toString(),
        QStringLiteral("5"));

    EXPECT_EQ(GetSeqNextVal(nullptr, QStringLiteral("SEQ_KXQCFG_CODCFG"), "VUREVERO"), 100);
    EXPECT_EQ(GetSeqNextVal(Connection.get(), QStringLiteral("SEQ_KXQCFG_CODCFG"), "VUREVERO"),
              101);
    EXPECT_EQ(GetSeqNextVal(nullptr, QStringLiteral("SEQ_LIPSA"), "VUREVERO"), 0);
    // The connection is still usable after the failed call.
    EXPECT_EQ(GetSeqNextVal(nullptr, QStringLiteral("SEQ_KXQCFG_CODCFG"), "VUREVERO"), 102);
}

// --- Configuration uploads ----------------------------------------------------------------

class KvxUploadConfigTest : public KvxPermissionsTest
{
protected:
    void SetUp() override
    {
        KvxPermissionsTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(Dir.isValid());
        ConfigFolder = Dir.path() + QStringLiteral("/cfg/");
        QDir().mkpath(ConfigFolder);
        SetProgramFolder(Dir.path() + QStringLiteral("/prog/"));
        QDir().mkpath(ProgramFolder());
        g_CurrentUserID = 7;
    }
    void TearDown() override
    {
        SetProgramFolder(QString());
        ConfigFolder.clear();
        g_TraceListener.reset();
        KvxPermissionsTest::TearDown();
    }

    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // "modul|tip|fname|doc" of a stored configuration, empty when there is none.
    QString Row(qint64 code)
    {
        return Value(QStringLiteral("SELECT modul || '|' || tip || '|' || fname || '|' || "
                                    "encode(doc, 'escape') FROM vurevero.kxqcfg WHERE codcfg = ") +
                     QString::number(code))
            .toString();
    }
    int Count(const QString &table) { return Value("SELECT count(*) FROM " + table).toInt(); }
    QString Users(qint64 code)
    {
        return Value(QStringLiteral("SELECT string_agg(codutilizator::text, ',' ORDER BY 1) FROM "
                                    "vurevero.kxqcfg_user WHERE codcfg = ") +
                     QString::number(code))
            .toString();
    }

    QTemporaryDir Dir;
};

TEST_F(KvxUploadConfigTest, EachKindOfFileIsStoredAndAssigned)
{
    Write(ConfigFolder + "grid.cfg", QByteArray("config\0bytes", 12));
    Write(ProgramFolder() + "prog.ini", "program");
    Write(Dir.path() + "/elsewhere.txt", "full path");

    // No connection given and no default one: the current connection.
    UploadConfigFile(QStringLiteral("grid.cfg"), 0, -1, nullptr);
    EXPECT_EQ(Row(100), QStringLiteral("-1|0|grid.cfg|config\\000bytes"));
    EXPECT_EQ(Users(100), QStringLiteral("7"));

    UploadConfigFile(QStringLiteral("prog.ini"), 1, 4, Connection.get());
    EXPECT_EQ(Row(101), QStringLiteral("4|1|prog.ini|program"));

    // A full path is stored under its name; the default connection serves when none is given.
    auto defaultConnection = NewConnection(QStringLiteral("FIRMA1"));
    KvxMent32Global::g_DefaultConnection = defaultConnection.get();
    KvxMent32Global::g_CurrentConnection = nullptr;
    UploadConfigFile(Dir.path() + "/elsewhere.txt", 2, 2, nullptr);
    EXPECT_EQ(Row(102), QStringLiteral("2|2|elsewhere.txt|full path"));
    EXPECT_EQ(Users(102), QStringLiteral("7"));

    // Tip 3 stores nothing and gives configuration 10 to every user.
    UploadConfigFile(QStringLiteral("ignored"), 3, 0, nullptr);
    EXPECT_EQ(Users(10), QStringLiteral("7,8"));

    // Missing files and kinds without a path do nothing, not even take a code.
    UploadConfigFile(QStringLiteral("lipsa.cfg"), 0, -1, nullptr);
    UploadConfigFile(Dir.path() + "/lipsa.txt", 2, -1, nullptr);
    UploadConfigFile(QStringLiteral("grid.cfg"), 5, -1, nullptr);
    EXPECT_EQ(Count("vurevero.kxqcfg"), 3);
    EXPECT_EQ(
        GetSeqNextVal(defaultConnection.get(), QStringLiteral("SEQ_KXQCFG_CODCFG"), "VUREVERO"),
        103);
}

TEST_F(KvxUploadConfigTest, AnUploadStartedDuringAnotherDoesNothing)
{
    Write(ConfigFolder + "a.cfg", "a");
    Write(ConfigFolder + "b.cfg", "b");
    int nested = 0;
    g_HolderSQL = true;
    // The console's listener runs in the middle of the upload, as a host's event could.
    g_TraceListener->OnTrace = [&](QObject *, const QString &) {
        if (nested++ == 0)
            UploadConfigFile(QStringLiteral("b.cfg"), 0, -1, nullptr);
    };
    UploadConfigFile(QStringLiteral("a.cfg"), 0, -1, nullptr);
    EXPECT_GT(nested, 0);
    EXPECT_EQ(Count("vurevero.kxqcfg"), 1);
    EXPECT_EQ(Row(100), QStringLiteral("-1|0|a.cfg|a"));
    // The guard is down again afterwards.
    g_TraceListener->OnTrace = {};
    UploadConfigFile(QStringLiteral("b.cfg"), 0, -1, nullptr);
    EXPECT_EQ(Row(101), QStringLiteral("-1|0|b.cfg|b"));
}

TEST_F(KvxUploadConfigTest, AFailedUploadChangesNothingAndRaises)
{
    // Row 100 exists already: the sequence's next code would replace it.
    Value(QStringLiteral("INSERT INTO vurevero.kxqcfg VALUES (100, 1, 0, 'old', 'old') "
                         "RETURNING 1"));
    // The suite has no module 99: the table refuses the row.
    Write(ConfigFolder + "new.cfg", "new");
    EXPECT_THROW(UploadConfigFile(QStringLiteral("new.cfg"), 0, 99, nullptr), EDatabaseError);
    EXPECT_EQ(Row(100), QStringLiteral("1|0|old|old")) << "the delete was rolled back";
    EXPECT_EQ(Users(100), QString());
    EXPECT_FALSE(Connection->InTransaction());

    // A sequence that cannot answer stops the upload before anything is touched.
    Write(ConfigFolder + "ok.cfg", "ok");
    Admin->ExecDirect(QStringLiteral("DROP SEQUENCE vurevero.seq_kxqcfg_codcfg"));
    EXPECT_THROW(UploadConfigFile(QStringLiteral("ok.cfg"), 0, -1, nullptr), EDatabaseError);
    EXPECT_EQ(Count("vurevero.kxqcfg"), 1);

    // Nor does a code of 0: row 0 stays as it is.
    Admin->ExecDirect(QStringLiteral("CREATE SEQUENCE vurevero.seq_kxqcfg_codcfg MINVALUE 0 "
                                     "START 0; INSERT INTO vurevero.kxqcfg VALUES "
                                     "(0, 1, 0, 'zero', 'zero')"));
    EXPECT_THROW(UploadConfigFile(QStringLiteral("ok.cfg"), 0, -1, nullptr), EDatabaseError);
    EXPECT_EQ(Row(0), QStringLiteral("1|0|zero|zero"));
    EXPECT_EQ(Count("vurevero.kxqcfg"), 2);
    EXPECT_EQ(Count("vurevero.kxqcfg_user"), 0);

    // The guard came down after each failure.
    UploadConfigFile(QStringLiteral("ok.cfg"), 0, -1, nullptr);
    EXPECT_EQ(Row(1), QStringLiteral("-1|0|ok.cfg|ok"));
}
