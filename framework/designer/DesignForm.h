#pragma once
// TDesignForm: the design surface. It covers an edit form with a replica of its designable
// controls (DoPanels), owned by the surface and tied to their sources by name, so that the user
// re-arranges the replica while the edited form stays as it was. LaunchDesigner opens it over a
// form and puts the form back when it closes.

#include "framework/forms/KvxDBEditForm.h"

#include <QHash>
#include <QPointer>

#include <memory>

class TDataSource;
class TKvxDBDataConnection;
class TKvxListDlg;
class TDesignTool;
class TKvxDBSQLTable;
class TFrmObjInspector;
class TKvxDBDefNavigatorToolbar;
class TKvxResizePanels;
class TMenuItem;
class TPopupMenu;

class TDesignForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    explicit TDesignForm(TComponent *owner);
    ~TDesignForm() override;

    // The edited form; not owned.
    QPointer<TKvxDBEditForm> SourceFrm;
    // The edited form's record navigator, found while building the replica.
    QPointer<TKvxDBDefNavigatorToolbar> Navigator;
    bool IsEditorExtensii = false;
    bool IsTVPosXFrm = false;
    // The design was saved while the surface was open: the inspector's Salvat, taken when the
    // surface closes.
    bool Modificat = false;
    // The key of the last new form action: -1, -2, ... for as long as the surface is open.
    qint64 IndexAction = 0;
    // The document type whose form actions the surface edits; 0 for none.
    qint64 TipDoc = 0;
    // The form actions of TipDoc, cached until a save stores them.
    std::unique_ptr<TKvxDBSQLTable> TblActions;

    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *Sigleselect1 = nullptr;
    TMenuItem *Multiselect1 = nullptr;
    TMenuItem *SelectAll1 = nullptr;
    TMenuItem *Selectoverboard1 = nullptr;
    TMenuItem *Save1 = nullptr;

    // Prepares the surface for the form f and builds the replica of its controls.
    void InitDesign(TKvxDBEditForm *f);
    // Replicates the designable children of sursa into dest (the surface or a replica).
    void DoPanels(TWinControl *sursa, TWinControl *dest);
    // The handler replicas and the surface share for mouse presses.
    void MouseDown(QObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    // Selects sender (a replica or the surface) as a click does.
    void SetObjSelected(QObject *sender);
    // Shows (how) or hides sender's selection mark, by its kind; whether its Tag is not 0.
    bool SwitchSelected(bool how, QObject *sender);
    void RedrawSelected(QObject *sender);
    // Apply the value the inspector passed in the control's HelpContext.
    void AlignSelected(QObject *sender);
    void ColorSelected(QObject *sender);
    void BooleanSelected(QObject *sender);
    // Selects the children of parinte that meet the rectangle (of any sign); with mess, tells
    // how many of how many.
    void SelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess);
    // Makes the control of the armed DesignDropKind at (x, y) of parinte, on frm (the
    // surface), or adds bound controls for fields; always disarms the drop.
    bool DropNewObject(TForm *frm, TWinControl *parinte, int x, int y);
    // Saves the design: the replica's records that differ from the starting state go to the
    // edited form's design files (the form's own controls to the all-companies file, added
    // ones to the company file, which goes when nothing differs).
    void BSaveClick(QObject *sender);
    // Decides TipDoc and reads the form actions of that type (unless the form is the extensions
    // editor or there is no connection); the counter of new keys starts again.
    void LoadActions();
    // Stores the form actions of TipDoc: every cached change and the server's store call in one
    // transaction, whose end the server confirms. A row the server refuses rolls it all back,
    // keeps the changes and raises.
    void SaveActions();
    // Whether the replica or the form actions changed since the surface showed or was last
    // saved: closing then asks whether to save.
    bool DesignUnsaved();
    // Captures every replica into DesignTbl, or, with merge, into the starting state
    // OrigDesignTbl, which then takes the values the edited form had before its stored design.
    void CaptureDesign(bool withMerge);
    // The starting state, captured once when the surface shows: OrigDesignTbl for a save to
    // compare with, and, until the first save, what closing compares with too.
    void CaptureStartState();

    // The data-binding pickers the inspector calls, each showing its list under the anchor
    // button B, whose Tag carries the lookup code of the control being edited.
    // The data source for a control of kind Tag: for a data-aware glass button the form's main
    // source or none; else the only design source, or the one picked; OldDS when none is.
    TDataSource *SetDatasource(TDataSource *OldDS, const QString &Value, TControl *B, qint64 Tag);
    // A field of the design source named Source, its first field not offered; Value when none
    // is picked.
    QString SetField(const QString &Source, const QString &Value, TControl *B);
    // A standard connection, a form of the user's own or a document template; the pick's code
    // goes to B's Tag. OldLS when none is picked.
    TKvxDBDataConnection *SetLookupSource(TKvxDBDataConnection *OldLS, const QString &Value,
                                          TControl *B);
    // The key field proposed for a template's lookup: its family table's first column.
    QString GetLookupField(TControl *B);
    QString SetLookupField(const QString &Source, const QString &Value, TControl *B);
    // The display fields (";" between them), ticked and ordered in the ordering check list.
    QString SetLookupDisplay(const QString &Source, const QString &Value, TControl *B);
    // A pick list as the designer shows them: bold, rows lines high.
    static std::unique_ptr<TKvxListDlg> NewPickList(const QString &caption, int rows,
                                                    bool sorted = false);
    TFrmObjInspector *Inspector() const { return FInspector.get(); }
    // The rubber band being dragged on the surface; nullptr otherwise.
    TKvxResizePanels *ResizeCursor() const { return FResizeCursor.get(); }
    // Drops the rubber band being dragged, when there is one.
    void FreeResizeCursor();

    bool CloseQuery() override;
    void WndProc(TMessage &message) override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;

protected:
    using TKvxDBEditForm::MouseDown;
    void BuildComponents() override;
    void DoCreate() override;
    void DoShow() override;
    void Activate() override;
    void Resize() override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;

private:
    // Every replica's design record, as a save would capture it.
    QList<QVariantList> CapturedDesign();
    // What CapturedDesign answered when the surface showed or was last saved.
    QList<QVariantList> SavedDesign();
    // What CapturedDesign answered at the last save, or at the show when the starting state
    // cannot stand for it.
    QList<QVariantList> FSavedDesign;
    // The starting state stands for what CapturedDesign answered at the show: no save since.
    bool FStartStateSaved = false;
    // The records of the starting state that the merge changed, by record number, as they were
    // captured: the rest of OrigDesignTbl is the capture as it was.
    QHash<int, QVariantList> FUnmergedStart;
    // Builds the replica of one source control in dest; nullptr for a class without one.
    TControl *Replicate(TControl *source, TWinControl *dest);
    void ReplicateTabs(TControl *source, TControl *replica);
    bool Listed(TControl *control) const;
    // The container "Select All objects" and "Select Overboard" work in; nullptr for none.
    TWinControl *MenuContainer() const;
    void SelectInContainer(bool overboard);
    void FreeInspector();
    void CaptureChildren(TDesignTool &tool, TWinControl *container, QString path);
    // Keeps of DesignTbl the added controls and the records that differ from the starting
    // state, each with the bits of its changed fields.
    void ReduceToChanges();
    void WriteDesignFiles();
    // Fills the work table of TipDoc's actions on the server and reads it.
    void OpenActions();
    void TblActionsNewRecord();
    struct TFieldDrop;
    TControl *CreateControlOfKind(TDesignTool &tool, int kind, TWinControl *parinte, int x, int y);
    // The design data source of the edited form named name (any case); nullptr when none.
    TDataSource *DesignSourceNamed(const QString &name) const;
    // The columns a lookup's key and display fields come from: a standard connection named
    // Source, the table of a form of the user's own (code 1000 or more) or a template's family
    // table (above 100). False when the code names none of these (below 100).
    bool LookupColumns(const QString &Source, TControl *B, QStringList &columns);
    // False when no data source was chosen.
    bool AddBoundFields(TDesignTool &tool, TWinControl *parinte, int x, int y);
    void AddBoundField(TFieldDrop &drop, qint64 code);
    TControl *MakeBound(TFieldDrop &drop, int kind, const QString &name, int x, int y);

    std::unique_ptr<TFrmObjInspector> FInspector;
    // While the replicas are made: whether each source control, by id, is shown.
    QHash<qint64, bool> FListed;

    bool FDblClick = false;
    bool InResize = false;
    std::unique_ptr<TKvxResizePanels> FResizeCursor;
};

// Each data-aware edit and memo among controls shows its field's value again, as the record
// holds it, and forgets what was typed; one bound to no field is emptied. Errors are ignored:
// the designer only tidies up with it.
void ShowRecordValues(const QList<QObject *> &controls);
// The open design surface; nullptr while none is open.
TDesignForm *OpenDesignForm();
// Opens the designer over a data-bound edit form and returns when it closed.
void LaunchDesigner(TForm *form);
// Selects the children of parinte that meet the rectangle; nothing without an open surface.
void DesignSelectItems(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess);
// Creates a control of the pending DesignDropKind on parinte at (x, y) of the open surface
// (DesignDrop.cpp); nothing without one. The drop is disarmed in every case a surface is open.
bool DesignDropNewObject(TForm *frm, TWinControl *parinte, int x, int y);
// The three routines above are the hooks the forms and containers call (KvxHooks::LaunchDesigner,
// SelectInRubberBand, DropNewObject).
// Start-up: registers the classes of the surface, the inspector and the designer's dialogs.
void DesignFormInit();
void DesignFormDone();
