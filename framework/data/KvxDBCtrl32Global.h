#pragma once
// Global routines of the data layer: SQL written once with placeholders and filled for the
// connection and dialect at the last moment, the cached display texts that the server's decode
// package gives, the change journal, and the process-wide customizer registry.
//
// Placeholders (matched in any letter case): "<owner>" the company schema, "<admin>" the admin
// schema "VUREVERO", "<where_filter>" / "<and_filter>" " WHERE " / " AND " and a filter (nothing
// without one), "<pk_code>" the filter itself.

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>

class TDataSet;

namespace KvxDBCtrl32GlobalTypes {
Q_NAMESPACE

// What a user may do with the records of a table or view.
enum TKvxDBEditOperations {
    eoAdd = 0x1,
    eoAddChild = 0x2,
    eoView = 0x4,
    eoEdit = 0x8,
    eoDelete = 0x10
};
Q_ENUM_NS(TKvxDBEditOperations)
Q_DECLARE_FLAGS(TKvxDBEditMode, TKvxDBEditOperations)
Q_FLAG_NS(TKvxDBEditMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKvxDBEditMode)
} // namespace KvxDBCtrl32GlobalTypes

using KvxDBCtrl32GlobalTypes::TKvxDBEditMode;
using KvxDBCtrl32GlobalTypes::TKvxDBEditOperations;
using enum KvxDBCtrl32GlobalTypes::TKvxDBEditOperations;

namespace KvxDBCtrl32Global {

// The framework runs in an interactive program: without it message boxes show nothing.
inline bool g_Interactive = false;

// The admin schema that "<admin>" stands for.
inline const QString AdminSchema = QStringLiteral("VUREVERO");
// The marker in SQL texts that stands for the current schema.
inline const QString OwnerMarker = QStringLiteral("<owner>");

// Puts the dataset in edit state unless it is already editing or inserting.
void EnsureEditMode(TDataSet *dataSet);

// --- Texts (KvxDBCtrl32GlobalText.cpp: pure, so the fuzz targets compile them alone) ---

// The PostgreSQL form of package-qualified names: every "pkg_" (any case) becomes "PKG_", and
// the first "." after each package prefix becomes "_", so S.PKG_A.P reads S.PKG_A_P.
QString RewritePackageNames(const QString &text);

// A name qualified with a schema: owner gets a trailing "." when it holds none (an empty owner
// becomes "."); a text with a "." has its "<owner>" replaced by the schema and "<admin>" by
// "VUREVERO", any other text gets the owner in front (bare T with owner S gives S.T).
QString ApplyOwnerPrefix(const QString &owner, const QString &sql);

// The text side of ExpandSQLPlaceholders: result is sql without "<owner>.", with "<admin>"
// filled and the filter markers filled (hasFilter) or removed; base is the same text before
// the filter markers, with "<where_filter>" and "<and_filter>" gone and "<pk_code>" kept.
struct TExpandedSQL
{
    QString Result;
    QString Base;
};
TExpandedSQL ExpandSQLText(const QString &sql, bool hasFilter, const QString &filter);

// The three filter markers of a text filled with filter (nothing for an empty one), or removed
// when filtering is off.
QString FillFilterMarkers(const QString &sql, bool filtering, const QString &filter);

// The expression the decode package reads: the columns of a ";"-separated list joined by a
// line break when separator is "#", else by ";".
QString DecodeExpression(const QString &displayColumns, const QString &separator);

// A version number as the decode package's text gives it on PostgreSQL (12.3400): trailing
// zeros after a decimal point and then a lone point dropped, the point shown as a comma.
QString VersionText(const QString &text);

// One row of the change journal as an insert into Pass_MODIF. Every value is a complete SQL
// literal, so no value can end its quotes or be taken for a placeholder.
struct TJournalRow
{
    QString User;
    QString Field;
    QString OldValue;
    QString NewValue;
    QString Explanation;
};
QString JournalInsert(const QString &currentTime, const TJournalRow &row, qint64 codMaster,
                      const QString &tableName, const QString &userName);

// A text as an SQL string literal that reads back as written after any direct-command
// rewriting: apostrophes doubled; "<", "$" and the "_" of "pkg_" and "autonomous_transaction"
// written as CHR() so that no placeholder, block quote or package name shows in it.
QString JournalLiteral(const QString &value);

// --- On the server ---

// The browse-form form of a view's sql with its temporary table, ExpandSQLPlaceholders, is
// the data view's (framework/grid/KvxDBDataViewInfo.h).

// The display text of one record through the decode package (KvxServerText.cpp), cached per
// table, key and columns for the program's run. Errors are swallowed: the text is empty and
// nothing is cached, so the next call asks again.
QString GetTextFromServer(QString decodeTable, QString keyField, QString displayColumns,
                          qint64 keyValue, const QString &separator, bool upperCaseNames);
// Drops the cached texts of one record (the table name upper-cased).
void ForgetServerText(const QString &table, qint64 keyValue);
// Frees every cached text; the module's shut-down.
void ClearServerTextCache();
// Texts cached under a table and key, for tests and diagnostics.
int CachedServerTexts(const QString &table, qint64 keyValue);

// Pending field changes that the host fills, one row each, columns by position: user, table
// name, field name, old value, new value, explanation. The host owns it; nullptr when none.
inline QPointer<TDataSet> NotifyModifTable;
// Shows each journal block before it runs.
inline bool NotifyModifDebug = false;

// Writes the pending rows of one table (the text after its "TMP_", upper-cased) to the change
// journal in one block on the current connection (KvxNotifyModif.cpp). The rows leave the
// journal only when their block ran; a failing block keeps them for the next save, shows its
// error box and goes to the console's trace. Never raises a database error.
void NotifyModif(const QString &tableName, qint64 codMaster);
// Entry point of a journal reset; has no effect.
void ClearNotifyModifTable();

// The module's start-up and shut-down make and free what the windows above share
// (framework/startup/KvxFrameworkModules.h); the server-text cache it frees is this module's.

} // namespace KvxDBCtrl32Global
