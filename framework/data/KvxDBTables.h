#pragma once
// The framework's tables. TKvxDBMemTable is the in-memory table with one lazily made second
// cursor over the same rows (Clone), so that a whole-table walk never moves the main cursor
// (and the grid bound to it), and a way to take over the rows of another dataset.
//
// Also here: the date-time field class of every dataset of the process (TKXDateTimeField, the
// zero date is no value), the list through which an application adds fields to a table as it
// opens (TFieldDefList), and the slots through which a host hands in its dictionaries.

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Updating.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBCurrentView.h"
#include "framework/data/KvxDBSQLTable.h"

#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class TForm;
class TKvxSQLConnection;

// A save the server kept whose record could not be read back afterwards (the connection ended
// right after the commit's answer): the record has left the edit state, and the user is told
// that it was saved, never that it was refused.
class ESavedNotShown : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// A second cursor over source's rows, owned by source; and the freeing of one (closed first),
// leaving the reference nil. Shared by the framework's tables.
TMemTable *MakeCursorClone(TMemTable *source, bool cachedUpdates = false);
void FreeCursorClone(QPointer<TMemTable> &clone);
// Forgets a closed table's index definitions (the next open makes its own). A current index
// among them is forgotten too: a name left behind would make the next open fail with
// "Index ... not found", as after a grid's local sort.
void ForgetIndexDefs(TMemTable &table);

class TKvxDBMemTable : public TMemTable
{
    Q_OBJECT
public:
    explicit TKvxDBMemTable(TComponent *owner);
    ~TKvxDBMemTable() override;

    // The second cursor, made on first use while the table is open; a new one after a close.
    TMemTable *Clone();
    // Replaces this table's structure and rows by a copy of source's (opened when closed).
    void SetProvider(TDataSet *source);

protected:
    // Drops the index definitions and the clone; does not fire AfterClose.
    void DoAfterClose() override;

private:
    QPointer<TMemTable> FClone;
};

// A date-time field for which the zero date (30.12.1899) means no value: assigning it leaves
// the field empty, putting a browsing dataset into edit state first.
class TKXDateTimeField : public TDateTimeField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKXDateTimeField(TComponent *owner);
    // Of another date-time kind: a time stamp with time zone (ftTimeStamp).
    TKXDateTimeField(TComponent *owner, TFieldType type);

    void SetAsDateTime(double value) override;
};

// Extra field definitions an application adds to a table when it opens.
class TFieldDefList : public TFieldDefs
{
public:
    // Size comes before precision, as in the table's own definitions.
    TFieldDef &AddField(const QString &fieldName, TFieldType fieldType, int size, int precision);
};

// --- TKvxDBTable --------------------------------------------------------------------------------

namespace KvxDBTablesTypes {
Q_NAMESPACE

// The edit state of the record on the server. The order matters: a state before dsNetBrowse is
// an editing one.
enum TKvxDBNetState { dsNetInsert, dsNetEdit, dsNetBrowse, dsNetInactive };
Q_ENUM_NS(TKvxDBNetState)

// The six server procedures of a table's package.
enum TKvxDBTableSPTypes { tspGOTO, tspCLEAR, tspLOCK, tspDELETE, tspINSERT, tspPOST };
Q_ENUM_NS(TKvxDBTableSPTypes)
} // namespace KvxDBTablesTypes

using KvxDBTablesTypes::TKvxDBNetState;
using KvxDBTablesTypes::TKvxDBTableSPTypes;
using enum KvxDBTablesTypes::TKvxDBNetState;
using enum KvxDBTablesTypes::TKvxDBTableSPTypes;

struct TKvxDBTableSPStruc
{
    QString SPName;
    int SPParamCount = 0;
};

// The procedure name and parameter count of each kind, indexed by TKvxDBTableSPTypes.
extern const std::array<TKvxDBTableSPStruc, 6> KvxDBTableSPs;

using TNetStateChangeEvent =
    std::function<void(QObject *sender, TKvxDBNetState oldNetState, TKvxDBNetState netState)>;
// Saves the record some other way than through the POST procedure; lastID gets the saved id.
using TRemotePostRecord =
    std::function<void(QObject *sender, TKvxDBStoredProc *originalStoredProc, qint64 &lastID)>;
using TRemoteRefreshRecord = std::function<void(QObject *sender, qint64 lastID)>;
// Items the application adds to the fields of a table as it opens (internal-calculated).
using TKvxDBAddFieldsEvent = std::function<void(TFieldDefList &fieldList)>;

// The editable table of one database table. The record being edited lives in a work table on
// the server ("TMP_" + name), which six procedures of the table's package fill from the real
// data, empty, lock, create, delete and write back; the query reads the work table and keeps
// the user's changes in its change log until they are applied. Applications use the master
// and detail tables; this class leaves the two open hooks abstract.
class TKvxDBTable : public TKvxDBSQLTable
{
    Q_OBJECT
    Q_PROPERTY(KvxDBCtrl32GlobalTypes::TKvxDBEditMode EditMode READ EditMode WRITE SetEditMode)
    Q_PROPERTY(bool ModuleOpen READ ModuleOpen WRITE SetModuleOpen)
    Q_PROPERTY(KvxDBTablesTypes::TKvxDBNetState NetState READ NetState WRITE SetNetState)
    Q_PROPERTY(int Level READ Level WRITE SetLevel)
    Q_PROPERTY(int TableID READ TableID WRITE SetTableID)
    Q_PROPERTY(int MaxCachedChanges READ MaxCachedChanges WRITE SetMaxCachedChanges)
    Q_PROPERTY(bool AutoNumbering READ AutoNumbering WRITE SetAutoNumbering)
    Q_PROPERTY(
        QString AutoNumberingFieldName READ AutoNumberingFieldName WRITE SetAutoNumberingFieldName)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString NumeTabla READ NumeTabla)
public:
    explicit TKvxDBTable(TComponent *owner);
    ~TKvxDBTable() override;

    // Published.
    TKvxDBEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TKvxDBEditMode value) { FEditMode = value; }
    bool ModuleOpen() const { return FModuleOpen; }
    void SetModuleOpen(bool value) { FModuleOpen = value; }
    TKvxDBNetState NetState() const { return FNetState; }
    // When the value differs: stored, then OnNetStateChange.
    virtual void SetNetState(TKvxDBNetState value);
    // -1 stored: one more than the level of the table behind MasterSource, else -1.
    int Level() const;
    void SetLevel(int value) { FLevel = value; }
    int TableID() const { return FTableID; }
    void SetTableID(int value) { FTableID = value; }
    // Above 0: the post that brings the change log to this many rows applies it.
    int MaxCachedChanges() const { return FMaxCachedChanges; }
    void SetMaxCachedChanges(int value) { FMaxCachedChanges = value; }
    // Both accepted only while the table is closed; an empty name is ignored.
    bool AutoNumbering() const { return FAutoNumbering; }
    void SetAutoNumbering(bool value);
    QString AutoNumberingFieldName() const { return FAutoNumberingFieldName; }
    void SetAutoNumberingFieldName(const QString &value);
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &value) { FTableName = value; }
    // TableName after its schema and "TMP_", upper-cased; empty for a name without "TMP_".
    QString NumeTabla();

    // Public.
    TKvxDBTable *TblExtensie() const { return FTblExtensie; }
    void SetTblExtensie(TKvxDBTable *value);
    TKvxDBTable *TblExtensieSec() const { return FTblExtensieSec; }
    void SetTblExtensieSec(TKvxDBTable *value);
    bool ObjectChanged() { return GetObjectChanged(); }
    // The record the procedures and locks act on: a saved record the view could not take in
    // (see NetPost), else the view's current one (GetMasterRecord).
    qint64 MasterRecord() { return FSavedOutsideView != 0 ? FSavedOutsideView : GetMasterRecord(); }
    bool Changed() { return GetChanged(); }
    // The view's FormIdent, 1 without a view.
    quint32 ParentFormIdent() const;
    // The data view whose current record the table edits (the grid's view properties).
    IKvxDBCurrentView *CurrentView() const { return FCurrentViewObject ? FCurrentView : nullptr; }
    // Nil only clears CurrentViewDataset; anything but view properties raises.
    void SetCurrentView(QObject *value);
    void ClearCurrentView();
    TDataSet *CurrentViewDataset() const { return FCurrentViewDataset; }
    TForm *CurrentEditForm() const;
    QString PackageName() const { return FPackageName; }
    void SetPackageName(const QString &value) { FPackageName = value; }
    qint64 LastRecId() const { return FLastRecId; }
    bool IsLocked() const { return FIsLocked; }

    // The two clone cursors over the table's rows, made on first use (cached updates on).
    // Clone's AfterInsert runs CloneAfterInsert.
    TMemTable *Clone();
    TMemTable *Clone1();
    void SaveStateClone();
    void ReleaseClone();
    void RealocaClone();
    void RestoreStateClone();

    // The change log to the database: the batched apply when key fields are set, else the
    // platform's apply; "NetUpdateRecord error" when rows failed, followed by what the server
    // said of the first failure (ApplyFailureText).
    virtual void ApplyCachedChanges();
    // The platform apply's reconcile event: shows the error and keeps the row's change, so
    // that the user's values stay for a retry; after a lost connection it stops the apply.
    void ApplyUpdatesError(TDataSet *dataSet, const Exception &error,
                           TMemTable::TUpdateKind updateKind, TMemTable::TReconcileAction &action);
    // Writes 1, 2, 3 ... into AutoNumberingFieldName in natural order.
    void RenumberRows();

    // Opens a closed table without reading a record through the server.
    void OpenForAppend();
    QString GetStoredProcName(TKvxDBTableSPTypes index) const;
    void SetStoredProcName(TKvxDBTableSPTypes index, const QString &value);
    TKvxDBStoredProc *StoredProc(TKvxDBTableSPTypes index) const { return FSQLProcs[index]; }

    // The new virtual operations, in slot order.
    virtual void BeforeTableOpen() = 0;
    virtual void AfterTableOpen() = 0;
    virtual void CloneAfterInsert(TDataSet *dataSet);
    virtual void SetGotoParams();
    virtual void SetClearParams();
    virtual void SetLockParams();
    virtual void SetInsertParams();
    virtual void SetDeleteParams();
    virtual void SetPostParams();
    virtual bool GetChanged();
    virtual bool GetObjectChanged();
    virtual qint64 GetMasterRecord();
    virtual void DoPostDetails();
    // Inside the save's transaction: the details' change logs written into their work tables.
    virtual void DoApplyDetails();
    virtual void DoDeleteDetails();
    virtual void DoCancelDetails();
    virtual void DoLockDetails();
    virtual void DoUnlockDetails();
    // When editing: NetPost. Errors leave.
    virtual void PostPendingEdit();
    virtual void DoDetailsOpened();
    // The record was read into the work tables of a new session (see
    // CarryEditIntoStandingSession): the details' rows count as that session's.
    virtual void DoDetailsCarried(quint64 session);
    virtual void LoadProcParams();
    // Empties the work table; a failure is swallowed.
    virtual void ClearTable();
    virtual void NetEdit();
    virtual void NetPost();
    virtual void NetDelete();
    virtual void NetCancel();
    virtual void NetAppend();
    virtual void NetNext();
    virtual void NetPrev();
    virtual void NetFirst();
    virtual void NetLast();
    virtual void NetRefresh();
    virtual void LockRecord(bool fakeLock);
    virtual void UnlockRecord();
    virtual void DeleteRecord();
    virtual void PostRecord();
    virtual void NewRecord();
    virtual bool IsEOF();
    virtual bool IsBOF();

    // Events.
    TDataSetNotifyEvent OnCreateIndex;
    TNetStateChangeEvent OnNetStateChange;
    TDataSetNotifyEvent BeforeNetRefresh, AfterNetRefresh;
    TDataSetNotifyEvent BeforeNetEdit, AfterNetEdit;
    TDataSetNotifyEvent BeforeNetPost, AfterNetPost;
    TDataSetNotifyEvent BeforeNetDelete, AfterNetDelete;
    TDataSetNotifyEvent BeforeNetCancel, AfterNetCancel;
    TDataSetNotifyEvent BeforeNetAppend, AfterNetAppend;
    TKvxDBAddFieldsEvent OnAddFields;
    TRemotePostRecord OnRemotePostRecord;
    TRemoteRefreshRecord OnRemoteRefreshRecord;

    // The saved state of the clones (SaveStateClone / RestoreStateClone).
    QString FCloneIndexname;
    QString FCloneFilter;
    QString FClone1Indexname;
    QString FClone1Filter;
    bool FCloneFiltered = false;
    bool FClone1Filtered = false;
    bool FCloneAlocat = false;
    bool FClone1Alocat = false;
    // This table is some table's extension.
    bool isCustomTable = false;
    // A refresh through the server runs.
    bool inNetRefresh = false;
    // Locks are local only: no lock procedure or function runs.
    bool SkipLockRecord = false;
    // Saves and refreshes go through OnRemotePostRecord / OnRemoteRefreshRecord.
    bool RemotePostRecord = false;
    // The document type; keys the configured actions.
    int TipDocTbl = 0;

protected:
    void DoBeforeOpen() override;
    void InternalOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoAfterPost() override;

    // The platform's check and "NetDatasetClosed" while the net state is inactive.
    void CheckNetActive() const;
    // The connection's company schema; empty without a framework connection.
    QString Schema() const;
    bool Editing() const { return FNetState < dsNetBrowse; }
    // PostgreSQL: a transaction (a savepoint inside one) on the table's connection; Oracle:
    // nothing. The rollback does nothing when no transaction is open.
    void StartTransaction();
    void Commit();
    void Rollback();
    // One call "in a transaction": on PostgreSQL started on the table's connection (a savepoint
    // inside an open one), committed or rolled back once; only what it started is ever rolled
    // back. Nothing on Oracle. Ending it is SQL, so it is always ended explicitly: Run rolls it
    // back when the work raises, the caller commits.
    class TTableTransaction
    {
    public:
        explicit TTableTransaction(TKvxDBTable *table);
        TTableTransaction(const TTableTransaction &) = delete;
        TTableTransaction &operator=(const TTableTransaction &) = delete;
        void Start(TKvxDBTable *table);
        void Commit();
        void Rollback();
        // Runs body and returns what it returned; when body raises the transaction rolls back
        // and body's error goes on to the caller (a failed rollback gives way to it).
        template<class Body>
        decltype(auto) Run(Body &&body)
        {
            const auto rollback = [this] { Rollback(); };
            return RunUndoingOnError(body, rollback);
        }

    private:
        QPointer<TSQLConnection> FConnection;
        bool FOpen = false;
    };
    // Reads the work table again after the procedures refilled it; a current row that is gone
    // from it is no error.
    void RefreshWorkTable();
    // Empties the work table and reads the current record into it (the GOTO procedure).
    void ReadRecordIntoWorkTable();
    // Empties the work table and makes a new record in it (the INSERT procedure).
    void InsertIntoWorkTable();
    // A record being edited whose rows were read in a session the server has ended since is
    // moved into the standing one: its lock taken again, the record read into the new session's
    // work table, the dataset's rows (the typed values) counted as that session's. A new
    // record cannot be moved: the layer's ConnectionLost error tells the user to cancel it.
    void CarryEditIntoStandingSession();
    // A work table lives in its session: when the rows were read in a session that has ended
    // since, the new session's work table is empty, and writing to it would lose the user's
    // record. Raises an EDatabaseError that tells the user to cancel and open it again.
    void CheckWorkTableSession();
    // After a carry: whether the record read again is the one the edit started from (its rows
    // as read, before the first change; none added), that is, no other user saved it
    // meanwhile. A master answers for its details too.
    virtual bool RowsAsStarted();
    // PostgreSQL: the connection's lock time-out for the rest of the open transaction (a lock,
    // a save), so that no wait of theirs for another user's record is without end.
    void BoundLockWaits();
    // A lock wait that timed out (SQLSTATE 55P03) is told with the lock's phrase and the
    // holder's name where it can be found; false for any other error.
    bool NameLockHolder(Exception &error);
    // The end of a save the server kept: the view shown anew, the saved record read back. A
    // read-back that fails leaves the record out of edit and raises ESavedNotShown.
    void AfterSave(qint64 savedCode);
    // A save whose commit lost its answer was kept after all: the edit ends as saved.
    void FinishKeptSave();

    // --- Typed values carried onto what the server holds -------------------------------------
    // One row of typed values: those the typing started from (none: a row added since) and
    // those typed (none: a row deleted since); in field-definition order.
    struct TTypedRow
    {
        std::optional<TRowValues> Base;
        std::optional<TRowValues> Typed;
    };
    // The rows a save sent, by row id, as they stood (deleted rows left out).
    using TSentRows = std::map<quint64, TRowValues>;
    TSentRows SentRows();
    // The rows of the change log with what they started from: the values as read, or, with
    // `since`, the values a save sent (rows deleted before it left out; a sent row gone from
    // the log since, as a row added and then deleted is, counts as deleted).
    std::vector<TTypedRow> TypedRows(const TSentRows *since);
    // The rows of the work table as the server holds them now, in field-definition order
    // (null where the server has no such column).
    std::vector<TRowValues> ServerRows();
    // The typed rows put onto the server's rows (its rows become the ones read, the typed
    // changes the change log): each row typed from is found among the server's rows (by its
    // key, else by its values, else as the last one left). With `checkOthers`, a field typed
    // since that the server no longer holds as it was is another user's change. False, with
    // nothing changed, when a row cannot be found, the server has rows none of the typed ones
    // started from, or another user changed a typed field.
    bool CanRebase(const std::vector<TTypedRow> &typed, const std::vector<TRowValues> &server,
                   bool checkOthers, std::vector<int> &match) const;
    void Rebase(const std::vector<TTypedRow> &typed, const std::vector<TRowValues> &server,
                const std::vector<int> &match);
    // The record and its details carried onto what the server's work tables hold now: false,
    // with nothing changed, when the rows do not fit (see CanRebase).
    virtual bool RebaseTyped(bool ontoKept);
    // Since the save whose answer was lost: the rows as sent, per table (this one first).
    virtual void NoteSentRows();
    virtual bool TypedSinceSent();
    // A new record whose work table lived in a session that ended: its insert procedure runs
    // again in the standing session and the typed values are put onto the new record.
    void CarryNewRecordIntoStandingSession();
    // The save whose answer was lost was kept: what was typed since is saved as an edit of the
    // kept record, locked again and read back first.
    void RebaseOntoKeptSave();
    // The details' and the record's edits into their change logs.
    void PostTyped();
    // The fields that link a detail's rows to its master (none for a master).
    std::vector<int> LinkFieldIndexes() const;
    // The value a new row's link field takes: the master's now.
    QVariant LinkValue() const;
    // The rows as sent by the save whose answer was lost.
    TSentRows FSentRows;
    // That save was kept: the code of the kept record, until what was typed since is put onto
    // it (0: none).
    qint64 FKeptCode = 0;
    // The batched apply of the change log: 0 when deletes, inserts and updates all went, else 1.
    int FastApplyUpdates(bool autonomous = false);

    TKvxDBEditMode FEditMode;
    // NetAppend runs.
    bool inAppend = false;
    bool FModuleOpen = false;
    // The view as an object, to know when it is gone, and what the table uses of it.
    QPointer<QObject> FCurrentViewObject;
    IKvxDBCurrentView *FCurrentView = nullptr;
    QPointer<TDataSet> FCurrentViewDataset;
    int FTableID = 0;
    bool FIsLocked = false;
    TKvxDBNetState FNetState = dsNetInactive;
    int FLevel = -1;
    QString FPackageName;
    bool FAutoNumbering = false;
    QString FAutoNumberingFieldName = QStringLiteral("AutoNumbering");
    // The server procedures are bound to the connection.
    bool FAlreadyLoaded = false;
    // NetPost runs the platform's Post.
    bool FInsidePost = false;
    // The id the last save answered.
    qint64 FLastRecId = 0;
    // The code of the record the last save left in the table when the view could not show it
    // (a filter that refuses it, a view that cannot read it by its key); 0 otherwise. Without
    // it the table would read the view's current record in its place, and an edit, a cancel or
    // a delete would act on that other record. Dropped when the view moves or changes, a new
    // record starts, the record is deleted or the table closes.
    qint64 FSavedOutsideView = 0;
    int FMaxCachedChanges = 0;
    // Opening reads no record through the server (OpenForAppend, a master opening its details).
    bool FOpenForAppend = false;
    std::array<TKvxDBStoredProc *, 6> FSQLProcs{};
    QPointer<TMemTable> FClone;
    QPointer<TMemTable> FClone1;
    QPointer<TKvxDBTable> FTblExtensie;
    QPointer<TKvxDBTable> FTblExtensieSec;
    QString FNumeTabla;
    QString FTableName;
    // The first failure of the running ApplyCachedChanges, as ApplyFailureText tells it.
    QString FApplyFailure;
    // A save whose commit lost its answer, not known to be kept: its transaction's mark and
    // the record's code.
    QString FUnknownCommit;
    qint64 FUnknownCommitCode = 0;

private:
    // Keeps what the server said of the apply's first failure, for the error it raises.
    void NoteApplyFailure(const std::exception &error);
    // One kind of change of the batched apply; false when a batch failed.
    bool FastApplyKind(TMemTable::TUpdateKind kind, bool autonomous, QString &name);
    // One batch of rows of a kind (their server fields' values), in a transaction of its own
    // for inserts; false when it failed.
    bool FastApplyBatch(TMemTable::TUpdateKind kind, const QString &sql,
                        const std::vector<TField *> &fields, const std::vector<int> &checked,
                        std::span<const QVariantList> rows);
    // The names of the fields the server has (internal-calculated ones are the client's),
    // quoted as the driver quotes a name.
    QStringList ServerFieldNames() const;
    // Takes the first Schema + "." off TableName.
    void RemoveSchemaPrefix();
    // Frees the fields the table owns and lets go of the others.
    void ClearAllFields();
    // PostgreSQL's lock block.
    void ServerLock();
    // The connection that runs direct blocks.
    TKvxSQLConnection &DirectConnection() const;
    // PostPendingEdit with its error handed to the application's handler: false when it failed.
    bool PostPendingEditReported();
    void NetMove(void (TDataSet::*move)());
    // The internal-calculated fields the application's list asks for.
    void AddListFields(TFieldDefList &list);
};

// --- Master and detail tables ----------------------------------------------------------------
// A document is one master record (TKvxDBMasterTable) with the rows of its detail tables. The
// master carries every network operation over to its details; a detail never calls the
// package procedures itself (only the clearing of its work table): its rows stay in its change
// log with temporary negative keys until the master's save applies them.

class TKvxDBDetailTable;
class TLocalSQLMod;
class TField;
class TFieldDataLink;
class TWinControl;

// Sender, var CanPost.
using TKvxDBValidatePostEvent = std::function<void(QObject *sender, bool &canPost)>;
// Sender, the master's code (64-bit: document codes outgrow 32 bits).
using TKvxDBMasterChanged = std::function<void(QObject *sender, qint64 cod)>;

class TKvxDBMasterTable : public TKvxDBTable
{
    Q_OBJECT
    Q_PROPERTY(QString ClearTempsName READ ClearTempsName WRITE SetClearTempsName)
public:
    Q_INVOKABLE explicit TKvxDBMasterTable(TComponent *owner);
    ~TKvxDBMasterTable() override;

    // The detail list: not owned, in list order; a released or freed detail leaves nil.
    void AddDetail(TKvxDBDetailTable *detail);
    void RemoveDetail(TKvxDBDetailTable *detail);
    void RemoveDetail(quint16 index);
    void ReleaseDetail(TKvxDBDetailTable *detail);
    void ReleaseDetail(quint16 index);
    TKvxDBDetailTable *GetDetail(quint16 index) const;
    int DetailCount() const { return static_cast<int>(FDetails.size()); }

    void OpenDetails();
    void CloseDetails();
    void RefreshDetailsClone();
    void PostDetails();
    void ApplyDetails();
    void DeleteDetails();
    void CancelDetails();
    void LockDetails();
    void UnlockDetails();
    void EditDetails();
    void ClearDetails();
    void RefreshDetails();

    // At the end and at the beginning at once (the view's flags when a view is set).
    bool IsEmpty();
    bool GlobalChanged();
    // The same, without counting a new record as changed for being new: what the user changed.
    bool UserChanged();

    // --- Configured rules and design SQL ---
    // One entry per table whose fields the document type's server rules name: the table's
    // address in decimal, with the sorted list of those field names as its object (owned by
    // the list). Built on first read from the configured actions; ResetReplaceFldList frees it
    // (the next read builds it again).
    TStringList *ReplaceFldList();
    // Adds the field markers of one SQL text that name this master or a listed detail (by
    // NumeTabla) to ReplaceFldList; sets markStart / markStop to the delimiters it uses.
    void FilterFieldsToReplaceFldList(const QString &SQL);
    void ResetReplaceFldList();
    // Test-runs the action on the current row of a configured-actions table as its kind asks
    // and shows " SQL OK!" when it ran; refusals show their box. Failures are raised.
    void TestSQLValidare(TKvxDBSQLTable *CFGActions);
    // Runs this document type's actions with that id and returns their result rows in a new
    // memory table (empty and closed when none ran); Mesaj gets the last matching action's
    // message, "?" when none matches. Failures are raised.
    std::unique_ptr<TMemTable> CursorFromDesignSQL(int aActionID, QString &Mesaj);

    // A local SQL module over a copy of the current record and of every detail's rows, made
    // on first use; ResetLocalSQLMod drops it so the next read copies afresh.
    TLocalSQLMod *LocalSQLMod();
    void ResetLocalSQLMod();

    // The save's check, run when the master has an OnValidatePost handler: the required fields
    // of the field dictionary, then the document type's configured rules (local warnings,
    // local errors, server warnings, server errors; the first pass that refuses ends it). Each
    // refusal is shown in the version form; a refused save ends with the silent abort. Failures
    // of the required-field check are shown and the save goes on; those of the rules are raised.
    void ValidateExtensii();

    QString ClearTempsName() const { return FClearTempsName; }
    void SetClearTempsName(const QString &value) { FClearTempsName = value; }
    TKvxDBValidatePostEvent OnValidatePost;

    // The save runs the whole NetPost; inside NetPost it is the dataset's own post. Hides the
    // dataset's Post, which is not virtual.
    void Post();

    void ClearTable() override;
    void NetEdit() override;
    void NetPost() override;
    void NetRefresh() override;
    void NetFirst() override;
    void NetLast() override;
    void NetNext() override;
    void NetPrev() override;
    bool IsEOF() override;
    bool IsBOF() override;

    // The detail that holds the document lines (read by the validation).
    QPointer<TKvxDBDetailTable> MainDetail;
    // After a save: the view's current code is not the one saved.
    bool CurrCodeIsLost = false;
    // The next cancel of unsaved changes asks nothing; reset after use.
    bool SkipCancelMess = false;
    QString markStart;
    QString markStop;

protected:
    void BeforeTableOpen() override {}
    void AfterTableOpen() override {}
    void SetNetState(TKvxDBNetState value) override;
    bool GetChanged() override;
    bool GetObjectChanged() override;
    qint64 GetMasterRecord() override;
    void DoPostDetails() override { PostDetails(); }
    void DoApplyDetails() override { ApplyDetails(); }
    void DoDeleteDetails() override { DeleteDetails(); }
    void DoCancelDetails() override { CancelDetails(); }
    void DoLockDetails() override { LockDetails(); }
    void DoUnlockDetails() override { UnlockDetails(); }
    void DoDetailsOpened() override;
    void DoDetailsCarried(quint64 session) override;
    bool RowsAsStarted() override;
    bool RebaseTyped(bool ontoKept) override;
    void NoteSentRows() override;
    bool TypedSinceSent() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void InternalRefresh() override;

    // The text steps of the rules, each taking and returning an SQL text.
    // "<USER_ID>" and "<USER_GROUP>" filled (any letter case), the text trimmed.
    QString ReplaceUserMarkers(const QString &S) const;
    // The field markers of ReplaceFldList filled from their tables' current rows, then the
    // bracket queries; a table whose values cannot be read is passed over.
    QString ReplaceFieldMarkers(const QString &S);
    // Each "[query]" replaced by the first value the query answers on the local SQL module.
    QString ReplaceBracketQueries(const QString &S);

    // The configured actions of this document type on a cursor of its own over the actions
    // query's rows, indexed on document type, kind and type and ranged to the document type
    // and, when given (above 0), kind and type. Each range has its own cursor, so a loop over
    // one survives the ranges that the steps inside it take. Cursor() is nil without
    // configured actions.
    class TActionsRange
    {
    public:
        TActionsRange(int tipDoc, int kind = 0, int type = 0);
        ~TActionsRange();
        TActionsRange(const TActionsRange &) = delete;
        TActionsRange &operator=(const TActionsRange &) = delete;
        TMemTable *Cursor() const { return FCursor.get(); }

    private:
        std::unique_ptr<TMemTable> FCursor;
    };
    // The table of a ReplaceFldList entry: this master or a listed detail whose address the
    // entry names; nil when none is (a freed detail).
    TKvxDBTable *ReplaceFldTable(int index) const;
    // Runs sql on the local SQL module (copied from the document on first use) and answers
    // the module's open query.
    TDataSet *RunLocalSQL(const QString &sql);
    // sql opened as a query on the current connection.
    static std::unique_ptr<TKvxDBSQLTable> OpenServerSQL(const QString &sql);
    // Design SQL: whether a server text names the document lines (then it runs once per line),
    // and the run(s) of one text appended to result.
    bool DesignSQLNamesLines(const QString &s) const;
    void RunDesignOnServer(const QString &s, TMemTable &result);

    // The post journal's write before and comparison after a save; filled by the journal.
    void WriteNetPostJournal();
    void CompareNetPostJournal();

private:
    // A copy of the list for a loop: an operation on one detail may change the list or free
    // another detail (a freed one reads as nil).
    std::vector<QPointer<TKvxDBDetailTable>> ListedDetails() const;
    bool DetailsChanged();
    // Puts the details in order of falling Level (those of level 0 or less stay put).
    void OrderDetailsByLevel();
    // Runs a move with the hourglass shown, restoring the screen cursor also on failure.
    void WithHourGlass(void (TKvxDBTable::*move)());
    // One rule pass of ValidateExtensii over the actions of (TipDocTbl, kind, type); true when
    // it refuses the save.
    bool RulePass(int kind, int type);
    // The server actions of a pass, filled from the tables' current rows, run once; each row
    // they answer adds its filled message.
    void RunServerActions(TMemTable &actions, TStringList &messages);

    std::vector<QPointer<TKvxDBDetailTable>> FDetails;
    int FTmpCursor = 0;
    std::unique_ptr<TStringList> FReplaceFldList;
    std::unique_ptr<TLocalSQLMod> FLocalSQLMod;
    QString FClearTempsName;
};

class TKvxDBDetailTable : public TKvxDBTable
{
    Q_OBJECT
    Q_PROPERTY(TKvxDBMasterTable *MasterTable READ MasterTable WRITE SetMasterTable)
public:
    Q_INVOKABLE explicit TKvxDBDetailTable(TComponent *owner);
    ~TKvxDBDetailTable() override;

    TKvxDBMasterTable *MasterTable() const { return FMasterTable; }
    // Leaves the old master's list and joins the new one's.
    virtual void SetMasterTable(TKvxDBMasterTable *value);
    TKvxDBMasterChanged OnMasterChange;
    // Fires OnMasterChange with the master's code.
    void MasterChanged(qint64 cod);
    // Filters off, then every existing clone re-reads the rows.
    void RefreshClone();
    // The next temporary key: -1, -2, ... since the last NetEdit or close.
    qint64 NextPKValue();

    void LoadProcParams() override;
    void NetEdit() override;
    void NetPost() override;
    void NetCancel() override;
    void NetRefresh() override;
    void NetAppend() override {}
    void NetDelete() override {}
    void NetFirst() override {}
    void NetLast() override {}
    void NetNext() override {}
    void NetPrev() override {}
    void LockRecord(bool fakeLock) override { Q_UNUSED(fakeLock); }
    void UnlockRecord() override {}
    void DeleteRecord() override {}
    void NewRecord() override {}
    void PostRecord() override { DoPostDetails(); }

    int FAutoNumberingLastValue = 0;
    int FAutoNumberingDeletedValue = 0;
    QPointer<TKvxDBTable> RecMasterTable;

protected:
    void BeforeTableOpen() override {}
    void AfterTableOpen() override {}
    void CloneAfterInsert(TDataSet *dataSet) override;
    qint64 GetMasterRecord() override;
    bool GetObjectChanged() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoAfterInsert() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoBeforeRefresh() override;
    void DoAfterRefresh() override;
    void InternalRefresh() override;

private:
    friend class TKvxDBMasterTable;
    // The key of a new row and its link to the master, on the fields of dataSet.
    void FillNewRowKeys(TDataSet &dataSet);
    // A master set and not editing refuses any change of the rows.
    bool CheckMasterEditing(TKvxDBNetState state);

    QPointer<TKvxDBMasterTable> FMasterTable;
    qint64 FPKValue = 0;
};

namespace KvxDBTables {

// The tables being edited, by upper-cased TableName; nothing is listed while it is nil, and
// nothing in this program assigns one.
inline QPointer<TStringList> g_EditedTables;

// Asks whether to save the unsaved changes of a master table: Yes saves, No cancels (both
// true), Cancel leaves everything (false). Without changes true at once.
bool AskSaveChanges(TKvxDBTable *table);
// Asks whether to drop a master's unsaved changes; true when they were dropped or none.
bool AskCancelChanges(TKvxDBMasterTable *table);
// Whether the user typed anything into the master's record or its details that is not saved,
// the controls' texts not yet in their fields included (they stay typed); a new record's own
// values do not count.
bool TypedIntoRecord(TKvxDBMasterTable *table);
// A data-aware control asks its dataset into edit state; a refusal shows a timed notice by
// the form's edit button.
bool EditFromDataLink(TFieldDataLink *link);
bool EditFromField(TField *field, TWinControl *control);

} // namespace KvxDBTables

namespace KvxDBTables {

// A save runs; the error formatter reads and clears it.
inline bool g_SavingRecord = false;
// Suppresses BeforeNetEdit, AfterNetEdit, BeforeNetPost and AfterNetPost.
inline bool g_SkipNetEvents = false;
// While the edit form asks whether to keep a record's changes (AskCancelChanges,
// AskSaveChanges), a data-aware control's text not yet in its field is not taken into the
// record: unchecked, so a text the field would refuse (an impossible date) cannot refuse
// throwing it away. The control notes its link in g_DiscardedTypedText instead; a user who
// keeps the changes gets those links marked typed again.
inline bool g_DiscardingTypedText = false;
inline std::vector<std::pair<QPointer<TComponent>, TFieldDataLink *>> g_DiscardedTypedText;
// Each document has a connection of its own: procedures are bound again on every open.
inline bool g_DocumentConnections = false;
// The signed-in user's id, given to the record locks.
inline qint64 g_CurrentUserID = 0;
// The signed-in user's group, given to the configured rules as "<USER_GROUP>".
inline int g_CurrentUserGroup = 0;

// The statement of one kind of the batched apply over the fields (the first is the key).
// Oracle's UPDATE qualifies name with the schema, for the later batches too. An update or
// delete finds its row by the key and by the values as read of the checked columns, whose
// parameters follow the key's.
QString FastApplySQL(TMemTable::TUpdateKind kind, bool postgreSQL, bool autonomous,
                     const QString &schema, QString &name, const QStringList &fields,
                     const QStringList &checked = {});
// What a refused row of an apply adds to "NetUpdateRecord error": the server's first line,
// then in parentheses what the SQLSTATE means, the SQLSTATE and the constraint. A lost
// connection says so whatever the server managed to send.
QString ApplyFailureText(const QString &serverMessage, const QString &sqlState,
                         const QString &constraint, bool connectionLost);
// The lock's name for a work table: upper-cased, the first "TMP_" removed, "NPARTTR_2" is
// "NPARTTR".
QString LockName(const QString &tableName);
// What a refused lock reports: the server's text from "Inregistrarea este editata de un alt
// utilizator" up to the first line break, or that phrase alone.
QString LockRefusalMessage(const QString &serverMessage);
// The refusal of a save that would write over what another user saved since the edit began.
QString ChangedByAnotherUserMessage(const QString &tableName);

} // namespace KvxDBTables

// The host's dictionaries. Nothing in this program installs a provider, so every reader gets
// nil (0 for the mode) and skips its dictionary-driven work. The Boolean goes to the provider
// unchanged (true: a refresh after a design change).
namespace KvxDBTables {

using TDictionaryModeProvider = std::function<int()>;
using TDictionaryProvider = std::function<TMemTable *(bool)>;
using TActionsDictionaryProvider = std::function<TKvxDBSQLTable *(bool)>;

void SetDictionaryModeProvider(TDictionaryModeProvider provider);
void SetFieldsDictionaryProvider(TDictionaryProvider provider);
void SetFieldValuesDictionaryProvider(TDictionaryProvider provider);
void SetLookupsDictionaryProvider(TDictionaryProvider provider);
void SetActionsDictionaryProvider(TActionsDictionaryProvider provider);
void SetDocTypesDictionaryProvider(TDictionaryProvider provider);

int GetDictionaryMode();
// One row per table field, indexed on table and field name ("Obligatoriu", "Caption", "Tip").
TMemTable *GetFieldsDictionary(bool kind);
// The allowed values per table field ("Valoare").
TMemTable *GetFieldValuesDictionary(bool kind);
// Lookup definitions keyed by lookup code ("TBLMASTER").
TMemTable *GetLookupsDictionary(bool kind);
// The configured actions of the document types.
TKvxDBSQLTable *GetActionsDictionary(bool kind);
// The document types with configured validations.
TMemTable *GetDocTypesDictionary(bool kind);

// The module's start-up makes TKXDateTimeField the class of every date-time and time-stamp field
// made from then on; its shut-down puts the platform's class back. For the framework's start-up
// list.
void Initialize();
void Finalize();

} // namespace KvxDBTables
