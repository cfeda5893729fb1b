#pragma once
// GIF pictures made in the test (Qt writes none): frames of any colour table on a logical
// screen that they need not fill, plain or interlaced, with a transparent index or a colour
// table of their own. The codes are written without compression (a clear code before the
// dictionary would widen them keeps them one bit wider than the colours), so that any size is
// a few lines away; a forged header is a large screen over a small frame.

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QVector>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The colour index of a frame's pixel at (x, y) of the frame.
using TGifIndexes = std::function<int(int x, int y)>;

struct TGifFrameSpec
{
    TGifFrameSpec(QRect rect, TGifIndexes index, bool interlaced = false, int transparent = -1,
                  QVector<QRgb> localColours = {})
        : Rect(rect)
        , Index(std::move(index))
        , Interlaced(interlaced)
        , Transparent(transparent)
        , LocalColours(std::move(localColours))
    {}

    QRect Rect;
    TGifIndexes Index;
    bool Interlaced;
    int Transparent;            // a control extension before the frame gives it, when set
    QVector<QRgb> LocalColours; // none: the screen's table
};

namespace GifPictureDetail {

inline void Word(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The table's size as the flags give it (2 << bits), and the table padded to it.
inline int ColourBits(const QVector<QRgb> &colours)
{
    int bits = 0;
    while ((2 << bits) < colours.size())
        ++bits;
    return bits;
}

inline void Table(QByteArray &out, const QVector<QRgb> &colours)
{
    const int size = 2 << ColourBits(colours);
    for (int i = 0; i < size; ++i) {
        const QRgb colour = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
}

// The rows of a frame of height rows in the order they are written.
inline std::vector<int> RowOrder(int rows, bool interlaced)
{
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < rows; ++y)
            order.push_back(y);
        return order;
    }
    for (const auto &[start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < rows; y += step)
            order.push_back(y);
    return order;
}

} // namespace GifPictureDetail

inline QByteArray GifFile(QSize screen, const QVector<QRgb> &colours,
                          const std::vector<TGifFrameSpec> &frames, int background = 0)
{
    using namespace GifPictureDetail;
    QByteArray out("GIF89a");
    Word(out, screen.width());
    Word(out, screen.height());
    out.append(char(0x80 | ColourBits(colours))); // a global colour table
    out.append(char(background));
    out.append('\0'); // aspect ratio
    Table(out, colours);
    if (frames.size() > 1)
        out.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (const TGifFrameSpec &frame : frames) {
        if (frame.Transparent >= 0) {
            out.append(QByteArray("\x21\xF9\x04\x01\x0A\x00", 6));
            out.append(char(frame.Transparent));
            out.append('\0');
        }
        out.append(',');
        Word(out, frame.Rect.x());
        Word(out, frame.Rect.y());
        Word(out, frame.Rect.width());
        Word(out, frame.Rect.height());
        const QVector<QRgb> &table = frame.LocalColours.isEmpty() ? colours : frame.LocalColours;
        out.append(char((frame.Interlaced ? 0x40 : 0) |
                        (frame.LocalColours.isEmpty() ? 0 : 0x80 | ColourBits(table))));
        if (!frame.LocalColours.isEmpty())
            Table(out, table);
        const int minimum = std::max(2, ColourBits(table) + 1);
        out.append(char(minimum));

        const int clear = 1 << minimum;
        const int width = minimum + 1;
        QByteArray codes;
        quint32 pending = 0;
        int bits = 0;
        const auto put = [&](int code) {
            pending |= quint32(code) << bits;
            for (bits += width; bits >= 8; bits -= 8, pending >>= 8)
                codes.append(char(pending & 0xFF));
        };
        qint64 written = 0;
        for (int y : RowOrder(frame.Rect.height(), frame.Interlaced))
            for (int x = 0; x < frame.Rect.width(); ++x, ++written) {
                if (written % (clear - 2) == 0)
                    put(clear);
                put(frame.Index(x, y));
            }
        put(clear + 1);
        if (bits > 0)
            codes.append(char(pending & 0xFF));
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const qsizetype length = std::min<qsizetype>(255, codes.size() - at);
            out.append(char(length));
            out.append(codes.mid(at, length));
        }
        out.append('\0');
    }
    out.append(';');
    return out;
}

// Two colours, black and white: the frame's pixel at (x, y) of the frame is white or black.
inline QByteArray GifPicture(QSize screen, QRect frame, const std::function<bool(int, int)> &white)
{
    return GifFile(screen, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                   {{frame, [&white](int x, int y) { return white(x, y) ? 1 : 0; }}});
}
