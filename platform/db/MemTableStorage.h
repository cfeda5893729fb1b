#pragma once
// Encoding and decoding of memory table files (docs/formats/memtable.md).

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Files.h"

#include <QByteArray>
#include <memory>
#include <optional>

// A table's structure and rows, apart from any dataset: what a file holds and what a whole-data
// copy carries.
struct TDataPacket
{
    struct Row
    {
        TRowValues Values;
        TUpdateStatus Status = usUnmodified;
        std::optional<TRowValues> Original;
    };
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;
    bool HasChangeLog = false;
    std::vector<Row> Rows;
};

namespace MemTableStorage {

// A row to encode, by reference into its owner.
struct TRowRef
{
    const TRowValues *Values;
    TUpdateStatus Status;
    const TRowValues *Original;
};

// Encodes a whole file, handing it to `write` in blocks.
void Encode(const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs,
            const std::vector<TRowRef> &rows, bool withChangeLog, const TByteSink &write);
// Decodes a whole file; raises EDatabaseError with the reason (without the file's name).
std::unique_ptr<TDataPacket> Decode(const QByteArray &bytes);
// Decodes without checking the checksum (for the fuzzer, which cannot forge one).
std::unique_ptr<TDataPacket> DecodeUnchecked(const QByteArray &bytes);
quint32 Checksum(const char *data, qsizetype size);
// The checksum of earlier bytes continued over `data`.
quint32 UpdateChecksum(quint32 checksum, const char *data, qsizetype size);

} // namespace MemTableStorage
