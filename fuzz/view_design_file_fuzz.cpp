// Feeds arbitrary bytes to the designer's reading of a view design file: the decoding of the
// bytes, the cutting of the sections and both decoders, each on the raw text too, and a write
// and read of what was found. Every row comes out trimmed and every filter on one line; a
// crash, a hang or a broken rule is a bug.

#include "framework/data/ViewDesignFile.h"

#include <cstdint>
#include <cstdlib>

using namespace ViewDesignFile;

namespace {

void CheckTrimmed(const QString &s, bool oneLine)
{
    if (!s.isEmpty() && (s.front().unicode() <= 32 || s.back().unicode() <= 32))
        std::abort();
    if (oneLine && (s.contains(u'\r') || s.contains(u'\n')))
        std::abort();
}

void Check(const TViewDesign &design)
{
    for (const TDesignColumn &column : design.Columns) {
        CheckTrimmed(column.Expression, false);
        CheckTrimmed(column.Alias, false);
        CheckTrimmed(column.Display, false);
    }
    for (const TDesignJoin &join : design.Joins) {
        CheckTrimmed(join.Alias, false);
        CheckTrimmed(join.TableName, false);
        CheckTrimmed(join.JoinCond, false);
        CheckTrimmed(join.SQL, false);
    }
    for (const QString &filter : design.Filters)
        CheckTrimmed(filter, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = DecodeDesignFile(bytes);
    TViewDesign design;
    readDesignText(text, design);
    Check(design);

    TViewDesign raw;
    decodeGeneratedSQLJoins(text, raw.Joins);
    decodeSuplimCols(text, text, raw.Columns);
    Check(raw);

    // What was read writes and reads again (a text holding the markers themselves may split
    // into more rows: the format has no escape).
    TViewDesign again;
    readDesignText(DecodeDesignFile(EncodeDesignFile(design)), again);
    Check(again);
    return 0;
}
