// Feeds arbitrary bytes to the JPEG picture as a file or blob could hold them, and decodes them
// at every scale. Reading works or raises EInOutError; a crash, a hang or undefined behaviour is
// a bug.

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/JPEGImage.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TJPEGImage picture;
    try {
        picture.ReadJPEGData(
            QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    } catch (const EInOutError &) {
        return 0;
    }
    for (TJPEGScale scale : {jsEighth, jsQuarter, jsHalf, jsFullSize})
        picture.SetScale(scale);
    picture.SetGrayscale(true);
    return 0;
}
