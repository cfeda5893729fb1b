#pragma once
// Encoding and decoding of memory table files (docs/formats/memtable.md).

#include "platform/db/FieldDefs.h"
#include "platform/db/PackedRow.h"
#include "platform/rtl/Files.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <memory>
#include <optional>
#include <span>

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

// A row to encode: packed values (TRowLayout of the field definitions) owned elsewhere.
struct TRowRef
{
    const char *Values;
    TUpdateStatus Status;
    const char *Original; // the values before the first logged change; none: same as Values
};

// What a file holds apart from its rows.
struct TStructure
{
    TFieldDefs FieldDefs;
    TIndexDefs IndexDefs;
    bool HasChangeLog = false;
    quint64 RowCount = 0;
};

// Receives the structure once the rows are known to fit the file, then every row packed by
// the layout of the file's field types (`original` for a modified row of a change log). Most
// rows are decoded straight into the room the receiver offers, where they stay; the others
// (a row running past the read block or the room, a text to repair) come packed elsewhere.
class TRowReceiver
{
public:
    virtual ~TRowReceiver() = default;
    virtual void Begin(const TStructure &structure) = 0;
    // Where the next row may be decoded in place, up to its end; empty when there is none.
    virtual std::span<char> Room() = 0;
    // The next row was decoded into the first `size` bytes of Room().
    virtual void RowInRoom(quint32 size, TUpdateStatus status,
                           const std::vector<char> *original) = 0;
    virtual void Row(TUpdateStatus status, const std::vector<char> &values,
                     const std::vector<char> *original) = 0;
};

// Hands each of the rows to encode to the visitor given, in the order they are written.
using TRowVisitor = std::function<void(const TRowRef &)>;
using TRowSource = std::function<void(const TRowVisitor &)>;
// Encodes a whole file of `rowCount` rows, handing it to `write` in blocks.
void Encode(const TFieldDefs &fieldDefs, const TIndexDefs &indexDefs, const TRowLayout &layout,
            quint64 rowCount, const TRowSource &rows, bool withChangeLog, const TByteSink &write);
// Decodes a whole file from the device's position to its end, reading it block by block (a
// device that is not sequential, so that its size is known); raises EDatabaseError with the
// reason (without the file's name). The receiver may have been handed rows when it raises.
void Decode(QIODevice &device, TRowReceiver &receiver);
std::vector<TFieldType> FieldTypes(const TFieldDefs &fieldDefs);
quint32 Checksum(const char *data, qsizetype size);
// The checksum of earlier bytes continued over `data`.
quint32 UpdateChecksum(quint32 checksum, const char *data, qsizetype size);

} // namespace MemTableStorage
