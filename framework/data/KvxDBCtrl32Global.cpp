#include "framework/data/KvxDBCtrl32Global.h"

#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/forms/KvxCustomizers.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "platform/db/DataSet.h"

namespace KvxDBCtrl32Global {

void EnsureEditMode(TDataSet *dataSet)
{
    const TDataSetState state = dataSet->State();
    if (state != dsEdit && state != dsInsert)
        dataSet->Edit();
}

QString ExpandSQLPlaceholders(const QString &sql, bool hasFilter, const QString &filter,
                              TKvxDBDataViewInfo *info)
{
    const TExpandedSQL expanded = ExpandSQLText(sql, hasFilter, filter);
    static const QString noRows = QStringLiteral("WHERE 1=0");
    if (!KvxDBRoutines::g_IsPostgreSQL || !info || !info->ViewFromTemp ||
        expanded.Result.contains(noRows))
        return expanded.Result;

    const QString table = QStringLiteral("TMP_VIEW_") + QString::number(info->Index);
    TKvxSQLConnection *const connection = KvxMent32Global::g_CurrentConnection;
    if (!connection)
        throw EDatabaseError(
            QStringLiteral("A view's temporary table is made on the current connection, "
                           "and there is none"));
    const quint64 session = connection->StandingSession();
    if (!info->TempCreated || info->TempSessionId != session) {
        info->TempCreated = false;
        connection->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        QString base = expanded.Base;
        base.remove(noRows);
        connection->ExecuteDirect(QStringLiteral("CREATE TEMPORARY TABLE ") + table +
                                  QStringLiteral(" ON COMMIT PRESERVE ROWS AS \r") + base);
        info->TempCreated = true;
        info->TempSessionId = session;
    }
    QString result = QStringLiteral("SELECT * FROM ") + table;
    if (!filter.isEmpty())
        result += QStringLiteral(" WHERE ") + filter;
    return result;
}

void ClearNotifyModifTable() {}

void Initialize()
{
    KvxCustomizers::CreateGlobalCustomizersManager();
    KvxDBDataViewInfo::RegisterClasses();
}

void Finalize()
{
    ClearServerTextCache();
    KvxCustomizers::FreeGlobalCustomizersManager();
}

} // namespace KvxDBCtrl32Global
