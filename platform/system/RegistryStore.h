#pragma once
// The registry's tables in the system database (internal), for the registry calls and for the
// service manager, which keeps a service's key in the same transaction as the service.

#include <QString>

namespace Sys {

class TSystemDb;

// The stored path of a service's key: "HKLM\SYSTEM\CurrentControlSet\Services\<name>".
QString ServiceKeyPath(const QString &serviceName);

bool KeyExists(TSystemDb &db, const QString &path);
// Creates the key and every key above it.
bool CreateKeyPath(TSystemDb &db, const QString &path);
// Removes the key, its values and every key below it.
bool DeleteKeyTree(TSystemDb &db, const QString &path);
bool StoreValue(TSystemDb &db, const QString &path, const QString &name, unsigned type,
                const QString &data);
// False with error 2 when the value is missing.
bool FetchValue(TSystemDb &db, const QString &path, const QString &name, unsigned &type,
                QString &data);

} // namespace Sys
