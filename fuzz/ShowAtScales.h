#pragma once
// The picture targets' decodes at the scales the viewer shows a picture at first. A forged size
// is shown whole only when the user zooms to it, and what that costs is the picture viewer's
// test's measure: a scale of more than four megapixels is not decoded here, so that one input
// costs the fuzzer what a picture costs the viewer at the size it opens with.

#include "platform/toolkit/ScaledPicture.h"

#include <QImage>
#include <cstdlib>

// Decodes the picture at each scale up to that bound; a decode gives the size the header
// declares at that scale, or nothing.
inline void ShowAtScales(TScaledPicture &picture)
{
    for (TJPEGScale scale : {jsEighth, jsQuarter, jsHalf, jsFullSize}) {
        picture.SetScale(scale);
        if (qint64(picture.Width()) * picture.Height() > 4'000'000)
            break;
        const QImage pixels = picture.ToImage();
        if (!pixels.isNull() && pixels.size() != QSize(picture.Width(), picture.Height()))
            std::abort();
    }
}
