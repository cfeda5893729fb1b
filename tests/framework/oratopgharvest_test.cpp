// The catalogue harvest on the recording fake driver, registered as "Ora" for the test, with the
// real parser agent: the texts sent, the connection's parameters, the functions table's rows,
// the gauge, and what a rejected source or an error does.

#include "OraToPGFixture.h"
#include "ParserAgentFixture.h"
#include "testbed/FakeSqlDriver.h"

#include "framework/data/KvxDBTables.h"

#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Gauges.h"
#include "support/PgFixture.h"

#include <QTemporaryDir>

#include <libpq-fe.h>

// The no-client driver the data layer registers as "Ora", given back after each test.
std::unique_ptr<TSQLDriver> NewOraDriver();

using namespace OraToPGFixture;

namespace {

const QString kPackages = QStringLiteral("select * from user_objects where upper(object_type) "
                                         "='PACKAGE BODY' AND object_name not like '%xxLIST%' "
                                         "ORDER BY OBJECT_NAME");
const QString kStandalone = QStringLiteral("select * from user_objects where upper(object_type) "
                                           "='FUNCTION' OR upper(object_type) ='PROCEDURE' "
                                           "ORDER BY OBJECT_NAME");

QString SourceQuery(const QString &type, const QString &name)
{
    return QStringLiteral("select TEXT from user_source where ") + type +
           QStringLiteral(" AND upper(name) = '") + name + QStringLiteral("' ORDER BY LINE");
}
const QString kSpecType = QStringLiteral("TYPE = 'PACKAGE'");
const QString kBodyType = QStringLiteral("TYPE = 'PACKAGE BODY'");
const QString kRoutineType = QStringLiteral("(TYPE = 'FUNCTION' OR TYPE = 'PROCEDURE')");

// One column, one row per value.
TFakeSqlAnswer Rows(const QString &match, const QString &column, const QStringList &values)
{
    TFakeSqlAnswer answer;
    answer.Match = match;
    answer.Columns = {{column, ftWideString, 4000}};
    for (const QString &value : values)
        answer.Rows.push_back({value});
    return answer;
}

class OraToPGHarvest : public ParserAgentFixture
{
protected:
    void SetUp() override
    {
        ParserAgentFixture::SetUp();
        Script = std::make_shared<TFakeSqlScript>();
        SQLDrivers::Register(QStringLiteral("Ora"), [script = Script] {
            return std::make_unique<TFakeSqlDriver>(script);
        });
        // The pause between packages is counted, not slept.
        OraToPGClock().Sleep = [this, sleep = OraToPGClock().Sleep](unsigned ms) {
            if (ms == 100)
                ++Pauses;
            else
                sleep(ms);
        };
    }
    void TearDown() override
    {
        SQLDrivers::Register(QStringLiteral("Ora"), &NewOraDriver);
        ParserAgentFixture::TearDown();
    }

    // Scripts a package's or a routine's source lines.
    void Source(const QString &type, const QString &name, const QString &text)
    {
        Script->Answer(Rows(SourceQuery(type, name), QStringLiteral("TEXT"), text.split(u'\n')));
    }

    std::shared_ptr<TFakeSqlScript> Script;
    int Pauses = 0;
};

// The rows of the functions table as "package.name kind params/pg exists out".
QStringList FunctionRows(TOracleToPostGre &t)
{
    QStringList rows;
    TKvxDBMemTable &f = *t.FFunctii;
    for (f.First(); !f.Eof(); f.Next())
        rows << f.FieldByName(QStringLiteral("NumeSkema"))->AsString() + u':' +
                    f.FieldByName(QStringLiteral("NumePacket"))->AsString() + u'.' +
                    f.FieldByName(QStringLiteral("NumeFunctie"))->AsString() + u' ' +
                    f.FieldByName(QStringLiteral("TipObiect"))->AsString() + u' ' +
                    f.FieldByName(QStringLiteral("OraParams"))->AsString() + u'/' +
                    f.FieldByName(QStringLiteral("PGParams"))->AsString() + u' ' +
                    f.FieldByName(QStringLiteral("ExistaInOracle"))->AsString() + u' ' +
                    f.FieldByName(QStringLiteral("OutParams"))->AsString();
    rows.sort();
    return rows;
}

// Runs each text on the server; the single value of the last one that returns rows, or
// "<error>".
QString RunOnServer(const QStringList &texts)
{
    PGconn *connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    EXPECT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    QString value = QStringLiteral("<error>");
    for (const QString &sql : texts) {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK ||
                    PQresultStatus(result) == PGRES_TUPLES_OK)
            << PQerrorMessage(connection) << sql.toStdString();
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(connection);
    return value;
}

} // namespace

TEST_F(OraToPGHarvest, PackagesAndRoutinesRecordThemselves)
{
    StartAgent();
    Script->Answer(Rows(kPackages, QStringLiteral("OBJECT_NAME"),
                        {QStringLiteral("PKG_BAD"), QStringLiteral("PKG_H")}));
    Source(kSpecType, QStringLiteral("PKG_BAD"),
           QStringLiteral("PACKAGE pkg_bad IS\n  x NUMBER;\nEND;"));
    Source(kBodyType, QStringLiteral("PKG_BAD"),
           QStringLiteral("PACKAGE BODY pkg_bad IS\n  PROCEDURE p IS BEGIN x := ; END;\nEND;"));
    Source(kSpecType, QStringLiteral("PKG_H"),
           QStringLiteral("PACKAGE pkg_h IS\n  g NUMBER := 1;\n  FUNCTION fn(p NUMBER) RETURN "
                          "NUMBER;\nEND;"));
    Source(kBodyType, QStringLiteral("PKG_H"),
           QStringLiteral("PACKAGE BODY pkg_h IS\n  FUNCTION fn(p NUMBER) RETURN NUMBER IS BEGIN "
                          "RETURN p + g; END;\n  PROCEDURE pr(a IN NUMBER, b OUT NUMBER) IS BEGIN "
                          "b := a; END;\nEND;"));
    Script->Answer(Rows(kStandalone, QStringLiteral("OBJECT_NAME"),
                        {QStringLiteral("F_ONE"), QStringLiteral("P_TWO")}));
    Source(kRoutineType, QStringLiteral("F_ONE"),
           QStringLiteral("FUNCTION f_one RETURN NUMBER IS\nBEGIN\n  RETURN 1;\nEND;"));
    Source(kRoutineType, QStringLiteral("P_TWO"),
           QStringLiteral("PROCEDURE p_two(v OUT NUMBER) IS\nBEGIN\n  v := 2;\nEND;"));

    TOracleToPostGre t(nullptr);
    TGauge gauge(nullptr);
    t.aGauge = &gauge;
    t.DataBaseOra = QStringLiteral("MODEL_DB");
    EXPECT_TRUE(t.GetInfoFunctiiKXQ(QStringLiteral("martor"), QStringLiteral("secret")));
    EXPECT_FALSE(t.inGetInfoFunctiiKXQ);
    EXPECT_EQ(t.FPackageName, u"");
    EXPECT_EQ(t.SkemaOraMartor, u"martor");

    // The connection, and every text in order.
    ASSERT_FALSE(Script->Calls.empty());
    const TFakeSqlCall &connect = Script->Calls.front();
    EXPECT_EQ(connect.Kind, TFakeSqlCall::Connect);
    QStringList parameters;
    for (const auto &p : connect.Params)
        parameters << p.Name + u'=' + p.Value.toString();
    parameters.sort();
    EXPECT_EQ(parameters, (QStringList{"DataBase=MODEL_DB", "DriverID=Ora", "Password=secret",
                                       "User_Name=martor"}));
    EXPECT_EQ(Script->Texts(TFakeSqlCall::Execute),
              (QStringList{kPackages, SourceQuery(kSpecType, QStringLiteral("PKG_BAD")),
                           SourceQuery(kBodyType, QStringLiteral("PKG_BAD")),
                           SourceQuery(kSpecType, QStringLiteral("PKG_H")),
                           SourceQuery(kBodyType, QStringLiteral("PKG_H")), kStandalone,
                           SourceQuery(kRoutineType, QStringLiteral("F_ONE")),
                           SourceQuery(kRoutineType, QStringLiteral("P_TWO"))}));
    EXPECT_EQ(Script->Calls.back().Kind, TFakeSqlCall::Disconnect);

    // The rejected body: the conversion's notice, then the harvest's; the harvest went on.
    EXPECT_EQ(Dialogs->Messages,
              (QStringList{"Eroare Oracle_To_XML la conversie body pachet PKG_BAD",
                           "Eroare conversie in XML la packetul\r\rPKG_BAD"}));
    EXPECT_EQ(Pauses, 2);
    EXPECT_EQ(
        FunctionRows(t),
        (QStringList{"MARTOR:.F_ONE FUNCTION 0/2 1 ", "MARTOR:.P_TWO PROCEDURE 1/2 1 1=v",
                     "MARTOR:PKG_H.FN FUNCTION 1/2 1 ", "MARTOR:PKG_H.G FUNCTION 2/2 0 ",
                     "MARTOR:PKG_H.GETG FUNCTION 2/2 0 ", "MARTOR:PKG_H.PR PROCEDURE 2/2 1 2=b",
                     "MARTOR:PKG_H.SETG FUNCTION 1/1 0 "}));
    // The standalone pass's gauge: one step per object.
    EXPECT_EQ(gauge.MinValue(), 1);
    EXPECT_EQ(gauge.MaxValue(), 2);
    EXPECT_EQ(gauge.Progress(), 2);
}

// An error ends the harvest with its notice; an empty schema changes nothing.
TEST_F(OraToPGHarvest, AnErrorEndsItAndAnEmptySchemaChangesNothing)
{
    StartAgent();
    // No package; the standalone pass's query fails.
    Script->Answer(Rows(kPackages, QStringLiteral("OBJECT_NAME"), {}));
    TFakeSqlAnswer failure;
    failure.Match = kStandalone;
    failure.ErrorText = QStringLiteral("ORA-00942: table or view does not exist\nline 1");
    Script->Answer(failure);
    TOracleToPostGre t(nullptr);
    EXPECT_FALSE(t.GetInfoFunctiiKXQ(QStringLiteral("MARTOR"), QString()));
    EXPECT_FALSE(t.inGetInfoFunctiiKXQ);
    ASSERT_EQ(Dialogs->Messages.size(), 1);
    EXPECT_TRUE(Dialogs->Messages[0].startsWith(
        QStringLiteral("\r\rORA-00942: table or view does not exist\r\rline 1")))
        << Dialogs->Messages[0].toStdString();
    EXPECT_EQ(Script->Calls.back().Kind, TFakeSqlCall::Disconnect);

    // Nothing in the schema, no gauge: true and the table as it was.
    Dialogs->Messages.clear();
    Script->Calls.clear();
    Script->Answer(Rows(kPackages, QStringLiteral("OBJECT_NAME"), {}));
    Script->Answer(Rows(kStandalone, QStringLiteral("OBJECT_NAME"), {}));
    TOracleToPostGre empty(nullptr);
    EXPECT_TRUE(empty.GetInfoFunctiiKXQ(QStringLiteral("MARTOR"), QString()));
    EXPECT_EQ(empty.FFunctii->RecordCount(), 0);
    EXPECT_TRUE(Dialogs->Messages.isEmpty());
    EXPECT_EQ(Script->Texts(TFakeSqlCall::Execute), (QStringList{kPackages, kStandalone}));
}

// The harvested table, stored as the preload beside the program, lets a new translator complete
// a caller package's calls and reads of another package; both run on the server.
TEST_F(OraToPGHarvest, TheStoredTableCompletesACallersCalls)
{
    KX_REQUIRE_PG();
    StartAgent();
    Script->Answer(Rows(kPackages, QStringLiteral("OBJECT_NAME"), {QStringLiteral("PKG_H")}));
    Source(kSpecType, QStringLiteral("PKG_H"),
           QStringLiteral("PACKAGE pkg_h IS\n  g NUMBER := 1;\n  FUNCTION fn(p NUMBER) RETURN "
                          "NUMBER;\nEND;"));
    Source(kBodyType, QStringLiteral("PKG_H"),
           QStringLiteral("PACKAGE BODY pkg_h IS\n  FUNCTION fn(p NUMBER) RETURN NUMBER IS BEGIN "
                          "RETURN p + g; END;\nEND;"));
    Script->Answer(Rows(kStandalone, QStringLiteral("OBJECT_NAME"), {}));
    TOracleToPostGre harvest(nullptr);
    ASSERT_TRUE(harvest.GetInfoFunctiiKXQ(QStringLiteral("MARTOR"), QString()));
    const QString called = Lines(*harvest.FPGOutput).join(u'\n');

    QTemporaryDir programFolder;
    const QString oldFolder = ProgramFolder();
    SetProgramFolder(programFolder.path());
    harvest.FFunctii->SaveToFile(programFolder.filePath(QStringLiteral("KXQ_Functions.fds")));
    TOracleToPostGre t(nullptr);
    SetProgramFolder(oldFolder);
    auto header = std::make_unique<TStringList>();
    auto body = std::make_unique<TStringList>();
    header->SetText(QStringLiteral("PACKAGE pkg_c IS\n  FUNCTION use_h RETURN NUMBER;\nEND;"));
    body->SetText(QStringLiteral("PACKAGE BODY pkg_c IS\n  FUNCTION use_h RETURN NUMBER IS BEGIN "
                                 "pkg_h.g := 4; RETURN pkg_h.fn(2) + pkg_h.g; END;\nEND;"));
    ASSERT_TRUE(
        t.OraPackageToPGFunctions(QStringLiteral("PKG_C"), QStringLiteral("MARTOR"), header, body));
    const QString caller = Lines(*t.FPGOutput).join(u'\n');

    // fn(2) reads the global just set: 2 + 4, and the read after it 4.
    EXPECT_EQ(RunOnServer({called, caller,
                           QStringLiteral("SELECT KXQ_RESULT FROM PKG_C_use_h(NULL, NULL)")}),
              u"10")
        << caller.toStdString();
}

// A catalogued routine's left-out argument takes its default on the server: the table carries
// how many leading parameters a call fills. A preload written before it knew that reports the
// call instead of computing with NULL.
TEST_F(OraToPGHarvest, ACataloguedRoutinesLeftOutArgumentTakesItsDefault)
{
    KX_REQUIRE_PG();
    StartAgent();
    Script->Answer(Rows(kPackages, QStringLiteral("OBJECT_NAME"), {}));
    Script->Answer(Rows(kStandalone, QStringLiteral("OBJECT_NAME"), {QStringLiteral("H_PRICE")}));
    Source(kRoutineType, QStringLiteral("H_PRICE"),
           QStringLiteral("FUNCTION h_price(p_net NUMBER, p_rate NUMBER DEFAULT 0.19) RETURN "
                          "NUMBER IS\nBEGIN\n  RETURN p_net * (1 + p_rate);\nEND;"));
    TOracleToPostGre harvest(nullptr);
    ASSERT_TRUE(harvest.GetInfoFunctiiKXQ(QStringLiteral("MARTOR"), QString()));
    const QString called = Lines(*harvest.FPGOutput).join(u'\n');

    // The caller translated with the harvested table as its preload.
    const auto translateCaller = [&](TOracleToPostGre &t) {
        t.SkemaOraMartor = QStringLiteral("MARTOR");
        TStringList source;
        source.SetText(QStringLiteral("CREATE OR REPLACE FUNCTION h_use RETURN NUMBER IS\nBEGIN\n"
                                      "  RETURN h_price(100) + h_price(100, 0.5);\nEND;\n"));
        EXPECT_TRUE(t.OracleToXmlByClipBoard(&source, false));
        t.XmlToPostgres();
        return Lines(*t.FPGOutput).join(u'\n');
    };
    QTemporaryDir programFolder;
    const QString oldFolder = ProgramFolder();
    const QString preload = programFolder.filePath(QStringLiteral("KXQ_Functions.fds"));
    SetProgramFolder(programFolder.path());
    harvest.FFunctii->SaveToFile(preload);
    TOracleToPostGre knowing(nullptr);
    // The same table written before it carried the filled parameters.
    TKvxDBMemTable &table = *harvest.FFunctii;
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        table.FieldByName(QStringLiteral("PGFilled"))->Clear();
        table.Post();
    }
    table.SaveToFile(preload);
    TOracleToPostGre older(nullptr);
    SetProgramFolder(oldFolder);
    const QString caller = translateCaller(knowing);
    EXPECT_TRUE(knowing.FWarnings.isEmpty()) << knowing.FWarnings.join(u'\n').toStdString();
    translateCaller(older);
    EXPECT_EQ(older.FWarnings,
              QStringList{QStringLiteral("netradus, linia 3: h_price (argument omis, valoarea "
                                         "implicita necunoscuta)")});

    // 100 * 1.19 + 100 * 1.5, where the NULL fill gave NULL.
    EXPECT_EQ(RunOnServer({called, caller,
                           QStringLiteral("SELECT KXQ_RESULT::float8 FROM h_use(NULL, NULL)"),
                           QStringLiteral("DROP FUNCTION h_use; DROP FUNCTION h_price")}),
              u"269")
        << caller.toStdString();
}
