#pragma once
// The SQL tools' start-up: registers their forms' classes and installs the hooks through which
// the edit and search forms open them (framework/base/KvxHooks.h).

#include <QString>

namespace SQLTools {
void RegisterClasses();
// Puts the hooks' neutral answers back: the forms open no SQL tool any more.
void RemoveHooks();
} // namespace SQLTools

// The text in PostgreSQL through the SQL translator, or unchanged when that fails.
QString ConvertOracleSqlText(const QString &Text);
