#pragma once
// Ordering of stored field values, shared by searches, indexes, ranges and filters.

#include "platform/db/DBTypes.h"

// Compares two non-null values of a field of `type`; -1, 0 or 1.
int CompareFieldValues(const QVariant &a, const QVariant &b, TFieldType type,
                       bool caseInsensitive = false);

bool IsStringType(TFieldType type);
