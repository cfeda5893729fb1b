#pragma once
// TKvxDBDataViewProps: the run-time side of a data view, a component owned by the view's
// dataset. It links the dataset to its description, the description's master table and the
// view's search form, and carries copies of the description's events. Through it callers show
// the search form (ShowSearch), position the view on a record code (SetToPos), refresh it after
// its current record changed (RefreshCrtRecord) and read the current code (CrtRecCod). Codes
// are 64-bit throughout.
//
// IKvxDBGenericDataView is what every view dataset offers; GetDataViewProps finds it with
// dynamic_cast. The search form is reached only through IKvxDBSearchForm
// (KvxDBSearchBaseForm.h).

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBCurrentView.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "platform/rtl/Component.h"
#include "platform/toolkit/Forms.h"

#include <QPointer>

class TControl;
class TDataSet;
class TForm;
class TKvxDBTable;
class TKvxDBDataViewProps;

// Offered by the view datasets (KvxDBDataView.h). Not reference counted: the dataset owns
// itself as any component does.
class IKvxDBGenericDataView
{
public:
    virtual ~IKvxDBGenericDataView() = default;
    virtual TKvxDBDataViewProps *GetProps() const = 0;
    // Positions on the record with that code; on the first record when there is none.
    virtual bool MoveToPK(qint64 code) = 0;
};

// The properties of a dataset that offers IKvxDBGenericDataView; nil for nil or any other.
TKvxDBDataViewProps *GetDataViewProps(const QObject *dataSet);

namespace KvxDBDataViewProps {
// The search key that positions a view on a code (Enter) instead of starting a search.
inline constexpr QChar PositionKey = QChar(13);
// The help context a search form gets when neither it nor the control it was opened from has
// one.
inline int g_DefaultHelpContext = 10197;
// The most texts each of g_AddedRecordsList and g_EditedRecordsList keeps.
constexpr int MaxPositionTexts = 11;
// Puts text at the top of list, dropping the oldest beyond MaxPositionTexts.
void PushPositionText(TStringList *list, const QString &text);
// The "HelpContext" property of a form or control; 0 for nil or one without it.
int HelpContextOf(const QObject *object);
} // namespace KvxDBDataViewProps

class TKvxDBDataViewProps : public TComponent, public IKvxDBCurrentView
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBDataViewInfo *Info READ Info WRITE SetInfo)
    Q_PROPERTY(bool MultiSelect MEMBER FMultiSelect)
public:
    // The owner is the view's dataset; a description owning that dataset becomes Info.
    Q_INVOKABLE explicit TKvxDBDataViewProps(TComponent *owner);
    ~TKvxDBDataViewProps() override;

    // The owning dataset.
    TKvxDBSQLTable *View() const override { return FXView; }
    TKvxDBDataViewInfo *Info() const { return FInfo; }
    // Binds a description: the view's connection, master table and events follow it, and the
    // view is allocated (opened unless the description keeps it closed).
    void SetInfo(TKvxDBDataViewInfo *value);
    // The component's Tag.
    quint32 FormIdent() const override;
    // The search form's edit form when the search form has one.
    TForm *EditForm() const override;
    // The description's view mode, vmUnknown without a description.
    TKvxDBViewMode ViewMode() const;
    // The description's edit mode; writing sets the description's.
    TKvxDBEditMode EditMode() const override;
    void SetEditMode(TKvxDBEditMode value);
    // The description's package; none without a description.
    std::optional<QString> PackageName() const override;

    // The view's search form; not owned (the application owns it).
    TForm *SearchForm() const { return FSearchForm; }
    void SetSearchForm(TForm *value);
    bool Allocated() const { return FAllocated; }
    // True opens the view and reads all its rows (unless the description keeps it closed);
    // false frees the search form.
    void SetAllocated(bool value);
    bool ForceRefresh() const { return FForceRefresh; }
    void SetForceRefresh(bool value) { FForceRefresh = value; }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value) { FMultiSelect = value; }
    TControl *CurrentAlignControl() const { return FCurrentAlignControl; }
    void SetCurrentAlignControl(TControl *value) { FCurrentAlignControl = value; }
    QString SQLFilterText() const { return FSQLFilterText; }
    void SetSQLFilterText(const QString &value);
    bool SQLFilteringEnabled() const { return FSQLFilteringEnabled; }
    void SetSQLFilteringEnabled(bool value);

    // The code (first field) of the view's current record; 0 while the table edits a new
    // record, when the view has no record, and on any failure.
    qint64 CrtRecCod() const override;
    // Positions on code unless the view has no record or is there already.
    void SetCrtRecCod(qint64 code);
    // True without a view, at the beginning or on record 1.
    bool IsBof() const override;
    // True without a view, at the end or on the last record.
    bool IsEof() const override;

    // Runs the rights check and makes the search form when there is none yet.
    virtual void PrepareSearchForm();
    void CreateSearch() { PrepareSearchForm(); }
    // Shows the search form; mrNone when there is none (a refused rights check). key #1 opens
    // it with the empty-filter allowance; key comes back #13. helpContext -1 keeps the form's.
    TModalResult ShowSearch(QChar &key, TControl *control, int hiddenColl, qint64 initCode,
                            int helpContext = -1);
    // Key #13 positions on code (refreshing first with ForceRefresh); any other key answers
    // false without moving.
    bool SetToPos(QChar key, qint64 code);
    // Deletes the record with code through the extended search form; false without one.
    bool DeleteCode(qint64 code);
    // The view after its current record changed on the server; a code below 0 names none.
    void RefreshCrtRecord(qint64 code, bool forceAppend = false) override;

    // The table that edits the view's records.
    TKvxDBTable *Table() const;
    void SetTable(TKvxDBTable *value);

    // The description's events, copied when it is bound.
    TOnChooseEvent OnChoose;
    TOnInfoEvent OnInfo;
    TOnEkivEvent OnEkiv;
    TOnObjEvent OnObj;
    TOnEkivEvent OnShowArhivaDoc;
    TNotifyEvent AfterChoose;
    TKvxBeforeShowSearchEvent BeforeShowSearch;
    TKvxBeforeShowSearchEvent AfterShowSearch;
    TOnCustomizeSearchGridProps OnCustomizeSearchGridProps;

    // Lookup caches built from the view are stale; cleared when a search is shown.
    bool MustResetCache = false;
    void MarkCachesStale() override { MustResetCache = true; }
    // Set while a record picker shows the search to have a row chosen: choosing then closes
    // the search with that row instead of opening the row's edit form.
    bool Picking = false;

private:
    void CopyEvents(const TKvxDBDataViewInfo *info);
    // Frees the search form unless it is already going, and forgets it.
    void DropSearchForm();
    void RefreshFilteredView(qint64 code, bool forceAppend);
    void RefreshDirectView(qint64 code);
    void RecordPositionText(qint64 code);

    QPointer<TForm> FSearchForm;
    QPointer<TKvxDBTable> FTable;
    QPointer<TKvxDBDataViewInfo> FInfo;
    QPointer<TComponent> FGrandpa;
    QPointer<TKvxDBSQLTable> FXView;
    QPointer<TControl> FCurrentAlignControl;
    QString FSQLFilterText;
    bool FAllocated = false;
    bool FForceRefresh = false;
    bool FMultiSelect = false;
    bool FSQLFilteringEnabled = false;
};
