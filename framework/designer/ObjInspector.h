#pragma once
// TFrmObjInspector: the tool window beside the design surface. It holds the surface's selection
// (CurrentControl, and SelectedList in multi-select mode), lists the surface's controls, switches
// between single and multi select, shows or hides the controls hidden at run time, and saves or
// closes the design. The property grid, the palette, the move and size tools and the form
// actions' page fill the same window.

#include "framework/forms/KvxDBEditForm.h"

#include <QList>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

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
class TKvxStringGrid;
class TKvxTabCtrl32;
class TKvxTabSheet;
class TKvxTouchButton;
class TMemTable;
class TPropertyGrid;
class TPropertyItem;
class TRadioGroup;
class TSpeedButton;
class TSplitter;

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
    TKvxGlassButton *ToLeft = nullptr;
    TKvxGlassButton *ToRight = nullptr;
    TKvxGlassButton *BExt = nullptr;
    TKvxGlassButton *BAddObj = nullptr;
    TKvxGlassButton *KvxGlassButton1 = nullptr;
    TPanel *Panel9 = nullptr;
    // The palette: B1 to B12, each arming the drop of the control kind in its Tag.
    TPanel *PNewObj = nullptr;
    std::array<TKvxTouchButton *, 12> Palette{};
    TKvxTabCtrl32 *Tab = nullptr;
    TKvxTabSheet *PObj = nullptr;
    TKvxTabSheet *PAction = nullptr;
    TDataSource *DsSelect = nullptr;
    TKvxDBDataSource *DSActions = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxActiveEdit *Clasa = nullptr;
    TPanel *PBott = nullptr;
    TKvxGlassButton *BMartor = nullptr;
    TPanel *PObiecte = nullptr;
    TKvxStringGrid *GFilter = nullptr;
    TSplitter *Splitter1 = nullptr;
    // The move, size, align and spacing tools.
    TPanel *EditCtrlPanel = nullptr;
    TRadioGroup *eWidth = nullptr;
    TKvxTouchButton *MoveUp = nullptr;
    TKvxTouchButton *MoveDown = nullptr;
    TKvxTouchButton *MoveLeft = nullptr;
    TKvxTouchButton *MoveRight = nullptr;
    TKvxTouchButton *Height1 = nullptr;
    TKvxTouchButton *Height2 = nullptr;
    TKvxTouchButton *Width1 = nullptr;
    TKvxTouchButton *Width2 = nullptr;
    TPanel *PAll = nullptr;
    TKvxTouchButton *BSt = nullptr;
    TKvxTouchButton *BDr = nullptr;
    TKvxTouchButton *BCo = nullptr;
    TKvxTouchButton *beo = nullptr;
    TKvxTouchButton *bsus = nullptr;
    TKvxTouchButton *KvxTouchButton12 = nullptr;
    TKvxTouchButton *KvxTouchButton13 = nullptr;
    TKvxTouchButton *bev = nullptr;
    TPanel *PDocumentatie = nullptr;
    TKvxTouchButton *BDocumentatieControale = nullptr;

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
    // The SQL tools' completion over MemoS (tables, columns of a table or an alias); none
    // without them, and the list then offers its own words alone.
    std::shared_ptr<void> SQLCompletion;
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
    // The control whose values the property grid shows: the inspected one, or in multi-select
    // mode the first one selected.
    TControl *ShownControl() const;
    // Rebuilds the property grid.
    void DoInspect();
    // The move, size and delete keys; a handled key is consumed (set to 0). sender is the
    // window the key came to (the inspector, or the surface, which passes its keys on).
    void KvxDBEditFormKeyDown(WORD &key, TShiftState shift);
    void KvxDBEditFormKeyDown(TControl *sender, WORD &key, TShiftState shift);
    // Escape: cancels a pending drop, else selects the inspected control's parent.
    void KvxDBEditFormKeyPress(QChar &key);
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
    // A palette button: the next click on a container of the surface drops its kind.
    void B1Click(QObject *sender);
    // "Add": the next click on a container offers the fields no control shows yet.
    void BAddObjClick(QObject *sender);
    // The move and size buttons, by the button.
    void MoveUpClick(QObject *sender);
    // The step of the "Increment" choice.
    int StepSize() const;
    // Moves (what 0 top, 1 left) or sizes (2 height, 3 width) the inspected control, or every
    // listed one in multi-select mode, by delta.
    void MoveSelected(int what, int delta);
    // Aligns the listed controls on the reference's line, by the button's Tag.
    void BStClick(QObject *sender);
    // Spaces the listed controls equally, horizontally or vertically.
    void beoClick(QObject *sender);
    void bevClick(QObject *sender);
    // Deletes the selected controls that the designer added (the Delete key).
    void DeleteSelected(TControl *sender);
    // Deletes a designer-added control with its designer-added content.
    void DropAllChildren(TControl *w);
    // The object list's cell buttons, by the column of the current cell.
    void GridEditButtonClick(QObject *sender);
    // The painted panel the user picks as the new parent of the selected controls of the
    // row's parent; nullptr when cancelled.
    TKvxPaintedPanel *ChooseParent(TControl *oldParent);
    void ToLeftClick(QObject *sender);
    void KvxGlassButton1Click(QObject *sender);
    void BExtClick(QObject *sender);
    void BDocumentatieControaleClick(QObject *sender);
    void PNewObjResize(QObject *sender);
    void PObiecteResize(QObject *sender);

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

    // --- The property grid (ObjInspectorProps.cpp) ------------------------------------------
    TPropertyGrid *ObjectInspector = nullptr;
    // The items shown for the inspected control, until the grid is rebuilt.
    QPointer<TPropertyItem> iLeft, iTop, iWidth, iHeight, iDataSource, IField, iLookupSource,
        ILookupField, ILookupDisplay, IParentColor;
    // The bindings of a designer-added control, read before its items are made.
    QString xDatasource, xDataField, xLookupSource, xLookupField, xLookupDisplay, XItemsText,
        XValuesText;
    // One memo "Buf" in one row: the text the multi-line editor edits.
    TMemTable *BufferTbl = nullptr;

    // Opens the editor of the current row's item, for a click in its value cell's first pixels.
    void InspectorMouseUp(QObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void ApplyTextItem(TPropertyItem *item);
    void ApplyNumericItem(TPropertyItem *item);
    void ApplyBooleanItem(TPropertyItem *item);
    void ApplyColorItem(TPropertyItem *item);
    void ApplyAlignItem(TPropertyItem *item);
    void KindGetItems(TPropertyItem *item, const std::function<void(const QString &)> &add);
    void KindGetItemIndex(TPropertyItem *item, int &index);
    void KindSetItemIndex(TPropertyItem *item, int index);
    // The field is a design property of the inspected control, or in multi-select mode of
    // every selected control.
    bool FieldApplies(int field) const;
    void ReadBindings(TControl *c);
    // Puts the lookup code of a source's name into BMartor's Tag.
    void LookupCodeFromName(const QString &name);

protected:
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void WriteChild() override;
    void ReadChild() override;

private:
    void BuildTopPanel();
    void BuildObjectsPage();
    void BuildActionsPage();
    void BuildActionsGrid();
    void BuildActionsMessage();
    void BuildActionsEditor();
    void BuildPalette();
    void BuildEditTools();
    void BuildAlignTools();
    void PrepareObjectList();
    // The controls a tool acts on: the inspected one in single-select mode, else the list.
    QList<QPointer<TControl>> ToolTargets() const;
    // Whether keys belong to the focused control: the SQL editor and the message memo take
    // every key, the property grid the Delete key.
    bool FocusInTextEditors() const;
    bool FocusInPropertyGrid() const;
    // The tab-control step of a deletion: what to delete for a tab control or sheet c, or
    // nullptr to pass over it.
    TControl *TabDeletionTarget(TControl *c, TControl *sender);
    void ToggleVisibleCell(TControl *c);
    void ChangeParentCell(TControl *c);
    // Makes every tab sheet around c the active page of its tab control, innermost first.
    static void ActivateEnclosingSheets(TControl *c);
    // The property grid and the buffer of the multi-line editor.
    void BuildPropertyGrid();
    // The controls a change goes to: the inspected one, or every selected one in order.
    QList<TControl *> Targets() const;
    void EditItem(TPropertyItem *item);
    void EditDataSource(TPropertyItem *item);
    void EditDataField(TPropertyItem *item);
    void EditLookupSource(TPropertyItem *item);
    void EditLookupColumn(TPropertyItem *item, bool display);
    void EditMultiLine(TPropertyItem *item);
    void SetControlDataSource(TControl *c, QObject *newSource, QObject *oldSource);
    void SetControlDataField(TControl *c, const QString &field);
    void LoadPredefinedValues(TControl *c);
    // The items of DoInspect for the shown control s; the binding items only when the
    // inspected control was added in the designer.
    void AddPropertyItems(TControl *s, bool isNew);
};

// The surface every inspector code reaches; set by SetDesignFrm.
TDesignForm *DesignFrm();
