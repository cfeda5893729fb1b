// The framework's start-up list: its order, what the modules make, and that shut-down frees it.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/FrameworkInit.h"

#include <gtest/gtest.h>

TEST(KvxFrameworkModules, StartInOrderAndStopInReverse)
{
    AddKvxFrameworkModules();
    const QStringList expected = {"Ml",
                                  "KvxColors",
                                  "DBControls",
                                  "KvxMent32Global",
                                  "Permissions",
                                  "KvxDBCtrl32Global",
                                  "KvxAlphaKeys",
                                  "KvxDBAlphaKeys",
                                  "Ml1",
                                  "Ml4",
                                  "Ml6",
                                  "Ml3",
                                  "KvxWaitClock",
                                  "KvxDBDataSource",
                                  "KvxDBEditForm",
                                  "Ml0",
                                  "Ml2",
                                  "Ml5",
                                  "KvxTranslate",
                                  "KvxTradEditors",
                                  "KvxTitleBar",
                                  "KvxImageSource",
                                  "KvxDesign",
                                  "KvxButtonKinds",
                                  "KvxButtons",
                                  "KvxActiveInputs",
                                  "KvxCheckBoxes",
                                  "KvxPanels",
                                  "KvxTabCtrl32",
                                  "KvxDBGrids",
                                  "KvxDBSearchGrid",
                                  "KvxDBSearchBaseForm",
                                  "KvxSearchForm",
                                  "KvxSearchFormExt",
                                  "KvxDBButtons",
                                  "KvxDBActives",
                                  "KvxDBNavigatorToolBar",
                                  "KvxDBLookup",
                                  "KvxListDlg",
                                  "FindText",
                                  "SmarComp",
                                  "KvxForms",
                                  "KvxMessageBox",
                                  "KvxMessageForm",
                                  "SelColor",
                                  "ChooseFrm",
                                  "DesignForm",
                                  "KvxPersistent",
                                  "MLCtrl32",
                                  "KvxCtrl32Global",
                                  "KvxHolder",
                                  "KvxWindows",
                                  "AutoClose",
                                  "KvxTreeHolder",
                                  "KvxActionMainMenu",
                                  "KvxErrors",
                                  "KvxDBRoutines",
                                  "KvxDBTables",
                                  "KvxDBSQLTable",
                                  "OraToPGTools",
                                  "SQLTools",
                                  "KvxDBDataModule",
                                  "KvxDBDataView",
                                  "SqLiteDB",
                                  "KvxLabels"};
    EXPECT_EQ(FrameworkModuleNames(), expected);

    FrameworkInit();
    EXPECT_TRUE(Ml && MLCtrl32);
    EXPECT_TRUE(RightClickAnswers);
    EXPECT_EQ(ColorToString(0xC0C0C0), QStringLiteral("clSilver"));
    EXPECT_NE(KvxCustomizers::GlobalCustomizersManager(), nullptr);
    EXPECT_NE(KvxMent32Global::g_ConnectionList, nullptr);
    EXPECT_TRUE(Application->OnException);
    ASSERT_NE(GlobalImageSource, nullptr);
    for (const TDesignObj *design : DesignObjects)
        EXPECT_NE(design, nullptr);
    EXPECT_TRUE(GradientTitleBars);
    EXPECT_EQ(Application->HintColor(), kDesignHintColor);
    // The control texts came last, so the dialog words stand in the button kinds and titles.
    EXPECT_EQ(ButtonKindDefaults[mkYes].Caption, QStringLiteral("&Da"));
    EXPECT_EQ(KvxMessageBox::MessageTypeCaptions[mtError], QStringLiteral("Eroare !"));
    EXPECT_NE(ParsingTokens.get(), nullptr);
    EXPECT_NE(FormsPattern.get(), nullptr);
    EXPECT_NE(KvxMessageBox::RememberedAnswers.get(), nullptr);
    for (const char *formClass : {"TKvxForm", "TKvxPaintedForm", "TKvxTitleForm", "TMessageForm",
                                  "TKvxListDialogFrm", "TKvxListDlg", "TFrmFindText"})
        EXPECT_NE(GetClass(QLatin1String(formClass)), nullptr) << formClass;
    EXPECT_NE(GetClass(QStringLiteral("TKvxTitleBar")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxDBSearchGrid")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxSForm")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TKvxSFormExt")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TFrmSmartComp")), nullptr);
    for (const char *labelClass : {"TKvxActiveLabel", "TKvxFmtLabel"})
        EXPECT_NE(GetClass(QLatin1String(labelClass)), nullptr) << labelClass;
    for (const char *boxClass : {"TKvxActiveCheckBox", "TKvxRadioButton", "TKvxRadioGroup"})
        EXPECT_NE(GetClass(QLatin1String(boxClass)), nullptr) << boxClass;
    for (const char *connectionClass :
         {"TKvxSQLConnection", "TConnectionInstance", "TNotPersistentSQLConnection"})
        EXPECT_NE(GetClass(QLatin1String(connectionClass)), nullptr) << connectionClass;
    for (const char *dataClass :
         {"TKvxDBSQLTable", "TKvxDBStoredProc", "TKXDateTimeField", "TLocalSQLMod", "TKvxDBModule"})
        EXPECT_NE(GetClass(QLatin1String(dataClass)), nullptr) << dataClass;
    const std::unique_ptr<TField> dateTime(DefaultFieldClass(ftDateTime)(nullptr));
    EXPECT_NE(qobject_cast<TKXDateTimeField *>(dateTime.get()), nullptr);

    FrameworkDone();
    EXPECT_EQ(Ml, nullptr);
    EXPECT_EQ(MLCtrl32, nullptr);
    EXPECT_EQ(GlobalImageSource, nullptr);
    EXPECT_EQ(ParsingTokens.get(), nullptr);
    EXPECT_EQ(FormsPattern.get(), nullptr);
    EXPECT_EQ(KvxMessageBox::RememberedAnswers.get(), nullptr);
    EXPECT_TRUE(KvxMessageBox::MessageTypeCaptions[mtError].isEmpty());
    EXPECT_EQ(KvxMent32Global::g_ConnectionList, nullptr);
    EXPECT_FALSE(Application->OnException);
    const std::unique_ptr<TField> plain(DefaultFieldClass(ftDateTime)(nullptr));
    EXPECT_EQ(qobject_cast<TKXDateTimeField *>(plain.get()), nullptr);
}
