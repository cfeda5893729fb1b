#pragma once
// Ordering of stored field values, shared by searches, indexes, ranges and filters.

#include "platform/db/DBTypes.h"

// Compares two non-null values of a field of `type`; -1, 0 or 1.
int CompareFieldValues(const QVariant &a, const QVariant &b, TFieldType type,
                       bool caseInsensitive = false);

bool IsStringType(TFieldType type);

// -1, 0 or 1 as a orders before, with or after b by the type's own <.
template<typename T>
int Sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The text a value holds when it holds a QString, read in place; nullptr for any other type.
// Searches and sorts compare millions of stored texts: a QVariant::toString copy for each
// one costs more than the comparison itself.
inline const QString *StoredText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? static_cast<const QString *>(value.constData())
                                                : nullptr;
}

// Integer fields store int or qlonglong, the others double: read those in place, converting
// only values of another type.
inline qint64 StoredInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(value.constData());
    default:
        return value.toLongLong();
    }
}

inline double StoredDouble(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? *static_cast<const double *>(value.constData())
                                               : value.toDouble();
}
