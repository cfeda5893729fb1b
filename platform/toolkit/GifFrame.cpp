#include "platform/toolkit/GifFrame.h"

#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/PictureRefusal.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The reader's transparent colour, also what it takes for an index beyond the colour table.
constexpr QRgb kClear = 0x00FFFFFF;
// The reader's dictionary: codes of at most 12 bits, and at most 8192 pixels from one code.
constexpr int kDictionarySize = 1 << 12;
constexpr int kMostPixelsOfACode = 2 * kDictionarySize;

quint16 Word(const QByteArray &data, qsizetype at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

// Writes value where it differs, so that data shared with the picture is copied only then.
void PutWord(QByteArray &data, qsizetype at, int value)
{
    if (Word(std::as_const(data), at) == value)
        return;
    data[at] = char(value & 0xFF);
    data[at + 1] = char((value >> 8) & 0xFF);
}

// The offset after the data blocks starting at `at` and their terminator; -1 when the data
// ends before it.
qsizetype AfterBlocks(const QByteArray &data, qsizetype at)
{
    while (at < data.size()) {
        const int length = quint8(data[at]);
        if (length == 0)
            return at + 1;
        at += 1 + length;
    }
    return -1;
}

// count colours at `at`, followed, as the reader keeps them, by its transparent colour.
QVector<QRgb> ColourTable(const QByteArray &data, qsizetype at, int count)
{
    QVector<QRgb> colours(count + 1, kClear);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = at + 3 * qsizetype(i);
        colours[i] = qRgb(quint8(data[entry]), quint8(data[entry + 1]), quint8(data[entry + 2]));
    }
    return colours;
}

TGifFirstFrame NotFound(TGifFirstFrame frame, const QString &problem)
{
    frame.Problem = problem;
    return frame;
}

// What the reader writes on the canvas where no code reaches: nothing (zero) under a frame that
// covers the canvas, else the transparent colour or the background colour, as it looks them up.
// (Under a frame with a colour table of its own the reader looks them up before the table is
// read; the table's own entries are taken here.)
QRgb Background(const TGifFirstFrame &frame, bool partial)
{
    if (!partial)
        return 0;
    const int index = frame.TransparentIndex >= 0 ? frame.TransparentIndex
                      : frame.HasGlobalColours    ? frame.Background
                                                  : -1;
    if (index < 0)
        return 0;
    const QVector<QRgb> &colours = frame.HasLocalColours ? frame.LocalColours : frame.GlobalColours;
    const int count =
        frame.HasLocalColours ? int(frame.LocalColours.size()) - 1 : frame.GlobalCount;
    if (index > count)
        return kClear;
    const QRgb colour = index < colours.size() ? colours[index] : 0;
    return index == frame.TransparentIndex ? colour & kClear : colour;
}

// The part of the canvas the frame's codes can reach, and the screen and frame the reader is
// given for it: the frame moved to the corner, its rows as far as the codes reach. The reader
// places pixels the same way on it (its width wraps the rows, an interlaced frame's last row
// sets its passes) and fills what no code reaches the same way (it fills a canvas the frame does
// not cover, so the smaller frame covers its screen exactly when the real one does).
struct TReach
{
    QSize Screen;
    QRect Frame;
    QRect OnCanvas; // where the screen's pixels lie on the canvas (empty: none)
};

TReach Reach(const QByteArray &data, const TGifFirstFrame &frame, bool partial)
{
    const QSize canvas = frame.Canvas;
    const QRect &f = frame.Frame;
    if (f.x() >= canvas.width() || f.y() >= canvas.height()) {
        // Nothing of the frame is on the canvas: a screen of one pixel the frame lies beside.
        return {QSize(1, 1), QRect(1, 0, f.width(), f.height()), QRect()};
    }
    const int rowWidth = std::max(f.width(), 1); // a frame of no width still writes a pixel a row
    const int width = std::max(1, std::min(canvas.width() - f.x(), f.width()));
    const int rowsToBottom = canvas.height() - f.y();
    // The frame at the screen's corner, over its rows on the canvas; a frame of no width stays
    // one column in, as the reader copies an interlaced row of it over no columns there.
    const auto placed = [&](int screenRows, int frameRows, int canvasRows) -> TReach {
        if (f.width() == 0 && f.x() > 0)
            return {QSize(2, screenRows), QRect(1, 0, 0, frameRows),
                    QRect(f.x() - 1, f.y(), 2, canvasRows)};
        return {QSize(width, screenRows), QRect(0, 0, f.width(), frameRows),
                QRect(f.x(), f.y(), width, canvasRows)};
    };
    const qint64 pixels = GifFramePixels(data, frame, qint64(rowsToBottom) * rowWidth);
    const qint64 rowsReached = (pixels + rowWidth - 1) / rowWidth;
    if (!frame.Interlaced || f.height() == 0) {
        // Row after row (an interlaced frame of no rows too: the reader's passes give up on it).
        const int rows = int(std::clamp<qint64>(rowsReached, 1, rowsToBottom));
        return placed(rows, frame.Interlaced ? 0 : partial ? rows - 1 : rows, rows);
    }
    // The passes of an interlaced frame depend on its last row. While the codes reach no
    // further than the first pass (every eighth row, each copied down over the seven below),
    // the frame can end below the last row they reach; beyond, the frame is given whole.
    const int lastRow = std::min(f.height(), rowsToBottom) - 1;
    if (rowsReached <= lastRow / 8 + 1 && 8 * rowsReached <= lastRow + 1) {
        const int rows = int(std::max<qint64>(8 * rowsReached, 1));
        return placed(partial ? rows + 1 : rows, rows, rows);
    }
    // A row below the canvas, which is never shown, keeps a frame that does not cover the
    // canvas from covering the screen.
    const int frameRows = lastRow + 1;
    return placed(partial && frameRows == rowsToBottom ? rowsToBottom + 1 : rowsToBottom, frameRows,
                  rowsToBottom);
}

QImage ReadGif(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage image = reader.read();
    if (image.isNull())
        RefusePicture(QStringLiteral("GIF"), ReaderProblem(reader));
    return image;
}

} // namespace

TGifFirstFrame ReadGifFirstFrame(const QByteArray &data)
{
    TGifFirstFrame frame;
    if (data.size() < 13 || !(data.startsWith("GIF87a") || data.startsWith("GIF89a")))
        return NotFound(frame, QStringLiteral("nu este o imagine GIF"));
    frame.Screen = QSize(Word(data, 6), Word(data, 8));
    frame.Canvas = frame.Screen;
    const quint8 screenFlags = quint8(data[10]);
    frame.HasGlobalColours = screenFlags & 0x80;
    frame.GlobalCount = 2 << (screenFlags & 0x07);
    frame.Background = quint8(data[11]);
    qsizetype at = 13;
    if (frame.HasGlobalColours) {
        if (at + 3 * frame.GlobalCount > data.size())
            return NotFound(frame,
                            QStringLiteral("este deteriorata (se termina in tabela de culori)"));
        frame.GlobalColours = ColourTable(data, at, frame.GlobalCount);
        at += 3 * frame.GlobalCount;
    }
    // Extensions up to the first frame; a control extension gives the transparent index.
    for (;;) {
        if (at >= data.size())
            return NotFound(
                frame, QStringLiteral("este deteriorata (se termina inaintea primului cadru)"));
        const quint8 introducer = quint8(data[at]);
        if (introducer == 0x2C)
            break;
        if (introducer == 0x3B)
            return NotFound(frame, QStringLiteral("nu contine niciun cadru"));
        if (introducer != 0x21 || at + 2 >= data.size())
            return NotFound(frame,
                            QStringLiteral("nu contine niciun cadru care sa poata fi citit"));
        if (quint8(data[at + 1]) == 0xF9) {
            // The reader takes the flags and the index at fixed places of a block of four;
            // from a shorter block it takes what it read before.
            if (quint8(data[at + 2]) >= 4 && at + 6 < data.size())
                frame.TransparentIndex = (data[at + 3] & 0x01) ? quint8(data[at + 6]) : -1;
            else
                frame.Regular = false;
        }
        at = AfterBlocks(data, at + 2);
        if (at < 0)
            return NotFound(
                frame, QStringLiteral("este deteriorata (se termina inaintea primului cadru)"));
    }
    frame.DescriptorAt = at;
    if (at + 10 > data.size())
        return NotFound(
            frame, QStringLiteral("este deteriorata (se termina in descrierea primului cadru)"));
    frame.Frame =
        QRect(Word(data, at + 1), Word(data, at + 3), Word(data, at + 5), Word(data, at + 7));
    frame.Canvas =
        QSize(frame.Screen.width() > 0 ? frame.Screen.width() : frame.Frame.right() + 1,
              frame.Screen.height() > 0 ? frame.Screen.height() : frame.Frame.bottom() + 1);
    const quint8 frameFlags = quint8(data[at + 9]);
    frame.Interlaced = frameFlags & 0x40;
    frame.HasLocalColours = frameFlags & 0x80;
    at += 10;
    if (frame.HasLocalColours) {
        const int count = 2 << (frameFlags & 0x07);
        if (at + 3 * count > data.size())
            return NotFound(
                frame, QStringLiteral(
                           "este deteriorata (se termina in tabela de culori a primului cadru)"));
        frame.LocalColours = ColourTable(data, at, count);
        at += 3 * count;
    }
    if (at >= data.size())
        return NotFound(
            frame, QStringLiteral("este deteriorata (se termina inaintea datelor primului cadru)"));
    frame.CodeSizeAt = at;
    if (quint8(data[at]) > 12)
        return NotFound(
            frame,
            QStringLiteral("este deteriorata (codurile ei au mai mult de doisprezece biti)"));
    // The reader shows a frame once its first data block has begun, or has ended empty.
    if (at + 1 >= data.size() || (data[at + 1] != 0 && at + 2 >= data.size()))
        return NotFound(
            frame, QStringLiteral("este deteriorata (se termina inaintea datelor primului cadru)"));
    frame.Found = true;
    return frame;
}

QSize GifCanvasSize(const QByteArray &head)
{
    const TGifFirstFrame frame = ReadGifFirstFrame(head);
    return frame.Screen.isValid() ? frame.Canvas : QSize();
}

qint64 GifFramePixels(const QByteArray &data, const TGifFirstFrame &frame, qint64 limit)
{
    if (!frame.Found)
        return 0;
    // The reader's decoding, with a code's length in place of its pixels: a code of the
    // dictionary is its prefix's string and one pixel more.
    const int minimum = quint8(data[frame.CodeSizeAt]);
    const int clear = 1 << minimum;
    const int end = clear + 1;
    int codeSize = minimum + 1;
    int maxCodeSize = 2 * clear;
    int maxCode = clear + 2;
    bool needFirst = true;
    int oldCode = 0;
    std::array<int, kDictionarySize> prefix{};
    quint32 accumulator = 0;
    int bits = 0;
    qint64 pixels = 0;
    for (qsizetype at = frame.CodeSizeAt + 1; at < data.size();) {
        const int length = quint8(data[at]);
        if (length == 0)
            break;
        const qsizetype last = std::min<qsizetype>(at + length, data.size() - 1);
        for (qsizetype byte = at + 1; byte <= last; ++byte) {
            accumulator |= quint32(quint8(data[byte])) << bits;
            bits += 8;
            while (bits >= codeSize) {
                int code = int(accumulator & ((1u << codeSize) - 1));
                accumulator >>= codeSize;
                bits -= codeSize;
                if (code == clear) {
                    if (!needFirst) {
                        codeSize = minimum + 1;
                        maxCodeSize = 2 * clear;
                        maxCode = clear + 2;
                    }
                    needFirst = true;
                    continue;
                }
                if (code == end)
                    return pixels;
                if (needFirst) {
                    ++pixels;
                    oldCode = code;
                    needFirst = false;
                } else {
                    // The reader stops at a code it cannot follow, before writing its pixels.
                    const int inCode = code;
                    int written = 0;
                    if (code >= maxCode) {
                        ++written;
                        code = oldCode;
                    }
                    while (code >= clear + 2) {
                        if (code >= maxCode)
                            return pixels;
                        ++written;
                        if (code == prefix[code] || written >= kMostPixelsOfACode)
                            return pixels;
                        code = prefix[code];
                    }
                    ++written;
                    if (maxCode < kDictionarySize) {
                        prefix[maxCode] = oldCode;
                        ++maxCode;
                        if (maxCode >= maxCodeSize && maxCodeSize < kDictionarySize) {
                            maxCodeSize *= 2;
                            ++codeSize;
                        }
                    }
                    oldCode = inCode;
                    pixels += written;
                }
                if (pixels >= limit)
                    return pixels;
            }
        }
        at += 1 + length;
    }
    return pixels;
}

QImage DecodeGifFirstFrame(const QByteArray &data, QSize size)
{
    const TGifFirstFrame frame = ReadGifFirstFrame(data);
    if (!frame.Found)
        RefusePicture(QStringLiteral("GIF"), frame.Problem);
    const QSize canvas = frame.Canvas;
    if (canvas.isEmpty() || size.isEmpty())
        RefusePicture(QStringLiteral("GIF"), QStringLiteral("ecranul ei are dimensiunea 0"));
    const bool partial = !frame.CoversCanvas();
    const TReach reach = Reach(data, frame, partial);

    // The same bytes, so that the reader meets every block where it met it before (the very
    // bytes where the codes reach the whole canvas).
    QByteArray reached = data;
    PutWord(reached, 6, reach.Screen.width());
    PutWord(reached, 8, reach.Screen.height());
    PutWord(reached, frame.DescriptorAt + 1, reach.Frame.x());
    PutWord(reached, frame.DescriptorAt + 3, reach.Frame.y());
    PutWord(reached, frame.DescriptorAt + 5, reach.Frame.width());
    PutWord(reached, frame.DescriptorAt + 7, reach.Frame.height());
    const QImage pixels = ReadGif(reached);
    if (pixels.size() != reach.Screen || pixels.depth() != 32)
        RefusePicture(QStringLiteral("GIF"), QStringLiteral("datele ei sunt deteriorate"));

    const QRect onCanvas = reach.OnCanvas;
    if (onCanvas == QRect(QPoint(0, 0), canvas)) {
        // The codes reach the whole canvas: it is what the reader gives for the picture.
        const QImage whole = pixels.size() == canvas ? pixels : pixels.copy(onCanvas);
        return size == canvas ? whole
                              : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QRgb background = onCanvas.isEmpty()
                                ? reinterpret_cast<const QRgb *>(pixels.constScanLine(0))[0]
                                : Background(frame, partial);
    QImage composed(size, pixels.format());
    if (composed.isNull())
        RefusePicture(QStringLiteral("GIF"), QStringLiteral("nu este destula memorie"));
    composed.fill(background);
    if (onCanvas.isEmpty())
        return composed;
    if (size == canvas) {
        for (int row = 0; row < onCanvas.height(); ++row)
            std::memcpy(composed.scanLine(onCanvas.y() + row) + onCanvas.x() * sizeof(QRgb),
                        pixels.constScanLine(row), onCanvas.width() * sizeof(QRgb));
        return composed;
    }
    // The part is reduced over whole blocks of the reduction, the background around it, so
    // that each shown pixel is the average of the same canvas pixels as in the reader's whole
    // canvas reduced.
    // (A side the reduction does not divide ends in a part of a block, as the shown size does.)
    const int across = std::max(1, (canvas.width() + size.width() - 1) / size.width());
    const int down = std::max(1, (canvas.height() + size.height() - 1) / size.height());
    const QRect blocks = QRect(QPoint(onCanvas.x() / across * across, onCanvas.y() / down * down),
                               QPoint((onCanvas.right() / across + 1) * across - 1,
                                      (onCanvas.bottom() / down + 1) * down - 1))
                             .intersected(QRect(QPoint(0, 0), canvas));
    QImage part(blocks.size(), pixels.format());
    if (part.isNull())
        RefusePicture(QStringLiteral("GIF"), QStringLiteral("nu este destula memorie"));
    part.fill(background);
    for (int row = 0; row < onCanvas.height(); ++row)
        std::memcpy(part.scanLine(onCanvas.y() - blocks.y() + row) +
                        (onCanvas.x() - blocks.x()) * sizeof(QRgb),
                    pixels.constScanLine(row), onCanvas.width() * sizeof(QRgb));
    const QRect target(blocks.x() / across, blocks.y() / down,
                       std::max(1, (blocks.width() + across - 1) / across),
                       std::max(1, (blocks.height() + down - 1) / down));
    part = part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(composed.format());
    QPainter painter(&composed);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), part);
    return composed;
}
