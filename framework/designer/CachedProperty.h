#pragma once
// The published property of a name on a class, found once per class and name: the designer's
// replica, capture and replay reach the same few names on hundreds of controls of a few
// classes. The name must be a string literal, as its address is the key.

#include "framework/designer/ControlProps.h"
#include "platform/rtl/PropertyAccess.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// Hashes a key made of addresses (classes, a name literal's address), for the designer's caches.
struct TAddressKeyHash
{
    template<class... TParts>
    size_t operator()(const std::tuple<TParts...> &key) const
    {
        size_t hash = 0;
        std::apply(
            [&hash](const auto *...part) {
                ((hash = hash * 31 ^ std::hash<const void *>()(part)), ...);
            },
            key);
        return hash;
    }
};

// A published property found on a class, with TControl's own getter and setter for it where it
// is one of TControl's own.
struct TCachedProperty
{
    std::optional<QMetaProperty> Property;
    const ControlProps::TAccess *Access = nullptr;

    explicit operator bool() const { return Property.has_value(); }
    bool has_value() const { return Property.has_value(); }
    const QMetaProperty &operator*() const { return *Property; }
    const QMetaProperty *operator->() const { return &*Property; }
};

// The properties of one class found so far, by the address of their name: a class is asked for
// a dozen names or so, so a look through them beats hashing the pair of class and name.
class TClassPropertyCache
{
public:
    explicit TClassPropertyCache(const QMetaObject *meta)
        : FMeta(meta)
    {}
    const TCachedProperty &Find(const char *name)
    {
        // Every control of a class is asked for the same names in the same order: the entry
        // after the one found last is tried first.
        if (FNext < FEntries.size() && FEntries[FNext].first == name)
            return *FEntries[FNext++].second;
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i].first == name) {
                FNext = i + 1;
                return *FEntries[i].second;
            }
        auto entry = std::make_unique<TCachedProperty>();
        entry->Property = FindProperty(FMeta, QString::fromLatin1(name));
        if (entry->Property)
            entry->Access = ControlProps::AccessOf(*entry->Property);
        FEntries.emplace_back(name, std::move(entry));
        FNext = FEntries.size();
        return *FEntries.back().second;
    }

private:
    const QMetaObject *FMeta;
    // The entries stay in place, so a reference handed out stays valid.
    std::vector<std::pair<const char *, std::unique_ptr<TCachedProperty>>> FEntries;
    size_t FNext = 0;
};

// The properties found so far on one class; a caller asking one object for several names finds
// its class once.
inline TClassPropertyCache &ClassProperties(const QMetaObject *meta)
{
    // The class asked last is most often asked again: one control's names come one after
    // another.
    static std::unordered_map<const QMetaObject *, std::unique_ptr<TClassPropertyCache>> classes;
    static const QMetaObject *lastMeta = nullptr;
    static TClassPropertyCache *lastClass = nullptr;
    if (meta != lastMeta) {
        std::unique_ptr<TClassPropertyCache> &cache = classes[meta];
        if (!cache)
            cache = std::make_unique<TClassPropertyCache>(meta);
        lastMeta = meta;
        lastClass = cache.get();
    }
    return *lastClass;
}

inline const TCachedProperty &CachedProperty(const QMetaObject *meta, const char *name)
{
    return ClassProperties(meta).Find(name);
}

// Read and written as ControlProps.h's ReadProperty and WriteProperty, with the access found.
inline QVariant ReadProperty(QObject *object, const TCachedProperty &property)
{
    return ReadProperty(object, *property, property.Access);
}

inline bool WriteProperty(QObject *object, const TCachedProperty &property, const QVariant &value)
{
    return WriteProperty(object, *property, value, property.Access);
}
