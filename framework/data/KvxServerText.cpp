// The display texts that the server's decode package gives for a record, cached for the
// program's run: table name, then key, then the column list as the caller passed it.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBSQLTable.h"
#include "framework/data/KvxMent32Global.h"

#include <map>
#include <memory>

namespace KvxDBCtrl32Global {

namespace {

using TColumnTexts = std::map<QString, QString>;
using TKeyTexts = std::map<qint64, TColumnTexts>;
using TServerTextCache = std::map<QString, TKeyTexts>;

std::unique_ptr<TServerTextCache> g_ServerTextCache;

TServerTextCache &ServerTextCache()
{
    if (!g_ServerTextCache)
        g_ServerTextCache = std::make_unique<TServerTextCache>();
    return *g_ServerTextCache;
}

// Stops a timing on every way out of the call.
struct TTimingScope
{
    explicit TTimingScope(const QString &name)
        : Name(name)
    {
        KvxDBRoutines::StartProcTiming(Name);
    }
    ~TTimingScope() { KvxDBRoutines::StopProcTiming(Name); }
    QString Name;
};

QString DecodeOnServer(const QString &decodeTable, const QString &keyField,
                       const QString &expression, qint64 keyValue)
{
    TKvxDBStoredProc proc(nullptr);
    proc.SetSqlConnection(KvxMent32Global::g_CurrentConnection);
    // Qualified with the schema, and in PostgreSQL form there, by the procedure itself.
    proc.SetProcName(QStringLiteral("PKG_DECODE.DODECODE"));
    proc.PrepareProc();
    TParams &params = proc.Params();
    params[1].SetAsString(decodeTable);
    params[2].SetAsString(keyField);
    params[3].SetAsString(expression);
    params[4].SetAsBcd(TBcd::FromInt(keyValue));
    proc.ExecProc();
    QString text = params[0].AsString();
    if (KvxDBRoutines::g_IsPostgreSQL && expression.toUpper() == u"VERSIUNE")
        text = VersionText(text);
    return text;
}

} // namespace

QString GetTextFromServer(QString decodeTable, QString keyField, QString displayColumns,
                          qint64 keyValue, const QString &separator, bool upperCaseNames)
{
    const TTimingScope timing(QStringLiteral("GetTextFromServer"));
    if (upperCaseNames) {
        decodeTable = decodeTable.toUpper();
        keyField = keyField.toUpper();
        displayColumns = displayColumns.toUpper();
    }
    TColumnTexts &texts = ServerTextCache()[decodeTable][keyValue];
    if (const auto hit = texts.find(displayColumns); hit != texts.end())
        return hit->second;
    // Inside the caller's transaction the call runs under a savepoint of its own: a failure
    // that is swallowed here must not leave that transaction aborted.
    TSQLConnection *const connection = KvxMent32Global::g_CurrentConnection;
    const bool savepoint = connection && connection->InTransaction();
    bool opened = false;
    try {
        if (savepoint) {
            connection->StartTransaction();
            opened = true;
        }
        const QString text = DecodeOnServer(decodeTable, keyField,
                                            DecodeExpression(displayColumns, separator), keyValue);
        if (opened) {
            opened = false;
            connection->Commit();
        }
        texts[displayColumns] = text;
        return text;
    } catch (const std::exception &) {
        // A display text is a convenience: without it the caller shows nothing, and the next
        // call asks the server again.
        // Only the savepoint made here is ended; a session that ended is left for the caller's
        // next statement to report.
        if (opened) {
            try {
                connection->Rollback();
            } catch (const std::exception &) {
            }
        }
        return QString();
    }
}

void ForgetServerText(const QString &table, qint64 keyValue)
{
    if (!g_ServerTextCache)
        return;
    const auto tableTexts = g_ServerTextCache->find(table.toUpper());
    if (tableTexts == g_ServerTextCache->end())
        return;
    if (const auto keyTexts = tableTexts->second.find(keyValue);
        keyTexts != tableTexts->second.end())
        keyTexts->second.clear();
}

void ClearServerTextCache()
{
    g_ServerTextCache.reset();
}

int CachedServerTexts(const QString &table, qint64 keyValue)
{
    if (!g_ServerTextCache)
        return 0;
    const auto tableTexts = g_ServerTextCache->find(table);
    if (tableTexts == g_ServerTextCache->end())
        return 0;
    const auto keyTexts = tableTexts->second.find(keyValue);
    return keyTexts == tableTexts->second.end() ? 0 : int(keyTexts->second.size());
}

} // namespace KvxDBCtrl32Global
