#pragma once
// An interactive session whose modal windows a test answers through the scripted modal runner,
// with the message box's module and the control texts (its titles and button captions)
// started. No window may be left unanswered. Whether every answer was used is the test's to
// say, unless it asks the session to check that when it ends.

#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <gtest/gtest.h>

class TKvxScriptedBoxes
{
public:
    // What a box answered through Answer showed.
    struct TShown
    {
        QString Text;
        QString Caption;
        TMsgDlgType Type = mtInformation;
    };

    explicit TKvxScriptedBoxes(bool requireAllUsed = false)
        : RequireAllUsed(requireAllUsed)
    {
        KvxDBCtrl32Global::g_Interactive = true;
        StartModule(QStringLiteral("KvxMessageBox"));
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    ~TKvxScriptedBoxes()
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        if (RequireAllUsed) {
            EXPECT_EQ(Runner->Pending(), 0u) << "a scripted box was never shown";
        }
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        StopModule(QStringLiteral("KvxMessageBox"));
    }
    TKvxScriptedBoxes(const TKvxScriptedBoxes &) = delete;
    TKvxScriptedBoxes &operator=(const TKvxScriptedBoxes &) = delete;

    // Answers the next message box with result and keeps what it showed in Shown.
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

private:
    bool RequireAllUsed;
};
