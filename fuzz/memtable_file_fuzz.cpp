// Feeds arbitrary bytes to the memory table file loader. Half of the inputs are taken as
// they come (the checksum stops almost all of them); the other half get a valid checksum
// appended, so that the parser behind it is explored as well. A load either succeeds or
// raises EDatabaseError; anything else is a bug.

#include "FuzzTableFile.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes = FuzzTableBytes(data, size);
    TMemTable table(nullptr);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        table.LoadFromStream(buffer);
        for (table.First(); !table.Eof(); table.Next()) {
            for (int i = 0; i < table.Fields().Count(); ++i)
                (void)table.Fields()[i]->DisplayText();
        }
    } catch (const EDatabaseError &) {
    }
    return 0;
}
