#pragma once
// The signed-in user's rights and the small routines of the admin schema's packages.
//
// Rights come from the admin schema as one row per function code with an access level (a bit
// set). They are loaded once per user into the process-wide g_RightsTable and looked up by code
// on its index "CodExternFunctie". While no user is signed in (g_CurrentUserID 0) every right
// is granted and nothing is queried. A refused option is told to the user in one fixed message
// and logged as "Denied:" in the console.
//
// The module and option being checked show in the host's status controls
// (framework/base/KvxStatusControls.h), when it installed them.

#include "framework/data/KvxDBTables.h"

#include <QString>
#include <memory>

class TSQLConnection;

namespace Permissions {

// The loaded rights, nil until the first lookup after sign-in (or an explicit GetDrepturi).
// Field 0 is the function code, field 1 the access level, field 2 the option's label;
// "DenFunctie" is the function's name. It keeps no change log; its current index is
// "CodExternFunctie".
inline std::unique_ptr<TKvxDBMemTable> g_RightsTable;

// What the module status control and the refusal lines show for the module code "DWH": the
// suite's data-warehouse tool.
inline const QString DwhModuleLabel = QStringLiteral("Depozit de date");

// The unit's start-up (the rights table starts empty) and shut-down (it is freed), for the
// framework's start-up list.
void Initialize();
void Finalize();

} // namespace Permissions

// Loads a user's rights into a new g_RightsTable. A failed load leaves no table behind, so the
// next lookup loads again; the error propagates.
void GetDrepturi(qint64 userCode);
// The access level of a function code: every bit without a signed-in user, 0 for a code the
// rights do not hold. Shows the module (unless "@") and, with showOption, the option label.
int GetRightLevel(const QString &functionCode, bool showOption, const QString &module);
// True when the user's level holds every required bit; an empty code is allowed. A refusal is
// only logged ("Denied:").
bool CheckRight(const QString &functionCode, const QString &module, int requiredBits);
// True when the option is REFUSED (bit 0 missing), after telling the user; an empty code is
// not refused. The module status control gets its saved text back in every case.
bool CheckOptionRight(const QString &functionCode, const QString &module);
// Tells the user the option is refused and logs it.
void RefuseAccess(const QString &functionCode, const QString &module);
// The function's name from the rights table; the code itself when there is none.
QString GetFunctionName(const QString &functionCode);
// Closes and frees g_RightsTable.
void ClearRightsTable();

// Tells the server which document record the next report is about (the company schema's
// PKG_GLOBALS.SET_RECID_DOC_LISTARE) on connection, or on the current connection when nil.
// Errors propagate.
void SetRecIdDocListare(TSQLConnection *connection, qint64 recId);
// The next value of a sequence through the admin schema's PKG_LIST_UTILS; 0 on any error.
qint64 GetSeqNextVal(TSQLConnection *connection, const QString &sequence, const QString &schema);
// Stores a configuration file as a row of VUREVERO.KXQCFG and assigns it to the user. Tip 0:
// a file of the configuration folder; 1: of the program folder; 2: a path, stored under its
// name part; 3: no file, every user gets configuration 10. The connection is
// g_DefaultConnection when nil. A missing file, or a call while an upload runs, does
// nothing. The row is replaced in one transaction: any failure, a sequence that answers 0
// included, rolls it back and raises.
void UploadConfigFile(const QString &fileName, int tip, int modul, TSQLConnection *connection);
// Assigns a stored configuration to the signed-in user, or to every user; errors are
// swallowed.
void SetCfgUser(TSQLConnection *connection, qint64 code);
void SetCfgUserAll(TSQLConnection *connection, qint64 code);
