// Feeds arbitrary bytes to the readers of GIF pictures and SVG drawings as a file or blob could
// hold them: the GIF header's canvas, the GIF picture read whole under its bound, and the
// drawing read by its header and rendered at the viewer's scales. Reading works or raises
// EInOutError; a decode gives the size the header declares at that scale, or nothing; a crash,
// a hang or undefined behaviour is a bug.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/PictureBound.h"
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
    if (bytes.startsWith("GIF")) {
        TImageGraphic gif("GIF");
        try {
            gif.LoadFromBytes(bytes);
        } catch (const EInOutError &) {
        }
        if (gif.Width() > canvas.width() && canvas.isValid())
            std::abort();
        return 0;
    }
    TSVGImage drawing;
    try {
        drawing.ReadSVGData(bytes);
    } catch (const EInOutError &) {
        return 0;
    }
    // The scales the viewer shows a drawing at first; a forged size is rendered whole only when
    // the user zooms to it, and what that costs is the picture viewer's test's measure.
    for (TJPEGScale scale : {jsEighth, jsQuarter, jsHalf, jsFullSize}) {
        drawing.SetScale(scale);
        if (qint64(drawing.Width()) * drawing.Height() > 4'000'000)
            break;
        const QImage pixels = drawing.ToImage();
        if (!pixels.isNull() && pixels.size() != QSize(drawing.Width(), drawing.Height()))
            std::abort();
    }
    return 0;
}
