#pragma once
// The instance list: checking an instance folder, keeping the instances' passwords protected for
// the current user, and the in-memory instance table with its file. The instance's settings are
// read in RestCfg.

#include "monitor/RestCfg.h"

#include <QString>

class TDataSet;
class TField;
class TKvxDBMemTable;

namespace RestInstances {

// The longest folder (a Linux path) and password that the instance table keeps whole; longer
// ones are refused where they are entered, never cut.
constexpr int kMaxFolderLength = 4096;
constexpr int kMaxPasswordLength = 1024;

// The folder as this file system names it: absolute, without "." and ".." parts, doubled or
// trailing separators. Letter case counts, as it does for the file system.
QString NormalFolder(const QString &folder);
bool SameFolder(const QString &a, const QString &b);
// Empty when the folder fits the table, else the message that refuses it.
QString FolderTooLong(const QString &folder);

// True when the folder holds the settings file and the service executable.
bool ValidateInstanceFolder(const QString &folder, QString &error);

// Base64 of the protected UTF-8 bytes; raises Exception when protection fails.
QString ProtectSecret(const QString &plain);
// Empty for an empty, damaged or foreign text; never raises.
QString UnprotectSecret(const QString &protectedText);

// The instance table's nine fields, in order; leaves the table open and empty.
void DefineInstanceFields(TKvxDBMemTable *table);
// Posts a pending edit, then replaces the file with the whole table; raises on failure.
void SaveInstances(TKvxDBMemTable *table, const QString &fileName);
// Appends the file's rows, field by field of the same name; a missing file adds nothing, an
// unreadable one raises and adds nothing.
void LoadInstances(TKvxDBMemTable *table, const QString &fileName);

// Field rules that the main form installs. The password cell shows "********" for a stored
// password; typing the mask back keeps it, anything else is protected and stored, so an empty
// text clears it. A password longer than kMaxPasswordLength raises and changes nothing.
void AuthPassGetText(TField *sender, QString &text, bool displayText);
void AuthPassSetText(TField *sender, const QString &text);
// The service of the table's current row: its `Service`, or the name for its `Sufix` when that
// is empty.
QString RowServiceName(TDataSet *table);
// A changed suffix, while the row is edited, names the row's service anew.
void InstancesDataChange(TDataSet *table, TField *field);

} // namespace RestInstances
