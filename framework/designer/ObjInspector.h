#pragma once
// TFrmObjInspector: the tool window beside the design surface. It holds the surface's selection
// (CurrentControl, and SelectedList in multi-select mode), lists the surface's controls, switches
// between single and multi select, shows or hides the controls hidden at run time, and saves or
// closes the design. The property grid, the palette, the move and size tools and the form
// actions' page fill the same window.

#include "framework/forms/KvxDBEditForm.h"

#include <QList>
#include <QPointer>

#include <functional>

class TDesignForm;
class TKvxActiveEdit;
class TKvxDBGrid;
class TKvxGlassButton;
class TKvxTabCtrl32;
class TKvxTabSheet;
class TMemTable;
class TPropertyGrid;
class TPropertyItem;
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
    TDataSource *DSActions = nullptr;
    TKvxDBGrid *Grid = nullptr;
    TKvxActiveEdit *Clasa = nullptr;
    TPanel *PBott = nullptr;
    TKvxGlassButton *BMartor = nullptr;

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

private:
    void BuildTopPanel();
    void BuildObjectsPage();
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
