#pragma once
// TMemTable: a dataset whose rows live in memory. Clone cursors share the rows and the change
// log of their source, each with its own position, index, filter and range; a change posted
// through one cursor reaches every other cursor as a record change. Rows are kept in the order
// they were added; each cursor keeps its own ordered list of the rows it shows.

#include "platform/db/DataSet.h"
#include "platform/db/MemTableStorage.h"
#include "platform/db/RowView.h"

#include <QIODevice>
#include <optional>

struct TMemRow;
struct TMemStore;
class TRowBlockPool;

enum TCopyOption { coStructure = 1, coAppend = 2, coRestart = 4 };
Q_DECLARE_FLAGS(TCopyOptions, TCopyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCopyOptions)

using TDataPacketPtr = std::shared_ptr<const TDataPacket>;

class TMemTableAppender;

class TMemTable : public TDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)
public:
    // The kind of change the apply could not write.
    enum TUpdateKind { ukModify, ukInsert, ukDelete };
    Q_ENUM(TUpdateKind)
    // What the reconcile event decides for that row: raSkip leaves its change in the log,
    // raCancel drops the change (the row goes back to its original values, an inserted row
    // goes, a deleted one returns), raAbort leaves it in the log and stops the apply. The row
    // counts as failed in every case.
    enum TReconcileAction { raSkip, raAbort, raCancel };
    Q_ENUM(TReconcileAction)
    // Called for each row whose ApplyRow raised, with the table on that row when it shows in
    // this cursor; `action` starts as raSkip.
    using TReconcileErrorEvent =
        std::function<void(TDataSet *dataSet, const Exception &error, TUpdateKind updateKind,
                           TReconcileAction &action)>;

    explicit TMemTable(TComponent *owner);
    ~TMemTable() override;

    // Structure and content.
    void CreateDataSet();
    void EmptyDataSet();
    void CloneCursor(TMemTable *source, bool reset = false, bool keepSettings = false);
    void CopyDataSet(TDataSet *source, TCopyOptions options = {coStructure, coAppend});
    // Structure and rows (with the change log) as a value; SetData takes them over.
    TDataPacketPtr Data() const;
    void SetData(const TDataPacketPtr &data);
    static TDataPacketPtr DataOf(TDataSet *source);

    // Indexes. Indexes() is the same list as IndexDefs(): one list of named definitions.
    TIndexDefs &Indexes() { return IndexDefs(); }
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = {},
                  const QString &descFields = {}, const QString &caseInsFields = {});
    void DeleteIndex(const QString &name);
    QString IndexName() const { return FIndexName; }
    void SetIndexName(const QString &name);
    // "A;B:D" sorts by A, then by B descending (":N" compares without regard to case).
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString &names);

    // Key searches and ranges on the current index.
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    void SetRangeStart();
    void SetRangeEnd();
    void ApplyRange();
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);
    void CancelRange();

    // Change log.
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool value);
    TUpdateStatus UpdateStatus() const;
    int ChangeCount() const;
    TUpdateRecordTypes FilterChanges() const { return FFilterChanges; }
    void SetFilterChanges(TUpdateRecordTypes types);
    void CommitUpdates();
    void CancelUpdates();
    void RevertRecord();
    // Hands the logged changes to ApplyRow in the order they entered the log (a row enters it
    // with its first change) and takes each row that went out of the log at once, or, when
    // DeferApplied says so, marks it applied until CommitApplied or RollbackApplied. A row
    // whose ApplyRow raises goes to OnReconcileError and stays in the log unless the event
    // cancels it. Stops after more than maxErrors failures (negative: never) or on raAbort.
    // Returns the number of failed rows.
    int ApplyUpdates(int maxErrors = -1);
    // Deferred rows carry the transaction level they were applied at (DeferLevel; 1 is the
    // outermost), so that the end of a savepoint touches only the rows applied inside it.
    // Level `level` was committed: above 1 (a savepoint released) its rows and deeper ones
    // now belong to the level around it; at 1 every deferred row leaves the log, and a row
    // changed again since its apply stays in it, as a change from the values that were applied.
    void CommitApplied(int level = 1);
    // Level `level` was rolled back: the rows applied at it or deeper are in play again, with
    // the changes they had in the log, and the next ApplyUpdates sends them. Rows applied at
    // an outer level stay applied.
    void RollbackApplied(int level = 1);
    // Rows applied by a deferred apply and waiting for CommitApplied or RollbackApplied.
    int AppliedCount() const;
    TReconcileErrorEvent OnReconcileError;
    // The original values of the current row before its first logged change; none when
    // the row is unchanged or inserted.
    std::optional<TRowValues> OriginalValues() const;

    // The packed rows this cursor shows, in its order, for engines that read them in place;
    // valid until the rows change. The layout is null while the table is closed.
    const TRowLayout *PackedLayout() const;
    int PackedRowCount() const { return RowCount(); }
    const char *PackedRow(int position) const;
    // A row's number for as long as it lives (what its bookmark holds), and where this cursor
    // shows it (-1: not at all).
    quint64 PackedRowId(int position) const;
    int PositionOfRowId(quint64 id) const;

    // Storage in the format of docs/formats/memtable.md.
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream);

protected:
    int RowCount() const override { return static_cast<int>(FView.Size()); }
    QVariant RowValue(int row, int index) const override;
    bool RowValueIsNull(int row, int index) const override;
    QString RowText(int row, int index) const override;
    TRowValues RowValues(int row) const override;
    TBookmark RowBookmark(int row) const override;
    int RowOfBookmark(const TBookmark &bookmark) const override;
    void InternalOpen() override;
    void InternalClose() override;
    int InternalPost(int row, TRowValues &values) override;
    void InternalDelete(int row) override;
    void FilterChanged() override;
    int FindRow(const std::vector<int> &fieldNos, const TRowValues &keys,
                TLocateOptions options) const override;
    TRowValues *KeyBuffer() override;
    void StoreRowValue(int row, int index, const QVariant &value) override;
    // Applies one logged change to wherever the rows go; raise to report a failure. `values`
    // and `original` hold every field definition, internal-calculated ones included (their
    // definitions carry faInternalCalc): those never go to a server.
    virtual void ApplyRow(TUpdateStatus status, const TRowValues &values,
                          const TRowValues *original);
    // While ApplyRow sends an inserted row: whether its field at `index` is NULL because
    // the user assigned NULL (sent as such), not because nobody touched it (the server's
    // default applies).
    bool NullAssigned(int index) const;
    // Asked after each row ApplyUpdates wrote: whether it landed in a transaction that is
    // still open. When it answers true the applied rows stay in the log,
    // marked applied so that no later ApplyUpdates sends them again, and the dataset must see
    // to it that CommitApplied or RollbackApplied is called as each level of that transaction
    // ends.
    virtual bool DeferApplied() const { return false; }
    // The level of that open transaction (1: the outermost), asked when DeferApplied is true.
    virtual int DeferLevel() const { return 1; }
    // For an apply of a descendant's own that wrote every logged row not yet applied into a
    // transaction still open: marks those rows as ApplyUpdates marks a deferred row, applied at
    // `level` with the values they have now.
    void DeferLoggedRows(int level);
    // Whether the current row waits in the log for the end of the transaction it was applied
    // in, unchanged since (an apply of one's own skips it, as ApplyUpdates does; a row changed
    // again goes again, as a change from AppliedValues).
    bool CurrentRowApplied() const;
    // The values a deferred apply wrote of the current row into the transaction still open;
    // none when it was not applied or was deleted.
    std::optional<TRowValues> AppliedValues() const;

private:
    struct TOrder
    {
        std::vector<int> Fields; // 0-based field positions
        std::vector<TFieldType> Types;
        // Bytes, not bits: an index search reads them at every step.
        std::vector<char> Descending;
        std::vector<char> CaseInsensitive;
        bool NullsFirst = false;
        bool NullsLast = false;
        bool Unique = false;
    };
    enum TKeyKind { kkLookup, kkRangeStart, kkRangeEnd };

    friend struct TMemStore;
    friend class TMemTableAppender;
    void BuildOrder();
    void BuildView();
    int CompareRows(const TMemRow *a, const TMemRow *b) const;
    // Compares a row with a packed key (or another row) on the first keyCount index fields.
    int CompareKey(const TMemRow *row, const char *key, size_t keyCount) const;
    int CompareField(size_t orderIndex, const char *a, const char *b) const;
    bool RowVisible(const TMemRow *row) const;
    // Whether two packed rows hold the same values apart from internal-calculated fields.
    bool SameServerValues(const char *a, const char *b) const;
    // Marks a row applied at a transaction level with the values it has now.
    void NoteApplied(const TMemRow &row, int level);
    // Whether a row waits for the end of a transaction that received it as it stands.
    bool AppliedUnchanged(const TMemRow &row) const;
    // Whether `names` ("A;B") names fields of the table.
    bool NamesFields(const QString &names) const;
    // The prefix of the first sort value of packed values (a row or a key).
    void SortPrefixOf(const char *values, TSortPrefix &prefix) const;
    // The view's partition point by `before` for a row or key with these packed values.
    template<typename TBefore>
    size_t SearchView(const char *values, TBefore &&before) const;
    int PositionOf(const TMemRow *row) const;
    void ViewRemove(const TMemRow *row);
    void ViewInsert(TMemRow *row);
    TMemRow *CurrentMemRow() const;
    // Runs a change of the shared rows, keeping every cursor's list and position right.
    // `removed` leaves the lists before the change, `added` enters them after it.
    template<typename TChange>
    void ChangeRows(const TMemRow *removed, TMemRow *added, TChange &&change);
    void ReplaceRows(std::shared_ptr<TMemStore> store, const TIndexDefs &indexDefs);
    // Runs a change that may touch many rows, then rebuilds every cursor's list.
    void RebuildAll(const std::function<void()> &change);
    void RebuildKeepingPosition();
    // Runs `change` on each row with one of these ids (it must leave the values alone); the
    // rows it answers false for leave the table. Keeps every cursor's list and position.
    void ChangeStoredRows(const std::vector<quint64> &ids,
                          const std::function<bool(TMemRow *row)> &change);
    // Drops the logged change of one row.
    void RevertRow(TMemRow *row);
    // Hands a row the apply could not write to OnReconcileError and carries out its answer.
    void ReportApplyError(quint64 id, const Exception &error, TReconcileAction &action);
    // Switches to a named index or to an order by field names (one of them empty).
    void ChangeOrder(const QString &indexName, const QString &indexFieldNames);
    bool SeekKey(const TRowValues &key, bool exact);
    TRowValues KeyFromBuffer(const TRowValues &buffer) const;
    // Key values of the index fields, in index order, as a packed row.
    std::vector<char> PackKey(const TRowValues &key) const;
    void PackRange();
    int LowerBoundKey(const char *key, size_t keyCount) const;
    void BeginKey(TKeyKind kind, bool clear);
    TRowValues KeyFromList(const QVariantList &values) const;
    void CheckIndexed() const;
    void CheckUnique(const TMemRow *self, const char *values) const;
    bool RowMatches(const TMemRow *row, const std::vector<int> &fieldNos, const char *key,
                    TLocateOptions options) const;
    // Encodes the table's rows in its own order, handing the file to `write` in blocks.
    void EncodeRows(const TByteSink &write) const;
    void Load(QIODevice &device, const QString &source);

    // Blocks of rows this table no longer uses, for its next rows; shared with the row
    // stores it made, which may outlive it in clones.
    std::shared_ptr<TRowBlockPool> FBlockPool;
    std::shared_ptr<TMemStore> FStore;
    TRowView FView;
    TOrder FOrder;
    QString FIndexName;
    QString FIndexFieldNames;
    bool FCachedUpdates = false;
    TUpdateRecordTypes FFilterChanges = {rtUnmodified, rtModified, rtInserted};
    TRowValues FKeyBuffers[3];
    TKeyKind FKeyKind = kkLookup;
    bool FIgnoreFilter = false;
    TRowValues FRangeStart;
    TRowValues FRangeEnd;
    std::vector<char> FRangeStartKey;
    std::vector<char> FRangeEndKey;
    bool FRangeActive = false;
    quint64 FSavedRowId = 0; // a cursor's current row while the shared rows change
    quint64 FApplyingId = 0; // the row ApplyRow is sending
    int FSavedPosition = -1;
    // The packed key of the last search, its room kept for the next one.
    mutable std::vector<char> FKeyRow;
};

// Fills a table with rows for a driver reading a result set: typed values go straight into
// packed rows, with no QVariant per value; the rows are appended unmodified and outside the
// change log, and no dataset event fires for them. Fields are numbered from 0 in the table's
// field definitions; a field not set in a row stays null. The table must have its rows (be
// open, or be past TMemTable::InternalOpen in a descendant's open); every cursor over them is
// brought up to date once, by Finish or the destructor, and an open table is then on its
// first row.
//
// A replacing appender builds rows that take the place of all the table's rows at Finish, as
// EmptyDataSet and appending them would; until then the table keeps its rows, and an appender
// that ends without Finish (a read that failed half-way) drops what it built and leaves the
// table as it was. The table must be open.
class TMemTableAppender
{
public:
    enum class TMode { Append, Replace };
    explicit TMemTableAppender(TMemTable &table, TMode mode = TMode::Append);
    ~TMemTableAppender();
    TMemTableAppender(const TMemTableAppender &) = delete;
    TMemTableAppender &operator=(const TMemTableAppender &) = delete;

    int FieldCount() const;
    TFieldType FieldType(int field) const;
    // Room for that many more rows.
    void Reserve(size_t rows);

    // Integer, Boolean (non-zero is true), float and date fields (converted), decimal text.
    void SetInteger(int field, qint64 value);
    // Float, date and time fields (days since 30.12.1899); other kinds converted.
    void SetFloat(int field, double value);
    void SetBoolean(int field, bool value) { SetInteger(field, value ? 1 : 0); }
    // Texts and memos (UTF-8; invalid sequences are replaced), decimals as their text with
    // "." before the decimals, blobs as their bytes.
    void SetText(int field, std::string_view utf8);
    void SetString(int field, const QString &text);
    void SetBytes(int field, std::string_view bytes);
    void SetBcd(int field, const TBcd &value);
    // Any value, converted as a posted value would be: the slow way, for odd cases.
    void SetValue(int field, const QVariant &value);
    void SetNull(int field);
    // Appends the row built so far and starts the next one with every field null.
    void AddRow();
    // Drops the row built so far: the row starts over with every field null.
    void ClearRow();
    // Brings the cursors up to date; the appender is finished afterwards.
    void Finish();

private:
    struct TReplacement;
    void Check(int field) const;

    TMemTable *FTable;
    std::shared_ptr<TMemStore> FStore;
    // The rows built by a replacing appender, apart from the table's until Finish.
    std::unique_ptr<TReplacement> FReplacement;
    std::vector<char> FRow;
    unsigned FFieldCount = 0;
    size_t FAdded = 0;
    bool FFinished = false;
};
