// The network edit state of TKvxDBTable: the six server procedures of the table's package, the
// user-level operations that drive them and the record locks.

#include "framework/data/KvxDBTables.h"

#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxErrorsText.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxSQLConnection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlDriver.h"
#include "platform/db/SqlErrors.h"
#include "platform/db/SqlQuery.h"
#include "platform/db/ValueCompare.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"

#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <exception>
#include <map>
#include <set>

using KvxDBRoutines::g_IsPostgreSQL;
using namespace KvxDBTables;

namespace {

const QString LockPhrase = QStringLiteral("Inregistrarea este editata de un alt utilizator");

QString TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz"));
}

// An output value as a 64-bit integer; decimals come back from the server as BCD.
qint64 ToInt64(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TBcd>())
        return value.value<TBcd>().ToInt64();
    return value.toLongLong();
}

// The rows of a query's first column as strings; none when the query fails.
QStringList FirstColumn(TSQLConnection &connection, const QString &sql)
{
    TSQLQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText(sql);
    QStringList values;
    try {
        query.Open();
        for (query.First(); !query.Eof(); query.Next())
            values << query.Fields()[0]->AsString();
    } catch (const std::exception &) {
        return {}; // the refusal is told without the name
    }
    return values;
}

// The server user of the session whose transaction holds the row a lock wait gave up on,
// found through the row that the wait's context line names ("while locking tuple (0,1) in
// relation ..."); empty when it cannot be told (the holder has ended meanwhile, or more than
// one user may hold it). The line names the relation without its schema, and each company's
// schema may have a table of that name: the one whose row a running transaction of another
// session holds is the one.
QString LockHolder(TSQLConnection &connection, const QString &serverMessage)
{
    static const QRegularExpression tuple(
        QStringLiteral(R"re(while \w+ tuple \((\d+),(\d+)\) in relation "([^"]+)")re"));
    const QRegularExpressionMatch match = tuple.match(serverMessage);
    if (!match.hasMatch())
        return {};
    QString relation = match.captured(3);
    relation.replace(u'\'', QStringLiteral("''"));
    const QStringList tables = FirstColumn(
        connection, QStringLiteral("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                                   "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'p') AND c.relname = '") +
                        relation + u'\'');
    const auto rowXmax = [&](const QString &table) {
        return QStringLiteral("(SELECT t.xmax FROM ") + table +
               QStringLiteral(" t WHERE t.ctid = '(%1,%2)'::tid)")
                   .arg(match.captured(1), match.captured(2));
    };
    for (const QString &table : tables) {
        const QStringList holders = FirstColumn(
            connection,
            QStringLiteral("SELECT a.usename FROM pg_locks l JOIN pg_stat_activity a "
                           "ON a.pid = l.pid WHERE l.locktype = 'transactionid' AND l.granted "
                           "AND l.pid <> pg_backend_pid() AND l.transactionid = ") +
                rowXmax(table) + QStringLiteral(" LIMIT 1"));
        if (!holders.isEmpty())
            return holders.first();
    }
    // A row written in a savepoint carries the savepoint's own transaction number, whose lock
    // the server lets go when the savepoint is released (the wait then was on the transaction
    // around it), and which no view maps to that transaction. Its holder is then among the
    // sessions whose running transaction began no later than the row's writer and has written
    // or locked rows of the table: named only when all of them are one user.
    QStringList users;
    for (const QString &table : tables) {
        QString literal = table;
        literal.replace(u'\'', QStringLiteral("''"));
        users << FirstColumn(
            connection,
            QStringLiteral("SELECT DISTINCT a.usename FROM pg_locks l JOIN pg_stat_activity a "
                           "ON a.pid = l.pid WHERE l.locktype = 'relation' AND l.granted "
                           "AND l.pid <> pg_backend_pid() AND l.relation = '") +
                literal +
                QStringLiteral("'::regclass AND l.mode IN ('RowShareLock', 'RowExclusiveLock') "
                               "AND a.backend_xid IS NOT NULL AND age(a.backend_xid) >= age(") +
                rowXmax(table) + u')');
    }
    users.removeDuplicates();
    return users.size() == 1 ? users.first() : QString();
}

} // namespace

// --- Transactions -------------------------------------------------------------------------------

TKvxDBTable::TTableTransaction::TTableTransaction(TKvxDBTable *table)
{
    if (table)
        Start(table);
}

void TKvxDBTable::TTableTransaction::Start(TKvxDBTable *table)
{
    if (FOpen || !g_IsPostgreSQL || !table->Connection())
        return;
    FConnection = table->Connection();
    FConnection->StartTransaction();
    FOpen = true;
}

void TKvxDBTable::TTableTransaction::Commit()
{
    if (!FOpen)
        return;
    FOpen = false;
    if (FConnection)
        FConnection->Commit();
}

void TKvxDBTable::TTableTransaction::Rollback()
{
    if (!FOpen)
        return;
    FOpen = false;
    // A transaction lost with its session is ended too, so that the connection serves again.
    if (FConnection && (FConnection->InTransaction() || FConnection->Lost()))
        FConnection->Rollback();
}

void TKvxDBTable::StartTransaction()
{
    if (g_IsPostgreSQL && Connection())
        Connection()->StartTransaction();
}

void TKvxDBTable::Commit()
{
    if (g_IsPostgreSQL && Connection() && Connection()->InTransaction())
        Connection()->Commit();
}

void TKvxDBTable::Rollback()
{
    if (g_IsPostgreSQL && Connection() && (Connection()->InTransaction() || Connection()->Lost()))
        Connection()->Rollback();
}

// --- State --------------------------------------------------------------------------------------

void TKvxDBTable::SetNetState(TKvxDBNetState value)
{
    if (value == FNetState)
        return;
    const TKvxDBNetState old = FNetState;
    FNetState = value;
    if (OnNetStateChange)
        OnNetStateChange(this, old, value);
}

bool TKvxDBTable::IsEOF()
{
    return Eof();
}

bool TKvxDBTable::IsBOF()
{
    return Bof();
}

void TKvxDBTable::DoPostDetails() {}
void TKvxDBTable::DoApplyDetails() {}
void TKvxDBTable::DoDeleteDetails() {}
void TKvxDBTable::DoCancelDetails() {}
void TKvxDBTable::DoLockDetails() {}
void TKvxDBTable::DoUnlockDetails() {}
void TKvxDBTable::DoDetailsOpened() {}

// --- The server procedures ----------------------------------------------------------------------

QString TKvxDBTable::GetStoredProcName(TKvxDBTableSPTypes index) const
{
    return FSQLProcs[index]->ProcName();
}

void TKvxDBTable::SetStoredProcName(TKvxDBTableSPTypes index, const QString &value)
{
    TKvxDBStoredProc *const proc = FSQLProcs[index];
    if (proc->Active())
        return;
    // Named without its connection, so that naming does not prepare it: a procedure is looked
    // up on the server only when it is called (PostgreSQL has no lock procedure).
    const QPointer<TSQLConnection> connection = proc->Connection();
    proc->SetConnection(nullptr);
    proc->SetProcName(value.toUpper());
    proc->SetConnection(connection);
}

void TKvxDBTable::LoadProcParams()
{
    const QString schema = Schema();
    const QString package =
        KvxDBCtrl32Global::ApplyOwnerPrefix(schema, FPackageName) + (g_IsPostgreSQL ? u'_' : u'.');
    for (int kind = tspGOTO; kind <= tspPOST; ++kind) {
        const auto type = static_cast<TKvxDBTableSPTypes>(kind);
        SetStoredProcName(type, type == tspCLEAR ? schema + u'.' + KvxDBTableSPs[kind].SPName
                                                 : package + KvxDBTableSPs[kind].SPName);
    }
    if (FAlreadyLoaded && !g_DocumentConnections)
        return;
    FAlreadyLoaded = true;
    for (TKvxDBStoredProc *proc : FSQLProcs) {
        proc->Close();
        proc->SetSqlConnection(Connection());
        proc->Unprepare();
    }
    SetClearParams();
}

// Re-assigning the name qualifies it for the connection and prepares the procedure.
static TKvxDBStoredProc &ReadyProc(TKvxDBStoredProc *proc)
{
    proc->SetProcName(proc->ProcName());
    if (!proc->Prepared())
        proc->PrepareProc();
    return *proc;
}

void TKvxDBTable::SetGotoParams()
{
    ReadyProc(FSQLProcs[tspGOTO]).Params()[0].SetAsBcd(TBcd::FromInt(MasterRecord()));
}

void TKvxDBTable::SetClearParams()
{
    ReadyProc(FSQLProcs[tspCLEAR]).Params()[0].SetAsString(FTableName);
}

void TKvxDBTable::SetLockParams()
{
    ReadyProc(FSQLProcs[tspLOCK]).Params()[0].SetAsBcd(TBcd::FromInt(MasterRecord()));
}

void TKvxDBTable::SetInsertParams() {}

void TKvxDBTable::SetDeleteParams()
{
    ReadyProc(FSQLProcs[tspDELETE]).Params()[0].SetAsBcd(TBcd::FromInt(MasterRecord()));
}

void TKvxDBTable::SetPostParams()
{
    TParams &params = ReadyProc(FSQLProcs[tspPOST]).Params();
    if (FNetState == dsNetInsert)
        params[0].SetAsInteger(1);
    else if (FNetState == dsNetEdit)
        params[0].SetAsInteger(0);
    params[1].SetAsInteger(0);
}

void TKvxDBTable::ClearTable()
{
    TTableTransaction transaction(nullptr);
    try {
        SetClearParams();
        transaction.Start(this);
        transaction.Run([this] {
            TKvxDBStoredProc *const proc = FSQLProcs[tspCLEAR];
            proc->Prepare();
            proc->ExecProc();
            proc->Unprepare();
        });
        transaction.Commit();
    } catch (...) {
        // An empty work table is what the callers want; one that could not be emptied is
        // filled again by the procedure that runs next (Run rolled back what was started).
    }
}

void TKvxDBTable::InsertIntoWorkTable()
{
    ClearTable();
    TTableTransaction transaction(this);
    transaction.Run([this] {
        SetInsertParams();
        TKvxDBStoredProc *const proc = FSQLProcs[tspINSERT];
        proc->Unprepare();
        proc->ExecProc();
    });
    transaction.Commit();
}

void TKvxDBTable::NewRecord()
{
    InsertIntoWorkTable();
    inNetRefresh = true;
    try {
        RefreshWorkTable();
    } catch (...) {
        inNetRefresh = false;
        throw;
    }
    inNetRefresh = false;
}

void TKvxDBTable::DeleteRecord()
{
    TTableTransaction transaction(this);
    transaction.Run([this] {
        DoDeleteDetails();
        SetDeleteParams();
        TKvxDBStoredProc *const proc = FSQLProcs[tspDELETE];
        proc->Unprepare();
        proc->ExecProc();
    });
    transaction.Commit();
}

void TKvxDBTable::PostRecord()
{
    FLastRecId = 0;
    TTableTransaction transaction(this);
    // On failure the transaction rolls back; g_SavingRecord stays set for the error formatter.
    transaction.Run([this] {
        CheckWorkTableSession();
        g_SavingRecord = true;
        SetPostParams();
        TKvxDBStoredProc *const proc = FSQLProcs[tspPOST];
        proc->Unprepare();
        if (RemotePostRecord && OnRemotePostRecord) {
            OnRemotePostRecord(this, proc, FLastRecId);
        } else {
            TraceMessage(TimeText() + QStringLiteral(" Start SP_Post"), QString());
            const QString timing = QStringLiteral("SP_PostRec ") + proc->ProcName();
            KvxDBRoutines::StartProcTiming(timing);
            proc->ExecProc();
            KvxDBRoutines::StopProcTiming(timing);
            FLastRecId = ToInt64(proc->Params()[1].Value());
            KvxDBCtrl32Global::NotifyModif(FTableName, FLastRecId);
            TraceMessage(TimeText() + QStringLiteral(" end SP_Post"), QString());
        }
        TimingStep(QStringLiteral(" SP_POST"), Name());
        g_SavingRecord = false;
    });
    transaction.Commit();
}

// --- Locks --------------------------------------------------------------------------------------

QString KvxDBTables::LockName(const QString &tableName)
{
    QString name = tableName.toUpper();
    const qsizetype tmp = name.indexOf(QStringLiteral("TMP_"));
    if (tmp >= 0)
        name.remove(tmp, 4);
    if (name == QStringLiteral("NPARTTR_2"))
        name = QStringLiteral("NPARTTR");
    return name;
}

QString KvxDBTables::ChangedByAnotherUserMessage(const QString &tableName)
{
    return QStringLiteral("Inregistrarea din %1 a fost modificata intre timp de un alt utilizator, "
                          "iar modificarile nu au fost salvate. Valorile tastate au ramas in "
                          "forma; renuntati pentru a vedea ce s-a salvat.")
        .arg(LockName(tableName));
}

QString KvxDBTables::LockRefusalMessage(const QString &serverMessage)
{
    const qsizetype start = serverMessage.indexOf(LockPhrase);
    if (start < 0)
        return LockPhrase;
    QString message = serverMessage.mid(start);
    const qsizetype lineFeed = message.indexOf(u'\n');
    if (lineFeed >= 0)
        message.truncate(lineFeed);
    const qsizetype carriageReturn = message.indexOf(u'\r');
    if (carriageReturn >= 0)
        message.truncate(carriageReturn);
    return message;
}

void TKvxDBTable::LockRecord(bool fakeLock)
{
    if (fakeLock || SkipLockRecord) {
        FIsLocked = true;
        return;
    }
    if (g_IsPostgreSQL) {
        ServerLock();
        return;
    }
    DoLockDetails();
    SetLockParams();
    FSQLProcs[tspLOCK]->ExecProc();
    FIsLocked = true;
}

TKvxSQLConnection &TKvxDBTable::DirectConnection() const
{
    auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    if (!connection)
        throw Exception(QStringLiteral("DBConnection not initialized!"));
    return *connection;
}

void TKvxDBTable::ServerLock()
{
    const QString keyField = FieldCount() > 0 ? Fields()[0]->FieldName() : QString();
    TTableTransaction transaction(this);
    try {
        transaction.Run([&] {
            BoundLockWaits();
            DirectConnection().ExecuteDirect(
                QStringLiteral("BEGIN PERFORM LOCKDOCEDITAT( '") + LockName(FTableName) +
                QStringLiteral("','") + keyField + QStringLiteral("',") +
                QString::number(MasterRecord()) + u',' + QString::number(g_CurrentUserID) +
                QStringLiteral("); END;"));
        });
        transaction.Commit();
    } catch (Exception &error) {
        // The lock's own commit lost its answer: told as the lock's, never as a save's.
        const auto *const layerError = dynamic_cast<const ESQLError *>(&error);
        if (layerError && layerError->Code() == TSQLErrorCode::CommitUnknown)
            throw EDatabaseError(KvxErrorsText::LockCommitUnknownText());
        if (!NameLockHolder(error))
            error.SetMessage(LockRefusalMessage(error.Message()));
        throw;
    }
    FIsLocked = true;
}

void TKvxDBTable::BoundLockWaits()
{
    auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    if (g_IsPostgreSQL && connection && connection->InTransaction())
        connection->ExecuteDirect(connection->LockTimeOutSQL(), true);
}

bool TKvxDBTable::NameLockHolder(Exception &error)
{
    // A wait for a record another user is saving ends at the connection's lock time-out;
    // the user hears who holds it, as the lock's own refusal says.
    const auto *const engine = dynamic_cast<const EDBEngineError *>(&error);
    auto *const connection = qobject_cast<TKvxSQLConnection *>(Connection());
    if (!engine || engine->SQLState() != QLatin1String("55P03") || !connection ||
        !connection->Connected())
        return false;
    const QString holder = LockHolder(*connection, error.Message());
    error.SetMessage(holder.isEmpty() ? LockPhrase : LockPhrase + u' ' + holder);
    return true;
}

void TKvxDBTable::UnlockRecord()
{
    if (!FIsLocked)
        return;
    if (g_IsPostgreSQL && !SkipLockRecord) {
        TTableTransaction transaction(this);
        transaction.Run([this] {
            DirectConnection().ExecuteDirect(
                QStringLiteral("BEGIN PERFORM UNLOCKDOCEDITAT('") + LockName(FTableName) +
                QStringLiteral("',") + QString::number(MasterRecord()) + u',' +
                QString::number(g_CurrentUserID) + QStringLiteral("); END;"));
        });
        transaction.Commit();
        FIsLocked = false;
        return;
    }
    DoUnlockDetails();
    FIsLocked = false;
}

// --- The user-level operations ------------------------------------------------------------------

void TKvxDBTable::CheckWorkTableSession()
{
    TSQLConnection *const connection = Connection();
    if (!connection || !Active() || NumeTabla().isEmpty() || RowsSessionId() == 0 ||
        RowsSessionId() == connection->SessionId())
        return;
    // Told as it stands: the user must cancel, where a lost server's sentence says to try
    // again.
    throw EDatabaseError(
        QStringLiteral("Legatura cu serverul s-a pierdut: inregistrarea din %1 era in "
                       "sesiunea incheiata, iar modificarile ei nu au fost salvate. "
                       "Renuntati si deschideti din nou inregistrarea.")
            .arg(FTableName));
}

void TKvxDBTable::RefreshWorkTable()
{
    try {
        Refresh();
    } catch (const ESQLError &error) {
        // The work table was emptied and filled again by the procedures: its rows are read,
        // and a row the cursor was on before need not be among them (an emptied table, a
        // deleted record), so the platform's complaint about that row is no failure here.
        if (error.Code() != TSQLErrorCode::BookmarkNotFound)
            throw;
    }
}

void TKvxDBTable::ReadRecordIntoWorkTable()
{
    TTableTransaction transaction(this);
    TKvxDBStoredProc *const proc = transaction.Run([this] {
        if (RemotePostRecord && OnRemoteRefreshRecord)
            OnRemoteRefreshRecord(this, MasterRecord());
        ClearTable();
        SetGotoParams();
        TKvxDBStoredProc *const gotoProc = FSQLProcs[tspGOTO];
        gotoProc->Prepare();
        const QString timing = QStringLiteral("SP_GOTORec ") + gotoProc->ProcName();
        KvxDBRoutines::StartProcTiming(timing);
        gotoProc->ExecProc();
        KvxDBRoutines::StopProcTiming(timing);
        return gotoProc;
    });
    transaction.Commit();
    proc->Unprepare();
}

void TKvxDBTable::CarryEditIntoStandingSession()
{
    TSQLConnection *const connection = Connection();
    if (!connection || !Active() || NumeTabla().isEmpty() || RowsSessionId() == 0)
        return;
    const quint64 session = connection->StandingSession();
    if (RowsSessionId() == session)
        return;
    // A new record's rows came from the ended session's insert procedure: it runs again in
    // this one, and the typed values go onto the record it makes.
    if (FNetState != dsNetEdit) {
        CarryNewRecordIntoStandingSession();
        return;
    }
    // The ended session's lock is the server's to hand over: it is taken again in this one, and
    // one that another user took meanwhile is refused with the holder's name.
    if (std::exchange(FIsLocked, false))
        LockRecord(false);
    // The record is read into this session's work table; the save writes the typed values
    // over it there, unless another user saved it while this session was gone.
    ReadRecordIntoWorkTable();
    if (!RowsAsStarted())
        throw EDatabaseError(KvxDBTables::ChangedByAnotherUserMessage(FTableName));
    SetRowsSessionId(session);
    DoDetailsCarried(session);
}

void TKvxDBTable::DoDetailsCarried(quint64) {}

void TKvxDBTable::CarryNewRecordIntoStandingSession()
{
    InsertIntoWorkTable();
    // Rows the insert gives that do not fit the typed ones (a package whose new record now
    // comes with other lines) leave the record as it was: the session's sentence tells why.
    if (!RebaseTyped(false))
        CheckWorkTableSession();
}

void TKvxDBTable::RebaseOntoKeptSave()
{
    const qint64 code = FKeptCode;
    // The record exists now: it is edited as the one the kept save wrote, under its code.
    // The view is shown anew after the save: refreshed now, it would read the record over the
    // typed rows.
    FLastRecId = code;
    FSavedOutsideView = GetMasterRecord() != code ? code : 0;
    SetNetState(dsNetEdit);
    // The kept save let go of the lock with its commit: it is taken again, and one that another
    // user took meanwhile is refused with the holder's name.
    FIsLocked = false;
    LockRecord(false);
    ReadRecordIntoWorkTable();
    if (!RebaseTyped(true)) {
        try {
            UnlockRecord();
        } catch (const std::exception &) {
            FIsLocked = false;
        }
        throw EDatabaseError(KvxDBTables::ChangedByAnotherUserMessage(FTableName));
    }
    FKeptCode = 0;
    TraceMessage(TimeText() + QStringLiteral(" the save whose answer was lost had been kept; what "
                                             "was typed since is saved as an edit of it"),
                 QString());
}

namespace {

bool SameValue(const QVariant &a, const QVariant &b, TFieldType type)
{
    return a.isNull() || b.isNull() ? a.isNull() == b.isNull()
                                    : CompareFieldValues(a, b, type) == 0;
}

// The values of a cursor's current row in the field-definition order of defs.
TRowValues CurrentValues(TDataSet &cursor, const TFieldDefs &defs)
{
    TRowValues values;
    for (int i = 0; i < defs.Count(); ++i) {
        TField *const field = cursor.FindField(defs[i].Name);
        values.push_back(field ? field->AsVariant() : QVariant());
    }
    return values;
}

} // namespace

TKvxDBTable::TSentRows TKvxDBTable::SentRows()
{
    TSentRows rows;
    if (!Active())
        return rows;
    TMemTable cursor(nullptr);
    cursor.CloneCursor(this, true, false);
    cursor.SetFilterChanges({rtUnmodified, rtModified, rtInserted});
    for (cursor.First(); !cursor.Eof(); cursor.Next())
        rows.emplace(cursor.PackedRowId(cursor.RecNo() - 1), CurrentValues(cursor, FieldDefs()));
    return rows;
}

void TKvxDBTable::NoteSentRows()
{
    FSentRows = SentRows();
}

bool TKvxDBTable::TypedSinceSent()
{
    for (const TTypedRow &row : TypedRows(&FSentRows)) {
        if (!row.Base || !row.Typed)
            return true;
        for (int i = 0; i < FieldDefs().Count(); ++i)
            if (!SameValue((*row.Base)[size_t(i)], (*row.Typed)[size_t(i)],
                           FieldDefs()[i].DataType))
                return true;
    }
    return false;
}

std::vector<TKvxDBTable::TTypedRow> TKvxDBTable::TypedRows(const TSentRows *since)
{
    std::vector<TTypedRow> rows;
    if (!Active())
        return rows;
    TMemTable cursor(nullptr);
    cursor.CloneCursor(this, true, false);
    cursor.SetFilterChanges({rtUnmodified, rtModified, rtInserted, rtDeleted});
    std::set<quint64> seen;
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        const TUpdateStatus status = cursor.UpdateStatus();
        TRowValues values = CurrentValues(cursor, FieldDefs());
        TTypedRow row;
        if (since) {
            const quint64 id = cursor.PackedRowId(cursor.RecNo() - 1);
            seen.insert(id);
            const auto sent = since->find(id);
            if (sent != since->end())
                row.Base = sent->second;
        } else if (status != usInserted) {
            const std::optional<TRowValues> original = cursor.OriginalValues();
            row.Base = original ? *original : values;
        }
        if (status != usDeleted)
            row.Typed = std::move(values);
        if (row.Base || row.Typed)
            rows.push_back(std::move(row));
    }
    // A row the save added and the user deleted since leaves no trace in the change log (to
    // the log it never existed), yet the kept save wrote it: it is deleted from the server.
    if (since)
        for (const auto &[id, values] : *since)
            if (!seen.count(id))
                rows.push_back({values, std::nullopt});
    return rows;
}

std::vector<TRowValues> TKvxDBTable::ServerRows()
{
    TSQLQuery server(nullptr);
    server.SetConnection(Connection());
    server.SQL()->SetText(QStringLiteral("SELECT * FROM ") + FTableName);
    server.Open();
    std::vector<TRowValues> rows;
    for (server.First(); !server.Eof(); server.Next())
        rows.push_back(CurrentValues(server, FieldDefs()));
    return rows;
}

std::vector<int> TKvxDBTable::LinkFieldIndexes() const
{
    TDataSource *const source = MasterSource();
    if (!source || !source->DataSet() || MasterFields().isEmpty() || IndexFieldNames().isEmpty())
        return {};
    const int index = FieldDefs().IndexOf(IndexFieldNames());
    return index >= 0 ? std::vector<int>{index} : std::vector<int>{};
}

QVariant TKvxDBTable::LinkValue() const
{
    TDataSource *const source = MasterSource();
    TField *const field = source && source->DataSet() && !MasterFields().isEmpty()
                              ? source->DataSet()->FindField(MasterFields())
                              : nullptr;
    return field ? field->AsVariant() : QVariant();
}

bool TKvxDBTable::CanRebase(const std::vector<TTypedRow> &typed,
                            const std::vector<TRowValues> &server, bool checkOthers,
                            std::vector<int> &match) const
{
    const TFieldDefs &defs = FieldDefs();
    const int key = FieldCount() > 0 ? defs.IndexOf(Fields()[0]->FieldName()) : -1;
    const std::vector<int> links = LinkFieldIndexes();
    // The columns the server keeps; a detail's key and link are the package's to give.
    std::vector<int> compared;
    for (int i = 0; i < defs.Count(); ++i)
        if (!defs[i].Attributes.testFlag(faInternalCalc))
            compared.push_back(i);
    const auto same = [&](const TRowValues &a, const TRowValues &b, int i) {
        return SameValue(a[size_t(i)], b[size_t(i)], defs[i].DataType);
    };
    match.assign(typed.size(), -1);
    std::vector<bool> used(server.size(), false);
    const auto pair = [&](const auto &fits) {
        for (size_t t = 0; t < typed.size(); ++t) {
            if (!typed[t].Base || match[t] >= 0)
                continue;
            for (size_t r = 0; r < server.size(); ++r)
                if (!used[r] && fits(*typed[t].Base, server[r])) {
                    match[t] = int(r);
                    used[r] = true;
                    break;
                }
        }
    };
    // By the key the row was read or sent with; then by its values, the key and the link
    // apart (a line the kept save gave its key, a row of the new record made again).
    if (key >= 0)
        pair([&](const TRowValues &base, const TRowValues &row) {
            return !base[size_t(key)].isNull() && same(base, row, key);
        });
    pair([&](const TRowValues &base, const TRowValues &row) {
        for (const int i : compared)
            if (i != key && std::find(links.begin(), links.end(), i) == links.end() &&
                !same(base, row, i))
                return false;
        return true;
    });
    // One row left on each side is the same row.
    const auto leftTyped = std::count_if(typed.begin(), typed.end(), [&](const TTypedRow &row) {
        return row.Base && match[size_t(&row - typed.data())] < 0;
    });
    if (leftTyped == 1 && std::count(used.begin(), used.end(), false) == 1)
        pair([](const TRowValues &, const TRowValues &) { return true; });
    for (size_t t = 0; t < typed.size(); ++t)
        if (typed[t].Base && match[t] < 0)
            return false;
    if (std::find(used.begin(), used.end(), false) != used.end())
        return false; // rows none of the typed ones started from: another user's
    if (!checkOthers)
        return true;
    // A field typed since the sent values must still hold them on the server.
    for (size_t t = 0; t < typed.size(); ++t) {
        if (!typed[t].Base || !typed[t].Typed)
            continue;
        for (const int i : compared)
            if (!same(*typed[t].Base, *typed[t].Typed, i) &&
                !same(*typed[t].Base, server[size_t(match[t])], i))
                return false;
    }
    return true;
}

void TKvxDBTable::Rebase(const std::vector<TTypedRow> &typed, const std::vector<TRowValues> &server,
                         const std::vector<int> &match)
{
    const TFieldDefs &defs = FieldDefs();
    auto packet = std::make_shared<TDataPacket>();
    packet->FieldDefs.Assign(defs);
    packet->IndexDefs.Assign(IndexDefs());
    for (const TRowValues &values : server)
        packet->Rows.push_back({values, usUnmodified, std::nullopt});
    const std::vector<int> links = LinkFieldIndexes();
    const QVariant link = LinkValue();
    for (size_t t = 0; t < typed.size(); ++t) {
        const TTypedRow &row = typed[t];
        if (match[t] < 0) {
            // A row added: the link follows the master's record.
            TDataPacket::Row added{*row.Typed, usInserted, std::nullopt};
            for (const int i : links)
                added.Values[size_t(i)] = link;
            packet->HasChangeLog = true;
            packet->Rows.push_back(std::move(added));
            continue;
        }
        TDataPacket::Row &target = packet->Rows[size_t(match[t])];
        if (!row.Typed) {
            target.Original = target.Values;
            target.Status = usDeleted;
            packet->HasChangeLog = true;
            continue;
        }
        // The client's own columns go as typed; the server's only where the typing changed
        // them.
        for (int i = 0; i < defs.Count(); ++i)
            if (defs[i].Attributes.testFlag(faInternalCalc))
                target.Values[size_t(i)] = (*row.Typed)[size_t(i)];
        TRowValues values = target.Values;
        bool changed = false;
        for (int i = 0; i < defs.Count(); ++i) {
            const QVariant &typedValue = (*row.Typed)[size_t(i)];
            if (!defs[i].Attributes.testFlag(faInternalCalc) &&
                !SameValue((*row.Base)[size_t(i)], typedValue, defs[i].DataType) &&
                !SameValue(values[size_t(i)], typedValue, defs[i].DataType)) {
                values[size_t(i)] = typedValue;
                changed = true;
            }
        }
        if (changed) {
            target.Original = target.Values;
            target.Values = std::move(values);
            target.Status = usModified;
            packet->HasChangeLog = true;
        }
    }
    const quint64 session = Connection()->SessionId();
    SaveStateClone();
    ReleaseClone();
    SetData(packet);
    RealocaClone();
    RestoreStateClone();
    SetRowsSessionId(session);
}

bool TKvxDBTable::RebaseTyped(bool ontoKept)
{
    const std::vector<TTypedRow> typed = TypedRows(ontoKept ? &FSentRows : nullptr);
    const std::vector<TRowValues> server = ServerRows();
    std::vector<int> match;
    if (!CanRebase(typed, server, ontoKept, match))
        return false;
    Rebase(typed, server, match);
    FSentRows.clear();
    return true;
}

bool TKvxDBTable::RowsAsStarted()
{
    if (!Active() || FieldCount() == 0)
        return true;
    // The work table's rows as the server gave them now, by key.
    TSQLQuery server(nullptr);
    server.SetConnection(Connection());
    server.SQL()->SetText(QStringLiteral("SELECT * FROM ") + FTableName);
    server.Open();
    std::map<QString, TRowValues> serverRows;
    const auto keyText = [](const QVariant &key) {
        return key.isNull() ? QString() : key.toString();
    };
    const TField *const keyField = Fields()[0];
    TField *const serverKey = server.FindField(keyField->FieldName());
    if (!serverKey)
        return true; // a work table without the key column is not compared
    for (server.First(); !server.Eof(); server.Next()) {
        TRowValues values;
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            TField *const field = server.FindField(FieldDefs()[i].Name);
            values.push_back(field ? field->AsVariant() : QVariant());
        }
        serverRows.emplace(keyText(serverKey->AsVariant()), std::move(values));
    }
    // The rows this edit started from: every one but the new ones, deleted ones included, with
    // the values read before the first change.
    TMemTable started(nullptr);
    started.CloneCursor(this, true, false);
    started.SetFilterChanges({rtUnmodified, rtModified, rtDeleted});
    bool same = true;
    for (started.First(); same && !started.Eof(); started.Next()) {
        const std::optional<TRowValues> original = started.OriginalValues();
        TRowValues values;
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            TField *const field = started.FindField(FieldDefs()[i].Name);
            values.push_back(field ? field->AsVariant() : QVariant());
        }
        const TRowValues &read = original ? *original : values;
        const int key = FieldDefs().IndexOf(keyField->FieldName());
        const auto found = serverRows.find(keyText(read[size_t(std::max(key, 0))]));
        if (found == serverRows.end()) {
            same = false;
            break;
        }
        for (int i = 0; i < FieldDefs().Count() && same; ++i) {
            const TFieldDef &def = FieldDefs()[i];
            if (def.Attributes.testFlag(faInternalCalc) || !server.FindField(def.Name))
                continue;
            const QVariant &a = read[size_t(i)];
            const QVariant &b = found->second[size_t(i)];
            same = a.isNull() || b.isNull() ? a.isNull() == b.isNull()
                                            : CompareFieldValues(a, b, def.DataType) == 0;
        }
        serverRows.erase(found);
    }
    // A row the server has that the edit never read was added by someone else.
    return same && serverRows.empty();
}

void TKvxDBTable::NetRefresh()
{
    if (BeforeNetRefresh)
        BeforeNetRefresh(this);
    inNetRefresh = true;
    try {
        ReadRecordIntoWorkTable();
        CheckNetActive();
        RefreshWorkTable();
        if (AfterNetRefresh)
            AfterNetRefresh(this);
    } catch (...) {
        inNetRefresh = false;
        throw;
    }
    inNetRefresh = false;
}

bool TKvxDBTable::PostPendingEditReported()
{
    try {
        PostPendingEdit();
        return true;
    } catch (...) {
        // The save failed: the user hears of it, and the operation that wanted the record
        // saved first does not go on.
        Application->HandleException(this);
        return false;
    }
}

void TKvxDBTable::PostPendingEdit()
{
    if (!Editing())
        return;
    // The save applies the change log inside its own transaction.
    NetPost();
}

void TKvxDBTable::NetEdit()
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    if (!g_SkipNetEvents && BeforeNetEdit)
        BeforeNetEdit(this);
    if (Editing())
        return;
    if (!PostPendingEditReported())
        return;
    LockRecord(false);
    // The copy in hand may have been read before another user's save: once the lock keeps
    // other saves out, the record is read again, so that the edit starts from what the server
    // holds and a save never writes the older values back over that user's change.
    if (Active() && MasterRecord() > 0) {
        try {
            NetRefresh();
        } catch (...) {
            try {
                UnlockRecord();
            } catch (...) {
                FIsLocked = false; // the refresh's failure (a lost session) is the one to tell
            }
            throw;
        }
    }
    Edit();
    SetNetState(dsNetEdit);
    if (!g_SkipNetEvents && AfterNetEdit)
        AfterNetEdit(this);
}

void TKvxDBTable::NetAppend()
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    inAppend = true;
    try {
        if (BeforeNetAppend)
            BeforeNetAppend(this);
        if (PostPendingEditReported()) {
            FSavedOutsideView = 0;
            OpenForAppend();
            NewRecord();
            LockRecord(true);
            Edit();
            SetNetState(dsNetInsert);
            if (OnNewRecord)
                OnNewRecord(this);
            if (AfterNetAppend)
                AfterNetAppend(this);
        }
    } catch (...) {
        inAppend = false;
        inNetRefresh = false;
        throw;
    }
    inAppend = false;
    inNetRefresh = false;
}

void TKvxDBTable::OpenForAppend()
{
    if (FNetState != dsNetInactive || Active())
        return;
    FOpenForAppend = true;
    try {
        Open();
    } catch (...) {
        FOpenForAppend = false;
        throw;
    }
    FOpenForAppend = false;
}

void TKvxDBTable::NetPost()
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    if (!g_SkipNetEvents && BeforeNetPost)
        BeforeNetPost(this);
    if (!Editing())
        DatabaseError(QStringLiteral("Database not in edit/insert mode"), this);
    // A save whose commit lost its answer is asked after first: one the server kept is not
    // written again (a new record would be there twice); what was typed since is saved as an
    // edit of the kept record.
    if (!FUnknownCommit.isEmpty() && Connection()) {
        const int kept = Connection()->CommitKept(FUnknownCommit);
        if (kept < 0)
            SQLError(TSQLErrorCode::CommitUnknown,
                     QStringLiteral("Whether the server kept the last save is still not known"));
        FUnknownCommit.clear();
        if (kept == 1)
            FKeptCode = FUnknownCommitCode;
    }
    PostTyped();
    if (FKeptCode != 0 && !TypedSinceSent()) {
        FinishKeptSave();
        return;
    }
    try {
        if (FKeptCode != 0)
            RebaseOntoKeptSave();
        // A record opened in a session that the server ended is saved in the one that replaced
        // it.
        CarryEditIntoStandingSession();
        PostTyped();
    } catch (...) {
        // Refused before anything was sent: the typed values stay, in the edit state.
        if (State() != dsEdit && State() != dsInsert)
            Edit();
        throw;
    }
    const bool wasLocked = FIsLocked;
    // An edited record keeps its code; a new one gets it from the save.
    const qint64 editedCode = FNetState == dsNetEdit ? MasterRecord() : 0;
    try {
        // The record went from the edit state into the change log above: a save refused from
        // here on (the change log not applied, a lost connection, the server's procedure)
        // puts it back into the edit state, so the user sees the typed values and corrects
        // or cancels them.
        // One transaction: the change logs of the details and of the record, the lock's
        // release and the save's procedure are committed together, so that no other user
        // takes the lock and reads the record between the release and the save. A refused or
        // lost save rolls all of it back, and the logs keep every typed row until the commit
        // succeeded, for the retry, also in a new session.
        TTableTransaction save(this);
        save.Run([this] {
            BoundLockWaits();
            DoApplyDetails();
            ApplyCachedChanges();
            if (FIsLocked)
                UnlockRecord();
            PostRecord();
        });
        save.Commit();
    } catch (Exception &error) {
        NameLockHolder(error);
        const auto *const layerError = dynamic_cast<const ESQLError *>(&error);
        if (layerError && layerError->Code() == TSQLErrorCode::CommitUnknown && Connection()) {
            FUnknownCommit = Connection()->UnresolvedCommit();
            FUnknownCommitCode = FLastRecId != 0 ? FLastRecId : editedCode;
            // What the save sent, so that the next one knows what was typed since.
            NoteSentRows();
        }
        // The record stays in edit, so it must stay locked against other users too: a lock
        // that cannot be taken again is told together with the save's error. A session that
        // ended took the release with it: its lock is the server's to hand over, and the next
        // save takes it again in its own session (a stopped server is not waited for here).
        if (wasLocked && !FIsLocked && Connection() && !Connection()->Connected()) {
            FIsLocked = true;
        } else if (wasLocked && !FIsLocked) {
            try {
                LockRecord(FNetState == dsNetInsert);
            } catch (const std::exception &lockError) {
                error.SetMessage(error.Message() + u'\n' + QString::fromUtf8(lockError.what()));
            }
        }
        if (State() != dsEdit && State() != dsInsert) {
            try {
                Edit();
            } catch (const std::exception &editError) {
                error.SetMessage(error.Message() + u'\n' + QString::fromUtf8(editError.what()));
            }
        }
        throw;
    }
    AfterSave(FLastRecId != 0 ? FLastRecId : editedCode);
}

void TKvxDBTable::FinishKeptSave()
{
    // The server holds what was typed: the typed rows give way to what it reads back.
    const qint64 code = std::exchange(FKeptCode, 0);
    DoCancelDetails();
    Cancel();
    CancelUpdates();
    FLastRecId = code;
    if (FIsLocked)
        UnlockRecord();
    TraceMessage(TimeText() + QStringLiteral(" the save whose answer was lost had been kept"),
                 QString());
    AfterSave(code);
}

void TKvxDBTable::PostTyped()
{
    DoPostDetails();
    FInsidePost = true;
    try {
        if (State() == dsEdit || State() == dsInsert)
            Post();
    } catch (...) {
        FInsidePost = false;
        throw;
    }
    FInsidePost = false;
}

void TKvxDBTable::AfterSave(qint64 savedCode)
{
    // The record is saved: whatever happens to its reading back, the table leaves the edit
    // state, where "Modific" and "Renunt" would find nothing to do, and the user hears that it
    // was saved (typed again, a new record would be there twice).
    std::exception_ptr readBack;
    if (CurrentView()) {
        try {
            CurrentView()->RefreshCrtRecord(FLastRecId);
        } catch (...) {
            readBack = std::current_exception();
        }
    }
    SetNetState(dsNetBrowse);
    // The view was refreshed on the saved record: when its current record is another one (its
    // filter refuses the record, it cannot read it by its key) or none, the table stays on the
    // record it saved instead of reading the view's.
    FSavedOutsideView = 0;
    if (CurrentView() && savedCode != 0 && GetMasterRecord() != savedCode)
        FSavedOutsideView = savedCode;
    if (!readBack) {
        try {
            NetRefresh();
        } catch (...) {
            readBack = std::current_exception();
        }
    }
    if (readBack) {
        QString reason;
        try {
            std::rethrow_exception(readBack);
        } catch (const std::exception &error) {
            reason = QString::fromUtf8(error.what());
        } catch (...) {
        }
        TraceMessage(TimeText() + QStringLiteral(" saved; the record was not read back: ") + reason,
                     QString());
        throw ESavedNotShown(
            MLCtrl32Text(&TMLCtrl32::mlSalvareaAReusitDarNuAPututFiAfisata,
                         "Inregistrarea a fost salvata, dar nu a putut fi citita din nou de pe "
                         "server.#Nu o salvati a doua oara: deschideti-o din nou dupa ce serverul "
                         "raspunde."));
    }
    if (!g_SkipNetEvents && MasterRecord() != 0 && AfterNetPost)
        AfterNetPost(this);
}

void TKvxDBTable::NetDelete()
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    if (BeforeNetDelete)
        BeforeNetDelete(this);
    if (FIsLocked)
        DatabaseError(QStringLiteral("Record Locked"), this);
    LoadProcParams();
    DeleteRecord();
    // A record the view never showed is not among the view's rows: they stay as they are.
    const bool outsideView = FSavedOutsideView != 0;
    FSavedOutsideView = 0;
    if (FNetState != dsNetInactive)
        ClearTable();
    if (Active())
        RefreshWorkTable();
    if (CurrentView() && !outsideView) {
        if (FCurrentViewDataset && !FCurrentViewDataset->IsEmpty())
            FCurrentViewDataset->Delete();
        else
            CurrentView()->RefreshCrtRecord(FLastRecId);
    }
    if (AfterNetDelete)
        AfterNetDelete(this);
}

void TKvxDBTable::NetCancel()
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    if (BeforeNetCancel)
        BeforeNetCancel(this);
    if (!Editing())
        return;
    // A save whose answer was lost is given up with the edit; one the server kept is what the
    // database holds now and shows as read back: a new record too, which exists since.
    qint64 kept = std::exchange(FKeptCode, 0);
    std::exception_ptr failure;
    if (!FUnknownCommit.isEmpty() && Connection()) {
        try {
            if (Connection()->CommitKept(FUnknownCommit) == 1)
                kept = FUnknownCommitCode;
        } catch (...) {
            failure = std::current_exception(); // still not known: told, the edit goes all the same
        }
    }
    FUnknownCommit.clear();
    DoCancelDetails();
    Cancel();
    KvxDBCtrl32Global::NotifyModif(FTableName,
                                   FieldCount() > 0 && !IsEmpty() ? Fields()[0]->AsLargeInt() : 0);
    CancelUpdates();
    // Throwing the typed values away never waits for the server: the record leaves the edit
    // state whatever the unlock and the reading again meet. Their first failure is told once
    // (a server that is down) and the form shows the values read last.
    if (FIsLocked) {
        try {
            UnlockRecord();
        } catch (...) {
            // A lock whose session ends is handed over by the server; one still standing goes
            // with the session.
            FIsLocked = false;
            failure = std::current_exception();
        }
    }
    const TKvxDBNetState old = FNetState;
    SetNetState(dsNetBrowse);
    if (old == dsNetEdit && !failure) {
        try {
            NetRefresh();
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (kept != 0 && !failure) {
        // The new record the lost save kept: shown as a save shows it (the view on it), and
        // what cannot be read back is told as saved.
        FLastRecId = kept;
        try {
            AfterSave(kept);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (AfterNetCancel)
        AfterNetCancel(this);
    if (failure)
        std::rethrow_exception(failure);
}

void TKvxDBTable::NetMove(void (TDataSet::*move)())
{
    const TUserActionWait userAction; // the user waits for it: the windows stay drawn
    if (!PostPendingEditReported())
        return;
    // Moving goes back to the view's rows, also from a saved record the view does not show.
    FSavedOutsideView = 0;
    if (FCurrentViewDataset)
        (FCurrentViewDataset->*move)();
    NetRefresh();
}

void TKvxDBTable::NetNext()
{
    NetMove(&TDataSet::Next);
}

void TKvxDBTable::NetPrev()
{
    NetMove(&TDataSet::Prior);
}

void TKvxDBTable::NetFirst()
{
    NetMove(&TDataSet::First);
}

void TKvxDBTable::NetLast()
{
    NetMove(&TDataSet::Last);
}
