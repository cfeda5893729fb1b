// Feeds raw bytes to the design-file loader. Half of the inputs get a valid checksum appended,
// so that the memory-table parser and the layout check behind it are explored. A load either
// succeeds with a design table or raises EDatabaseError and leaves an empty design; anything
// else is a bug. LoadDesignBytes is the entry a structure-aware mode feeds as well.

#include "FuzzTableFile.h"
#include "framework/data/DesignFiles.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = FuzzTableBytes(data, size);
    TMemTable table(nullptr);
    try {
        LoadDesignBytes(table, bytes);
    } catch (const EDatabaseError &) {
        if (!HasDesignLayout(table) || !table.IsEmpty())
            std::abort();
        return 0;
    }
    if (!HasDesignLayout(table) || table.IndexName() != QLatin1String("TreeTip"))
        std::abort();
    for (table.First(); !table.Eof(); table.Next()) {
        (void)DesignKindClass(table.Fields().Fields(dfTip)->AsInteger());
        (void)DesignSplitLines(table.Fields().Fields(dfItems)->AsString());
        for (int i = 0; i < table.Fields().Count(); ++i)
            (void)table.Fields()[i]->DisplayText();
    }
    (void)LocateDesignRecord(table, QStringLiteral("Panel1"), 1);
    return 0;
}
