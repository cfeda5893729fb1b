#pragma once
// kxq-ora2pg run as a user runs it, over the real parser agent, and the real PostgreSQL to load
// and call what it writes. The connection and the agent end in TearDown, also when the test
// failed.

#include "ParserAgentFixture.h"
#include "support/PgFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <libpq-fe.h>

class OraToPGProgramFixture : public ParserAgentFixture
{
protected:
    void SetUp() override
    {
        ParserAgentFixture::SetUp();
        KX_REQUIRE_PG();
        Connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
        ASSERT_EQ(PQstatus(Connection), CONNECTION_OK) << PQerrorMessage(Connection);
    }
    void TearDown() override
    {
        if (Connection && InTransaction)
            Run(QStringLiteral("ROLLBACK"));
        if (Connection)
            PQfinish(Connection);
        ParserAgentFixture::TearDown();
    }

    // The last result's first value; "<null>" for NULL, "<error: ...>" with the server's message.
    QString Run(const QString &sql)
    {
        PGresult *result = PQexec(Connection, sql.toUtf8().constData());
        QString value;
        const auto status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = PQgetisnull(result, 0, 0) ? QStringLiteral("<null>")
                                              : QString::fromUtf8(PQgetvalue(result, 0, 0));
        else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            value = QStringLiteral("<error: ") +
                    QString::fromUtf8(PQerrorMessage(Connection)).trimmed() + u'>';
        PQclear(result);
        return value;
    }

    // A source file beside the exchange folder; its path.
    QString WriteSource(const QString &name, const QByteArray &text)
    {
        QFile file(QFileInfo(Folder()).path() + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    }

    // kxq-ora2pg with the arguments: exit status, standard output and standard error.
    struct TTranslated
    {
        int ExitCode = -1;
        QString Output;
        QStringList Errors;
    };
    TTranslated Ora2Pg(const QStringList &arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KX_PLATFORM_ROOT"), QFileInfo(Folder()).path());
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kxq-ora2pg"),
                      arguments);
        TTranslated translated;
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            return translated;
        }
        translated.ExitCode = program.exitCode();
        translated.Output = QString::fromUtf8(program.readAllStandardOutput());
        // The program's own lines; the platform may print notices of its own.
        const QString prefix = QStringLiteral("kxq-ora2pg: ");
        for (const QString &line :
             QString::fromUtf8(program.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(prefix))
                translated.Errors << line.mid(prefix.size());
        return translated;
    }

    // A number as Oracle prints it: no trailing zeros after the point.
    static QString CanonicalValue(const QString &value)
    {
        static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
        if (!decimal.match(value).hasMatch())
            return value;
        QString out = value;
        while (out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(u'.'))
            out.chop(1);
        return out;
    }

    // The agent started and the tables (Oracle's CREATE TABLE statements) translated and
    // created in a transaction TearDown rolls back; the tables file's path.
    QString BeginWithTables(const QByteArray &tables)
    {
        StartAgent();
        const QString file = WriteSource(QStringLiteral("tables.sql"), tables);
        const TTranslated translated = Ora2Pg({file});
        EXPECT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
        Run(QStringLiteral("BEGIN"));
        InTransaction = true;
        EXPECT_EQ(Run(translated.Output), QString()) << translated.Output.toStdString();
        return file;
    }

    PGconn *Connection = nullptr;
    bool InTransaction = false;
};
