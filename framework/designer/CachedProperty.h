#pragma once
// The published property of a name on a class, found once per class and name: the designer's
// replica, capture and replay reach the same few names on hundreds of controls of a few
// classes. The name must be a string literal, as its address is the key.

#include "framework/designer/ControlProps.h"
#include "platform/rtl/PropertyAccess.h"

#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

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

inline const TCachedProperty &CachedProperty(const QMetaObject *meta, const char *name)
{
    using TKey = std::tuple<const QMetaObject *, const char *>;
    // The map keeps its entries in place, so the reference handed out stays valid.
    static std::unordered_map<TKey, TCachedProperty, TAddressKeyHash> cache;
    const TKey key(meta, name);
    auto found = cache.find(key);
    if (found == cache.end()) {
        TCachedProperty entry;
        entry.Property = FindProperty(meta, QString::fromLatin1(name));
        if (entry.Property)
            entry.Access = ControlProps::AccessOf(*entry.Property);
        found = cache.emplace(key, std::move(entry)).first;
    }
    return found->second;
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
