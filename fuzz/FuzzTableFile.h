#pragma once
// Writes a fuzz input as a table file. Raw bytes rarely carry the right checksum, so a caller
// may have one appended: the loader behind the checksum is then reached too.

#include "platform/db/MemTableStorage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdlib>

inline void WriteFuzzTableFile(const QString &fileName, QByteArray bytes, bool withChecksum)
{
    if (withChecksum) {
        const quint32 crc =
            qToLittleEndian(MemTableStorage::Checksum(bytes.constData(), bytes.size()));
        bytes.append(reinterpret_cast<const char *>(&crc), sizeof crc);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}
