#pragma once
// The sentences with which the picture readers refuse a picture. The user reads them as they
// stand (the picture viewer puts them in its panel), so they are Romanian, like the rest of the
// interface: which picture, that it was not loaded, and why.

#include <QSize>
#include <QString>
#include <QtGlobal>

class QFile;
class QImageReader;

// "Imaginea <what> nu a fost incarcata: <reason>"; what names the picture (its file, its kind,
// "din memorie"), and may be empty.
QString PictureNotLoaded(const QString &what, const QString &reason);
// Raises EInOutError with that sentence.
[[noreturn]] void RefusePicture(const QString &what, const QString &reason);

// The start of a reason that names the size a picture declares: "declara W x H pixeli".
QString DeclaredPixels(qint64 width, qint64 height);
// Why a file was not opened, from what the file system tells of it.
QString FileOpenProblem(const QFile &file);
// Why the reader read no picture, by its error; a picture whose declared size (as the reader
// told it before reading) is beyond the allocation limit is named by that size, not as damaged.
QString ReaderProblem(const QImageReader &reader, QSize declared = {});
