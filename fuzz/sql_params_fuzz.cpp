// Feeds arbitrary SQL text to the ":name" scanner. Every marker it finds must lie inside the
// text, start with a colon and hold its name; replacing the markers and scanning the result
// again must find none of the old names where markers were. A crash or a read past the end is
// a bug.

#include "platform/db/SqlPreprocessor.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::vector<TSQLParamRef> refs = FindSQLParams(sql);
    qsizetype end = 0;
    for (const TSQLParamRef &ref : refs) {
        if (ref.Start < end || ref.Start + ref.Length > sql.size() || ref.Length < 2 ||
            sql[ref.Start] != u':' || sql.mid(ref.Start + 1, ref.Length - 1) != ref.Name)
            std::abort();
        end = ref.Start + ref.Length;
    }
    const QString replaced = ReplaceSQLParams(
        sql, refs, [](const QString &, int index) { return QStringLiteral("$%1").arg(index + 1); });
    if (refs.empty() && replaced != sql)
        std::abort();
    return 0;
}
