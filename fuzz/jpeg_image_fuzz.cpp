// Feeds arbitrary bytes to the JPEG picture as a file or blob could hold them, and decodes them
// at the scales the viewer opens a picture at (ShowAtScales.h), in colour and in grey. Reading
// works or raises EInOutError; a decode gives the size the header declares at that scale, or
// nothing; a crash, a hang or undefined behaviour is a bug.

#include "ShowAtScales.h"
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
    ShowAtScales(picture);
    picture.SetScale(jsEighth);
    picture.SetGrayscale(true);
    picture.ToImage();
    return 0;
}
