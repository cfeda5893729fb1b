#pragma once
// The real translation editors in tests of the controls and windows that open them on a right
// press: each editor shown is noted by its class and what it edits, and cancelled, so nothing is
// written. Every editor expected must open, and no other.

#include "TranslationFixtures.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxTradEditors.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

class TTranslationEditorLog
{
public:
    // With `runner` null the log installs a scripted runner of its own; with `ownFolder` false
    // the translation files are read from the program folder the test has set.
    explicit TTranslationEditorLog(TScriptedModalRunner *runner = nullptr, bool ownFolder = true)
        : Runner(runner)
    {
        // The editors are what a right press opens in translation mode.
        StartModule(QStringLiteral("KvxTradEditors"));
        if (ownFolder)
            FFolder.emplace();
        // The editors' own settings go to a folder of the test's.
        FSavedConfigFolder = ConfigFolder;
        ConfigFolder = FSettings.path() + QLatin1Char('/');
        if (!Runner) {
            auto own = std::make_unique<TScriptedModalRunner>();
            Runner = own.get();
            SetModalRunner(std::move(own));
            FOwnRunner = true;
        }
    }
    ~TTranslationEditorLog()
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        EXPECT_EQ(FExpected, Opened.size()) << "an expected editor did not open";
        if (FOwnRunner)
            SetModalRunner(nullptr);
        ConfigFolder = FSavedConfigFolder;
        StopModule(QStringLiteral("KvxTradEditors"));
    }
    TTranslationEditorLog(const TTranslationEditorLog &) = delete;
    TTranslationEditorLog &operator=(const TTranslationEditorLog &) = delete;

    // The next `count` editors are noted and cancelled.
    void Expect(int count = 1)
    {
        FExpected += count;
        for (int i = 0; i < count; ++i)
            Runner->Answer([this](TCustomForm &form) {
                Opened << Describe(form);
                form.SetModalResult(mrCancel);
            });
    }

    // "TFrmKvxTrad <key>.<property>", "TFrmTradGrid <grid>" or "TKvxTradTextFrm <form>".
    static QString Describe(TCustomForm &form)
    {
        if (auto *one = dynamic_cast<TFrmKvxTrad *>(&form))
            return QStringLiteral("TFrmKvxTrad ") + one->PName->Caption();
        if (auto *grid = dynamic_cast<TFrmTradGrid *>(&form))
            return QStringLiteral("TFrmTradGrid ") + (grid->GridOrig ? grid->GridOrig->Name() : "");
        if (auto *texts = dynamic_cast<TKvxTradTextFrm *>(&form))
            return QStringLiteral("TKvxTradTextFrm ") +
                   (texts->FormOwner ? texts->FormOwner->Name() : QString());
        return form.Name();
    }

    TScriptedModalRunner *Runner = nullptr;
    QStringList Opened;

private:
    std::optional<TTranslationFolder> FFolder;
    QTemporaryDir FSettings;
    QString FSavedConfigFolder;
    bool FOwnRunner = false;
    qsizetype FExpected = 0;
};
