#pragma once
// Makes the pictures of the two picture holders at start-up. Button glyphs, the dialog icons and
// the badge icon strips are rendered from the installed icon theme (KvxIconNames.h says which
// icon each picture shows); faces, title-bar slices, backgrounds, logos, marks and badges are
// drawn here. Every picture has the shape its users cut it by: glyphs are strips of three cells
// (normal, disabled, lit or down), check marks three frames, radio marks two, icon strips cells
// of 32 x 32, button faces three states of three segments.

#include <QImage>
#include <QString>
#include <memory>

class TPicture;
class TIconTheme;
class TImageList;

class TKvxPictureGenerator
{
public:
    // Opens the icon theme; raises EIconThemeError naming it when it is not installed.
    TKvxPictureGenerator();
    ~TKvxPictureGenerator();
    TKvxPictureGenerator(const TKvxPictureGenerator &) = delete;
    // The generator in use, or a new one: holders built while another holds a generator
    // share its rendered icons.
    static std::shared_ptr<TKvxPictureGenerator> Acquire();
    TKvxPictureGenerator &operator=(const TKvxPictureGenerator &) = delete;

    // Fills picture with the older holder's picture of that name, as a bitmap (EmptyBitmap
    // stays empty).
    void MakeOlderPicture(const QString &name, TPicture &picture);
    // Fills picture with the newer holder's picture of that name: a PNG graphic or a bitmap
    // (EmptyBitmap and ForSigla stay empty).
    void MakeNewerPicture(const QString &name, TPicture &picture);
    // The icon of a dialog picture ("Warning", "Error", "Information", "Confirmation") at
    // size x size, for windows that show it larger than the holders keep it.
    QImage DialogIcon(const QString &picture, int size) { return Icon(picture, size); }
    // The message box's corner mark: a triangle in color filling the top-right half of a
    // size x size square.
    static QImage CornerMark(const QColor &color, int size);
    // Fills the two animated lists: the pointing hand (32 x 16 frames) and the dots (16 x 16).
    void FillAnimatedLists(TImageList &leftHand, TImageList &buline);
    // The data grid's row indicators by resource name ("KVXDBGARROW", "KVXDBEDIT",
    // "KVXDBINSERT", "KVXDBMULTIDOT", "KVXDBMULTIARROW"), black on white, white standing for
    // transparent; a null image for any other name. Needs no icon theme.
    static QImage GridIndicatorBitmap(const QString &name);

private:
    struct TCache;
    QImage Make(const QString &name, bool newer);
    // The picture's icon at size x size, rendered once per generator.
    QImage Icon(const QString &picture, int size);
    QImage IconStrip(const QString &name);

    const TIconTheme *FShared = nullptr;
    std::unique_ptr<TCache> FCache;
};
