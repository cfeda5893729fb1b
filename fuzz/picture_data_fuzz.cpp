// Feeds arbitrary bytes to the readers of GIF and PNG pictures and SVG drawings as a file or blob
// could hold them: the GIF header's canvas, the GIF picture read whole by Qt's reader under its
// bound and as the viewer shows it (its first frame decoded as far as its codes reach) at the
// viewer's scales, and the drawing read by its header and rendered at the viewer's scales. Reading
// works or raises EInOutError; a decode gives the size the header declares at that scale, or
// nothing; a GIF picture the reader decodes the same way each time shows the reader's pixels; a PNG
// whose header asks for more than Qt's allocation limit is refused before decoding; a crash, a
// hang or undefined behaviour is a bug.

#include "ShowAtScales.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/GifFrame.h"
#include "platform/toolkit/PictureBound.h"
#include "platform/toolkit/PictureCost.h"
#include "platform/toolkit/ScaledPicture.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>

// A drawing's text needs the font database, which needs the application.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QSize canvas = GifCanvasSize(bytes);
    if (canvas.isValid() && (canvas.width() > 0xFFFF * 2 || canvas.height() > 0xFFFF * 2))
        std::abort();
    if (bytes.startsWith("\x89PNG")) {
        TImageGraphic png("PNG");
        try {
            png.LoadFromBytes(bytes);
        } catch (const EInOutError &) {
            return 0;
        }
        if (!PngCostRefusal(bytes, QStringLiteral("x")).isEmpty())
            std::abort();
        return 0;
    }
    if (bytes.startsWith("GIF")) {
        TImageGraphic read("GIF");
        try {
            read.LoadFromBytes(bytes);
        } catch (const EInOutError &) {
        }
        if (read.Width() > canvas.width() && canvas.isValid())
            std::abort();
        TGIFImage gif;
        try {
            gif.ReadGIFData(bytes);
        } catch (const EInOutError &) {
            return 0;
        }
        ShowAtScales(gif);
        // The reader fills the background of a frame with a colour table of its own before the
        // table is read, and takes a short control extension's flags from what it read before:
        // there its pixels are not the same from one run to the next.
        const TGifFirstFrame frame = ReadGifFirstFrame(bytes);
        const QImage whole = read.ToImage();
        if (whole.isNull() || !frame.Regular || (frame.HasLocalColours && !frame.CoversCanvas()) ||
            qint64(whole.width()) * whole.height() > 512 * 512)
            return 0;
        gif.SetScale(jsFullSize);
        const QImage shown = gif.ToImage();
        if (shown.size() != whole.size() || shown.format() != whole.format())
            std::abort();
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (shown.pixel(x, y) != whole.pixel(x, y))
                    std::abort();
        return 0;
    }
    TSVGImage drawing;
    try {
        drawing.ReadSVGData(bytes);
    } catch (const EInOutError &) {
        return 0;
    }
    ShowAtScales(drawing);
    return 0;
}
