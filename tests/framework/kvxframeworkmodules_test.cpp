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
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxProgres.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/forms/ToolTipFrm.h"
#include "framework/grid/FindText.h"
#include "framework/grid/KvxAlphaKeys.h"
#include "framework/grid/KvxColumnEditor.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxEditMiniFilter.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/ActiveBrd.h"
#include "framework/shell/AutoClose.h"
#include "framework/shell/ChartExport.h"
#include "framework/shell/ChartPrintPrev.h"
#include "framework/shell/KvxABOEdit.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxView.h"
#include "framework/shell/ModalBrowser.h"
#include "framework/shell/PozaFrm.h"
#include "framework/shell/TouchMenu.h"
#include "framework/sqltools/FrmSQLOnGrid.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Seams.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/FrameworkInit.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Checks the framework's start-up as a whole: the order of its modules, the objects and classes
// they leave in place, the seams they install and the titled forms they register. Each test adds
// the modules, calls FrameworkInit, looks at the global state and ends with FrameworkDone, which
// must undo what the start-up did. That state is shared by the whole process, so the checks use
// EXPECT almost throughout, which lets a failed one go on to the shut-down.
TEST(KvxFrameworkModules, StartInOrderAndStopInReverse)
{
    AddKvxFrameworkModules();
    // The whole list is compared at once, so a module that is missing, added or moved fails the
    // test. A new module has to be entered here at its exact place.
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
    // A copy of the names, so dropping the seam entries from it does not touch the real list.
    QStringList modules = FrameworkModuleNames();
    // The seams' entries stand among the modules; the next test ties them to the registries.
    modules.removeIf([](const QString &name) { return name.contains(u"::"); });
    EXPECT_EQ(modules, expected);

    FrameworkInit();
    // Both objects are made by the start-up and are null again after the shut-down, as checked
    // further down.
    EXPECT_TRUE(Ml && MLCtrl32);
    EXPECT_TRUE(RightClickAnswers);
    // The colour must come back as its name and not as a number.
    EXPECT_EQ(ColorToString(0xC0C0C0), QStringLiteral("clSilver"));
    EXPECT_NE(KvxCustomizers::GlobalCustomizersManager(), nullptr);
    EXPECT_NE(KvxMent32Global::g_ConnectionList, nullptr);
    EXPECT_TRUE(Application->OnException);
    // An ASSERT here stops the test at once, so a missing image source also skips the
    // FrameworkDone below.
    ASSERT_NE(GlobalImageSource, nullptr);
    // Walks the whole array, so a design kind added without an object to go with it is caught
    // here.
    for (const TDesignObj *design : DesignObjects)
        EXPECT_NE(design, nullptr);
    EXPECT_TRUE(GradientTitleBars);
    EXPECT_EQ(Application->HintColor(), kDesignHintColor);
    // The control texts came last, so the dialog words stand in the button kinds and titles.
    EXPECT_EQ(ButtonKindDefaults[mkYes].Caption, QStringLiteral("&Da"));
    // These captions are filled at run time and emptied again at shut-down, which the end of the
    // test checks on the same entry.
    EXPECT_EQ(KvxMessageBox::MessageTypeCaptions[mtError], QStringLiteral("Eroare !"));
    // The global is a holder, so get is used to look at the pointer inside; the same holds for the
    // pattern and the remembered answers.
    EXPECT_NE(ParsingTokens.get(), nullptr);
    EXPECT_NE(FormsPattern.get(), nullptr);
    EXPECT_NE(KvxMessageBox::RememberedAnswers.get(), nullptr);
    // GetClass finds a class by its name in the registry, so a null here means that no start-up
    // module registered it.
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
    // DefaultFieldClass gives a maker for the field type, and calling it with null makes a field
    // without an owner. The unique_ptr therefore has to free it.
    const std::unique_ptr<TField> dateTime(DefaultFieldClass(ftDateTime)(nullptr));
    // The cast succeeds only if the start-up replaced the usual date-time field with the
    // framework's own class.
    EXPECT_NE(qobject_cast<TKXDateTimeField *>(dateTime.get()), nullptr);

    // From here on the same globals are read again, and each must be back to null or empty.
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
    // Asks for the same field type once more. The result must no longer be the framework's class,
    // which shows that the replacement was taken back.
    const std::unique_ptr<TField> plain(DefaultFieldClass(ftDateTime)(nullptr));
    EXPECT_EQ(qobject_cast<TKXDateTimeField *>(plain.get()), nullptr);
}

// Every seam of the framework's registries answers neutrally before the start-up, is installed by
// the one start-up entry named for it, and answers neutrally again after the shut-down; no entry
// names a seam the registries do not list.
TEST(KvxFrameworkModules, EverySeamIsInstalledByItsEntryAndPutBackAtShutDown)
{
    AddKvxFrameworkModules();
    // The framework's own list: the toolkit's keeps what earlier tests of this process added.
    QStringList entries;
    // Seam entries and ordinary modules are collected together; the names with a double colon are
    // told apart further down.
    for (const TFrameworkModule &module : KvxFrameworkModules())
        entries << module.Name;
    // The pointers are taken once and used for all three states, so the very same seams are
    // checked before, during and after the run.
    const std::vector<TSeam *> seams = KvxFrameworkSeams();
    QStringList listed;
    for (const TSeam *seam : seams) {
        const QString name = QString::fromLatin1(seam->Name());
        EXPECT_TRUE(seam->IsNeutral()) << qPrintable(name) << " before the start-up";
        // Exactly one entry per seam: with none it would never be installed, with two the entries
        // would compete for it.
        EXPECT_EQ(entries.count(name), 1) << qPrintable(name) << ": start-up entries";
        // The name is looked up before it is added, so a seam fails only when an earlier one
        // already carries its name.
        EXPECT_FALSE(listed.contains(name)) << qPrintable(name) << " listed twice";
        listed << name;
    }
    // The loop above went from seams to entries; this one goes the other way. Only names with a
    // double colon stand for seams, so a plain module such as KvxLabels is passed over.
    for (const QString &entry : entries) {
        if (entry.contains(u"::")) {
            EXPECT_TRUE(listed.contains(entry)) << qPrintable(entry) << " is in no registry";
        }
    }

    FrameworkInit();
    // Catches an entry that bears a seam's name but does not install it, which the comparison of
    // names alone cannot see.
    for (const TSeam *seam : seams)
        EXPECT_FALSE(seam->IsNeutral()) << seam->Name() << " after the start-up";
    FrameworkDone();
    for (const TSeam *seam : seams)
        EXPECT_TRUE(seam->IsNeutral()) << seam->Name() << " after the shut-down";
}

namespace {

// Pairs a form's class name with a function that makes the form. The name is read from the class
// itself, so the key cannot differ from the type. The lambda's result has to convert to
// TKvxTitleForm, so a class outside that family does not compile. Each call gives a new form
// without an owner, which the caller must free.
template<class T>
std::pair<QString, std::function<TKvxTitleForm *()>> Maker()
{
    return {QString::fromLatin1(T::staticMetaObject.className()),
            [] { return TForm::Create<T>(nullptr); }};
}

} // namespace

// A form built in code sets its caption before its title bar is found or made; the strip shows
// a caption all the same (a form's own bar may carry a text of its own), on every titled form
// the start-up registers.
TEST(KvxFrameworkModules, EveryTitledFormShowsItsCaptionInItsStrip)
{
    AddKvxFrameworkModules();
    // Has to come before GetClasses is walked, because the start-up is what registers the forms.
    FrameworkInit();
    // Keyed by class name, so every entry needs a name of its own; a map keeps just the first of
    // two equal keys. A titled form that can be made on its own belongs in this table, or the walk
    // below passes over it.
    const std::map<QString, std::function<TKvxTitleForm *()>> makers = {
        Maker<TESelColor>(),          Maker<TFrmActiveBrd>(),
        Maker<TKvxABOEditFrm>(),      Maker<TFrmTouchMenu>(),
        Maker<TFrmSelCol>(),          Maker<TFrmKvxTrad>(),
        Maker<TFrmTradGrid>(),        Maker<TKvxTradTextFrm>(),
        Maker<TKvxViewFrm>(),         Maker<TFrmPoza>(),
        Maker<TAutoCloseFrm>(),       Maker<TMsgHolder>(),
        Maker<TEditMiniFilterForm>(), Maker<TFrmFindText>(),
        Maker<TKvxListDialogFrm>(),   Maker<TMessageForm>(),
        Maker<TKvxProgres>(),         Maker<TToolTipFrm>(),
        Maker<TFrmAlphaKeys>(),       Maker<TFrmDBAlphaKeys>(),
        Maker<TTreeHolder>(),         Maker<TBrowserFrm>(),
        Maker<TFrmChartExport>(),     Maker<TFrmChartPrintPreview>(),
        Maker<TKvxMessageForm>(),     Maker<TFrmSQLOnGrid>(),
    };
    // Problems are gathered as text and reported together, so one bad form does not hide the
    // others.
    QStringList failures;
    int walked = 0;
    // Walks the registry and not the table. That way a form listed in the table but never
    // registered is noticed, as it leaves the count short.
    for (const TComponentClass *componentClass : GetClasses()) {
        const QString name = componentClass->ClassName();
        // Lets through TKvxTitleForm and everything derived from it; other registered components
        // have no strip to check.
        if (!componentClass->MetaObject()->inherits(&TKvxTitleForm::staticMetaObject))
            continue;
        // Forms registered by the start-up; the designer's windows switch the designer on while
        // they exist and are walked with the designer, the search forms and the view-columns
        // designer need the view or connection they serve, and the bases make no components.
        const auto maker = makers.find(name);
        // A titled class without a maker is skipped and not reported, for the reasons given above.
        if (maker == makers.end())
            continue;
        // A form that throws while being built or checked becomes one more failure line, and the
        // walk goes on with the next class.
        try {
            // The maker gives up ownership, so the form is freed at the end of each round, also
            // when a check throws.
            std::unique_ptr<TKvxTitleForm> form(maker->second());
            const TKvxTitleBar *bar = form->TitleBar();
            // An empty strip counts as a failure only when the form itself has a caption to show.
            // A form with neither passes.
            if (!bar)
                failures << name + QStringLiteral(": no title bar");
            else if (bar->Caption().isEmpty() && !form->Caption().isEmpty())
                failures
                    << QStringLiteral("%1: empty strip, caption '%2'").arg(name, form->Caption());
            // This form's bar carries its own text, so the exact words are checked. A missing bar
            // was already noted above, hence the test for null.
            if (bar && name == QLatin1String("TESelColor")) {
                EXPECT_EQ(bar->Caption(),
                          QStringLiteral("Alege culoare din paleta cu dublu click de mouse:"));
            }
            // The second form whose bar has a text of its own.
            if (bar && name == QLatin1String("TFrmTouchMenu")) {
                EXPECT_EQ(bar->Caption(), QStringLiteral("Alege:"));
            }
            // Sent while the form is still whole, before the unique_ptr destroys it at the end of
            // the round.
            form->Perform(CM_TEARDOWN);
            // Reached only when nothing was thrown, so a form that failed with an exception is
            // missing from the count as well.
            ++walked;
        } catch (const Exception &e) {
            failures << name + QStringLiteral(": ") + e.Message();
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // Equal numbers mean that each maker in the table was found in the registry and ran to the end
    // of its round.
    EXPECT_EQ(walked, static_cast<int>(makers.size())) << "a form of the table is not registered";
    // Comes after the walk, when every form made here is already gone.
    FrameworkDone();
}
