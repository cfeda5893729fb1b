#pragma once
// The published property of a name on a class, found once per class and name: the designer's
// replica, capture and replay reach the same few names on hundreds of controls of a few
// classes. The name must be a string literal, as its address is the key.

#include "platform/rtl/PropertyAccess.h"

#include <functional>
#include <unordered_map>
#include <utility>

inline const std::optional<QMetaProperty> &CachedProperty(const QMetaObject *meta, const char *name)
{
    using TKey = std::pair<const QMetaObject *, const char *>;
    struct TKeyHash
    {
        size_t operator()(const TKey &key) const
        {
            return std::hash<const void *>()(key.first) * 31 ^
                   std::hash<const void *>()(key.second);
        }
    };
    // The map keeps its entries in place, so the reference handed out stays valid.
    static std::unordered_map<TKey, std::optional<QMetaProperty>, TKeyHash> cache;
    const TKey key(meta, name);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, FindProperty(meta, QString::fromLatin1(name))).first;
    return found->second;
}
