/*
 * Passes text and picture requests straight to Qt's application clipboard and keeps no copy, so a
 * read sees what other programs have put there. It needs a running QGuiApplication.
 */
#include "platform/toolkit/Clipbrd.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

QString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString &value)
{
    QGuiApplication::clipboard()->setText(value);
}

bool TClipboard::HasText() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A clipboard without data can give a null pointer, which counts as holding no text.
    return data && data->hasText();
}

QImage TClipboard::AsImage() const
{
    return QGuiApplication::clipboard()->image();
}

void TClipboard::SetAsImage(const QImage &value)
{
    QGuiApplication::clipboard()->setImage(value);
}

bool TClipboard::HasImage() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

void TClipboard::Clear()
{
    QGuiApplication::clipboard()->clear();
}

TClipboard *Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

void MessageBeep(unsigned type)
{
    Q_UNUSED(type);
    QApplication::beep();
}
