#pragma once
// Writes a fuzz input as a table file. Raw bytes rarely carry the right checksum, so a caller
// may have one appended: the loader behind the checksum is then reached too.

#include "platform/db/MemTableStorage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <utility>

// bytes with their checksum appended when withChecksum.
inline QByteArray FuzzTableBytes(QByteArray bytes, bool withChecksum)
{
    if (withChecksum) {
        const quint32 crc =
            qToLittleEndian(MemTableStorage::Checksum(bytes.constData(), bytes.size()));
        bytes.append(reinterpret_cast<const char *>(&crc), sizeof crc);
    }
    return bytes;
}

// A fuzz input as table bytes: bit 0 of its first byte asks for the checksum, the rest is the
// file. Empty for an empty input.
inline QByteArray FuzzTableBytes(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    return FuzzTableBytes(
        QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1)),
        (data[0] & 1) != 0);
}

inline void WriteFuzzTableFile(const QString &fileName, QByteArray bytes, bool withChecksum)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(FuzzTableBytes(std::move(bytes), withChecksum));
}
