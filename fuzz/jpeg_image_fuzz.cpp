// Feeds arbitrary bytes to the JPEG picture as a file or blob could hold them, and decodes them
// at every scale. Reading works or raises EInOutError; a decode gives the size the header
// declares at that scale, or nothing; a crash, a hang or undefined behaviour is a bug.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/JPEGImage.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TJPEGImage picture;
    try {
        picture.ReadJPEGData(
            QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    } catch (const EInOutError &) {
        return 0;
    }
    for (TJPEGScale scale : {jsEighth, jsQuarter, jsHalf, jsFullSize}) {
        picture.SetScale(scale);
        const QImage pixels = picture.ToImage();
        if (!pixels.isNull() && pixels.size() != QSize(picture.Width(), picture.Height()))
            std::abort();
    }
    picture.SetGrayscale(true);
    picture.ToImage();
    return 0;
}
