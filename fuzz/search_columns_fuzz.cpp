// Feeds arbitrary text to the reader of a view design file's supplementary columns, as the
// file's SuplimCols and SuplimColsDisplay texts (split at the first NUL byte). Every column has
// a trimmed alias holding no " as " of its own, a trimmed caption, and there are never more
// columns than items. Anything else, or a crash, is a bug.

#include "framework/grid/KvxSearchColumns.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype cut = bytes.indexOf('\0');
    const QString cols = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString display = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));
    const auto columns = KvxSearchColumns::ParseSuplimColumns(cols, display);
    const qsizetype items = cols.count(QStringLiteral("/*lc*/,")) + 1;
    if (qsizetype(columns.size()) > items)
        std::abort();
    for (const auto &column : columns) {
        if (column.Alias.isEmpty() || column.Alias != column.Alias.trimmed() ||
            column.Alias.contains(QStringLiteral(" as ")) ||
            column.Caption != column.Caption.trimmed())
            std::abort();
        if (KvxSearchColumns::ColumnTitle(column.Caption).size() != column.Caption.size())
            std::abort();
    }
    return 0;
}
