#pragma once
// TFrmObjInspector: the tool window beside the design surface. It holds the surface's selection
// (CurrentControl, and SelectedList in multi-select mode), lists the surface's controls, switches
// between single and multi select, shows or hides the controls hidden at run time, and saves or
// closes the design. The property grid, the palette, the move and size tools and the form
// actions' page fill the same window.

#include "framework/forms/KvxDBEditForm.h"

#include <QList>
#include <QPointer>

class TCanvas;
class TCompletionProposal;
class TDBCodeEditor;
class TDBMemo;
class TDesignForm;
class TField;
class TKvxActiveEdit;
class TKvxDBDataSource;
class TKvxDBGrid;
class TKvxGlassButton;
class TKvxPaintedPanel;
class TKvxTabCtrl32;
class TKvxTabSheet;
class TSpeedButton;

class TFrmObjInspector : public TKvxDBEditForm
{
    Q_OBJECT
public:
    explicit TFrmObjInspector(TComponent *owner);
    ~TFrmObjInspector() override;

    TPanel *PTop = nullptr;
    TSpeedButton *BInvisible = nullptr;
    TPanel *PSpeeds = nullptr;
    TSpeedButton *BSingle = nullptr;
    TSpeedButton *BMulti = nullptr;
    TKvxGlassButton *BSave = nullptr;
    TKvxGlassButton *BClose = nullptr;
    TKvxTabCtrl32 *Tab = nullptr;
    TKvxTabSheet *PObj = nullptr;
    TKvxTabSheet *PAction = nullptr;
    TDataSource *DsSelect = nullptr;
    TKvxDBDataSource *DSActions = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxActiveEdit *Clasa = nullptr;
    TPanel *PBott = nullptr;
    TKvxGlassButton *BMartor = nullptr;

    // The form actions' page (ObjInspectorActions.cpp).
    TKvxPaintedPanel *Panel7 = nullptr;
    TKvxGlassButton *btAddA = nullptr;
    TKvxGlassButton *BDelA = nullptr;
    TKvxDBGrid *GAct = nullptr;
    TPanel *PMesaj = nullptr;
    TLabel *LMesaj = nullptr;
    TDBMemo *MMesaj = nullptr;
    TPanel *LSQL = nullptr;
    TKvxGlassButton *BTestSQL = nullptr;
    TDBCodeEditor *MemoS = nullptr;
    TCompletionProposal *SynCompletionProposal = nullptr;
    TPanel *PDocumentatieAct = nullptr;
    TKvxGlassButton *BDocumentatieActiuni = nullptr;

    // The inspected control: the surface when nothing else is selected.
    QPointer<TControl> CurrentControl;
    // The selected controls in multi-select mode, in the order they were added.
    QList<QPointer<TControl>> SelectedList;
    QPointer<TDesignForm> DesignForm;
    bool InModify = false;
    // Saved, or bound controls added, since the window was shown.
    bool Salvat = false;
    // The surface's callbacks, each given the control whose value the inspector changed.
    TNotifyEvent OnBooleanSelector;
    TNotifyEvent OnAlignSelector;
    TNotifyEvent OnColorSelector;
    TNotifyEvent OnMoveSelector;

    void InspectObj(TControl *c);
    // Re-reads c's place into the property grid.
    void SincronInspect(TControl *c);
    // Rebuilds the property grid.
    void DoInspect();
    // The move, size and delete keys.
    void KvxDBEditFormKeyDown(WORD &key, TShiftState shift);
    void SelectParent();
    void ClearObj();
    void SelectAll(TControl *c);
    bool SwitchToSingleSelect();
    bool SwitchToMultiSelect();
    void SetDesignFrm(QObject *sender);
    // A control the factory made on the surface: listed (when not yet) and selected.
    void AddNewControl(TControl *c);
    // Shows or hides a control hidden at run time, as the "!" button asks.
    void ResolveInvisible(TControl *&c, bool isVisible);
    // Every control hidden at run time follows the "!" button.
    void ResolveAllInvisible();
    void BSingleClick(QObject *sender);
    void BSaveClick(QObject *sender);
    void BCloseClick(QObject *sender);
    void BInvisibleClick(QObject *sender);

    // The form actions' page.
    void TabChanging(QObject *sender, bool &allowChange);
    void btAddAClick(QObject *sender);
    void BDelAClick(QObject *sender);
    void GActDrawACell(TCanvas *canvas);
    void GActExit(QObject *sender);
    void DSActionsDataChange(QObject *sender, TField *field);
    void DSActionsRecordChanged(QObject *sender);
    void MemoSEnter(QObject *sender);
    void BTestSQLClick(QObject *sender);
    void BDocumentatieActiuniClick(QObject *sender);

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;

private:
    void BuildTopPanel();
    void BuildObjectsPage();
    void BuildActionsPage();
    void BuildActionsGrid();
    void BuildActionsMessage();
    void BuildActionsEditor();
};

// The surface every inspector code reaches; set by SetDesignFrm.
TDesignForm *DesignFrm();
