#include "platform/db/ValueCompare.h"

#include "platform/db/Bcd.h"

namespace {

template<typename T>
int Sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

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
        const int result = QString::compare(
            a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
        return Sign(a.toLongLong(), b.toLongLong());
    case ftBoolean:
        return Sign(a.toBool(), b.toBool());
    case ftBCD:
    case ftFMTBcd:
        return CompareBcd(a.value<TBcd>(), b.value<TBcd>());
    case ftBlob:
        return Sign(a.toByteArray(), b.toByteArray());
    default:
        return Sign(a.toDouble(), b.toDouble());
    }
}
