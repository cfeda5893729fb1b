#pragma once
// kxq-ora2pg run as a user runs it, over the real parser agent, and the real PostgreSQL to load
// and call what it writes. The connection and the agent end in TearDown, also when the test
// failed.

#include "ParserAgentFixture.h"
#include "PgConnectionFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

class OraToPGProgramFixture : public WithPgConnection<ParserAgentFixture>
{
protected:
    // The last result's first value; "<null>" for NULL, "<error: ...>" with the server's message.
    QString Run(const QString &sql)
    {
        const TAnswer answer = Answer(sql);
        if (answer.Failed())
            return QStringLiteral("<error: ") + answer.Error + u'>';
        return answer.Value;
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
    // created in a transaction, which ends with the connection in TearDown; the tables file's
    // path.
    QString BeginWithTables(const QByteArray &tables)
    {
        StartAgent();
        const QString file = WriteSource(QStringLiteral("tables.sql"), tables);
        const TTranslated translated = Ora2Pg({file});
        EXPECT_EQ(translated.ExitCode, 0) << translated.Errors.join(u'\n').toStdString();
        Run(QStringLiteral("BEGIN"));
        EXPECT_EQ(Run(translated.Output), QString()) << translated.Output.toStdString();
        return file;
    }
};
