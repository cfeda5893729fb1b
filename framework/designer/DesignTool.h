#pragma once
// TDesignTool: the control factory between design records and the live controls of one edit
// form. In replay mode (isLoadingFromDisk) each Init method applies a control's stored record
// (SursaTbl) and writes the control's values before the change into DestTbl, marking in its
// NULL bitmap the fields it applied; in capture mode it writes the control's current values
// into DestTbl. Every kind runs the same generic step: the kind's handled fields from 7 to 29
// in ascending order, each read and written through the control's published property of the
// field's name, so that the same methods serve any class that publishes those names. The
// tool also makes the controls a design adds (DesignToolNew.cpp).
//
// The tool owns nothing: the tables and the form belong to the caller. The edit form's replay
// reaches it as its IKvxDesignReplayTool, made by NewReplayTool.

#include "framework/forms/KvxDesignerFace.h"
#include "platform/toolkit/Controls.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TClassPropertyCache;
class TDataSet;
class TDataSource;
class TField;
class TKvxDBCustomGrid;
class TKvxDBDataConnection;
class TKvxDBEditForm;
class TMemTable;
class TMemTableAppender;
class TWinControl;

class TDesignTool : public IKvxDesignReplayTool
{
public:
    using TNotifyEvent = ::TNotifyEvent;
    using TMouseEvent = ::TMouseEvent;

    TDesignTool(TKvxDBEditForm *aFrm, TMemTable *aCTbl, TMemTable *aSursaTbl, TMemTable *aDestTbl,
                bool Loading);
    ~TDesignTool() override;
    TDesignTool(const TDesignTool &) = delete;
    TDesignTool &operator=(const TDesignTool &) = delete;

    // --- Value functions: the mode switch of every field --------------------------------
    int XAsInteger(int Value, int j);
    bool XAsBoolean(bool Value, int j);
    int XAsAlign(int Value, int j);
    int XAsKind(int Value, int j);
    QString XAsString(const QString &Value, int j);
    QString XAsText(const QString &Value, int j);
    bool XAsInvertDSState(TControl *X, int i, int j);
    bool NotNullFlag(int j) const;
    void DestMakeNull(int j);

    // A capture into a table that was empty when the tool began may build its records as rows
    // appended in bulk, without the dataset's insert and post for each: between these two the
    // table's cursors do not see the new rows, which EndBulkCapture brings in. Nothing changes
    // in replay mode or for a table that had records.
    void BeginBulkCapture();
    void EndBulkCapture();

    // Finds or makes X's destination record (and, in replay, its control-list row); true for
    // a record of an added control.
    bool PrepareDOrig(TControl *X, int i);
    void RePositionAlignedControl(TControl *X, int i, bool isCustom);

    // --- One control per kind ----------------------------------------------------------
    void InitTKvxForm(TControl *X);
    void InitTKvxPaintedPanel(TControl *X);
    void InitTKvxActiveLabel(TControl *X);
    void InitTKvxDBLookup(TControl *X);
    void InitTKvxActiveEdit(TControl *X);
    void InitTKvxDBActiveEdit(TControl *X);
    void InitTKvxGlassButton(TControl *X);
    void InitTKvxTouchButton(TControl *X);
    void InitTKvxNiceButton(TControl *X);
    void InitTKvxButton(TControl *X);
    void InitTKvxDBGlassButton(TControl *X);
    void InitTKvxDBTouchButton(TControl *X);
    void InitTKvxDBNiceButton(TControl *X);
    void InitTKvxDBButton(TControl *X);
    void InitTKvxRadioGroup(TControl *X);
    void InitTKvxDBActiveRadioGroup(TControl *X);
    void InitTKvxActiveCheckBox(TControl *X);
    void InitTKvxDBActiveCheckBox(TControl *X);
    void InitTKvxActiveCombo(TControl *X);
    void InitTKvxDBActiveCombo(TControl *X);
    void InitTKvxActiveMemo(TControl *X);
    void InitTKvxDBActiveMemo(TControl *X);
    void InitTKvxTabCtrl32(TControl *X);
    void InitTKvxDBDefNavigatorToolbar(TControl *X);
    void InitTKvxDBGrid(TControl *X);
    void InitTKvxTabSheet(TControl *X);
    // The Init method of kind i (0 to 25); false for a kind without one, which applies
    // nothing. When a setter raises, the destination record is dropped and the exception
    // goes on to the caller.
    bool InitKind(TControl *X, int i) override;

    // --- Data binding ----------------------------------------------------------------------
    TDataSource *ExtDatasource(int j, const QString &DSName);
    TKvxDBDataConnection *LookupDatasource(int j, const QString &DSName);
    bool IndexOfDSDesign(TDataSource *DX, int &IndexDS) const;
    bool SetUsedField(TDataSource *X, const QString &Datafield);
    void SetUsedGridFields(TDataSource *X);
    static void SetDisplayFormat(TDataSource *DS, const QString &Fld, int ZECIMALE);
    static void ClearEditMask(TDataSource *DS, const QString &Fld);
    // The address-book columns: for the lookup field "CODAGENDA" the display list with its
    // columns renamed; any other display list unchanged.
    static QString AddressBookColumns(const QString &lookupField, const QString &display);
    // The predefined-values column of the field dictionary's row for a field; 0 without one.
    int GetFieldValPredef(const QString &aFieldName);

    // --- New controls --------------------------------------------------------------------
    TWinControl *GetParentCtrl(TControl *X) const;
    // A name free on the edited form and, when given, on other (the design surface passes
    // the form it edits).
    QString UniqueName(const QString &Pref, TComponent *other = nullptr) const;
    TControl *NewTKvxPaintedPanel(TControl *D);
    TControl *NewTKvxDBLookup(TControl *D);
    TControl *NewTKvxButton(TControl *D);
    TControl *NewTKvxNiceButton(TControl *D);
    TControl *NewTKvxDBButton(TControl *D);
    TControl *NewTKvxTouchButton(TControl *D);
    TControl *NewTKvxGlassButton(TControl *D);
    TControl *NewTKvxDBTouchButton(TControl *D);
    TControl *NewTKvxDBGlassButton(TControl *D);
    TControl *NewTKvxActiveEdit(TControl *D);
    TControl *NewTKvxDBActiveEdit(TControl *D);
    TControl *NewTKvxActiveMemo(TControl *D);
    TControl *NewTKvxDBActiveMemo(TControl *D);
    TControl *NewTKvxActiveCheckBox(TControl *D);
    TControl *NewTKvxDBActiveCheckBox(TControl *D);
    TControl *NewActiveCombo(TControl *D);
    TControl *NewTKvxDBActiveCombo(TControl *D);
    TControl *NewTKvxRadioGroup(TControl *D);
    TControl *NewTKvxDBActiveRadioGroup(TControl *D);
    TControl *NewTKvxActiveLabel(TControl *D);
    TControl *NewLabel(TControl *D);
    TControl *NewTKvxDBGrid(TControl *D);
    TControl *NewTKvxTabCtrl32(TControl *D);
    TControl *NewTKvxTabSheet(TControl *D);
    TControl *NewInitDBNiceButton(TControl *D);
    // The added control of kind i, made under D; nullptr for a kind that replay does not
    // create.
    TControl *NewKind(int i, TControl *D);
    // Replay's added control of kind i under parent, named name. A kind replay does not
    // create, a failing creation, or a name that is not an identifier or is taken on the form
    // frees what was made, shows "Control not found!#[name]" and gives nullptr.
    TControl *NewNamedControl(int i, TControl *parent, const QString &name) override;
    void NewVButton(TControl *SS, TControl *D);
    void NewVTouchButton(TControl *SS, TControl *D);
    void NewMaskEdit(TControl *SS, TControl *D);
    void NewMemo(TControl *SS, TControl *D);
    void NewCheckbox(TControl *SS, TControl *D);
    void NewCombo(TControl *SS, TControl *D);
    void NewRadioGroup(TControl *SS, TControl *D);
    void CreateGridColums(TControl *FGrid) override;

    // --- State ---------------------------------------------------------------------------
    bool isLoadingFromDisk = false;
    bool IsCustom = false;
    QPointer<TKvxDBEditForm> SourceFrm;
    QPointer<TMemTable> CTbl;
    QPointer<TMemTable> SursaTbl;
    QPointer<TMemTable> DestTbl;
    // Another form whose names new controls keep clear of (the edited form, when the tool
    // works on the design surface).
    QPointer<TComponent> OtherNames;
    QString XCaption;
    int XColor = 0;
    bool XParentColor = false;
    bool XVisible = false;
    int XAlign = 0;
    int XLeft = 0;
    int XTop = 0;
    int XWidth = 0;
    int XHeight = 0;
    QString XDatafield;
    QString XLookupField;
    QString XLookupDisplay;
    QString XItemsText;
    QString XValuesText;
    bool XInvertDSState = false;
    bool XCaptionVisible = false;
    bool XCentered = false;
    int XKind = 0;
    int XTipBulina = 0;
    int XMiddleColor = 0;
    bool XBold = false;
    QString ParentTree;
    TMouseEvent DesignFormOnMouseDown;
    TNotifyEvent DesignFrmAddNewControl;
    TNotifyEvent DesignFormSetObjSelected;
    int ZECIMALE = 0;

private:
    // The generic step: kind i's handled fields, then the caller's extras, re-positioning
    // and the post.
    void ApplyFields(TControl *X, int i);
    void ApplyField(TControl *X, int i, int j, TClassPropertyCache &props);
    void Finish(TControl *X, int i, bool reposition);
    void ApplyDataSourceField(TControl *X, int i, int j, const char *propName, bool lookup);
    void LookupSteps(TControl *X);
    void GlassButtonSteps(TControl *X);
    void RadioGroupSteps(TControl *X);
    void GridAfterPost(TControl *X);
    void ComboSteps(TControl *X, const QString &storedField);
    void SetFlatBorder(TControl *X);
    TField *DestField(int j) const;
    // DestField while a bulk row is open, from the fields taken when the rows began.
    TField *BulkField(int j) const;
    TField *SursaField(int j) const;
    // Field j of the destination record, in the bulk row or through the field, with the
    // field's own checks either way.
    void PutInteger(int j, int value);
    void PutBoolean(int j, bool value);
    void PutString(int j, const QString &value);
    // Starts X's new destination record: a bulk row, or an appended record.
    void StartDestRecord();
    // Brings the bulk rows built so far into the table.
    void FinishBulkRows();
    // The new control's common part: owner, name, caption, handler, Tag and the event.
    template<class T>
    T *Make(TControl *D, int kind, bool underParent = true);
    template<class T>
    T *NewTouchKind(TControl *D, int kind);
    template<class T>
    T *NewMemoKind(TControl *D, int kind);
    template<class T>
    T *NewGlyphButtonKind(TControl *D, int kind);
    void Announce(TControl *c);
    void SetupNew(TControl *c, TWinControl *parent, int w, int h);

    // The hashes of the names (case-folded) of the records the tool appended to FNamedTbl,
    // which was empty when the tool began; a capture of hundreds of controls then looks up only
    // names whose hash it has seen, each look-up being a walk over the records.
    QPointer<TMemTable> FNamedTbl;
    std::unordered_set<size_t> FDestNames;
    bool FBulk = false;
    std::unique_ptr<TMemTableAppender> FBulkRows;
    // A record is being built in FBulkRows.
    bool FBulkRowOpen = false;
    // The destination's fields, by number, while FBulkRows stands.
    std::vector<TField *> FBulkFields;
};

// The control factory of an edit form's replay (KvxFormsHooks::NewDesignReplayTool): a
// TDesignTool in replay mode over the form's control list, design table and table of earlier
// values.
std::unique_ptr<IKvxDesignReplayTool> NewReplayTool(TKvxDBEditForm &form);

// The fields 7 to 29 that kind i captures and applies, bit j set for field j.
std::uint32_t DesignHandledFields(int i);
// The published property of field j for kind i ("Caption", "Text", "MiddleColor", "IsBold",
// ...); empty for fields 0 to 6.
QString DesignPropertyName(int i, int j);
