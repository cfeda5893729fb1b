/*
 * Keeps one process-wide list of conversion function pairs, each filed under a type name, and
 * answers lookups by trying the pairs of that type until one succeeds. Registering and
 * unregistering edit the list under its mutex; a lookup holds the mutex only while copying the
 * matching entries, then calls them unlocked. The two table searches touch no shared state, so
 * mapping functions can call them freely.
 */
#include "platform/rtl/IdentRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <vector>

namespace {

struct TMapping
{
    QString TypeName;
    TIdentToInt IdentToInt;
    TIntToIdent IntToIdent;
};

struct TMappings
{
    QMutex Lock;
    std::vector<TMapping> List; // in registration order
};

TMappings &Mappings()
{
    // Built on the first call, so registering from another file's static initializer works
    // whatever the initialization order.
    static TMappings mappings;
    return mappings;
}

// The mappings of one type, latest first. Taken as a copy so that a mapping function may
// itself look names up without holding the lock.
std::vector<TMapping> MappingsOf(const QString &typeName)
{
    TMappings &mappings = Mappings();
    const QMutexLocker locker(&mappings.Lock);
    std::vector<TMapping> found;
    for (auto it = mappings.List.rbegin(); it != mappings.List.rend(); ++it) {
        if (it->TypeName.compare(typeName, Qt::CaseInsensitive) == 0)
            found.push_back(*it);
    }
    return found;
}

} // namespace

bool IdentToIntFromMap(const QString &ident, int &value, std::span<const TIdentMapEntry> map)
{
    for (const TIdentMapEntry &entry : map) {
        if (ident.compare(QLatin1StringView(entry.Name), Qt::CaseInsensitive) == 0) {
            value = entry.Value;
            return true;
        }
    }
    return false;
}

bool IntToIdentFromMap(int value, QString &ident, std::span<const TIdentMapEntry> map)
{
    for (const TIdentMapEntry &entry : map) {
        if (entry.Value == value) {
            ident = QString::fromLatin1(entry.Name);
            return true;
        }
    }
    return false;
}

void RegisterIntegerConsts(const QString &typeName, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    TMappings &mappings = Mappings();
    const QMutexLocker locker(&mappings.Lock);
    // Duplicates are not merged: a pair registered twice needs two unregistrations.
    mappings.List.push_back({typeName, identToInt, intToIdent});
}

void UnregisterIntegerConsts(const QString &typeName, TIdentToInt identToInt,
                             TIntToIdent intToIdent)
{
    TMappings &mappings = Mappings();
    const QMutexLocker locker(&mappings.Lock);
    for (auto it = mappings.List.rbegin(); it != mappings.List.rend(); ++it) {
        if (it->TypeName.compare(typeName, Qt::CaseInsensitive) == 0 &&
            it->IdentToInt == identToInt && it->IntToIdent == intToIdent) {
            // A reverse iterator's base() is one element further on, hence the step: for a match
            // at index 1 of 3, it.base() is index 2 and std::next(it).base() is index 1.
            mappings.List.erase(std::next(it).base());
            return;
        }
    }
}

bool FindIdentToInt(const QString &typeName, const QString &ident, int &value)
{
    for (const TMapping &mapping : MappingsOf(typeName)) {
        // A null function is skipped, so a pair may convert in one direction only.
        if (mapping.IdentToInt && mapping.IdentToInt(ident, value))
            return true;
    }
    return false;
}

bool FindIntToIdent(const QString &typeName, int value, QString &ident)
{
    for (const TMapping &mapping : MappingsOf(typeName)) {
        if (mapping.IntToIdent && mapping.IntToIdent(value, ident))
            return true;
    }
    return false;
}
