#pragma once
// The clipboard's text and pictures, and the system beep.

#include <QImage>
#include <QString>

class TClipboard
{
public:
    QString AsText() const;
    void SetAsText(const QString &value);
    bool HasText() const;
    QImage AsImage() const;
    void SetAsImage(const QImage &value);
    bool HasImage() const;
    void Clear();
};

// The application's clipboard (Clipboard()->AsText() reads as it does in the forms).
TClipboard *Clipboard();

// The system's alert sound; type is the platform's sound number, all of which sound alike here.
void MessageBeep(unsigned type = 0);
