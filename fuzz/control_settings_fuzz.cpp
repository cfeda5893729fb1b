// Feeds arbitrary bytes as a control settings file to the settings reader and writer. Half of
// the inputs get a valid checksum appended, so that the table loader and the shape check
// behind it are reached. Opening never raises: an unreadable file is deleted and read as empty.

#include "framework/forms/KvxPersistent.h"
#include "platform/db/MemTableStorage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("settings"));
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        const quint32 crc =
            qToLittleEndian(MemTableStorage::Checksum(bytes.constData(), bytes.size()));
        bytes.append(reinterpret_cast<const char *>(&crc), sizeof crc);
    }
    for (bool writer : {false, true}) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
        file.close();
        QString value;
        if (writer) {
            TKvxXMLControlWriter store;
            store.SetFileName(fileName);
            store.WriteProperty(QStringLiteral("form@grid"), QStringLiteral("width"),
                                QStringLiteral("10"));
        } else {
            TKvxXMLControlReader store;
            store.SetFileName(fileName);
            store.ReadProperty(QStringLiteral("FORM@GRID"), QStringLiteral("WIDTH"), value);
        }
    }
    return 0;
}
