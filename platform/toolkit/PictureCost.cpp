#include "platform/toolkit/PictureCost.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/PictureRefusal.h"

#include <QImageReader>

#include <algorithm>
#include <limits>

namespace {

int Byte(QByteArrayView data, qsizetype at)
{
    return at < data.size() ? static_cast<unsigned char>(data[at]) : -1;
}

int Word(QByteArrayView data, qsizetype at)
{
    const int high = Byte(data, at);
    const int low = Byte(data, at + 1);
    return high < 0 || low < 0 ? -1 : high << 8 | low;
}

quint32 Long(QByteArrayView data, qsizetype at)
{
    return quint32(Word(data, at)) << 16 | quint32(Word(data, at + 2));
}

bool FrameMarker(int marker)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ProgressiveMarker(int marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

} // namespace

TJpegScans ReadJpegScans(QByteArrayView data)
{
    TJpegScans scans;
    if (Word(data, 0) != 0xFFD8)
        return scans;
    int components = 0;
    qsizetype at = 2;
    for (;;) {
        // The next marker as the decoder finds it: bytes that are none (it warns of them as
        // extraneous), fill bytes and a stuffed zero before it are passed over. Stopping at
        // them instead would leave a frame the decoder reads behind them unchecked.
        while (at < data.size() && Byte(data, at) != 0xFF)
            ++at;
        while (Byte(data, at) == 0xFF)
            ++at;
        const int marker = Byte(data, at++);
        if (marker < 0)
            return scans;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD8 || marker == 0xD9)
            return scans; // a second start is refused by the decoder; the end has no picture
        const int length = Word(data, at);
        if (length < 0)
            return scans;
        if (FrameMarker(marker)) {
            if (components > 0)
                return scans; // the decoder refuses a second frame
            scans.Height = Word(data, at + 3);
            scans.Width = Word(data, at + 5);
            components = Byte(data, at + 7);
            if (scans.Width <= 0 || scans.Height <= 0 || components <= 0 ||
                length < 8 + 3 * components)
                return scans;
            int maxH = 1;
            int maxV = 1;
            for (int c = 0; c < components; ++c) {
                const int sampling = Byte(data, at + 9 + 3 * c);
                maxH = std::max(maxH, sampling >> 4);
                maxV = std::max(maxV, sampling & 15);
            }
            for (int c = 0; c < components; ++c) {
                const int sampling = Byte(data, at + 9 + 3 * c);
                const int h = std::max(1, sampling >> 4);
                const int v = std::max(1, sampling & 15);
                // Blocks of the colour's samples, padded to whole units of the largest factor.
                const qint64 across = (qint64(scans.Width) * h + 8 * maxH - 1) / (8 * maxH);
                const qint64 down = (qint64(scans.Height) * v + 8 * maxV - 1) / (8 * maxV);
                scans.Blocks += ((across + h - 1) / h * h) * ((down + v - 1) / v * v);
            }
            scans.MultiScan = ProgressiveMarker(marker);
        } else if (marker == 0xDA) {
            if (components == 0)
                return scans;
            scans.MultiScan = scans.MultiScan || Byte(data, at + 2) < components;
            scans.Found = true;
            // Every later scan the decoder reads starts with these two bytes: counting them
            // all, in the coded data and in whatever it passes over, counts no fewer.
            scans.Scans = 1;
            for (qsizetype next = data.indexOf(QByteArrayView("\xFF\xDA", 2), at); next >= 0;
                 next = data.indexOf(QByteArrayView("\xFF\xDA", 2), next + 2))
                ++scans.Scans;
            return scans;
        }
        // A length shorter than its own two bytes is passed over as the decoder passes it.
        at += std::max(length, 2);
    }
}

QString JpegCostRefusal(QByteArrayView data, const QString &what)
{
    const TJpegScans scans = ReadJpegScans(data);
    if (!scans.Found || !scans.MultiScan)
        return {};
    // 64 coefficients of two bytes each.
    const qint64 bytes = scans.Blocks * 128;
    const QString declared = DeclaredPixels(scans.Width, scans.Height);
    if (bytes > kMaxJpegCoefficientBytes)
        return PictureNotLoaded(what,
                                declared + QStringLiteral(", mai mult decat poate avea o imagine "
                                                          "JPEG in mai multe scanari (%1 MB de "
                                                          "coeficienti, cel mult %2 MB)")
                                               .arg(bytes >> 20)
                                               .arg(kMaxJpegCoefficientBytes >> 20));
    if (scans.Blocks > qint64(data.size()) * 8)
        return PictureNotLoaded(
            what,
            declared + QStringLiteral(" in numai %1 octeti: este deteriorata").arg(data.size()));
    const qint64 passed = scans.Blocks * scans.Scans;
    if (passed > kMaxJpegScanBlocks)
        return PictureNotLoaded(
            what, declared + QStringLiteral(" in %1 scanari, mai mult decat poate "
                                            "avea o imagine JPEG (%2 milioane de "
                                            "blocuri de decodat, cel mult %3 milioane)")
                                 .arg(scans.Scans)
                                 .arg(passed / 1'000'000)
                                 .arg(kMaxJpegScanBlocks / 1'000'000));
    return {};
}

qint64 PngDecodedBytes(QByteArrayView head)
{
    if (!head.startsWith("\x89PNG\r\n\x1A\n") || head.size() < 29 ||
        head.sliced(12, 4) != QByteArrayView("IHDR"))
        return 0;
    const qint64 width = Long(head, 16);
    const qint64 height = Long(head, 20);
    const int depth = Byte(head, 24);
    const int colour = Byte(head, 25);
    // Qt's forms: grey and palette one byte a pixel (grey of 16 bits two), colour and grey with
    // alpha four, any of 16 bits eight.
    int perPixel = 4;
    if (colour == 3 || (colour == 0 && depth <= 8))
        perPixel = 1;
    else if (colour == 0)
        perPixel = 2;
    else if (depth == 16)
        perPixel = 8;
    // Sides of up to 32 bits each: a product beyond what the count holds is beyond any limit.
    if (width > 0 && height > std::numeric_limits<qint64>::max() / perPixel / width)
        return std::numeric_limits<qint64>::max();
    return width * height * perPixel;
}

QString PngCostRefusal(QByteArrayView head, const QString &what)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const qint64 bytes = PngDecodedBytes(head);
    if (limit <= 0 || bytes <= limit)
        return {};
    return PictureNotLoaded(what, DeclaredPixels(Long(head, 16), Long(head, 20)) +
                                      QStringLiteral(", mai mult decat poate avea o imagine PNG "
                                                     "(%1 MB decodata, cel mult %2 MB)")
                                          .arg(bytes >> 20)
                                          .arg(limit >> 20));
}

void CheckPictureCost(QByteArrayView data, const QByteArray &format, const QString &what)
{
    const QByteArray kind = format.toLower();
    QString refusal;
    if (kind == "jpeg" || kind == "jpg")
        refusal = JpegCostRefusal(data, what);
    else if (kind == "png")
        refusal = PngCostRefusal(data, what);
    if (!refusal.isEmpty())
        throw EInOutError(refusal);
}
