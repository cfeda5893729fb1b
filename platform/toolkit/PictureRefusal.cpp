#include "platform/toolkit/PictureRefusal.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

QString PictureNotLoaded(const QString &what, const QString &reason)
{
    const QString picture =
        what.isEmpty() ? QStringLiteral("Imaginea") : QStringLiteral("Imaginea ") + what;
    return picture + QStringLiteral(" nu a fost incarcata: ") + reason;
}

void RefusePicture(const QString &what, const QString &reason)
{
    throw EInOutError(PictureNotLoaded(what, reason));
}

QString DeclaredPixels(qint64 width, qint64 height)
{
    return QStringLiteral("declara %1 x %2 pixeli").arg(width).arg(height);
}

QString FileOpenProblem(const QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("fisierul nu exista");
    if (info.isDir())
        return QStringLiteral("este un director, nu un fisier");
    if (!info.isReadable())
        return QStringLiteral("fisierul nu poate fi citit (acces interzis)");
    return QStringLiteral("fisierul nu poate fi deschis");
}

QString ReaderProblem(const QImageReader &reader, QSize declared)
{
    switch (reader.error()) {
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("formatul ei este necunoscut");
    case QImageReader::FileNotFoundError:
        return QStringLiteral("fisierul nu exista");
    case QImageReader::DeviceError:
        return QStringLiteral("fisierul nu poate fi citit");
    default:
        break;
    }
    // Qt's readers refuse a picture beyond the allocation limit as they refuse damaged data;
    // the size tells the two apart (decoded at 32 bits a pixel, their widest form).
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const qint64 bytes = qint64(declared.width()) * declared.height() * 4;
    if (reader.error() == QImageReader::InvalidDataError && declared.isValid() && limit > 0 &&
        bytes > limit)
        return DeclaredPixels(declared.width(), declared.height()) +
               QStringLiteral(", mai mult decat poate fi decodat deodata (%1 MB decodata, cel "
                              "mult %2 MB)")
                   .arg(bytes >> 20)
                   .arg(limit >> 20);
    // A header or data the reader could not make sense of.
    return QStringLiteral("datele ei sunt deteriorate");
}
