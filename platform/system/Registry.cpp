/*
 * Keeps a tree of keys and their values in two database tables, reg_keys and reg_values; a key is
 * a row with its full path, and a value's data is text whatever its type. Opening a key turns a
 * parent and a subpath into a stored path behind a handle; setting and querying go from the handle
 * back to that path, each in a transaction of its own. The functions that take a TSystemDb work on
 * paths and leave the commit to their caller, so several can succeed or fail together. An open
 * handle does not keep its key alive, so reads and writes check for it first.
 */
#include "platform/system/Registry.h"

#include "platform/system/HandleTable.h"
#include "platform/system/RegistryStore.h"
#include "platform/system/SystemDatabase.h"

#include <QStringList>

namespace Sys {

namespace {

const QChar kSeparator = QLatin1Char('\\');

// Holds a path rather than a database row, so a key deleted and created again under the same path
// is reachable through the old handle.
class TKeyObject : public THandleObject
{
public:
    TKeyObject(QString path, unsigned access)
        : Path(std::move(path))
        , Access(access)
    {}
    const QString Path;
    const unsigned Access;
};

// An empty result means that the value is no predefined root; JoinPath then looks it up as an open
// key.
QString RootPath(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKCR");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKCU");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKLM");
    default:
        return {};
    }
}

// The stored path of parent + subKey, empty parts dropped; empty with error 6 for a bad parent.
QString JoinPath(HKEY parent, const QString &subKey)
{
    QString base = RootPath(parent);
    if (base.isEmpty()) {
        const auto key = LookupHandle<TKeyObject>(parent);
        if (!key)
            return {};
        base = key->Path;
    }
    QStringList parts{base};
    // HKEY_LOCAL_MACHINE with "\SOFTWARE\\App\" gives "HKLM\SOFTWARE\App"; an empty subKey gives
    // the parent's own path.
    parts += subKey.split(kSeparator, Qt::SkipEmptyParts);
    return parts.join(kSeparator);
}

bool OpenKey(HKEY parent, const QString &subKey, unsigned access, bool create, HKEY &result)
{
    result = 0;
    const QString path = JoinPath(parent, subKey);
    if (path.isEmpty())
        return false;
    TSystemDb db(create ? TSystemDb::TMode::Write : TSystemDb::TMode::Read);
    if (!db.Ok())
        return false;
    // The commit comes before the handle is registered, so no handle is given out for a key whose
    // creation was rolled back.
    if (create) {
        if (!CreateKeyPath(db, path) || !db.Commit())
            return false;
    } else if (!KeyExists(db, path)) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    result = RegisterHandle(std::make_shared<TKeyObject>(path, access));
    return true;
}

std::shared_ptr<TKeyObject> KeyWithAccess(HKEY key, unsigned needed)
{
    auto object = LookupHandle<TKeyObject>(key);
    // Every needed bit must be present: KEY_READ (0x20019) contains KEY_QUERY_VALUE (0x0001) but
    // not KEY_SET_VALUE (0x0002), so a key opened with it can be read but not set.
    if (object && (object->Access & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

bool SetValue(HKEY key, const QString &name, unsigned type, const QString &data)
{
    const auto object = KeyWithAccess(key, KEY_SET_VALUE);
    if (!object)
        return false;
    TSystemDb db;
    if (!db.Ok())
        return false;
    // The key may have gone since it was opened (its service was deleted).
    if (!KeyExists(db, object->Path))
        return Fail(ERROR_KEY_DELETED);
    return StoreValue(db, object->Path, name, type, data) && db.Commit();
}

bool QueryValue(HKEY key, const QString &name, unsigned &type, QString &data)
{
    const auto object = KeyWithAccess(key, KEY_QUERY_VALUE);
    if (!object)
        return false;
    TSystemDb db(TSystemDb::TMode::Read);
    if (!db.Ok())
        return false;
    // Tells a vanished key apart from a missing value, which FetchValue reports as
    // ERROR_FILE_NOT_FOUND.
    if (!KeyExists(db, object->Path))
        return Fail(ERROR_KEY_DELETED);
    return FetchValue(db, object->Path, name, type, data);
}

} // namespace

QString ServiceKeyPath(const QString &serviceName)
{
    // Must match what JoinPath builds below HKEY_LOCAL_MACHINE, so that registry calls and the
    // service manager reach the same rows.
    return QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Services\\") + serviceName;
}

bool KeyExists(TSystemDb &db, const QString &path)
{
    TSqlStatement query(db, "SELECT 1 FROM reg_keys WHERE path = ?1");
    return query.Bind(1, path).Next();
}

bool CreateKeyPath(TSystemDb &db, const QString &path)
{
    const QStringList parts = path.split(kSeparator);
    // Starts at two parts because the root alone gets no row: "HKLM\A\B" inserts "HKLM\A", then
    // "HKLM\A\B".
    for (qsizetype count = 2; count <= parts.size(); ++count) {
        TSqlStatement insert(db, "INSERT OR IGNORE INTO reg_keys(path) VALUES(?1)");
        if (!insert.Bind(1, parts.mid(0, count).join(kSeparator)).Exec())
            return false;
    }
    return true;
}

bool DeleteKeyTree(TSystemDb &db, const QString &path)
{
    // LIKE would treat "_" in service names as a wildcard: compare the prefix instead.
    const QString below = path + kSeparator;
    // The prefix ends in a separator, so deleting "a_b" also takes "a_b\c" but leaves its sibling
    // "a_bc".
    TSqlStatement values(db, "DELETE FROM reg_values WHERE key = ?1 COLLATE NOCASE OR "
                             "substr(key, 1, length(?2)) = ?2 COLLATE NOCASE");
    TSqlStatement keys(db, "DELETE FROM reg_keys WHERE path = ?1 COLLATE NOCASE OR "
                           "substr(path, 1, length(?2)) = ?2 COLLATE NOCASE");
    return values.Bind(1, path).Bind(2, below).Exec() && keys.Bind(1, path).Bind(2, below).Exec();
}

// Replaces both type and data of an existing value. It does not check that the key exists;
// SetValue does so beforehand, and CreateService creates the key first.
bool StoreValue(TSystemDb &db, const QString &path, const QString &name, unsigned type,
                const QString &data)
{
    TSqlStatement upsert(db, "INSERT INTO reg_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                             "ON CONFLICT(key, name) DO UPDATE SET type = ?3, data = ?4");
    return upsert.Bind(1, path).Bind(2, name).Bind(3, std::int64_t(type)).Bind(4, data).Exec();
}

bool FetchValue(TSystemDb &db, const QString &path, const QString &name, unsigned &type,
                QString &data)
{
    TSqlStatement query(db, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
    // Next is false both for no row and for a failed query, so Failed decides which error the
    // caller sees.
    if (!query.Bind(1, path).Bind(2, name).Next())
        return Fail(query.Failed() ? ERROR_DATABASE_FAILURE : ERROR_FILE_NOT_FOUND);
    type = unsigned(query.Int(0));
    data = query.Text(1);
    return true;
}

bool RegOpenKeyEx(HKEY parent, const QString &subKey, unsigned access, HKEY &result)
{
    return OpenKey(parent, subKey, access, false, result);
}

bool RegCreateKeyEx(HKEY parent, const QString &subKey, unsigned access, HKEY &result)
{
    return OpenKey(parent, subKey, access, true, result);
}

bool RegCloseKey(HKEY key)
{
    return CloseHandleOf<TKeyObject>(key);
}

bool RegSetStringValue(HKEY key, const QString &name, const QString &value)
{
    return SetValue(key, name, REG_SZ, value);
}

bool RegSetExpandStringValue(HKEY key, const QString &name, const QString &value)
{
    return SetValue(key, name, REG_EXPAND_SZ, value);
}

bool RegSetIntegerValue(HKEY key, const QString &name, qint32 value)
{
    // Stored as decimal text, -1 as "-1", which RegQueryIntegerValue parses back.
    return SetValue(key, name, REG_DWORD, QString::number(value));
}

bool RegQueryStringValue(HKEY key, const QString &name, QString &value, unsigned *type)
{
    unsigned storedType = 0;
    QString data;
    if (!QueryValue(key, name, storedType, data))
        return false;
    // Checked before the outputs are written, so a value of the wrong type leaves the caller's
    // variables unchanged.
    if (storedType != REG_SZ && storedType != REG_EXPAND_SZ)
        return Fail(ERROR_INVALID_DATATYPE);
    value = data;
    if (type)
        *type = storedType;
    return true;
}

bool RegQueryIntegerValue(HKEY key, const QString &name, qint32 &value)
{
    unsigned storedType = 0;
    QString data;
    if (!QueryValue(key, name, storedType, data))
        return false;
    if (storedType != REG_DWORD)
        return Fail(ERROR_INVALID_DATATYPE);
    value = data.toInt();
    return true;
}

} // namespace Sys
