#pragma once
// TKvxDBEditForm: the base of the framework's data-bound edit forms. Beyond the titled form it
// owns a main data source ("BaseDS") whose four events are the form's own, and a field-change
// proxy ("TMP_EventProxy"); at its first show it names itself, reads its settings ("Form@" +
// SaveName in the control settings file ConfigFolder + SaveName), places itself and has its
// stored design replayed; each close writes the settings. F7 and F8 drive the macro recorder
// and player, a coloured record panel over the title bar shows the mode; designed buttons run
// form actions and designed lookups import lines (KvxDBEditFormMacros.cpp,
// KvxDBEditFormImport.cpp). The design replay's control factory, the recorder and the step
// panel are the designer's, made through its face (KvxDesignerFace.h). Main thread only.
//
// The module's start-up registers the classes and sets ParavanCount to 0.

#include "framework/data/KvxDBDataSource.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Lists.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class IKvxMacroRecorder;
class IKvxReader;
class IKvxWriter;
class TAccellObj;
class TFrmSmartComp;
class TKvxTouchButton;
class TMemTable;
class TMenuItem;
class TMultiFormsItem;
class TPanel;
class TPopupMenu;

// The number of screen forms laid behind edit forms that are open.
inline int ParavanCount = 0;

// The script generator's state that the shell leaves to the edit forms under test-script
// generation: the names-only switch, the count of forms met again and the current button name.
inline bool AutoTestNamesOnly = false;
inline int AutoTestRepeatedForms = 0;
inline QString AutoTestButtonName;

// Message: an edit form of a multi-document set tells the set's search form that it closed
// (WParam: the form as a registry id).
constexpr unsigned KM_EDITFORMCLOSED = 0x1405;

class TKvxDBEditForm;

// The main data source of an edit form: its events are the owner form's when the owner is an
// edit form (a setter stores the handler in both).
class TKvxDBLocalNotPersistentDataSource : public TKvxDBNotPersistentDataSource
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKvxDBLocalNotPersistentDataSource(TComponent *owner)
        : TKvxDBNotPersistentDataSource(owner)
    {}

    void SetOnRecordChanged(const TNotifyEvent &value) override;
    TNotifyEvent GetOnRecordChanged() const override;
    TNotifyEvent GetOnStateChange() const override;
    void SetOnStateChange(const TNotifyEvent &value) override;
    TDataChangeEvent GetOnDataChange() const override;
    void SetOnDataChange(const TDataChangeEvent &value) override;
    TNotifyEvent GetOnUpdateData() const override;
    void SetOnUpdateData(const TNotifyEvent &value) override;

private:
    TKvxDBEditForm *OwnerForm() const;
};

// The edit form's field-change proxy; made in code, never part of a stored description.
class TNotPersistentEventProxy : public TKvxDBEventProxy
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNotPersistentEventProxy(TComponent *owner)
        : TKvxDBEventProxy(owner)
    {}
};

class TKvxDBEditForm : public TKvxTitleForm
{
    Q_OBJECT
    Q_PROPERTY(QString SaveName MEMBER SaveName)
public:
    using TNotifyEvent = TDataSource::TNotifyEvent;
    using TDataChangeEvent = TDataSource::TDataChangeEvent;

    Q_INVOKABLE explicit TKvxDBEditForm(TComponent *owner);
    ~TKvxDBEditForm() override;

    // Colours of the record panel while recording and while playing.
    static constexpr TColor RecordColor = 0x7C7CFC;
    static constexpr TColor PlayColor = 0x80C27C;
    // Tag of a form whose macro keys are off.
    static constexpr qint64 NoMacroTag = -999999;
    // The highest action number that names a form action; above it, documents-menu items.
    static constexpr int MaxFormAction = 10000;

    // --- Links and events ---------------------------------------------------------------
    // The search form that opened this form.
    QPointer<TForm> SearchForm;
    // The main data source, "BaseDS" unless a descendant puts another in its place; its
    // dataset's first field is the record's code.
    QPointer<TDataSource> MainSource;
    TKvxDBEventProxy *EventProxy() const { return FEventProxy.data(); }
    // The published events; their setters store in the form only (the main data source reads
    // them from here).
    TNotifyEvent OnRecordChanged() const { return FOnRecordChanged; }
    void SetOnRecordChanged(const TNotifyEvent &value) { FOnRecordChanged = value; }
    TNotifyEvent OnStateChange() const { return FOnStateChange; }
    void SetOnStateChange(const TNotifyEvent &value) { FOnStateChange = value; }
    TDataChangeEvent OnDataChange() const { return FOnDataChange; }
    void SetOnDataChange(const TDataChangeEvent &value) { FOnDataChange = value; }
    TNotifyEvent OnUpdateData() const { return FOnUpdateData; }
    void SetOnUpdateData(const TNotifyEvent &value) { FOnUpdateData = value; }
    bool Minimized() const { return FMinimized; }
    // The search form's state; dsNetInactive without a search form.
    TKvxDBNetState NetState() const;

    // --- Macro recorder and player -------------------------------------------------------
    // Made on first read with the form as owner; nullptr without the designer.
    TAccellObj *GetAccelObj();
    TAccellObj *AccelObj() { return GetAccelObj(); }
    bool HasAccelObj() const { return FAccelObj != nullptr; }
    // The step panel (a TKvxAccelPanelFrm), made on first read with the form as owner; nullptr
    // without the designer.
    TKvxTitleForm *AccelPanel();
    // Ends a step under way: its borrowed control goes back, the panel closes, play stops.
    void EndMacroStep();
    bool IsAccelPanel() const;
    void ShowRecMode();
    void ShowPlayMode();
    void RestoreCaption();
    void KillWizard() override;
    void BRecordClick(QObject *sender);
    void BWizzardClick(QObject *sender);
    void PanelMouseDown(QObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void HideWizButtons();

    // --- Form actions and import ---------------------------------------------------------
    void Design_GlassButtonClick(QObject *sender);
    void Design_SetPopupDocs(TPopupMenu *aPopupDocs);
    void Design_LookupClick(QObject *) {}
    void Design_LookupComeback(QObject *sender);
    virtual void MultiFormCaption() {}
    virtual void Design_AfterLinieImportata() {}
    virtual void ExecuteImport(TDataSet *info);
    // Writes the form's test-script procedure (test-script generation only).
    void VomitaControale();

    // --- Design replay (KvxDBEditFormDesign.cpp) -------------------------------------------
    // Makes tbl an empty design table (the 30 design fields, "TreeTip" current).
    static void MakeTblDesign(TMemTable &tbl);
    // Loads the design files named at the first show into DesignTbl, then ExecDesign.
    void LoadDesign();
    // Replays DesignTbl onto the form; the controls' earlier values go to OrigDesignTbl.
    void ExecDesign();

    // --- Settings -----------------------------------------------------------------------
    virtual void WriteMasterObj();
    virtual void ReadMasterObj();
    virtual void WriteChild() {}
    virtual void ReadChild() {}
    // Valid only while ReadObj or WriteObj runs.
    void SaveString(const QString &name, const QString &value);
    void SaveInteger(const QString &name, int value, int defValue);
    void SaveBoolean(const QString &name, bool value);
    void SaveDate(const QString &name, TDateTime value);
    QString LoadString(const QString &name, const QString &defVal);
    // A stored text that is not a whole number raises EConvertError.
    int LoadInteger(const QString &name, int defVal);
    bool LoadBoolean(const QString &name, bool defVal);
    TDateTime LoadDate(const QString &name, TDateTime defVal);
    // Never raise; the reader or writer reference is cleared afterwards.
    void ReadObj(IKvxReader *reader);
    void WriteObj(IKvxWriter *writer);

    // --- Configuration files and the designer (KvxDBEditFormConfig.cpp) -------------------
    // The form's configuration files, named relative to ConfigFolder: the settings file
    // (SaveName), the company and the general design files, then each data grid's layout file
    // from the last component to the first. A design file not yet named gives an empty name.
    QStringList getDesignFileList() const;
    // Offers the files of getDesignFileList that exist, all ticked, in the multi-choice list;
    // the ticked ones' names after an OK, none after a cancel. The list is closed in every case.
    QStringList ChooseConfig();
    // Writes the form's settings, then uploads each named file of ConfigFolder for the user
    // (module -1, no connection given: the upload's own); an upload's failure passes on.
    void ExportConfig(const QStringList &aList);
    // After the user ticked some of the configuration files: the default form palette back,
    // the ticked files deleted, the designed colour back (written at the next close), a new
    // layout and the reopen message. Nothing when none was ticked. The edit form offers it to an
    // application's own forms (a reset command of theirs): no form of the framework, the monitor
    // or the sample carries such a command, so only such a form reaches the chooser this way.
    void ResetColors();
    // Tells the user to reopen the form to see the design's changes.
    void MesajReload();
    // Opens the run-time designer over the form.
    void SwitchHideMode();

    bool HasBtnAdd();
    void EnableBtnIesire();
    void ClearGridsSelections() override;

    // --- Fields --------------------------------------------------------------------------
    QString FTest;
    QPointer<TPopupMenu> OldPopup;
    bool MsgHolderActivated = false;
    int SavedWidth = 0;
    int SavedHeight = 0;
    // The design replay added controls or containers.
    bool Customizable = false;
    QString KeySaveName;
    QString SaveName;
    QPointer<TKvxTouchButton> BWizzard;
    QPointer<TKvxTouchButton> BRecord;
    QPointer<TPanel> RecPanel;
    bool HideWiz = false;
    bool KX_RecordMODE = false;
    bool KX_PlayMODE = false;
    QPointer<TComponent> FOriginalCurrentView;
    QString LogTableName;
    bool SkipChangeColors = false;
    // The data sources the designer may bind new controls to.
    std::unique_ptr<TList<TDataSource>> DSDesignList;
    bool SkipDesign = false;
    bool SkipDesignSaveOnClose = false;
    // The form's document in a multi-document set; nil outside one. The set's browse form
    // frees it.
    TMultiFormsItem *MultiFormItem = nullptr;
    bool HasBeenShown = false;
    bool SkipActivate = false;
    QPointer<TComponent> Module;
    QPointer<TPopupMenu> PopupDocs;
    bool DisableExtControls = false;
    bool IsTECfgEditor = false;
    bool IsCustomForm = false;
    // The designer's three add/delete panels (numbers 1 to 3), any of them may be absent.
    std::array<QPointer<TWinControl>, 3> PanelAddDel;
    // The calculator bar of a sizeable form.
    QPointer<TFrmSmartComp> SComp;

    void WndProc(TMessage &message) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void Loaded() override;

protected:
    // SelfName, SaveName (unless a descendant set it) and KeySaveName.
    void NameForm();
    // The first-show placement when no place was stored, and keeping the form on the screen.
    void PlaceForm(int designedLeft);
    void DoShow() override;
    void DoClose(TCloseAction &action) override;
    void DoHide() override;

private:
    void WMActivate(const TMessage &message);
    void CMActivate();
    void PseudoMaximize();
    void PickRecordedControl(const QPoint &screenPoint);
    // Loads and plays the current macro, leaving play mode however the play ends.
    void PlayMacro();
    void TellSearchFormClosed();
    // The reader or writer of the form's settings file, released again in every case.
    void ReadSettings();
    void WriteSettings();

    TNotifyEvent FOnRecordChanged;
    TNotifyEvent FOnStateChange;
    TDataChangeEvent FOnDataChange;
    TNotifyEvent FOnUpdateData;
    QPointer<TKvxDBEventProxy> FEventProxy;
    QPointer<TKvxTitleForm> FAccelPanel;
    std::unique_ptr<IKvxMacroRecorder> FAccelObj;
    bool FMaximized = false;
    bool FMinimized = false;
};

// Puts the built-in form palette back into FormsPalette and writes its nine cells to the
// palette's file (FormsPaletteFileName).
void SaveFormsPalette();

namespace KvxDBEditForm {
// The close question of an editor window whose changes are not saved: a window closing other
// than with OK while modified asks "Obiectul a fost modificat !#Renunti la modificarile facute
// ?" and may close only on Yes.
bool MayCloseModified(bool modified, TModalResult result);
// Registers the edit form's classes and sets ParavanCount to 0.
void Initialize();
void Finalize();
} // namespace KvxDBEditForm
