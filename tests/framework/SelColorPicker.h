#pragma once
// The colour picker in tests of the controls and forms that open it: a session that starts the
// picker as the program does (they reach it through the hooks SelColorInit installs), keeps the
// picker's files and settings in a folder of its own and lets the guarded picker show, and
// answers that pick a colour through the scripted modal runner.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/grid/SelColor.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Forms.h"
#include "tests/framework/StartupModules.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The picker shows `color` and closes with its OK button.
inline TScriptedModalRunner::TAnswer PickInPicker(TColor color)
{
    return [color](TCustomForm &form) {
        auto *picker = qobject_cast<TESelColor *>(&form);
        ASSERT_NE(picker, nullptr) << "the form shown is not the colour picker";
        picker->ShowColor(color);
        picker->BColor->Click();
    };
}

class TPickerSession
{
public:
    // With `runner` null the session installs a scripted runner of its own; with `ownFolder`
    // false the picker's files go to the program folder the test has set.
    explicit TPickerSession(TScriptedModalRunner *runner = nullptr, bool ownFolder = true)
        : Runner(runner)
        , FOwnFolder(ownFolder)
    {
        FSavedGuarded = KvxHooks::ChooseControlColor.Installed();
        FSavedPicker = KvxHooks::ChooseColor.Installed();
        StartModule(QStringLiteral("SelColor"));
        if (FOwnFolder)
            SetProgramFolder(Folder.path());
        // The picker form keeps its size and place in the settings folder: the session's own.
        FSavedConfig = ConfigFolder;
        ConfigFolder = Folder.path() + u'/';
        FSavedSwitch = RightClickAnswers;
        RightClickAnswers = false;
        if (!Runner) {
            auto own = std::make_unique<TScriptedModalRunner>();
            Runner = own.get();
            SetModalRunner(std::move(own));
            FOwnRunner = true;
        }
    }
    ~TPickerSession()
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char('|')));
        if (FOwnRunner)
            SetModalRunner(nullptr);
        RightClickAnswers = FSavedSwitch;
        ConfigFolder = FSavedConfig;
        if (FOwnFolder)
            SetProgramFolder(QString());
        KvxHooks::ChooseControlColor.Install(FSavedGuarded);
        KvxHooks::ChooseColor.Install(FSavedPicker);
    }
    TPickerSession(const TPickerSession &) = delete;
    TPickerSession &operator=(const TPickerSession &) = delete;

    // The next picker shown takes `color`; the guarded picker shows once more.
    void Pick(TColor color)
    {
        RightClickAnswers = false;
        Runner->Answer(PickInPicker(color));
    }

    QTemporaryDir Folder;
    TScriptedModalRunner *Runner = nullptr;

private:
    std::function<TColor(TColor)> FSavedGuarded;
    std::function<TColor(TColor)> FSavedPicker;
    QString FSavedConfig;
    bool FSavedSwitch = true;
    bool FOwnRunner = false;
    bool FOwnFolder = true;
};
