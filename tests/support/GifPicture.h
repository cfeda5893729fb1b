#pragma once
// GIF pictures made in the test (Qt writes none): two colours, black and white, on a logical
// screen that the frame need not fill. The codes are written without compression (a clear code
// before every second pixel keeps them three bits wide), so that any size is a few lines away;
// a forged header is a large screen over a small frame.

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <algorithm>
#include <functional>

// The frame's pixel at (x, y) of the frame: white or black.
using TGifPixels = std::function<bool(int x, int y)>;

inline QByteArray GifPicture(QSize screen, QRect frame, const TGifPixels &white)
{
    QByteArray out("GIF89a");
    const auto word = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char((value >> 8) & 0xFF));
    };
    word(screen.width());
    word(screen.height());
    out.append(char(0x80)); // a global colour table of two entries
    out.append(2, '\0');    // background colour and aspect ratio
    out.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
    out.append(',');
    word(frame.x());
    word(frame.y());
    word(frame.width());
    word(frame.height());
    out.append('\0');
    out.append(char(2)); // two colours: clear code 4, end code 5, codes of three bits

    QByteArray codes;
    quint32 pending = 0;
    int bits = 0;
    const auto put = [&](int code) {
        pending |= quint32(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, pending >>= 8)
            codes.append(char(pending & 0xFF));
    };
    qint64 written = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x, ++written) {
            if (written % 2 == 0)
                put(4);
            put(white(x, y) ? 1 : 0);
        }
    put(5);
    if (bits > 0)
        codes.append(char(pending & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype length = std::min<qsizetype>(255, codes.size() - at);
        out.append(char(length));
        out.append(codes.mid(at, length));
    }
    out.append('\0');
    out.append(';');
    return out;
}
