#pragma once
// The published property of a name on a class, found once per class and name: the designer's
// replica, capture and replay reach the same few names on hundreds of controls of a few
// classes. The name must be a string literal, as its address is the key.

#include "platform/rtl/PropertyAccess.h"

#include <QHash>
#include <QPair>

inline std::optional<QMetaProperty> CachedProperty(const QMetaObject *meta, const char *name)
{
    static QHash<QPair<const QMetaObject *, const char *>, std::optional<QMetaProperty>> cache;
    // A field is read and then written: the second look-up is the last one again.
    static QPair<const QMetaObject *, const char *> lastKey;
    static std::optional<QMetaProperty> lastProperty;
    const QPair<const QMetaObject *, const char *> key(meta, name);
    if (key == lastKey)
        return lastProperty;
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, FindProperty(meta, QString::fromLatin1(name)));
    lastKey = key;
    lastProperty = *found;
    return lastProperty;
}
