/*
 * Lets SQL run over datasets by showing each registered one to an in-memory SQLite connection as a
 * virtual table. Registration only records a dataset; PrepareTables, run at the start of ExecSQL
 * and Open, opens it, copies it if it is no memory table, and declares its columns. SQLite then
 * calls back: BestIndex offers an equality search, Filter positions a cursor, Column and RowId
 * read packed rows, and Update sends changes through the dataset's own editing methods. The
 * callbacks share one TLocalTable per name, whose sorted column indexes are built on demand and
 * dropped when rows may have changed.
 */
#include "platform/db/LocalSql.h"

#include "platform/db/LocalSqlValues.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

constexpr const char *ModuleName = "kx_dataset";

// Doubles inner quotes as SQL requires: a"b becomes "a""b". Table and column names enter statement
// text through here, so they may contain spaces or be keywords.
QByteArray Quoted(const QString &identifier)
{
    QString text = identifier;
    text.replace(u'"', QStringLiteral("\"\""));
    return (u'"' + text + u'"').toUtf8();
}

// The rows of one column sorted by value, for equality searches: integers, reals or texts.
struct TColumnIndex
{
    enum TKind { ikNone, ikInteger, ikReal, ikText };
    TKind Kind = ikNone;
    // The int beside each value is the row's 0-based position, not its rowid.
    std::vector<std::pair<qint64, int>> Integers;
    std::vector<std::pair<double, int>> Reals;
    // A string_view owns no bytes, so an entry lasts only as long as the row memory it points to.
    // This is one reason to drop the indexes when rows change.
    std::vector<std::pair<std::string_view, int>> Texts;
};

TColumnIndex::TKind IndexKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftBoolean:
        return TColumnIndex::ikInteger;
    case ftFloat:
        return TColumnIndex::ikReal;
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return TColumnIndex::ikText;
    default:
        // Dates and decimals reach SQLite converted; they are searched row by row.
        return TColumnIndex::ikNone;
    }
}

} // namespace

// One registered dataset and the virtual table that shows it.
struct TLocalTable
{
    QString Name;
    // Becomes null by itself when the dataset is destroyed; PrepareTables then drops the virtual
    // table and the entry.
    QPointer<TDataSet> DataSet;
    // A dataset that is no memory table is read through a copy, made at each statement.
    std::unique_ptr<TMemTable> Copy;
    QByteArray Declared; // the column list the virtual table was made with; empty: none yet
    std::vector<std::unique_ptr<TColumnIndex>> Indexes; // by column, built on first search

    const TMemTable *Source() const
    {
        return Copy ? Copy.get() : qobject_cast<const TMemTable *>(DataSet.data());
    }
    // The memory table that statements change; none for a dataset read through a copy.
    TMemTable *Target() const { return Copy ? nullptr : qobject_cast<TMemTable *>(DataSet.data()); }
    const TColumnIndex &IndexOf(int column);
};

// Builds the column's index on first use and returns the same one until the slot is reset.
// PrepareTables must have sized Indexes. Values 7, null, 3 at positions 0 to 2 give the pairs (3,
// 2) and (7, 0); the null is left out because nothing equals it.
const TColumnIndex &TLocalTable::IndexOf(int column)
{
    auto &slot = Indexes[static_cast<size_t>(column)];
    if (slot)
        return *slot;
    slot = std::make_unique<TColumnIndex>();
    const TMemTable *const table = Source();
    const TRowLayout &layout = *table->PackedLayout();
    slot->Kind = IndexKindOf(layout.Type(column));
    const int count = table->PackedRowCount();
    for (int position = 0; position < count; ++position) {
        const char *const row = table->PackedRow(position);
        if (TRowLayout::IsNull(row, column))
            continue;
        switch (slot->Kind) {
        case TColumnIndex::ikInteger:
            slot->Integers.emplace_back(layout.Integer(row, column), position);
            break;
        case TColumnIndex::ikReal:
            slot->Reals.emplace_back(layout.Double(row, column), position);
            break;
        case TColumnIndex::ikText:
            slot->Texts.emplace_back(layout.Bytes(row, column), position);
            break;
        case TColumnIndex::ikNone:
            break;
        }
    }
    std::sort(slot->Integers.begin(), slot->Integers.end());
    std::sort(slot->Reals.begin(), slot->Reals.end());
    std::sort(slot->Texts.begin(), slot->Texts.end());
    return *slot;
}

struct TLocalSqlDatabase
{
    sqlite3 *Db = nullptr;
    QHash<QString, std::shared_ptr<TLocalTable>> Tables; // by lower-case name
    TLocalSQL *Owner = nullptr;

    // sqlite3_errmsg describes the latest call on the connection, so call this before using Db
    // again.
    [[noreturn]] void Fail() const { DatabaseError(QString::fromUtf8(sqlite3_errmsg(Db)), Owner); }
    void Run(const char *sql) const
    {
        if (sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail();
    }
    void DropTable(TLocalTable &table) const
    {
        if (!table.Declared.isEmpty())
            Run("DROP TABLE IF EXISTS temp." + Quoted(table.Name));
        table.Declared.clear();
    }
    // Brings every virtual table up to date with its dataset before a statement runs.
    void PrepareTables();
};

void TLocalSqlDatabase::PrepareTables()
{
    for (auto it = Tables.begin(); it != Tables.end();) {
        TLocalTable &table = **it;
        if (!table.DataSet) {
            DropTable(table);
            it = Tables.erase(it);
            continue;
        }
        if (!table.DataSet->Active())
            table.DataSet->Open();
        if (!qobject_cast<TMemTable *>(table.DataSet.data())) {
            if (!table.Copy)
                table.Copy = std::make_unique<TMemTable>(nullptr);
            // The copy is taken again at each PrepareTables, so a query sees the dataset as it is
            // at that moment; several statements in one ExecSQL text share the same copy.
            table.Copy->CopyDataSet(table.DataSet, {coStructure, coAppend});
        } else {
            table.Copy.reset();
        }
        const TFieldDefs &defs = table.Source()->FieldDefs();
        QByteArray declared;
        for (int i = 0; i < defs.Count(); ++i)
            declared += (i ? ", " : "") + Quoted(defs[i].Name) + ' ' +
                        LocalSqlValues::DeclaredType(defs[i]);
        table.Indexes.clear();
        table.Indexes.resize(static_cast<size_t>(defs.Count()));
        // The virtual table is recreated only when the column names or types differ from last
        // time. Changed rows need no new declaration, since cursors read them from the source.
        if (declared != table.Declared) {
            DropTable(table);
            // Set before Run, because Connect reads Declared while CREATE VIRTUAL TABLE executes.
            table.Declared = declared;
            Run("CREATE VIRTUAL TABLE temp." + Quoted(table.Name) + " USING " + ModuleName);
        }
        ++it;
    }
}

// --- the virtual table module ----------------------------------------------------------------

namespace {

// Deriving from sqlite3_vtab lets the callbacks cast SQLite's pointer back to this type. The
// shared pointer keeps the TLocalTable alive while SQLite holds the table, even after the entry
// has left Tables.
struct TVirtualTable : sqlite3_vtab
{
    std::shared_ptr<TLocalTable> Table;
};

struct TVirtualCursor : sqlite3_vtab_cursor
{
    const TMemTable *Rows = nullptr;
    // Either the positions an equality search found, or every position up to End.
    std::vector<int> Found;
    bool UseFound = false;
    int At = 0;
    int End = 0;

    // With Found holding 4 and 9, At = 1 means row position 9; in a full scan it means position 1.
    int Position() const { return UseFound ? Found[static_cast<size_t>(At)] : At; }
};

TLocalSqlDatabase *ImplOf(void *aux)
{
    return static_cast<TLocalSqlDatabase *>(aux);
}

// Serves as both xCreate and xConnect. SQLite passes the virtual table's name in argv[2], and its
// lower-case form finds the dataset in Tables. The error text comes from sqlite3_mprintf because
// SQLite frees it.
int Connect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out,
            char **error)
{
    TLocalSqlDatabase *const impl = ImplOf(aux);
    const QString name = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    const auto it = impl->Tables.constFind(name.toLower());
    if (it == impl->Tables.constEnd()) {
        *error = sqlite3_mprintf("no dataset is registered as %s", argv[2]);
        return SQLITE_ERROR;
    }
    const int rc =
        sqlite3_declare_vtab(db, ("CREATE TABLE x(" + (*it)->Declared + ")").constData());
    if (rc != SQLITE_OK)
        return rc;
    // The base part is cleared so that zErrMsg starts as null, which Update relies on when it
    // frees the previous message.
    auto *const table = new TVirtualTable;
    *static_cast<sqlite3_vtab *>(table) = {};
    table->Table = *it;
    *out = table;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab *vtab)
{
    delete static_cast<TVirtualTable *>(vtab);
    return SQLITE_OK;
}

// Offers the first usable equality on a column that can be indexed, and otherwise a full scan.
// idxNum carries the choice to Filter as column + 1, because 0 stands for the scan. A negative
// iColumn means the rowid, which is not searched.
int BestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    const TLocalTable &table = *static_cast<TVirtualTable *>(vtab)->Table;
    const TMemTable *const rows = table.Source();
    const double count = rows ? std::max(1, rows->PackedRowCount()) : 1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ ||
            constraint.iColumn < 0 || !rows ||
            IndexKindOf(rows->PackedLayout()->Type(constraint.iColumn)) == TColumnIndex::ikNone)
            continue;
        // SQLite checks the constraint again: a search may answer more rows than match.
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 0;
        info->idxNum = constraint.iColumn + 1;
        // For 1024 rows this is 10 + 10 = 20 against 1024 for a scan, which steers SQLite to the
        // search.
        info->estimatedCost = 10 + std::log2(count);
        info->estimatedRows = 10;
        return SQLITE_OK;
    }
    info->idxNum = 0;
    info->estimatedCost = count;
    info->estimatedRows = static_cast<sqlite3_int64>(count);
    return SQLITE_OK;
}

int Open(sqlite3_vtab *vtab, sqlite3_vtab_cursor **out)
{
    auto *const cursor = new TVirtualCursor;
    *static_cast<sqlite3_vtab_cursor *>(cursor) = {};
    cursor->Rows = static_cast<TVirtualTable *>(vtab)->Table->Source();
    *out = cursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<TVirtualCursor *>(cursor);
    return SQLITE_OK;
}

template<typename TKey>
void FindEqual(const std::vector<std::pair<TKey, int>> &sorted, const TKey &key,
               std::vector<int> &found)
{
    // Compares values alone and so lands on the first entry of an equal run: in (3, 2), (7, 0),
    // (7, 5) a search for 7 starts at the second pair and finds positions 0 and 5.
    const auto first = std::lower_bound(
        sorted.begin(), sorted.end(), key,
        [](const std::pair<TKey, int> &entry, const TKey &wanted) { return entry.first < wanted; });
    for (auto it = first; it != sorted.end() && it->first == key; ++it)
        found.push_back(it->second);
    std::sort(found.begin(), found.end());
}

// Rows of the column equal to `value`, when an index search can tell; false: scan them all.
bool Search(TLocalTable &table, int column, sqlite3_value *value, std::vector<int> &found)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return true; // nothing equals null
    const TColumnIndex::TKind kind = IndexKindOf(table.Source()->PackedLayout()->Type(column));
    if (kind == TColumnIndex::ikInteger || kind == TColumnIndex::ikReal) {
        // A text or blob compared with a numeric column is left to a scan, where SQLite applies
        // its own comparison rules.
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        const TColumnIndex &index = table.IndexOf(column);
        if (kind == TColumnIndex::ikReal) {
            FindEqual(index.Reals, sqlite3_value_double(value), found);
            return true;
        }
        if (type == SQLITE_FLOAT) {
            const double real = sqlite3_value_double(value);
            // 2.5 equals no integer, so found stays empty and true spares the scan; 3.0 goes on to
            // be looked up as 3.
            if (real != std::trunc(real) || std::abs(real) > 9.0e18)
                return true;
            FindEqual(index.Integers, static_cast<qint64>(real), found);
            return true;
        }
        FindEqual(index.Integers, static_cast<qint64>(sqlite3_value_int64(value)), found);
        return true;
    }
    if (type != SQLITE_TEXT)
        return false;
    // Call sqlite3_value_text before sqlite3_value_bytes: the first may convert the value to
    // UTF-8, and the second then gives the length of that result.
    const auto *const text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const std::string_view key(text, static_cast<size_t>(sqlite3_value_bytes(value)));
    FindEqual(table.IndexOf(column).Texts, key, found);
    return true;
}

// SQLite may call this many times on one cursor, as for the inner table of a join, so the
// position, the found rows and the mode are all set afresh.
int Filter(sqlite3_vtab_cursor *base, int idxNum, const char *, int argc, sqlite3_value **argv)
{
    auto *const cursor = static_cast<TVirtualCursor *>(base);
    TLocalTable &table = *static_cast<TVirtualTable *>(base->pVtab)->Table;
    cursor->Rows = table.Source();
    cursor->At = 0;
    cursor->Found.clear();
    cursor->UseFound = false;
    cursor->End = cursor->Rows ? cursor->Rows->PackedRowCount() : 0;
    // When Search returns false the cursor keeps the full range set above. When it returns true
    // with nothing found, End becomes 0 and the scan is over at once.
    if (idxNum > 0 && argc == 1 && cursor->Rows &&
        Search(table, idxNum - 1, argv[0], cursor->Found)) {
        cursor->UseFound = true;
        cursor->End = static_cast<int>(cursor->Found.size());
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor *base)
{
    ++static_cast<TVirtualCursor *>(base)->At;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor *base)
{
    const auto *const cursor = static_cast<TVirtualCursor *>(base);
    return cursor->At >= cursor->End;
}

int Column(sqlite3_vtab_cursor *base, sqlite3_context *context, int column)
{
    const auto *const cursor = static_cast<TVirtualCursor *>(base);
    LocalSqlValues::ResultCell(*cursor->Rows->PackedLayout(),
                               cursor->Rows->PackedRow(cursor->Position()), column, context);
    return SQLITE_OK;
}

// Gives the row's own id rather than its position: positions shift when rows are inserted or
// deleted, and GotoRow must still find the right row.
int RowId(sqlite3_vtab_cursor *base, sqlite3_int64 *rowId)
{
    const auto *const cursor = static_cast<TVirtualCursor *>(base);
    *rowId = static_cast<sqlite3_int64>(cursor->Rows->PackedRowId(cursor->Position()));
    return SQLITE_OK;
}

// Moves the dataset to the row SQLite names by its rowid.
void GotoRow(TMemTable &table, sqlite3_value *rowId)
{
    const int position = table.PositionOfRowId(static_cast<quint64>(sqlite3_value_int64(rowId)));
    if (position < 0)
        DatabaseError(QStringLiteral("The row is no longer in the dataset"), &table);
    // RecNo counts from 1, positions from 0.
    table.SetRecNo(position + 1);
}

// Writes a statement's change through the dataset, as a user's edit would go: its events,
// checks and change log all take part.
int Update(sqlite3_vtab *vtab, int argc, sqlite3_value **argv, sqlite3_int64 *rowId)
{
    TLocalTable &table = *static_cast<TVirtualTable *>(vtab)->Table;
    TMemTable *const target = table.Target();
    try {
        if (!target)
            DatabaseError(
                QStringLiteral("'%1' is read-only here: it is no memory table").arg(table.Name));
        // The rows change: what was found in them is out of date.
        for (auto &index : table.Indexes)
            index.reset();
        if (argc == 1) {
            GotoRow(*target, argv[0]);
            target->Delete();
            return SQLITE_OK;
        }
        const bool inserting = sqlite3_value_type(argv[0]) == SQLITE_NULL;
        if (inserting) {
            target->Append();
        } else {
            // argv[1] is the rowid the statement wants, which has to equal the old one because the
            // id belongs to the dataset's row.
            if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
                DatabaseError(
                    QStringLiteral("The rowid of '%1' cannot be changed").arg(table.Name));
            GotoRow(*target, argv[0]);
            target->Edit();
        }
        try {
            const TFieldDefs &defs = target->FieldDefs();
            // Column values start at argv[2]: the third field, i = 2, comes from argv[4]. Fields
            // that are missing or read-only are passed over without an error.
            for (int i = 0; i < defs.Count() && i + 2 < argc; ++i) {
                TField *const field = target->FindField(defs[i].Name);
                if (field && !field->ReadOnly())
                    field->SetValue(LocalSqlValues::FieldValue(argv[i + 2], defs[i]));
            }
            target->Post();
        } catch (...) {
            // Ends the edit or insert before the error goes on, so that a refused row is not left
            // half entered.
            target->Cancel();
            throw;
        }
        // SQLite expects the id of a new row here; it is read from the current record once Post
        // has succeeded.
        if (inserting)
            *rowId = static_cast<sqlite3_int64>(target->PackedRowId(target->RecNo() - 1));
        return SQLITE_OK;
    } catch (const Exception &error) {
        // Frees the message of an earlier failure. SQLite frees zErrMsg itself, so the new text
        // must come from sqlite3_mprintf, and "%s" keeps a percent sign in it from being read as a
        // format.
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("%s", error.Message().toUtf8().constData());
        return SQLITE_ERROR;
    }
}

// SQLite keeps a pointer to this object, so it must outlive the connections. Callbacks not set
// here stay null.
const sqlite3_module DataSetModule = [] {
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    module.xUpdate = Update;
    return module;
}();

// Returns the first argument that is not null: nvl(NULL, 5, 7) gives 5. If there is none, or no
// argument at all, the result is null.
void Nvl(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            sqlite3_result_value(context, argv[i]);
            return;
        }
    }
    sqlite3_result_null(context);
}

// Finalizes a statement when it goes out of scope.
struct TStatement
{
    sqlite3_stmt *Handle = nullptr;
    // Finalizing a null handle does nothing, so a failed prepare or a blank text needs no special
    // case.
    ~TStatement() { sqlite3_finalize(Handle); }
};

} // namespace

// --- the engine ------------------------------------------------------------------------------

TLocalSQL::TLocalSQL(TComponent *owner)
    : TComponent(owner)
    , FImpl(std::make_unique<TLocalSqlDatabase>())
{
    FImpl->Owner = this;
    if (sqlite3_open_v2(":memory:", &FImpl->Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to close, and the message is copied first because
        // closing frees it.
        const QString message = QString::fromUtf8(sqlite3_errmsg(FImpl->Db));
        sqlite3_close(FImpl->Db);
        throw EDatabaseError(QStringLiteral("Cannot open the local SQL database: ") + message);
    }
    // FImpl comes back to Connect as aux, so the object must stay in place while the connection is
    // open.
    sqlite3_create_module_v2(FImpl->Db, ModuleName, &DataSetModule, FImpl.get(), nullptr);
    sqlite3_create_function_v2(FImpl->Db, "nvl", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               Nvl, nullptr, nullptr, nullptr);
}

TLocalSQL::~TLocalSQL()
{
    sqlite3_close_v2(FImpl->Db);
}

void TLocalSQL::AddDataSet(TDataSet *dataSet, const QString &name)
{
    if (!dataSet)
        DatabaseError(QStringLiteral("No dataset to register as '%1'").arg(name), this);
    if (name.trimmed().isEmpty())
        DatabaseError(QStringLiteral("A dataset needs a name to be registered"), this);
    // Replaces an earlier dataset of the same name, whatever its case. Without this, insert would
    // discard the entry that knows about the old virtual table, and that table would stay in
    // SQLite.
    RemoveDataSet(name);
    auto table = std::make_shared<TLocalTable>();
    table->Name = name;
    table->DataSet = dataSet;
    FImpl->Tables.insert(name.toLower(), std::move(table));
}

void TLocalSQL::RemoveDataSet(const QString &name)
{
    const auto it = FImpl->Tables.find(name.toLower());
    if (it == FImpl->Tables.end())
        return;
    FImpl->DropTable(**it);
    FImpl->Tables.erase(it);
}

void TLocalSQL::ClearDataSets()
{
    // DataSetNames gives a separate list, so removing entries does not disturb the loop.
    for (const QString &name : DataSetNames())
        RemoveDataSet(name);
}

QStringList TLocalSQL::DataSetNames() const
{
    QStringList names;
    for (const auto &table : FImpl->Tables)
        names << table->Name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Each statement is prepared after the one before has finished, so a later one can use a table
// that an earlier one created. The count returned is not a sum: a text that deletes 3 rows and
// then 2 returns 2.
int TLocalSQL::ExecSQL(const QString &sql)
{
    FImpl->PrepareTables();
    const QByteArray text = sql.toUtf8();
    const char *at = text.constData();
    const char *const end = at + text.size();
    int changed = 0;
    while (at < end) {
        TStatement statement;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(FImpl->Db, at, static_cast<int>(end - at), &statement.Handle,
                               &tail) != SQLITE_OK)
            FImpl->Fail();
        // Moves on before the test for a blank statement, or continue would read the same text
        // forever.
        at = tail;
        if (!statement.Handle)
            continue; // only blanks or a comment
        int rc;
        while ((rc = sqlite3_step(statement.Handle)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            FImpl->Fail();
        changed = sqlite3_changes(FImpl->Db);
    }
    return changed;
}

void TLocalSQL::Open(const QString &sql, TMemTable &result)
{
    FImpl->PrepareTables();
    const QByteArray text = sql.toUtf8();
    TStatement statement;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(FImpl->Db, text.constData(), static_cast<int>(text.size()),
                           &statement.Handle, &tail) != SQLITE_OK)
        FImpl->Fail();
    if (!statement.Handle)
        DatabaseError(QStringLiteral("The query text holds no statement"), this);
    // The first semicolon is consumed with the statement, and this test lets one more pass, as in
    // SELECT 1;; while a second statement or a comment after the semicolon is refused.
    if (QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";")
        DatabaseError(QStringLiteral("A query runs one statement"), this);
    LocalSqlValues::TResultReader reader(statement.Handle);
    int rc;
    while ((rc = sqlite3_step(statement.Handle)) == SQLITE_ROW)
        reader.ReadRow();
    if (rc != SQLITE_DONE)
        FImpl->Fail();
    // Filling comes last, so a query that fails midway raises before result is touched.
    reader.Fill(result);
}
