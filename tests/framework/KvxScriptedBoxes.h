#pragma once
// The framework's message box answered through the scripted modal runner: the framework is
// interactive, the control texts give the captions, and a box that no answer was scripted for
// fails the test that showed it.
// An interactive session whose modal windows a test answers through the scripted modal runner,
// with the message box's module and the control texts (its titles and button captions)
// started. No window may be left unanswered; whether every answer was used is the test's to say.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/MLCtrl32.h"
#include "platform/toolkit/Forms.h"

#include <gtest/gtest.h>

class TScriptedBoxes
{
public:
    // What a box showed.
    struct TShown
    {
        QString Text;
        QString Caption;
        TMsgDlgType Type = mtInformation;
    };

    TScriptedBoxes()
class TKvxScriptedBoxes
    TKvxScriptedBoxes()
    {
        KvxDBCtrl32Global::g_Interactive = true;
        KvxMessageBoxInit();
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    ~TScriptedBoxes()
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        EXPECT_EQ(Runner->Pending(), 0u) << "a scripted box was never shown";
        SetModalRunner(nullptr);
        MLCtrl32Done();
        KvxMessageBoxDone();
        KvxDBCtrl32Global::g_Interactive = false;
    }
    TScriptedBoxes(const TScriptedBoxes &) = delete;
    TScriptedBoxes &operator=(const TScriptedBoxes &) = delete;

    // Answers the next box with result and keeps what it showed in Shown.
    void Answer(TModalResult result)
    {
        Runner->Answer([this, result](TCustomForm &form) {
            const auto &box = static_cast<TMessageForm &>(form);
            Shown.push_back({box.CurrentMess, box.Titlu->Caption(), box.Tip});
            form.SetModalResult(result);
        });
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TShown &shown : Shown)
            texts << shown.Text;
        return texts;
    }

    TScriptedModalRunner *Runner = nullptr;
    std::vector<TShown> Shown;
    ~TKvxScriptedBoxes()
            << qPrintable(Runner->Unanswered().join(QLatin1Char(',')));
    TKvxScriptedBoxes(const TKvxScriptedBoxes &) = delete;
    TKvxScriptedBoxes &operator=(const TKvxScriptedBoxes &) = delete;

};
