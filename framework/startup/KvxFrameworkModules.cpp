#include "framework/startup/KvxFrameworkModules.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/base/Ml.h"
#include "framework/base/Ml0.h"
#include "framework/base/Ml1.h"
#include "framework/base/Ml2.h"
#include "framework/base/Ml3.h"
#include "framework/base/Ml4.h"
#include "framework/base/Ml5.h"
#include "framework/base/Ml6.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxCheckBoxes.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxLabels.h"
#include "framework/controls/KvxPanels.h"
#include "framework/controls/KvxTabCtrl32.h"
#include "framework/controls/KvxToolbars.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxDataHooks.h"
#include "framework/data/KvxErrors.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/Permissions.h"
#include "framework/data/SqLiteDB.h"
#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"
#include "framework/designer/DesignTool.h"
#include "framework/designer/KvxAccel.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/KvxWaitClock.h"
#include "framework/forms/SmarComp.h"
#include "framework/grid/FindText.h"
#include "framework/grid/KvxAlphaKeys.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxGridHooks.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxSearchForm.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/AutoClose.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxView.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ModalBrowser.h"
#include "framework/shell/PozaFrm.h"
#include "framework/sqltools/FrmSQLOnGrid.h"
#include "framework/sqltools/FrmViewCols.h"
#include "framework/sqltools/OraToPGTools.h"
#include "framework/sqltools/SQLEditorControls.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/MemTable.h"
#include "platform/db/ServerWait.h"
#include "platform/dbcontrols/DBControlsClasses.h"
#include "platform/rtl/Seams.h"
#include "platform/toolkit/FrameworkInit.h"

void KvxDBCtrl32Global::Initialize()
{
    KvxCustomizers::CreateGlobalCustomizersManager();
    KvxDBDataViewInfo::RegisterClasses();
}

void KvxDBCtrl32Global::Finalize()
{
    ClearServerTextCache();
    KvxCustomizers::FreeGlobalCustomizersManager();
}

namespace {

// The start-up entry of a hook, named for it: installs routine, and its shut-down the neutral
// answer.
template<typename Signature, typename Routine>
TFrameworkModule Seam(THook<Signature> &hook, Routine routine)
{
    return {QString::fromLatin1(hook.Name()),
            [&hook, routine] { hook.Install(typename THook<Signature>::TRoutine(routine)); },
            [&hook] { hook.Restore(); }};
}

// The start-up entry of a face slot, named for it: installs the face that face() answers.
template<typename Face>
TFrameworkModule Seam(TFaceSlot<Face> &slot, Face &(*face)())
{
    return {QString::fromLatin1(slot.Name()), [&slot, face] { slot.Install(face()); },
            [&slot] { slot.Restore(); }};
}

} // namespace

const std::vector<TFrameworkModule> &KvxFrameworkModules()
{
    static const std::vector<TFrameworkModule> modules = {
        {QStringLiteral("Ml"), MlInit, MlDone},
        // Whatever streams a colour later reads and writes the framework's colour names.
        {QStringLiteral("KvxColors"), RegisterKvxColorNames, UnregisterKvxColorNames},
        {QStringLiteral("DBControls"), RegisterDBControlsClasses, {}},
        // The connection pool and the position-text lists.
        {QStringLiteral("KvxMent32Global"), KvxMent32Global::Initialize, KvxMent32Global::Finalize},
        // The rights table starts empty; its shut-down frees whatever was loaded.
        {QStringLiteral("Permissions"), Permissions::Initialize, Permissions::Finalize},
        {QStringLiteral("KvxDBCtrl32Global"), KvxDBCtrl32Global::Initialize,
         KvxDBCtrl32Global::Finalize},
        // The on-screen pads: none made yet, touch mode off, the controls' pad hook installed.
        {QStringLiteral("KvxAlphaKeys"), KvxAlphaKeys::Initialize, KvxAlphaKeys::Finalize},
        Seam(KvxHooks::OpenTouchPad, KvxAlphaKeys::OpenPadOver),
        {QStringLiteral("KvxDBAlphaKeys"), KvxDBAlphaKeys::Initialize, KvxDBAlphaKeys::Finalize},

        {QStringLiteral("Ml1"), Ml1Init, Ml1Done},
        {QStringLiteral("Ml4"), Ml4Init, Ml4Done},
        {QStringLiteral("Ml6"), Ml6Init, Ml6Done},
        {QStringLiteral("Ml3"), Ml3Init, Ml3Done},
        // Both wait cursors show the busy arrow from here on.
        {QStringLiteral("KvxWaitClock"), KvxWaitClockInit, KvxWaitClockDone},
        // The data sources, the record data link's owner and the field-change proxy.
        {QStringLiteral("KvxDBDataSource"), KvxDBDataSource::RegisterClasses, {}},
        // The edit form's classes and data sources; no screen form is open yet.
        {QStringLiteral("KvxDBEditForm"), KvxDBEditForm::Initialize, KvxDBEditForm::Finalize},
        {QStringLiteral("Ml0"), Ml0Init, Ml0Done},
        {QStringLiteral("Ml2"), Ml2Init, Ml2Done},
        {QStringLiteral("Ml5"), Ml5Init, Ml5Done},
        // The translation store: empty path, no reader or writer.
        {QStringLiteral("KvxTranslate"), KvxTranslateInit, KvxTranslateDone},
        // The translation editors' classes.
        {QStringLiteral("KvxTradEditors"), KvxTradEditorsInit, {}},
        Seam(KvxHooks::OpenTranslationEditor, TranslateObject),
        // The built-in palette, before the image source reads the saved one over it.
        {QStringLiteral("KvxTitleBar"), KvxTitleBarInit, KvxTitleBarDone},
        // The pictures, then the themes that name the module backgrounds among them.
        {QStringLiteral("KvxImageSource"), InitKvxImageSource, DoneKvxImageSource},
        {QStringLiteral("KvxDesign"), InitDesignModule, DoneDesignModule},
        {QStringLiteral("KvxButtonKinds"), ButtonKindFaceInit, ButtonKindFaceDone},
        {QStringLiteral("KvxButtons"), RegisterKvxButtonClasses, {}},
        {QStringLiteral("KvxActiveInputs"), RegisterKvxActiveInputsClasses, {}},
        {QStringLiteral("KvxCheckBoxes"), RegisterKvxCheckBoxClasses, {}},
        // The panels' glyphs and faces come from the image source; forms make cover panels.
        {QStringLiteral("KvxPanels"), KvxPanelsInit, {}},
        Seam(KvxHooks::CreateTransparentPanel, NewFormCover),
        {QStringLiteral("KvxTabCtrl32"), RegisterKvxTabCtrl32Classes, {}},
        // The data grid and its column titles, whose controls are the framework's buttons.
        {QStringLiteral("KvxDBGrids"), RegisterKvxDBGridClasses, {}},
        Seam(KvxGridHooks::EnsureSortIndex,
             [](TDataSet *dataSet, const QString &fieldName, bool createIt, bool descending) {
                 return KvxDBGridRoutines::EnsureSortIndex(qobject_cast<TMemTable *>(dataSet),
                                                           fieldName, createIt, descending);
             }),
        Seam(KvxGridHooks::SortByField, KvxDBGridRoutines::SortDataSetByField),
        {QStringLiteral("KvxDBSearchGrid"), RegisterKvxDBSearchGridClasses, {}},
        // The edit forms reach their search form through these hooks.
        {QStringLiteral("KvxDBSearchBaseForm"), KvxDBSearchBaseForm::Initialize,
         KvxDBSearchBaseForm::Finalize},
        {QStringLiteral("KvxSearchForm"), KvxSearchFormInit, {}},
        // The browse form, and the search-form factory of both kinds.
        {QStringLiteral("KvxSearchFormExt"), KvxSearchFormExtInit, {}},
        Seam(KvxGridHooks::CreateSearchForm, NewSearchForm),
        {QStringLiteral("KvxDBButtons"), KvxDBButtons::RegisterClasses, {}},
        // The data-aware input controls of the edit forms.
        {QStringLiteral("KvxDBActives"), KvxDBActives::RegisterClasses, {}},
        // The record navigators, and the edit form's questions to its default navigator.
        {QStringLiteral("KvxDBNavigatorToolBar"), KvxDBNavigatorToolBar::Initialize,
         KvxDBNavigatorToolBar::Finalize},
        // The lookup picker, and the edit form's line import driving it.
        {QStringLiteral("KvxDBLookup"), KvxDBLookup::Initialize, {}},
        Seam(KvxFormsHooks::ImportThroughLookup, KvxDBLookup::ImportThroughBoundLookup),
        {QStringLiteral("KvxListDlg"), RegisterKvxListDlgClasses, {}},
        // The shared find dialog, made on first use; its shut-down frees it.
        {QStringLiteral("FindText"), FindTextInit, FindTextDone},
        Seam(KvxGridHooks::FindInList, FindInList),
        Seam(KvxHooks::FindInTree, FindInTreeNodes),
        // The calculator bar, which framework forms hand the numbers double-clicked in grids.
        {QStringLiteral("SmarComp"), SmarCompInit, SmarCompDone},
        {QStringLiteral("KvxForms"), KvxFormsInit, KvxFormsDone},
        // The remembered answers live from here to the end of the run.
        {QStringLiteral("KvxMessageBox"), KvxMessageBoxInit, KvxMessageBoxDone},
        // From here on the layers below the forms speak to the user through the message box.
        Seam(KvxUserTalk::Talk, KvxMessageBox::BoxUserTalk),
        Seam(KvxHooks::ShowNotEditable, KvxMessageBox::ShowNotEditableNotice),
        Seam(ServerWait::Waiter, KvxMessageBox::ServerWaitNotice),
        // The panel dialogs' and the timed notice's classes.
        {QStringLiteral("KvxMessageForm"), KvxMessageFormInit, {}},
        // The colour picker's form, and the picker as the controls' colour hook.
        {QStringLiteral("SelColor"), SelColorInit, {}},
        Seam(KvxHooks::ChooseControlColor, ChooseColorGuarded),
        Seam(KvxHooks::ChooseColor, [](TColor color) { return ChooseColor(color); }),
        // No chooser is open at start; one left open is freed at the end.
        {QStringLiteral("ChooseFrm"), ChooseFrmInit, ChooseFrmDone},
        Seam(KvxHooks::ChooseLines, ChooseLines),
        // The design surface and its inspector; the edit forms replay their designs and record
        // their macros from here on.
        {QStringLiteral("DesignForm"), DesignFormInit, DesignFormDone},
        Seam(KvxFormsHooks::NewDesignReplayTool, NewReplayTool),
        Seam(KvxFormsHooks::NewMacroRecorder, KvxAccel::NewRecorder),
        Seam(KvxFormsHooks::NewMacroStepPanel, KvxAccel::NewStepPanel),
        Seam(KvxHooks::LaunchDesigner, LaunchDesigner),
        Seam(KvxHooks::DropNewObject, DesignDropNewObject),
        Seam(KvxHooks::SelectInRubberBand, DesignSelectItems),
        {QStringLiteral("KvxPersistent"), KvxPersistentInit, KvxPersistentDone},
        // Its dialog words overwrite the button kinds' captions, so it comes after them.
        {QStringLiteral("MLCtrl32"), MLCtrl32Init, MLCtrl32Done},
        {QStringLiteral("KvxCtrl32Global"), KvxCtrl32GlobalInit, KvxCtrl32GlobalDone},
        // The console is a titled form with the framework's buttons: it comes after them.
        {QStringLiteral("KvxHolder"), KvxHolderInit, KvxHolderDone},
        Seam(KvxDataHooks::TraceConsole, ShownTraceConsole),
        // The main-window shell, after the console whose company header it writes.
        {QStringLiteral("KvxWindows"), KvxWindowsInit, {}},
        Seam(KvxHooks::ShowRulesReport, ShowRulesReportForm),
        Seam(KvxHooks::ShowModalBrowser, ShowModalBrowser),
        Seam(KvxHooks::PickScreenColor, PickScreenColor),
        // The idle screen is a titled form of the shell.
        {QStringLiteral("AutoClose"), AutoCloseInit, {}},
        // The menu tree's holder, and the move panels' snap to the main window's child area.
        {QStringLiteral("KvxTreeHolder"), KvxTreeHolderInit, {}},
        Seam(KvxHooks::TreeMenuRect, MainWindowChildArea),
        // The themed menu bar and its parts, which main windows put on their menu pages.
        {QStringLiteral("KvxActionMainMenu"), KvxActionMainMenuInit, {}},
        // The one exception handler, from here to the end of the run.
        {QStringLiteral("KvxErrors"), KvxErrors::Initialize, KvxErrors::Finalize},
        // The data layer's marker files beside the program.
        {QStringLiteral("KvxDBRoutines"), KvxDBRoutines::InitMarkerFiles,
         KvxDBRoutines::DoneMarkerFiles},
        Seam(KvxHooks::BeginProcTiming, KvxDBRoutines::StartProcTiming),
        Seam(KvxHooks::EndProcTiming, KvxDBRoutines::StopProcTiming),
        // Right after the marker files: date-time fields made from here on drop the zero date.
        {QStringLiteral("KvxDBTables"), KvxDBTables::Initialize, KvxDBTables::Finalize},
        {QStringLiteral("KvxDBSQLTable"), KvxDBSQLTable::RegisterClasses, {}},
        // The translator's two messages to the parser agent, numbered once for the whole run.
        {QStringLiteral("OraToPGTools"), RegisterOraToPGMessages, {}},
        // The SQL tools' forms, which the edit and search forms open by class.
        {QStringLiteral("SQLTools"), SQLTools::RegisterClasses, {}},
        Seam(KvxHooks::ShowSQLOnGrid, ShowSQLOnGrid),
        Seam(KvxHooks::ShowViewColumnsDesigner, ShowViewColumnsDesigner),
        Seam(KvxHooks::BindSQLCompletion, BindSQLCompletion),
        {QStringLiteral("KvxDBDataModule"), KvxDBDataModule::RegisterClasses, {}},
        // The view datasets and the data connection, which designers make by class name.
        {QStringLiteral("KvxDBDataView"), KvxDBDataView::RegisterClasses, {}},
        {QStringLiteral("SqLiteDB"), SqLiteDB::RegisterClasses, {}},
        // Last: the titled forms made from here on find their information label's class.
        {QStringLiteral("KvxLabels"), KvxLabelsInit, KvxLabelsDone},
    };
    return modules;
}

void AddKvxFrameworkModules()
{
    for (const TFrameworkModule &module : KvxFrameworkModules())
        AddFrameworkModule(module);
}

std::vector<TSeam *> KvxFrameworkSeams()
{
    std::vector<TSeam *> seams;
    for (const std::span<TSeam *const> registry :
         {KvxHooks::Seams(), KvxDataHooks::Seams(), KvxFormsHooks::Seams(), KvxGridHooks::Seams()})
        seams.insert(seams.end(), registry.begin(), registry.end());
    // The database layer's one seam: the waiter its user actions hand their waits to.
    seams.push_back(&ServerWait::Waiter);
    return seams;
}
