#pragma once
// TDataSet: the cursor over a set of rows that fields, data sources and data-aware controls
// work through. It owns the state machine (browse, edit, insert ...), the edit buffer, the
// events and the notifications to data links; a descendant supplies the rows in cursor order
// (already filtered and sorted) and stores posted and deleted rows.
//
// Every step (open, close, insert, edit, post, cancel, delete, scroll, refresh, new record,
// calculate) runs through a virtual Do... method that fires the matching event; a descendant
// may chain to it or replace it without firing the event.

#include "platform/db/DBTypes.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class TDataSource;
class TDataLink;
class TFilterExpression;

// A candidate row a record filter looks at. A handler usually reads one or two fields, so the
// row is read field by field and only what is read is decoded; the whole row is decoded only
// for what needs it (a Filter expression, calculated fields).
class TFilterRow
{
public:
    virtual ~TFilterRow() = default;
    // The value of field `index` (0-based); null when the row has no such field.
    virtual QVariant Value(int index) const = 0;
    virtual bool IsNull(int index) const = 0;
    virtual const TRowValues &Values() const = 0;
};

class TDataSet : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
    using TDataSetErrorEvent =
        std::function<void(TDataSet *dataSet, const EDatabaseError &error, TDataAction &action)>;
    using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;

    explicit TDataSet(TComponent *owner);
    ~TDataSet() override;

    // Structure.
    TFieldDefs &FieldDefs() { return FFieldDefs; }
    const TFieldDefs &FieldDefs() const { return FFieldDefs; }
    TIndexDefs &IndexDefs() { return FIndexDefs; }
    const TIndexDefs &IndexDefs() const { return FIndexDefs; }
    TFields &Fields() { return FFields; }
    const TFields &Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const { return FFields.FindField(name); }
    QStringList FieldNames() const;

    // Opening and state.
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    virtual bool CanModify() const { return !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    int RecNo() const;
    void SetRecNo(int value);
    int RecordCount() const;
    bool IsEmpty() const { return !Active() || (RowCount() == 0 && FState != dsInsert); }

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void CheckBrowseMode();
    // Tells data links to write what their controls hold into the fields.
    void UpdateRecord();
    // Appends a row whose fields, by position, take the values (missing ones stay null).
    void AppendRecord(const QVariantList &values);

    // Reads every row from where the rows come from; memory rows are all there already.
    virtual void FetchAll() {}

    // Search. Several fields are "A;B" with a QVariantList of values.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields);

    // Bookmarks.
    TBookmark GetBookmark() const;
    // The bookmark of the active record (the one a data link makes active while it paints);
    // empty for the row being inserted.
    TBookmark ActiveBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;

    // Controls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Filtering.
    QString Filter() const { return FFilterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions options);
    void SetOnFilterRecord(TFilterRecordEvent handler);
    const TFilterRecordEvent &OnFilterRecord() const { return FOnFilterRecord; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

    // --- Used by fields, data sources and data links --------------------------------------
    // The value a field reads, as a copy: a stored row's values are packed, so there is no
    // QVariant of the dataset's own that a reference could point to.
    QVariant FieldValue(const TField *field) const;
    bool FieldIsNull(const TField *field) const;
    // The value of a text field as text, read from a stored row without a QVariant between.
    QString FieldText(const TField *field) const;
    void SetFieldValue(TField *field, const QVariant &value);
    void DataEvent(TDataEvent event, qintptr info = 0);
    // Positions as data links see them: while a row is being inserted it has a position of
    // its own and the rows after it move down by one.
    int LogicalRowCount() const;
    int CurrentPosition() const;
    // The row that fields read: the current one, unless a link makes another active while it
    // paints (-1 goes back to the current row).
    int ActivePosition() const { return FActivePos >= 0 ? FActivePos : CurrentPosition(); }
    void SetActivePosition(int position) { FActivePos = position; }
    void AttachDataSource(TDataSource *source);
    void DetachDataSource(TDataSource *source);
    void FieldAdded(TField *field);
    void FieldRemoved(TField *field);
    void FieldLayoutChanged() { DataEvent(deLayoutChange); }

protected:
    // --- Supplied by descendants: the rows in cursor order -----------------------------------
    virtual int RowCount() const = 0;
    // One data-field value (`index` 0-based in the field definitions) of the row at `row`.
    virtual QVariant RowValue(int row, int index) const = 0;
    virtual bool RowValueIsNull(int row, int index) const { return RowValue(row, index).isNull(); }
    virtual QString RowText(int row, int index) const { return RowValue(row, index).toString(); }
    // Every data-field value of the row, in field-definition order.
    virtual TRowValues RowValues(int row) const;
    virtual TBookmark RowBookmark(int row) const = 0;
    // Position of the row with that bookmark, -1 when it is not in this cursor.
    virtual int RowOfBookmark(const TBookmark &bookmark) const = 0;
    // Makes the rows available (structure in FieldDefs); called before the fields are made.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Stores the edit buffer: `row` is the row being edited, -1 for a new one. Returns the
    // cursor position of the stored row, -1 when the row no longer shows in this cursor.
    // The buffer is discarded afterwards, so a descendant may take its values over once
    // nothing can fail any more; when it raises, the buffer must be left as it was.
    virtual int InternalPost(int row, TRowValues &values) = 0;
    // Writes one value into a stored row in place, outside the change log: what an
    // internal-calculated field does in browse state. None by default.
    virtual void StoreRowValue(int row, int index, const QVariant &value);
    virtual void InternalDelete(int row) = 0;
    virtual void InternalRefresh() {}
    // The cursor's rows must be chosen again (the filter changed).
    virtual void FilterChanged() {}
    // A faster search that a descendant can offer; -2 means "not offered, search row by row".
    virtual int FindRow(const std::vector<int> &fieldNos, const TRowValues &keys,
                        TLocateOptions options) const;
    // Called once the rows of the cursor changed under it (another cursor posted): the
    // descendant has adjusted `current` already.
    void RowsChangedExternally(int newCurrent);

    // Whether the row passes Filter and OnFilterRecord.
    bool RowPassesFilter(const TFilterRow &row) const;
    bool FilterActive() const;
    int CurrentRow() const { return FCurrent; }
    // Where a row being inserted goes (RowCount() when appended); -1 when not inserting.
    int InsertPosition() const { return FState == dsInsert ? FInsertRow : -1; }
    void SetCurrentQuiet(int row);
    // Moves to a row with the scroll events.
    void ScrollTo(int row);
    const TRowValues *EditValues() const;
    // Whether the field at `index` of the edit buffer was assigned since the insert or edit
    // began: an assigned NULL is the user's value, an untouched one is not.
    bool EditValueAssigned(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < FEditAssigned.size() &&
               FEditAssigned[static_cast<size_t>(index)];
    }
    // Makes dynamic fields for the field definitions that no persistent field covers; a field
    // of a name and type the dataset had before takes the display settings kept at its close.
    void CreateFields();
    void DestroyDynamicFields();
    void KeepDynamicFieldSettings();
    void BindFields();
    // Runs after rows were replaced wholesale (load, data copy, empty).
    void Resync();
    // The cursor chose its rows again (a filter or a range changed): the first is current and
    // every link hears that the whole set changed, also when the position stays the first, so
    // that a grid shows the rows now chosen and its rows stand for them.
    void FirstOfRowsChosen();

    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    void SetState(TDataSetState state);
    // The key buffer that fields write to in set-key state; none by default.
    virtual TRowValues *KeyBuffer() { return nullptr; }

private:
    void CheckActive() const;
    void CheckEditable();
    void BeginInsert(bool append);
    void MoveTo(int row, bool bof, bool eof);
    // The record fields read: values the dataset holds (the edit or key buffer, a row a
    // filter or a calculation looks at) or a stored row by position.
    struct TActiveRow
    {
        const TRowValues *Values = nullptr;
        int Position = -1;
        const TFilterRow *Candidate = nullptr;
        bool Exists() const { return Values || Position >= 0 || Candidate; }
    };
    TActiveRow ActiveRow() const;
    const TRowValues &CalcValuesFor(const TActiveRow &row) const;
    void CalculateFields(const TRowValues &row, TRowValues &calc) const;
    void CheckRequiredFields();
    bool RunGuarded(const std::function<void()> &operation, const TDataSetErrorEvent &handler);
    std::shared_ptr<const std::vector<int>> KeyFieldNos(const QString &keyFields) const;
    TRowValues KeyValuesFor(const std::vector<int> &fieldNos, const QVariant &keyValues) const;
    bool RowMatches(const TRowValues &row, const std::vector<int> &fieldNos, const TRowValues &keys,
                    TLocateOptions options) const;
    int SearchRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    void NotifyLinks(TDataEvent event, qintptr info);

    TFieldDefs FFieldDefs;
    TIndexDefs FIndexDefs;
    TFields FFields;
    std::vector<std::unique_ptr<TField>> FDynamicFields;
    // The display settings each column's dynamic field had at the last close that held it, by
    // upper-case name: the fields are made anew at each open, and what a program set on them
    // (a grid's numeric format, an edit mask) would otherwise go with them.
    QHash<QString, TFieldDisplaySettings> FKeptFieldSettings;
    std::vector<TDataSource *> FDataSources;

    mutable TDataSetState FState = dsInactive;
    bool FReadOnly = false;
    bool FModified = false;
    bool FBof = true;
    bool FEof = true;
    int FCurrent = -1; // cursor position of the current row, -1 when empty
    int FInsertRow = -1;
    TRowValues FEditValues;
    std::vector<bool> FEditAssigned;
    int FCalcFieldCount = 0;
    mutable TRowValues FEditCalc;
    mutable bool FEditCalcDirty = true;
    mutable TRowValues FCalcCache;
    mutable TRowValues FCalcRow; // the stored row being calculated
    mutable int FCalcCachePosition = -1;
    mutable quint64 FCalcCacheStamp = 0;
    quint64 FChangeStamp = 1;
    // The row a filter or a calculation looks at, and where a calculation writes.
    mutable const TRowValues *FTempRow = nullptr;
    mutable TRowValues *FTempCalc = nullptr;
    mutable const TFilterRow *FFilterCandidate = nullptr;
    // The field numbers of the last key field list searched by, as of FFields.Changes().
    mutable QString FKeyFieldNames;
    mutable quint64 FKeyFieldsStamp = 0;
    mutable std::shared_ptr<const std::vector<int>> FKeyFieldNos;

    int FActivePos = -1;

    int FDisableCount = 0;
    bool FPendingDataChange = false;
    bool FPendingStateChange = false;
    bool FClosedWhileDisabled = false;

    QString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;
    std::unique_ptr<TFilterExpression> FFilterExpression;
};

// GotoBookmark of a row that is gone.
class EBookmarkNotFound : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};
