#pragma once
// The first frame of a GIF picture, the one a picture shows, walked block by block without
// decoding it. Qt's GIF reader decodes that frame onto the whole logical screen at 32 bits a
// pixel, so a header of a few dozen bytes that declares a large screen or frame costs the
// whole screen's pixels although no data reaches them. A frame's codes bound how many pixels
// it writes (a code writes the string of one dictionary entry), so the rows no code can reach
// are background: the reader is given only the rows the data can reach (the same bytes with
// the screen and the frame made that small), and the result is composed onto a canvas at the
// size it is shown at. A picture whose codes reach the whole screen is decoded as before.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct TGifFirstFrame
{
    // Whether the reader starts to decode a frame: its descriptor, colour table and code size
    // are there, and its first data block has begun or ended. Problem says why not.
    bool Found = false;
    QString Problem;
    // The logical screen as declared, and the canvas the reader decodes onto: a side the screen
    // leaves at zero is the frame's extent (the screen alone when no frame is found).
    QSize Screen;
    QSize Canvas;
    QRect Frame; // as declared, on the canvas
    bool Interlaced = false;
    // Offsets in the data: the image descriptor's separator and the code size byte.
    qsizetype DescriptorAt = -1;
    qsizetype CodeSizeAt = -1;
    // The transparent index a control extension before the frame gives, -1 for none; Regular
    // when every such extension has the flags and the index where the reader takes them.
    int TransparentIndex = -1;
    bool Regular = true;
    // The colour tables, as the reader keeps them, and the background colour's index.
    QVector<QRgb> GlobalColours;
    QVector<QRgb> LocalColours;
    bool HasGlobalColours = false;
    bool HasLocalColours = false;
    int GlobalCount = 0; // what the screen's flags say, also without a table
    int Background = 0;

    // Whether the frame covers the canvas: the reader fills the background of one that does not.
    bool CoversCanvas() const
    {
        return Frame.x() == 0 && Frame.y() == 0 && Frame.width() >= Canvas.width() &&
               Frame.height() >= Canvas.height();
    }
};

// Walks data up to its first frame's code size. Never reads past the data.
TGifFirstFrame ReadGifFirstFrame(const QByteArray &data);

// How many pixels the frame's codes write, counted as the reader decodes them (up to its end
// code, a fault in the codes or the data's end), or at least limit when they write more.
qint64 GifFramePixels(const QByteArray &data, const TGifFirstFrame &frame, qint64 limit);

// The first frame as the reader shows it, on its canvas scaled to size. Raises EInOutError
// when the reader cannot decode it.
QImage DecodeGifFirstFrame(const QByteArray &data, QSize size);
