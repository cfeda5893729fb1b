#pragma once
// Registry: a tree of keys (paths of names separated by "\", letter case ignored) under a few
// predefined roots, each key holding named values of three types: string, expandable string
// (kept as written, not expanded) and 32-bit integer. The keys of services
// ("SYSTEM\CurrentControlSet\Services\<name>" under the local machine) belong to the service
// manager: they exist exactly while the service does, and "ImagePath" is what it starts.

#include "platform/system/Handles.h"

#include <QString>

namespace Sys {

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

constexpr unsigned KEY_QUERY_VALUE = 0x0001;
constexpr unsigned KEY_SET_VALUE = 0x0002;
constexpr unsigned KEY_READ = 0x20019;
constexpr unsigned KEY_WRITE = 0x20006;
constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

constexpr unsigned REG_SZ = 1;
constexpr unsigned REG_EXPAND_SZ = 2;
constexpr unsigned REG_DWORD = 4;

// Opens an existing key below a root or an open key; fails with 2 when it does not exist.
bool RegOpenKeyEx(HKEY parent, const QString &subKey, unsigned access, HKEY &result);
// Opens the key, creating it and the keys above it when missing.
bool RegCreateKeyEx(HKEY parent, const QString &subKey, unsigned access, HKEY &result);
bool RegCloseKey(HKEY key);

bool RegSetStringValue(HKEY key, const QString &name, const QString &value);
bool RegSetExpandStringValue(HKEY key, const QString &name, const QString &value);
bool RegSetIntegerValue(HKEY key, const QString &name, qint32 value);

// Reads a string or expandable string; fails with 2 when the value is missing and with 1804
// when it is an integer. `type` receives REG_SZ or REG_EXPAND_SZ when given.
bool RegQueryStringValue(HKEY key, const QString &name, QString &value, unsigned *type = nullptr);
bool RegQueryIntegerValue(HKEY key, const QString &name, qint32 &value);

} // namespace Sys
