#pragma once
// The real parser agent (testbed's kxq-parser-agent) in a temporary exchange folder, which the
// translator is pointed at; messages the translator shows are kept. Stopped in TearDown, also
// when the test failed.

#include "framework/sqltools/OraToPGTools.h"
#include "support/ScriptedFileDialogs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ParserAgentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FOldFolder = g_OraToPGServerFolder;
        g_OraToPGServerFolder = Folder();
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        Dialogs = dialogs.get();
        SetDialogProvider(std::move(dialogs));
    }

    void TearDown() override
    {
        StopAgent();
        SetDialogProvider(nullptr);
        ResetOraToPGClock();
        g_OraToPGServerFolder = FOldFolder;
    }

    QString Folder() const { return FDir.filePath(QStringLiteral("OraToPGServer")); }
    QString Stem() const
    {
        return Folder() + u'/' + QString::number(QCoreApplication::applicationPid());
    }

    // Starts the agent in the given mode and waits until it listens.
    void StartAgent(const QString &mode = QStringLiteral("normal"))
    {
        FAgent = std::make_unique<QProcess>();
        FAgent->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FAgent->start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kxq-parser-agent"),
                      {QStringLiteral("--folder"), Folder(), QStringLiteral("--mode"), mode});
        ASSERT_TRUE(FAgent->waitForStarted());
        while (!FAgent->canReadLine())
            ASSERT_TRUE(FAgent->waitForReadyRead(30000)) << "the agent did not start";
        ASSERT_EQ(FAgent->readLine().trimmed(), "ready");
    }

    void StopAgent()
    {
        if (FAgent && FAgent->state() != QProcess::NotRunning) {
            FAgent->kill();
            FAgent->waitForFinished();
        }
        FAgent.reset();
    }

    // A clock on which every look advances by step, starting from start.
    static void UseTestClock(uint64_t start, uint64_t step)
    {
        auto now = std::make_shared<uint64_t>(start);
        OraToPGClock().Tick = [now, step] { return *now += step; };
        OraToPGClock().Sleep = [](unsigned) {};
    }

    ScriptedFileDialogs *Dialogs = nullptr;

private:
    QTemporaryDir FDir;
    QString FOldFolder;
    std::unique_ptr<QProcess> FAgent;
};
