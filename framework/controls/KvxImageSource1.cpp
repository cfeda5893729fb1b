/*
 * Makes the newer button graphics and traces a picture back to the button kind that uses it. While
 * the holder is being built, one loop creates a named TImage for each table entry, hooks its
 * double-click and has the shared generator draw into it. The double-click handler works from that
 * name alone, matching it against GrafImageNameTable.
 */
#include "framework/controls/KvxImageSource1.h"

#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxPictureGenerator.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#define KVX_GRAF_IMAGE_NAME(id, grafName, imageName) grafName,
const std::array<const char *, KvxButtonKindCount> GrafImageNameTable = {
    KVX_BUTTON_KINDS(KVX_GRAF_IMAGE_NAME)};
#undef KVX_GRAF_IMAGE_NAME

TKvxImageSource1::TKvxImageSource1(TComponent *owner)
    : TDataModule(owner)
{}

TKvxImageSource1::~TKvxImageSource1() = default;

void TKvxImageSource1::BuildComponents()
{
    TDataModule::BuildComponents();
    // Held until the loop ends, because the fill lambda has only a reference to the generator.
    const std::shared_ptr<TKvxPictureGenerator> shared = TKvxPictureGenerator::Acquire();
    TKvxPictureGenerator &generator = *shared;
#define KVX_HOLDER_PICTURE(name)                                                                   \
    THolderPicture<TKvxImageSource1, TImage>{&TKvxImageSource1::name, #name},
    static constexpr THolderPicture<TKvxImageSource1, TImage> pictures[] = {
        KVX_IMAGE_SOURCE1_PICTURES(KVX_HOLDER_PICTURE)};
#undef KVX_HOLDER_PICTURE
    MakeHolderPictures(*this, pictures, [this, &generator](const QString &name, TImage &image) {
        image.OnDblClick = [this](QObject *sender) { EditDblClick(sender); };
        generator.MakeNewerPicture(name, *image.Picture());
    });
}

TPicture *TKvxImageSource1::NavBtn() const
{
    return Nav->Picture();
}

void TKvxImageSource1::EditDblClick(QObject *Sender)
{
    auto *image = qobject_cast<TImage *>(Sender);
    if (!image)
        return;
    const QString name = image->Name().toUpper();
    QString kind = QStringLiteral("mkCustom");
    // Index k reads both name tables, so they must keep the same order of kinds. Where kinds share
    // a picture, the lowest index wins.
    for (int k = 0; k < KvxButtonKindCount; ++k)
        if (QString::fromLatin1(GrafImageNameTable[k]).toUpper() == name) {
            kind = QString::fromLatin1(ButtonKindNames[k]);
            break;
        }
    Clipboard()->SetAsText(kind);
}
