/*
 * Orders two field values by the type of their field and not by the type each variant happens to
 * hold, so that an int and a qlonglong in one integer field compare correctly.
 */
#include "platform/db/ValueCompare.h"

#include "platform/db/Bcd.h"

bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo;
}

int CompareFieldValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive)
{
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: {
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString *const textA = StoredText(a);
        // Both texts are read in place when both are QStrings; otherwise both are converted. The
        // order is by character code, not by locale.
        const QString *const textB = StoredText(b);
        const int result = textA && textB ? QString::compare(*textA, *textB, cs)
                                          : QString::compare(a.toString(), b.toString(), cs);
        // QString::compare may answer any integer, so only its sign is kept.
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
        return Sign(StoredInteger(a), StoredInteger(b));
    case ftBoolean:
        return Sign(a.toBool(), b.toBool());
    case ftBCD:
    case ftFMTBcd:
        return CompareBcd(a.value<TBcd>(), b.value<TBcd>());
    case ftBlob:
        return Sign(a.toByteArray(), b.toByteArray());
    // Floats, dates and times are compared as doubles.
    default:
        return Sign(StoredDouble(a), StoredDouble(b));
    }
}
