#pragma once
// What the main-window tests stand on: the control texts, the image source and the themes,
// started once; a program folder of the test's own; the screen's default fixed metrics.

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Screen.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class KvxMainWndFixture : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!MLCtrl32)
            MLCtrl32Init();
        if (!GlobalImageSource)
            InitKvxImageSource();
        if (!DesignObjects[0])
            InitDesignModule();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        Screen->SetMetrics(TScreenMetrics());
    }
    void TearDown() override
    {
        Screen->SetMetrics(std::nullopt);
        SetProgramFolder(QString());
    }
    QTemporaryDir Folder;
};
