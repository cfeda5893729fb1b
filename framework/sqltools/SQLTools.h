#pragma once
// The SQL tools' start-up: registers their forms' classes. The edit and search forms open them
// through base's hooks (ShowSQLOnGrid, ShowViewColumnsDesigner).

#include <QString>

namespace SQLTools {
void RegisterClasses();
} // namespace SQLTools

// The text in PostgreSQL through the SQL translator, or unchanged when that fails.
QString ConvertOracleSqlText(const QString &Text);
