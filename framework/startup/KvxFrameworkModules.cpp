#include "framework/startup/KvxFrameworkModules.h"

#include "framework/base/KvxCtrl32Global.h"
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
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxErrors.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/Permissions.h"
#include "framework/data/SqLiteDB.h"
#include "framework/designer/ChooseFrm.h"
#include "framework/designer/DesignForm.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxForms.h"
#include "framework/forms/KvxHolderForm.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTitleBar.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/forms/KvxWaitClock.h"
#include "framework/forms/SmarComp.h"
#include "framework/grid/FindText.h"
#include "framework/grid/KvxDBActives.h"
#include "framework/grid/KvxDBAlphaKeys.h"
#include "framework/grid/KvxDBButtons.h"
#include "framework/grid/KvxDBDataView.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBLookup.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "framework/grid/KvxDBSearchGrid.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/grid/KvxSearchForm.h"
#include "framework/grid/KvxSearchFormExt.h"
#include "framework/grid/KvxTradEditors.h"
#include "framework/grid/SelColor.h"
#include "framework/shell/AutoClose.h"
#include "framework/shell/KvxActionMainMenu.h"
#include "framework/shell/KvxTreeHolder.h"
#include "framework/shell/KvxWindows.h"
#include "framework/sqltools/OraToPGTools.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/dbcontrols/DBControlsClasses.h"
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

void AddKvxFrameworkModules()
{
    const TFrameworkModule modules[] = {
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
        {QStringLiteral("KvxTradEditors"), KvxTradEditorsInit, KvxTradEditorsDone},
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
        {QStringLiteral("KvxPanels"), KvxPanelsInit, KvxPanelsDone},
        {QStringLiteral("KvxTabCtrl32"), RegisterKvxTabCtrl32Classes, {}},
        // The data grid and its column titles, whose controls are the framework's buttons.
        {QStringLiteral("KvxDBGrids"), RegisterKvxDBGridClasses, {}},
        {QStringLiteral("KvxDBSearchGrid"), RegisterKvxDBSearchGridClasses, {}},
        // The edit forms reach their search form through these hooks.
        {QStringLiteral("KvxDBSearchBaseForm"), KvxDBSearchBaseForm::Initialize,
         KvxDBSearchBaseForm::Finalize},
        {QStringLiteral("KvxSearchForm"), KvxSearchFormInit, {}},
        // The browse form, and the search-form factory of both kinds.
        {QStringLiteral("KvxSearchFormExt"), KvxSearchFormExtInit, {}},
        {QStringLiteral("KvxDBButtons"), KvxDBButtons::RegisterClasses, {}},
        // The data-aware input controls of the edit forms.
        {QStringLiteral("KvxDBActives"), KvxDBActives::RegisterClasses, {}},
        // The record navigators, and the edit form's questions to its default navigator.
        {QStringLiteral("KvxDBNavigatorToolBar"), KvxDBNavigatorToolBar::Initialize,
         KvxDBNavigatorToolBar::Finalize},
        // The lookup picker, and the edit form's line import driving it.
        {QStringLiteral("KvxDBLookup"), KvxDBLookup::Initialize, KvxDBLookup::Finalize},
        {QStringLiteral("KvxListDlg"), RegisterKvxListDlgClasses, {}},
        // The shared find dialog, made on first use; its shut-down frees it.
        {QStringLiteral("FindText"), FindTextInit, FindTextDone},
        // The calculator bar, which framework forms hand the numbers double-clicked in grids.
        {QStringLiteral("SmarComp"), SmarCompInit, SmarCompDone},
        {QStringLiteral("KvxForms"), KvxFormsInit, KvxFormsDone},
        // The remembered answers live from here to the end of the run.
        {QStringLiteral("KvxMessageBox"), KvxMessageBoxInit, KvxMessageBoxDone},
        // The panel dialogs' and the timed notice's classes.
        {QStringLiteral("KvxMessageForm"), KvxMessageFormInit, {}},
        // The colour picker's form, and the picker as the controls' colour hook.
        {QStringLiteral("SelColor"), SelColorInit, SelColorDone},
        // No chooser is open at start; one left open is freed at the end.
        {QStringLiteral("ChooseFrm"), ChooseFrmInit, ChooseFrmDone},
        // The design surface and its inspector; the edit forms replay their designs and record
        // their macros from here on.
        {QStringLiteral("DesignForm"), DesignFormInit, DesignFormDone},
        {QStringLiteral("KvxPersistent"), KvxPersistentInit, KvxPersistentDone},
        // Its dialog words overwrite the button kinds' captions, so it comes after them.
        {QStringLiteral("MLCtrl32"), MLCtrl32Init, MLCtrl32Done},
        {QStringLiteral("KvxCtrl32Global"), KvxCtrl32GlobalInit, KvxCtrl32GlobalDone},
        // The console is a titled form with the framework's buttons: it comes after them.
        {QStringLiteral("KvxHolder"), KvxHolderInit, KvxHolderDone},
        // The main-window shell, after the console whose company header it writes.
        {QStringLiteral("KvxWindows"), KvxWindowsInit, KvxWindowsDone},
        // The idle screen is a titled form of the shell.
        {QStringLiteral("AutoClose"), AutoCloseInit, {}},
        // The menu tree's holder, and the move panels' snap to the main window's child area.
        {QStringLiteral("KvxTreeHolder"), KvxTreeHolderInit, KvxTreeHolderDone},
        // The themed menu bar and its parts, which main windows put on their menu pages.
        {QStringLiteral("KvxActionMainMenu"), KvxActionMainMenuInit, {}},
        // The one exception handler, from here to the end of the run.
        {QStringLiteral("KvxErrors"), KvxErrors::Initialize, KvxErrors::Finalize},
        // The data layer's marker files beside the program.
        {QStringLiteral("KvxDBRoutines"), KvxDBRoutines::InitMarkerFiles,
         KvxDBRoutines::DoneMarkerFiles},
        // Right after the marker files: date-time fields made from here on drop the zero date.
        {QStringLiteral("KvxDBTables"), KvxDBTables::Initialize, KvxDBTables::Finalize},
        {QStringLiteral("KvxDBSQLTable"), KvxDBSQLTable::RegisterClasses, {}},
        // The translator's two messages to the parser agent, numbered once for the whole run.
        {QStringLiteral("OraToPGTools"), RegisterOraToPGMessages, {}},
        // The SQL tools' forms, which the edit and search forms open by class.
        {QStringLiteral("SQLTools"), SQLTools::RegisterClasses, SQLTools::RemoveHooks},
        {QStringLiteral("KvxDBDataModule"), KvxDBDataModule::RegisterClasses, {}},
        // The view datasets and the data connection, which designers make by class name.
        {QStringLiteral("KvxDBDataView"), KvxDBDataView::RegisterClasses, {}},
        {QStringLiteral("SqLiteDB"), SqLiteDB::RegisterClasses, {}},
        // Last: the titled forms made from here on find their information label's class.
        {QStringLiteral("KvxLabels"), KvxLabelsInit, KvxLabelsDone},
    };
    for (const TFrameworkModule &module : modules)
        AddFrameworkModule(module);
}
