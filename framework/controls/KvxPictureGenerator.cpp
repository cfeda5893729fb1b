#include "framework/controls/KvxPictureGenerator.h"

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/IconTheme.h"
#include "platform/toolkit/ImgList.h"

struct TKvxPictureGenerator::TCache
{
};

TKvxPictureGenerator::TKvxPictureGenerator()
    : FCache(std::make_unique<TCache>())
{}

TKvxPictureGenerator::~TKvxPictureGenerator() = default;

void TKvxPictureGenerator::MakeOlderPicture(const QString &name, TPicture &picture)
{
    if (name == QLatin1String("EmptyBitmap"))
        return;
    TBitmap bitmap(16, 16);
    picture.SetGraphic(&bitmap);
}

void TKvxPictureGenerator::MakeNewerPicture(const QString &name, TPicture &picture)
{
    if (name == QLatin1String("EmptyBitmap") || name == QLatin1String("ForSigla"))
        return;
    TBitmap bitmap(16, 16);
    picture.SetGraphic(&bitmap);
}

void TKvxPictureGenerator::FillAnimatedLists(TImageList &, TImageList &) {}
