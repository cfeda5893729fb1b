#include "framework/data/Permissions.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxStatusControls.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxHolder.h"
#include "framework/data/KvxHolderText.h"
#include "framework/data/KvxMent32Global.h"
#include "platform/db/Bcd.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ProgramFolder.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <limits>

using KvxDBRoutines::g_IsPostgreSQL;
using KvxDBTables::g_CurrentUserID;
using KvxStatusControls::SetStatusText;
using Permissions::g_RightsTable;

namespace {

// Serves both as the index name and as the name of the field it is built on, and GetFunctionName
// reads the code through it as well.
const QString kRightsIndex = QStringLiteral("CodExternFunctie");
// Configuration code of the files every user shares (Tip 3).
constexpr qint64 kCommonConfigCode = 10;

// An upload is under way; a second one started from inside it (a reentrant event) does
// nothing.
bool g_UploadRunning = false;

// "DWH" shows as the label of the data-warehouse tool; "?" counts as no module.
QString ShownModule(const QString &module)
{
    if (module == QLatin1String("DWH"))
        return Permissions::DwhModuleLabel;
    if (module == QLatin1String("?"))
        return QString();
    return module;
}

// The result is still null when there is no current connection either; UploadConfigFile tests for
// that before it uses it.
TSQLConnection *OrCurrent(TSQLConnection *connection)
{
    return connection ? connection : KvxMent32Global::g_CurrentConnection.data();
}

// A decimal result (numeric, a whole number or a float) rounded to a 64-bit integer.
qint64 RoundedLargeInt(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<TBcd>())
        return value.value<TBcd>().Rescaled(0).ToInt64();
    if (value.userType() == QMetaType::Double) {
        // Halves round away from zero, so 2.5 gives 3. The limit lies just under 2^63 (about
        // 9.223e18), beyond which the cast would be undefined; NaN, infinity and larger values
        // give 0, which the upload takes as "no code".
        const double rounded = std::round(value.toDouble());
        if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18)
            return 0;
        return static_cast<qint64>(rounded);
    }
    return value.toLongLong();
}

// A temporary stored procedure on a connection, named and so prepared.
std::unique_ptr<TKvxDBStoredProc> AdminProc(TSQLConnection *connection, const QString &name)
{
    auto proc = std::make_unique<TKvxDBStoredProc>(nullptr);
    // The connection has to be set before the name, because naming the procedure already prepares
    // it.
    proc->SetSqlConnection(connection);
    proc->SetProcName(name);
    return proc;
}

// Step 4 of the load: the source's structure and rows, no change log, the code index current.
void CopyRights(TDataSet &source, TKvxDBMemTable &rights)
{
    rights.SetCachedUpdates(false);
    rights.CopyDataSet(&source, {coStructure, coAppend});
    // The index comes after the copy because its field arrives with the copied structure. FindKey
    // in GetRightLevel and GetFunctionName searches on the current index, so without the next two
    // lines lookups by code would not work.
    rights.AddIndex(kRightsIndex, kRightsIndex);
    rights.SetIndexName(kRightsIndex);
}

void LoadRightsPostgreSQL(qint64 userCode, TKvxDBMemTable &rights)
{
    // The column order matters: GetRightLevel reads acces as field 1 and Prot as field 2, by
    // position. The LEFT JOIN keeps a right whose code has no functie row; its level still counts,
    // while its label and name are null.
    static const char *const lines[] = {
        "SELECT ",
        "  gf.codexternfunctie, ",
        "  gf.acces, ",
        "  f.Prot, ",
        "  f.denfunctie, ",
        "  f.ordine, ",
        "  f.modul, ",
        "  f.tipfunctie, ",
        "  f.obs, ",
        "  f.date_liste ",
        "FROM ",
        "   utilizator u ",
        "   INNER JOIN grupfunctie gf ON  u.codgruputilizator = gf.codgrupuser ",
        "   LEFT JOIN functie f ON  gf.codfunctie = f.codfunctie ",
        "WHERE",
    };
    QString sql;
    for (const char *line : lines)
        sql += QLatin1String(line) + QLatin1Char('\r');
    // Completes the WHERE that ends the list above; the code is a number, so it needs no quoting.
    sql += QStringLiteral("    u.codutilizator = ") + QString::number(userCode) + QLatin1Char('\r');
    TKvxDBSQLTable query(nullptr);
    query.SetConnection(KvxMent32Global::g_CurrentConnection.data());
    query.SQL()->SetText(sql);
    query.Open();
    CopyRights(query, rights);
}

void LoadRightsOracle(qint64 userCode, TKvxDBMemTable &rights)
{
    const TDateTime start = Now();
    // The elapsed time is traced on success and on failure alike. The error is passed on, so
    // GetDrepturi never installs the partly filled table.
    try {
        const auto proc = AdminProc(KvxMent32Global::g_CurrentConnection.data(),
                                    QStringLiteral("VUREVERO.PKG_USERFIRME.GET_DREPTURI_USER"));
        proc->Params()[1].SetAsBcd(TBcd::FromInt(userCode));
        proc->Open();
        CopyRights(*proc, rights);
    } catch (...) {
        TraceMessage(QStringLiteral("crono=") + HolderElapsedText(Now() - start) +
                         QStringLiteral(" End "),
                     QStringLiteral("GetDrepturi "));
        throw;
    }
    TraceMessage(QStringLiteral("crono=") + HolderElapsedText(Now() - start) +
                     QStringLiteral(" End "),
                 QStringLiteral("GetDrepturi "));
}

// GetSeqNextVal without swallowing: the upload needs to know why there is no code.
qint64 NextSequenceValue(TSQLConnection *connection, const QString &sequence, const QString &schema)
{
    const auto proc =
        AdminProc(OrCurrent(connection),
                  g_IsPostgreSQL ? QStringLiteral("VUREVERO.PKG_LIST_UTILS_GET_SEQ_NEXTVAL")
                                 : QStringLiteral("VUREVERO.PKG_LIST_UTILS.GET_SEQ_NEXTVAL"));
    // The procedure takes the schema first and the sequence second, the reverse of this function's
    // own parameters; parameter 0 carries the result.
    proc->Params()[1].SetAsString(schema);
    proc->Params()[2].SetAsString(sequence);
    proc->ExecProc();
    return RoundedLargeInt(proc->Params()[0].Value());
}

// Runs an assignment procedure of the user package; its failure only leaves the assignment
// undone.
void RunCfgAssignment(TSQLConnection *connection, const QString &name,
                      const QList<qint64> &arguments) noexcept
{
    try {
        const auto proc = AdminProc(connection, name);
        // Arguments start at parameter 0 here, as no result is read back from these procedures.
        for (int i = 0; i < arguments.size(); ++i)
            proc->Params()[i].SetAsBcd(TBcd::FromInt(arguments[i]));
        proc->ExecProc();
    } catch (...) {
    }
}

// Replaces the configuration row `code` by the file's, in one transaction: every change
// lands, or none and the first failure is raised.
void StoreConfigRow(TSQLConnection &connection, qint64 code, int tip, int modul,
                    const QString &fileName, const QString &path)
{
    connection.StartTransaction();
    // Remembers the depth that includes the transaction just started. If the caller already had
    // one open, this is 2; should a failure find the depth back at 1, the inner one is already
    // gone and a rollback would undo the caller's work instead.
    const int level = connection.TransactionDepth();
    try {
        TKvxDBSQLTable query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(QStringLiteral("SELECT * FROM VUREVERO.KXQCFG WHERE CodCfg = ") +
                             QString::number(code));
        query.Open();
        query.Last();
        // Removes rows that already carry this code, from the last one backwards, so that the
        // appended row ends up as the only one.
        while (!query.IsEmpty())
            query.Delete();
        query.Append();
        query.FieldByName(QStringLiteral("CodCfg"))->SetAsLargeInt(code);
        query.FieldByName(QStringLiteral("Modul"))->SetAsInteger(modul);
        query.FieldByName(QStringLiteral("Tip"))->SetAsInteger(tip);
        query.FieldByName(QStringLiteral("FName"))->SetAsString(fileName);
        TField *const doc = query.FieldByName(QStringLiteral("DOC"));
        // The cast gives null when DOC is not a blob field; the error raised then leads to the
        // rollback below.
        auto *const blob = qobject_cast<TBlobField *>(doc);
        if (!blob)
            DatabaseError(QStringLiteral("KXQCFG.DOC nu este un camp binar"), &query);
        blob->LoadFromFile(path);
        query.Post();
        std::exception_ptr failure;
        query.OnReconcileError = [&failure](TDataSet *, const Exception &, TMemTable::TUpdateKind,
                                            TMemTable::TReconcileAction &action) {
            // Keeps the server's own error so that it can be raised after ApplyUpdates returns. It
            // is null when the callback runs outside a catch handler, which is why a general
            // message follows as a fallback.
            failure = std::current_exception();
            action = TMemTable::raAbort;
        };
        // No error is tolerated: a count above 0 means the row was not fully replaced, and raising
        // here reaches the rollback.
        if (query.ApplyUpdates(0) > 0) {
            if (failure)
                std::rethrow_exception(failure);
            DatabaseError(QStringLiteral("KXQCFG: randul nu a fost scris"), &query);
        }
        query.Close();
    } catch (...) {
        // A transaction lost with its session is ended too, so that the connection serves
        // again.
        if (connection.TransactionDepth() >= level || connection.Lost())
            connection.Rollback();
        throw;
    }
    connection.Commit();
}

} // namespace

namespace Permissions {

void Initialize()
{
    g_RightsTable.reset();
}

void Finalize()
{
    ClearRightsTable();
}

} // namespace Permissions

// The table does not record whose rights it holds, and GetRightLevel only checks that it exists.
// After a change of user or of rights, call this or GetDrepturi, or the earlier answers stay in
// force.
void ClearRightsTable()
{
    if (g_RightsTable)
        g_RightsTable->Close();
    g_RightsTable.reset();
}

void GetDrepturi(qint64 userCode)
{
    // Dropping the old table first means that a failed load cannot leave the previous user's
    // rights in use.
    ClearRightsTable();
    // Built aside and installed only when whole: a failed load leaves no table, so the next
    // lookup tries again instead of answering from half a table.
    auto rights = std::make_unique<TKvxDBMemTable>(nullptr);
    if (g_IsPostgreSQL)
        LoadRightsPostgreSQL(userCode, *rights);
    else
        LoadRightsOracle(userCode, *rights);
    g_RightsTable = std::move(rights);
}

int GetRightLevel(const QString &functionCode, bool showOption, const QString &module)
{
    // Returns before the status controls or the server are touched. The value has all bits set
    // except the sign bit, so it passes a check for any non-negative mask.
    if (g_CurrentUserID == 0)
        return std::numeric_limits<int>::max();
    if (module != QLatin1String("@"))
        SetStatusText(KvxStatusControls::g_ModuleStatusControl, ShownModule(module));
    if (!g_RightsTable)
        GetDrepturi(g_CurrentUserID);
    TKvxDBMemTable &rights = *g_RightsTable;
    // Blanks around the code are ignored. An unknown code gives level 0 and leaves the option
    // control with its earlier text.
    if (!rights.FindKey({functionCode.trimmed()}))
        return 0;
    const int level = rights.Fields()[1]->AsInteger();
    if (showOption && KvxStatusControls::g_OptionStatusControl) {
        QString label = rights.Fields()[2]->AsString();
        if (!label.isEmpty())
            label = QStringLiteral("Optiune ") + label;
        SetStatusText(KvxStatusControls::g_OptionStatusControl, label);
    }
    return level;
}

// Compares the level with the mask as a whole: level 5 (binary 101) passes for 4 or 5, but not for
// 6, because 5 & 6 is 4. A mask of 0 passes with any level, though the rights are still loaded for
// it. Nothing is shown to the user on refusal.
bool CheckRight(const QString &functionCode, const QString &module, int requiredBits)
{
    if (functionCode.isEmpty())
        return true;
    const int level = GetRightLevel(functionCode, module != QLatin1String("@"), module);
    if ((level & requiredBits) == requiredBits)
        return true;
    TraceDenied(QStringLiteral("Denied:") + GetFunctionName(functionCode),
                QStringLiteral(" (") + module + QLatin1Char(')'));
    return false;
}

bool CheckOptionRight(const QString &functionCode, const QString &module)
{
    struct TRestoreModuleStatus
    {
        // Runs on each return and also when the rights fail to load. As it waits for the end of
        // the call, the checked module is still displayed while RefuseAccess talks to the user.
        ~TRestoreModuleStatus()
        {
            SetStatusText(KvxStatusControls::g_ModuleStatusControl,
                          KvxStatusControls::g_SavedModuleStatus);
        }
    } restore;
    if (functionCode.isEmpty())
        return false;
    // Only bit 0 counts: level 3 is accepted, while level 6 and an unknown code's 0 are refused.
    if (GetRightLevel(functionCode, module != QLatin1String("@"), module) & 1)
        return false;
    RefuseAccess(functionCode, module);
    return true;
}

void RefuseAccess(const QString &functionCode, const QString &module)
{
    // Without the translated texts in MLCtrl32, the built-in Romanian wording is used.
    const QString caption =
        MLCtrl32 ? MLCtrl32->mlSistemDeSecuritate->Text() : QStringLiteral("Sistem de securitate");
    const QString text =
        MLCtrl32
            ? MLCtrl32->mlAccesInterzis________________________nuAiDreptulLaAceastaOptiune->Text()
            : QStringLiteral("ACCES INTERZIS !#________________________##Nu ai dreptul la "
                             "aceasta optiune.");
    KvxUserTalk::Ask(text, caption, mtInformation, {mbOK}, mbOK, 0);
    const QString shown = module == QLatin1String("DWH") ? Permissions::DwhModuleLabel : module;
    TraceDenied(QStringLiteral("Denied:") + GetFunctionName(functionCode),
                QStringLiteral(" (") + shown + QLatin1Char(')'));
}

// Never loads the rights, so it can be used for a log line without causing a query; with no open
// table the code stands in for the name. The current row is tried first, since a preceding
// GetRightLevel usually left the cursor there; otherwise FindKey moves it.
QString GetFunctionName(const QString &functionCode)
{
    if (!g_RightsTable || !g_RightsTable->Active())
        return functionCode;
    TKvxDBMemTable &rights = *g_RightsTable;
    if (!rights.IsEmpty() && rights.FieldByName(kRightsIndex)->AsString() == functionCode)
        return rights.FieldByName(QStringLiteral("DenFunctie"))->AsString();
    if (rights.FindKey({functionCode.trimmed()}))
        return rights.FieldByName(QStringLiteral("DenFunctie"))->AsString();
    return functionCode;
}

void SetRecIdDocListare(TSQLConnection *connection, qint64 recId)
{
    const auto proc =
        AdminProc(OrCurrent(connection), QStringLiteral("PKG_GLOBALS.SET_RECID_DOC_LISTARE"));
    proc->Params()[0].SetAsBcd(TBcd::FromInt(recId));
    proc->ExecProc();
}

// A 0 does not tell a failed call from a sequence that really gave 0. Code that needs the reason
// uses NextSequenceValue, as the upload does.
qint64 GetSeqNextVal(TSQLConnection *connection, const QString &sequence, const QString &schema)
{
    try {
        return NextSequenceValue(connection, sequence, schema);
    } catch (...) {
        return 0;
    }
}

void SetCfgUser(TSQLConnection *connection, qint64 code)
{
    RunCfgAssignment(connection, QStringLiteral("VUREVERO.PKG_USERFIRME.SET_CFG_USER"),
                     {g_CurrentUserID, code});
}

void SetCfgUserAll(TSQLConnection *connection, qint64 code)
{
    RunCfgAssignment(connection, QStringLiteral("VUREVERO.PKG_USERFIRME.SET_CFG_USER_ALL"), {code});
}

void UploadConfigFile(const QString &fileName, int tip, int modul, TSQLConnection *connection)
{
    QString name = fileName;
    QString path;
    // Sets where the file is read from and the name it is stored under. For tip 2, "/a/b/x.ini" is
    // read from that path and stored as "x.ini". The folder is joined without adding a separator.
    // Other values leave the path empty, which ends the call below unless tip is 3.
    switch (tip) {
    case 0:
        path = ConfigFolder + fileName;
        break;
    case 1:
        path = ProgramFolder() + fileName;
        break;
    case 2:
        path = fileName;
        name = QFileInfo(fileName).fileName();
        break;
    default:
        break;
    }
    // The edit forms pass no connection meaning the one they work on: the default connection
    // when a host set one, else the current one.
    if (!connection)
        connection = KvxMent32Global::g_DefaultConnection.data();
    connection = OrCurrent(connection);
    // Handled before the file and reentrancy tests, as it neither reads a file nor writes a row.
    if (tip == 3) {
        SetCfgUserAll(connection, kCommonConfigCode);
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile() || g_UploadRunning)
        return;
    // Set only after the test above: a reentrant call returns before it creates its own guard, and
    // so cannot clear the flag of the upload still running. The guard resets the flag on errors
    // too.
    g_UploadRunning = true;
    struct TClearGuard
    {
        ~TClearGuard() { g_UploadRunning = false; }
    } clearGuard;
    if (!connection)
        DatabaseError(QStringLiteral("Nu exista conexiune pentru incarcarea fisierului ") + name);
    const qint64 code = NextSequenceValue(connection, QStringLiteral("SEQ_KXQCFG_CODCFG"),
                                          KvxDBCtrl32Global::AdminSchema);
    // A code of 0 would overwrite whatever configuration row 0 holds.
    if (code == 0)
        DatabaseError(QStringLiteral("SEQ_KXQCFG_CODCFG nu a dat un cod pentru fisierul ") + name);
    StoreConfigRow(*connection, code, tip, modul, name, path);
    // Runs after the commit, so the user is never assigned a row that was rolled back. A failure
    // here is swallowed and the stored row stays, unassigned.
    SetCfgUser(connection, code);
}
