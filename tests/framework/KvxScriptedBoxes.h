#pragma once
// An interactive session whose modal windows a test answers through the scripted modal runner,
// with the message box's module and the control texts (its titles and button captions)
// started. No window may be left unanswered; whether every answer was used is the test's to say.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/MLCtrl32.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

class TKvxScriptedBoxes
{
public:
    TKvxScriptedBoxes()
    {
        KvxDBCtrl32Global::g_Interactive = true;
        KvxMessageBoxInit();
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    ~TKvxScriptedBoxes()
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char(',')));
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        KvxMessageBoxDone();
    }
    TKvxScriptedBoxes(const TKvxScriptedBoxes &) = delete;
    TKvxScriptedBoxes &operator=(const TKvxScriptedBoxes &) = delete;

    TScriptedModalRunner *Runner = nullptr;
};
