// Packages through the real parser agent: the header and the body handed over, the
// setters and getters of the globals, the body's functions; created and called on the server.

#include "OraToPGFixture.h"
#include "ParserAgentFixture.h"
#include "support/PgFixture.h"

#include <QFile>

#include <libpq-fe.h>

using namespace OraToPGFixture;

namespace {

class OraToPGPackage : public ParserAgentFixture
{
protected:
    // The header and the body of a source holding both, a line "/" between.
    static void Split(const QString &source, std::unique_ptr<TStringList> &header,
                      std::unique_ptr<TStringList> &body)
    {
        header = std::make_unique<TStringList>();
        body = std::make_unique<TStringList>();
        TStringList *into = header.get();
        for (const QString &line : source.split(u'\n')) {
            if (line.trimmed() == u"/")
                into = body.get();
            else
                into->Add(line);
        }
    }

    bool Convert(TOracleToPostGre &t, const QString &name, const QString &source)
    {
        std::unique_ptr<TStringList> header, body;
        Split(source, header, body);
        return t.OraPackageToPGFunctions(name, QStringLiteral("MARTOR"), header, body);
    }

    // The first value of the query's first row, "<null>" for NULL, empty for a command.
    QString Value(PGconn *connection, const QString &sql)
    {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        QString value;
        const auto status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = PQgetisnull(result, 0, 0) ? QStringLiteral("<null>")
                                              : QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            value = QStringLiteral("<error> ") + QString::fromUtf8(PQerrorMessage(connection));
        PQclear(result);
        return value;
    }
};

QString GoldenFolder()
{
    return qEnvironmentVariable("KX_SOURCE_DIR") +
           QStringLiteral("/tests/framework/golden/translator/");
}

QString ReadFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// A package with NUMBER, NUMBER(10,2), VARCHAR2 and DATE globals and a setter of its own,
// against reviewed PostgreSQL text; then its functions run on the server in a new session.
TEST_F(OraToPGPackage, GlobalsLiveInSettingsOnTheServer)
{
    KX_REQUIRE_PG();
    StartAgent();
    TOracleToPostGre t(nullptr);
    // The harvest found the package's own SETLBL: no setter is generated for LBL.
    AddFunction(t, QStringLiteral("MARTOR"), QStringLiteral("PKG_T3"), QStringLiteral("SETLBL"), 1,
                QStringLiteral("PROCEDURE"));
    ASSERT_TRUE(Convert(t, QStringLiteral("PKG_T3"),
                        ReadFile(GoldenFolder() + QStringLiteral("package.sql"))));
    EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'\n').toStdString();
    EXPECT_TRUE(t.FWarnings.isEmpty()) << t.FWarnings.join(u'\n').toStdString();
    const QString translated = Lines(*t.FPGOutput).join(u'\n') + u'\n';
    const QString goldenFile = GoldenFolder() + QStringLiteral("package.pgsql");
    if (qEnvironmentVariableIsSet("KX_UPDATE_GOLDEN")) {
        QFile golden(goldenFile);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(translated.toUtf8());
    }
    EXPECT_EQ(translated, ReadFile(goldenFile));

    // The generated functions' rows, each once; none for the package's own setter.
    QStringList rows;
    for (t.FFunctii->First(); !t.FFunctii->Eof(); t.FFunctii->Next())
        if (t.FFunctii->FieldByName(QStringLiteral("ExistaInOracle"))->AsInteger() == 0)
            rows << t.FFunctii->FieldByName(QStringLiteral("NumeFunctie"))->AsString() + u'/' +
                        t.FFunctii->FieldByName(QStringLiteral("PGParams"))->AsString() + u'/' +
                        t.FFunctii->FieldByName(QStringLiteral("NumeVarGlobala"))->AsString();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"D_START/2/D_START", "GETD_START/2/D_START", "GETLBL/2/LBL",
                                 "GETSUMA/2/SUMA", "GETV/2/V", "LBL/2/LBL", "SETD_START/1/D_START",
                                 "SETSUMA/1/SUMA", "SETV/1/V", "SUMA/2/SUMA", "V/2/V"}));
    EXPECT_TRUE(Lines(*t.ListaFunctii).contains(QStringLiteral("PKG_T3_describe")));

    PGconn *connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    Value(connection, QStringLiteral("SET check_function_bodies = on"));
    EXPECT_EQ(Value(connection, translated), u"");
    const struct
    {
        const char *Sql;
        const char *Expected;
    } steps[] = {
        // A new session reads the declared defaults; a global without one reads NULL.
        {"SELECT KXQ_RESULT FROM PKG_T3_V(NULL, NULL)", "0"},
        // A NUMBER(10,2) global holds its value with the type's two decimals.
        {"SELECT KXQ_RESULT FROM PKG_T3_GETSUMA(NULL, NULL)", "1.50"},
        {"SELECT KXQ_RESULT FROM PKG_T3_LBL(NULL, NULL)", "none"},
        {"SELECT KXQ_RESULT FROM PKG_T3_D_START(NULL, NULL)", "<null>"},
        // A body reads them as the getters do, a text global as well as a number.
        {"SELECT KXQ_RESULT FROM PKG_T3_describe(NULL, NULL)", "none:1.5"},
        // A first set rolled back leaves the setting empty: the default again.
        {"BEGIN", ""},
        {"SELECT PKG_T3_SETV(5)::text", ""},
        {"ROLLBACK", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_GETV(NULL, NULL)", "0"},
        {"BEGIN", ""},
        {"SELECT PKG_T3_setlbl('abc')::text", ""},
        {"ROLLBACK", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_describe(NULL, NULL)", "none:1.5"},
        {"SELECT PKG_T3_SETV(5)::text", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_V(NULL, NULL)", "5"},
        // A date is stored as text and read back as a date.
        {"SELECT PKG_T3_SETD_START(DATE '2024-05-06')::text", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_GETD_START(NULL, NULL)", "2024-05-06 00:00:00"},
        // An assignment in the body goes through set_config, a read through current_setting.
        {"SELECT PKG_T3_bump(2)::text", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_SUMA(NULL, NULL)", "3.50"},
        {"SELECT PKG_T3_setlbl('abc')::text", ""},
        {"SELECT current_setting('PKG_T3.lbl')", "ABC"},
        {"SELECT KXQ_RESULT FROM PKG_T3_describe(NULL, NULL)", "ABC:3.5"},
        // SELECT INTO a global sets it at once: the function's own read sees it, and so does
        // the session after it.
        {"SELECT PKG_T3_SETV(1)::text", ""},
        {"SELECT KXQ_RESULT FROM PKG_T3_fill(NULL, NULL)", "5"},
        {"SELECT KXQ_RESULT FROM PKG_T3_GETV(NULL, NULL)", "5"},
    };
    for (const auto &step : steps)
        EXPECT_EQ(Value(connection, QString::fromLatin1(step.Sql)),
                  QString::fromLatin1(step.Expected))
            << step.Sql;
    PQfinish(connection);
}

// Each conversion starts with the package's own globals: a second package on the same
// translator gets neither the first one's setters nor its globals.
TEST_F(OraToPGPackage, EachPackageStartsWithItsOwnGlobals)
{
    StartAgent();
    TOracleToPostGre t(nullptr);
    ASSERT_TRUE(Convert(t, QStringLiteral("PKG_A"),
                        QStringLiteral("PACKAGE pkg_a IS\n  x NUMBER;\nEND;\n/\nPACKAGE BODY "
                                       "pkg_a IS\n  PROCEDURE p IS BEGIN x := 1; END;\nEND;")));
    ASSERT_TRUE(Convert(t, QStringLiteral("PKG_B"),
                        QStringLiteral("PACKAGE pkg_b IS\n  y NUMBER;\nEND;\n/\nPACKAGE BODY "
                                       "pkg_b IS\n  PROCEDURE q IS BEGIN y := x; END;\nEND;")));
    const QString pg = Lines(*t.FPGOutput).join(u'\n');
    EXPECT_FALSE(pg.contains(QStringLiteral("PKG_A"))) << pg.toStdString();
    EXPECT_TRUE(pg.contains(QStringLiteral("CREATE OR REPLACE FUNCTION PKG_B_SETy")));
    EXPECT_TRUE(pg.contains(QStringLiteral("perform set_config('PKG_B.y'"))) << pg.toStdString();
    EXPECT_EQ(t.FVarGlobale->RecordCount(), 1);
    EXPECT_EQ(Lines(*t.ListaFunctii),
              (QStringList{"PKG_B_SETy", "PKG_B_y", "PKG_B_GETy", "PKG_B_q"}));
}

// A source the parser rejects: the notice, false, and the lists freed as handed over.
TEST_F(OraToPGPackage, ARejectedSourceIsReportedAndItsListsFreed)
{
    StartAgent();
    const QString good = QStringLiteral("PACKAGE pkg_c IS\n  x NUMBER;\nEND;");
    const QString bad = QStringLiteral("PACKAGE pkg_c IS\n  x NUMBER := ;\nEND;");
    const QString goodBody = QStringLiteral("PACKAGE BODY pkg_c IS\n  PROCEDURE p IS BEGIN NULL; "
                                            "END;\nEND;");
    const struct
    {
        QString Header;
        QString Body;
        const char *Notice;
        bool BodyLeft;
    } cases[] = {
        {bad, goodBody, "Eroare Oracle_To_XML la conversie pachet PKG_C", true},
        {good, QStringLiteral("PACKAGE BODY pkg_c IS\n  PROCEDURE p IS BEGIN x := ; END;\nEND;"),
         "Eroare Oracle_To_XML la conversie body pachet PKG_C", false},
    };
    for (const auto &c : cases) {
        Dialogs->Messages.clear();
        TOracleToPostGre t(nullptr);
        auto header = std::make_unique<TStringList>();
        auto body = std::make_unique<TStringList>();
        header->SetText(c.Header);
        body->SetText(c.Body);
        EXPECT_FALSE(t.OraPackageToPGFunctions(QStringLiteral("PKG_C"), QStringLiteral("MARTOR"),
                                               header, body))
            << c.Notice;
        EXPECT_EQ(Dialogs->Messages, QStringList{QString::fromLatin1(c.Notice)});
        EXPECT_TRUE(header == nullptr) << c.Notice;
        EXPECT_EQ(body != nullptr, c.BodyLeft) << c.Notice;
        EXPECT_FALSE(t.inGetInfoVarGlobale) << c.Notice;
    }
}
