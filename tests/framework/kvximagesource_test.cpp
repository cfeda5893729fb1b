// The image source: both picture holders with every picture in the shape its users cut it by,
// the six providers (fallbacks, shared references, replaced faces), the faces recoloured at
// construction, face replacement from files, and the kind picker of the newer holder.

#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/ImgList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// One global image source serves the whole suite: it is built before the first test and freed
// after the last. The tests of this fixture therefore only look at pictures and leave the faces as
// they are. Tests that replace faces or check the life of the global source are plain TESTs and
// build their own.
class ImageSourceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitKvxImageSource(); }
    static void TearDownTestSuite() { DoneKvxImageSource(); }

    static TKvxImageSource *Source() { return GlobalImageSource; }
    static TKvxImageSource1 *Graf() { return GlobalImageSource->GrafSource(); }
};

// The picture list macro is expanded with a KVX_NAME that turns a member name into its text, so
// the names come in the order of the list. The #undef lets NewerNames define the same helper
// again.
QStringList OlderNames()
{
    QStringList names;
#define KVX_NAME(name) names << QStringLiteral(#name);
    KVX_IMAGE_SOURCE_PICTURES(KVX_NAME)
#undef KVX_NAME
    return names;
}

QStringList NewerNames()
{
    QStringList names;
#define KVX_NAME(name) names << QStringLiteral(#name);
    KVX_IMAGE_SOURCE1_PICTURES(KVX_NAME)
#undef KVX_NAME
    return names;
}

// Returns null both when the holder has no component of that name and when the component is not a
// TImage.
TImage *PictureOf(const TComponent *holder, const QString &name)
{
    return qobject_cast<TImage *>(holder->FindComponent(name));
}

// Gives a null QImage when the picture is missing or holds no graphic. Such an image has width and
// height 0, so a pure proportion check would accept it; callers need another check that notices
// it.
QImage ImageOf(const TComponent *holder, const QString &name)
{
    TImage *image = PictureOf(holder, name);
    return image && image->Picture()->Graphic() ? image->Picture()->Graphic()->ToImage() : QImage();
}

// Tells whether some button kind names this picture in the table of the chosen holder. Letter case
// is ignored and the first match ends the search, so several kinds sharing one picture make no
// difference.
bool IsNamedByKind(const QString &name, bool newer)
{
    for (int k = 0; k < KvxButtonKindCount; ++k)
        if (name.compare(QLatin1String(newer ? GrafImageNameTable[k] : ImageNameTable[k]),
                         Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A keyed picture: its top-left colour marks the transparent pixels, and there is more than
// that colour in it.
void ExpectKeyed(const QImage &image, const QString &name)
{
    // The mask drops the alpha byte, so pixels are compared by colour alone.
    const QRgb key = image.pixel(0, 0) & RGB_MASK;
    int keyed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            keyed += (image.pixel(x, y) & RGB_MASK) == key;
    // The corner counts as keyed itself, so this bound fails only for an image without pixels. The
    // next one fails for a picture of a single colour: a blank 48 x 16 strip counts 768 keyed
    // pixels, which is not less than 768.
    EXPECT_GT(keyed, 0) << name.toStdString();
    EXPECT_LT(keyed, image.width() * image.height()) << name.toStdString();
}

TEST_F(ImageSourceTest, HoldersOwnEveryPictureByNameInTheirOrder)
{
    // Both holders go through the same checks; the last member of the tuple is the expected number
    // of pictures. A picture added to or removed from a list macro needs its count changed here
    // too.
    for (auto [holder, names, count] :
         {std::tuple<TComponent *, QStringList, int>{Source(), OlderNames(), 181},
          std::tuple<TComponent *, QStringList, int>{Graf(), NewerNames(), 410}}) {
        ASSERT_EQ(names.size(), count);
        int next = 0;
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            TImage *image = PictureOf(holder, name);
            ASSERT_NE(image, nullptr);
            // Gaps are allowed, so other components may stand between the pictures. Indexes 0, 1,
            // 4 pass, while 0, 4, 1 fail at the last one because 1 is below the 4 kept in next.
            EXPECT_GE(image->ComponentIndex(), next) << "out of order";
            next = image->ComponentIndex();
            const bool empty =
                name == QLatin1String("EmptyBitmap") || name == QLatin1String("ForSigla");
            const TGraphic *graphic = image->Picture()->Graphic();
            // Two forms of emptiness count alike: no graphic at all, or a graphic that reports
            // itself empty. The comparison works both ways, so a picture that lost its content
            // fails just as one of the two blanks that gained some.
            EXPECT_EQ(!graphic || graphic->Empty(), empty);
            // Where there is no graphic there is no class to check, so the null case is left out
            // here.
            if (holder == Source() && graphic) {
                EXPECT_NE(qobject_cast<const TBitmap *>(graphic), nullptr)
                    << "older pictures are bitmaps";
            }
        }
    }
    // The members are the components of those names.
    EXPECT_EQ(Source()->TouchGreen, PictureOf(Source(), QStringLiteral("TouchGreen")));
    EXPECT_EQ(Graf()->DiscIn1, PictureOf(Graf(), QStringLiteral("DiscIn1")));
    // The same picture object is expected, not an equal copy.
    EXPECT_EQ(Graf()->NavBtn(), Graf()->Nav->Picture());
    // The newer glyphs keep their alpha as PNG; faces are bitmaps.
    EXPECT_NE(qobject_cast<TImageGraphic *>(Graf()->Save->Picture()->Graphic()), nullptr);
    EXPECT_NE(qobject_cast<TBitmap *>(Graf()->BtnFace3->Picture()->Graphic()), nullptr);
}

TEST_F(ImageSourceTest, ButtonGlyphsAreStripsOfThreeCells)
{
    for (bool newer : {false, true}) {
        const TComponent *holder = newer ? static_cast<TComponent *>(Graf()) : Source();
        // Counts the pictures that were really checked, so that the loop cannot pass by skipping
        // everything.
        int strips = 0;
        for (const QString &name : newer ? NewerNames() : OlderNames()) {
            // Pictures no kind refers to are not button glyphs and may have other shapes.
            // EmptyBitmap is named by a kind but has no pixels to cut into cells.
            if (!IsNamedByKind(name, newer) || name == QLatin1String("EmptyBitmap"))
                continue;
            SCOPED_TRACE(name.toStdString());
            const QImage image = ImageOf(holder, name);
            // This must come before the proportions: a null image would satisfy 0 == 3 * 0, and
            // the pixel reads below need real pixels.
            ASSERT_FALSE(image.isNull());
            // The height is the cell size. A 48 x 16 strip holds cells starting at x = 0, 16 and
            // 32.
            EXPECT_EQ(image.width(), 3 * image.height());
            if (newer) {
                // The two holders mark transparency differently: the newer glyphs by alpha, the
                // older ones by the colour of their top-left pixel.
                EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner is transparent";
            } else {
                ExpectKeyed(image, name);
            }
            // normal, disabled and lit cells differ
            const int cell = image.height();
            // The normal cell is compared with the two others; the disabled and lit cells are not
            // compared with one another.
            EXPECT_NE(image.copy(0, 0, cell, cell), image.copy(cell, 0, cell, cell));
            EXPECT_NE(image.copy(0, 0, cell, cell), image.copy(2 * cell, 0, cell, cell));
            ++strips;
        }
        EXPECT_GT(strips, newer ? 250 : 90);
    }
}

TEST_F(ImageSourceTest, MarksFacesAndStripsHaveTheirShapes)
{
    for (const TComponent *holder :
         {static_cast<const TComponent *>(Source()), static_cast<const TComponent *>(Graf())}) {
        const QImage check = ImageOf(holder, QStringLiteral("Check"));
        // The frames are square, so the height gives the cut. A 39 x 13 picture has its frames at
        // x = 0, 13 and 26.
        EXPECT_EQ(check.width(), 3 * check.height()) << "checked, unchecked, greyed";
        ExpectKeyed(check, QStringLiteral("Check"));
        const QImage radio = ImageOf(holder, QStringLiteral("Radio"));
        EXPECT_EQ(radio.width(), 2 * radio.height()) << "unchecked, checked";
        ExpectKeyed(radio, QStringLiteral("Radio"));
        const int frame = check.height();
        EXPECT_NE(check.copy(0, 0, frame, frame), check.copy(frame, 0, frame, frame));
        EXPECT_NE(radio.copy(0, 0, frame, frame), radio.copy(frame, 0, frame, frame));
    }

    // Icon strips: cells of 32 x 32 keyed at the top-left pixel, one tint per strip.
    std::set<QRgb> firstCells;
    // -1 asks for the strip of disabled icons and 0 to 6 for the coloured ones, which makes the
    // eight strips counted below.
    for (int care : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(care);
        const QImage strip = Source()->IconsImg(care)->Image();
        EXPECT_EQ(strip.height(), 32);
        // At least 44 icons per strip, which is 1408 pixels; a strip may hold more as long as its
        // width stays a multiple of 32.
        EXPECT_GE(strip.width(), 44 * 32);
        EXPECT_EQ(strip.width() % 32, 0);
        ExpectKeyed(strip, QStringLiteral("icons"));
        // Smooth scaling to one pixel averages the first icon into a single colour. The set drops
        // duplicates, so its size reaches 8 only if the average differs in each strip.
        firstCells.insert(strip.copy(0, 0, 32, 32)
                              .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .pixel(0, 0));
    }
    EXPECT_EQ(firstCells.size(), 8u) << "each strip has its own tint";

    // Button faces: three states of three segments, key colour at (0, 0).
    for (const char *name : {"ButtonFace", "ButtonFace120"})
        for (const TComponent *holder :
             {static_cast<const TComponent *>(Source()), static_cast<const TComponent *>(Graf())}) {
            // Three states of three segments make nine equal columns, hence the remainder check.
            // Width / 18 is the middle of the first segment: for a width of 90 the segment is 10
            // wide and the sample is at x = 5, half way down, where the face must show something
            // other than the key.
            const QImage face = ImageOf(holder, QString::fromLatin1(name));
            EXPECT_EQ(face.width() % 9, 0) << name;
            EXPECT_NE(face.pixel(0, 0), face.pixel(face.width() / 18, face.height() / 2)) << name;
        }
    // Glass faces: three states, each a 3 x 3 grid of square cells.
    for (int i = 1; i <= 23; ++i) {
        // The names are built from the number, so the faces must stay numbered from 1 to 23
        // without a gap. A 63 x 21 face has states of 21 x 21, cut into cells of 7 x 7.
        const QImage face = ImageOf(Graf(), QStringLiteral("BtnFace%1").arg(i));
        EXPECT_EQ(face.width(), 3 * face.height()) << i;
        EXPECT_EQ(face.height() % 3, 0) << i;
    }
    // Badges: two cells (normal, disabled) or one.
    for (const char *name : {"TouchGreen", "TouchOrange", "TouchBLUE", "TouchPink", "TOUCHRED"}) {
        const QImage badge = ImageOf(Source(), QString::fromLatin1(name));
        // These five have two cells, so the width must halve evenly: a badge 40 wide is cut at x =
        // 0 and x = 20.
        EXPECT_EQ(badge.width() % 2, 0) << name;
        EXPECT_NE(badge.copy(0, 0, badge.width() / 2, badge.height()),
                  badge.copy(badge.width() / 2, 0, badge.width() / 2, badge.height()))
            << name;
    }
}

TEST_F(ImageSourceTest, TabFacesCarryDistinctKeysOnRow15)
{
    // The older TabCtrlFace is recoloured at construction; every other tab face keeps its keys.
    int faces = 0;
    for (const TComponent *holder :
         {static_cast<const TComponent *>(Source()), static_cast<const TComponent *>(Graf())})
        for (const QString &name : holder == Source() ? OlderNames() : NewerNames()) {
            // Matching a part of the name also takes in the menu variants, such as
            // MenuTabCtrlFace120 and MenuTabCtrlFace120L.
            if (!name.contains(QLatin1String("TabCtrlFace")))
                continue;
            SCOPED_TRACE(name.toStdString());
            const QImage face = ImageOf(holder, name);
            // The sample at (190, 20) needs at least 191 x 21 pixels, so smaller faces stop the
            // test before any pixel is read. Together with the multiple of 9 below, the least
            // width that passes is 198.
            ASSERT_GE(face.width(), 191);
            ASSERT_GE(face.height(), 21);
            EXPECT_EQ(face.width() % 9, 0);
            EXPECT_NE(face.pixel(0, 0), face.pixel(190, 20)) << "outer and inner regions";
            std::set<QRgb> keys;
            // The seven sample columns must hold seven different colours. If two were equal, the
            // set would end up smaller than 7 and the regions they mark could not be told apart.
            for (int x : {1, 2, 3, 67, 68, 69, 71})
                keys.insert(face.pixel(x, 15));
            EXPECT_EQ(keys.size(), 7u);
            ++faces;
        }
    // Eight faces in the older holder and ten in the newer; a renamed or missing face shows up
    // here, since the loop would merely skip it.
    EXPECT_EQ(faces, 8 + 10);
}

TEST_F(ImageSourceTest, FacesRecolouredAtConstruction)
{
    const QImage tab = Source()->TabCtrlFace->Picture()->Bitmap()->Image();
    // Listed from light to dark rather than by column, which is why 71 stands before 68. Red and
    // blue are equal in each entry, so the value reads the same in either byte order.
    const struct
    {
        int X;
        QRgb Rgb; // $00BBGGRR of the ramp, as RGB
    } ramp[] = {{1, qRgb(0xBF, 0xDF, 0xBF)}, {2, qRgb(0x7F, 0xBF, 0x7F)},
                {3, qRgb(0x3F, 0x9F, 0x3F)}, {67, qRgb(0, 0x73, 0)},
                {71, qRgb(0, 0x60, 0)},      {68, qRgb(0, 0x40, 0)},
                {69, qRgb(0, 0x01, 0)}};
    for (const auto &r : ramp)
        EXPECT_EQ(tab.pixel(r.X, 15) & RGB_MASK, r.Rgb & RGB_MASK) << r.X;

    // The lookup face's background (the escape glyph's colour at (2, 2)) became $D6D6D6.
    const QRgb escape = Source()->EscapeImg->Picture()->Bitmap()->Image().pixel(2, 2) & RGB_MASK;
    const QImage lookup = Source()->LookupFace->Picture()->Bitmap()->Image();
    // Both counts are needed: grey shows that the new colour arrived, left that no pixel kept the
    // old one.
    int grey = 0, left = 0;
    for (int y = 0; y < lookup.height(); ++y)
        for (int x = 0; x < lookup.width(); ++x) {
            grey += (lookup.pixel(x, y) & RGB_MASK) == (qRgb(0xD6, 0xD6, 0xD6) & RGB_MASK);
            left += (lookup.pixel(x, y) & RGB_MASK) == escape;
        }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(ImageSourceTest, ProvidersReferenceTheHoldersPictures)
{
    // The comparisons in this test are between pointers. The providers must hand out the holders'
    // own graphics, so a copy with equal pixels would fail.
    TKvxBtnImageProvider *btn = Source()->BtnImg();
    TKvxBtnGrafProvider *graf = Source()->BtnGraf();
    EXPECT_EQ(Source()->NiceBtnImg(), btn);

    TBitmap *norvik = Source()->Norvik->Picture()->Bitmap();
    TGraphic *grafNorvik = Graf()->Norvik->Picture()->Graphic();
    // No picture "MeniuBlue" among the older ones: the fallback; the newer one has Print1.
    EXPECT_EQ(btn->BtnGetImage(mkPrint1), norvik);
    EXPECT_EQ(graf->BtnGetGraphic(mkPrint1), Graf()->Print1->Picture()->Graphic());
    // mkCustom: the older empty bitmap counts as found; the newer holds no graphic, so kind 23.
    ASSERT_NE(btn->BtnGetImage(mkCustom), nullptr);
    EXPECT_TRUE(btn->BtnGetImage(mkCustom)->Empty());
    EXPECT_EQ(btn->BtnGetImage(mkCustom), Source()->EmptyBitmap->Picture()->Bitmap());
    EXPECT_EQ(graf->BtnGetGraphic(mkCustom), grafNorvik);
    // mkClock shows Ceas, not Clock.
    EXPECT_EQ(graf->BtnGetGraphic(mkClock), Graf()->Ceas->Picture()->Graphic());
    // Both pictures exist in the newer holder, so this line rules out the one that the kind's name
    // suggests.
    EXPECT_NE(graf->BtnGetGraphic(mkClock), Graf()->Clock->Picture()->Graphic());
    // Several kinds naming one picture all get it.
    for (TKvxButtonKind kind : {mkOK, mkYes})
        EXPECT_EQ(btn->BtnGetImage(kind), Source()->OK->Picture()->Bitmap());
    // "crescator" matches the row "Crescator".
    EXPECT_EQ(Source()->GlifeImg()->GlifeGetImage(glCrescator),
              Source()->crescator->Picture()->Bitmap());
    EXPECT_EQ(Source()->GlifeImg()->GlifeGetImage(glDescrescator),
              Source()->descrescator->Picture()->Bitmap());
    // faceButton comes from the newer holder.
    TKvxFacesImageProvider *faces = Source()->FacesImg();
    EXPECT_EQ(faces->FacesGetImage(faceButton), Graf()->ButtonFace->Picture()->Bitmap());
    // Both holders have a picture of this name; the second check proves which of them the slot
    // uses.
    EXPECT_NE(faces->FacesGetImage(faceButton), Source()->ButtonFace->Picture()->Bitmap());
    // Two face kinds share one picture here, so replacing its content would change both.
    EXPECT_EQ(faces->FacesGetImage(faceTabCtrl), Graf()->MenuTabCtrlFace120->Picture()->Bitmap());
    EXPECT_EQ(faces->FacesGetImage(faceMenuTabCtrl),
              Graf()->MenuTabCtrlFace120->Picture()->Bitmap());
    EXPECT_EQ(faces->FacesGetImage(faceMenuTabCtrlL),
              Graf()->MenuTabCtrlFace120L->Picture()->Bitmap());
    EXPECT_EQ(faces->FacesGetImage(faceSiglaKorvex2L),
              Source()->SiglaKorvexImgLX->Picture()->Bitmap());
    EXPECT_EQ(faces->FacesGetImage(faceMainTitleBarSliceD),
              Source()->MainTitleBarSliceEX->Picture()->Bitmap());
    // Dialog pictures by message type; mtCustom is Atentie.
    TKvxDlgImageProvider *dlg = Source()->DlgImg();
    EXPECT_EQ(dlg->DlgGetImage(mtWarning), Source()->Warning->Picture()->Bitmap());
    EXPECT_EQ(dlg->DlgGetImage(mtInformation), Source()->Information->Picture()->Bitmap());
    EXPECT_EQ(dlg->DlgGetImage(mtConfirmation), Source()->Confirmation->Picture()->Bitmap());
    EXPECT_EQ(dlg->DlgGetImage(mtCustom), Source()->Atentie->Picture()->Bitmap());
    // Animated lists, shared.
    TKvxAnimatedImageProvider *animated = Source()->AnimatedImg();
    EXPECT_EQ(animated->AnimatedGetImage(animLeftHand), Source()->LeftHandImglist);
    EXPECT_EQ(animated->AnimatedGetImage(animBuline), Source()->BulineImgList);
    EXPECT_TRUE(Source()->LeftHandImglist->ShareImages());
    EXPECT_GT(Source()->LeftHandImglist->Count(), 0);
    EXPECT_EQ(Source()->LeftHandImglist->Width(), 32);
    EXPECT_EQ(Source()->BulineImgList->Height(), 16);
    // The green bullet's smoothed edge is green (on the list's white ground): no pixel keeps a
    // tint of the key colour.
    TBitmap bullet;
    // The list draws its first image into a bitmap of its own, and the check below reads the
    // pixels as they come out of the list.
    Source()->BulineImgList->GetBitmap(0, &bullet);
    // A fixed 32-bit format with alpha makes the tests on the pixel value below independent of the
    // bitmap's own format.
    const QImage pixels = bullet.Image().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = pixels.pixel(x, y);
            // Skips what is not part of the bullet: transparent pixels, the magenta key and the
            // white ground.
            if (qAlpha(p) == 0 || (p & 0xFFFFFF) == 0xFF00FF || (p & 0xFFFFFF) == 0xFFFFFF)
                continue;
            ++drawn;
            // Green mixed with white, such as (128, 255, 128), passes. An even mix of green and
            // magenta gives about (128, 128, 128), which fails because green no longer exceeds the
            // other two.
            EXPECT_TRUE(qGreen(p) > qRed(p) && qGreen(p) > qBlue(p))
                << x << ',' << y << ": " << std::hex << p;
        }
    // Without this a blank image would pass, as the loop would have found nothing to object to.
    EXPECT_GT(drawn, 40);
}

TEST_F(ImageSourceTest, EveryKindFindsItsPictureOrFallsBack)
{
    TBitmap *norvik = Source()->Norvik->Picture()->Bitmap();
    TGraphic *grafNorvik = Graf()->Norvik->Picture()->Graphic();
    // Kinds for which the newer holder has no picture, so they get its Norvik. A picture added for
    // one of them means taking its number out of this set.
    const std::set<int> newerMissing = {100, 101, 103, 105, 106, 107, 111, 112, 190, 203, 237};
    for (int k = 0; k < KvxButtonKindCount; ++k) {
        SCOPED_TRACE(ButtonKindNames[k]);
        const auto kind = static_cast<TKvxButtonKind>(k);
        TBitmap *image = Source()->BtnImg()->BtnGetImage(kind);
        // From kind 100 on the older holder gives its fallback; below that the table name must
        // lead to an existing picture, since the lookup is dereferenced directly.
        if (k >= 100)
            EXPECT_EQ(image, norvik);
        else
            EXPECT_EQ(
                image,
                PictureOf(Source(), QString::fromLatin1(ImageNameTable[k]))->Picture()->Bitmap());
        TGraphic *graphic = Source()->BtnGraf()->BtnGetGraphic(kind);
        // mkClock shows Ceas, which another test checks. The skip stands after the older holder's
        // check so that this one still covers the kind.
        if (k == mkClock)
            continue;
        // The exceptions are sorted out first because the other branch dereferences the picture
        // found by name, which is null where the holder has none.
        if (newerMissing.count(k) || k == mkCustom || k == mkIgnore)
            EXPECT_EQ(graphic, grafNorvik);
        else
            EXPECT_EQ(graphic, PictureOf(Graf(), QString::fromLatin1(GrafImageNameTable[k]))
                                   ->Picture()
                                   ->Graphic());
    }
}

TEST_F(ImageSourceTest, IconsImgPicksAStripByColour)
{
    // Values outside -1 to 6 get the blue strip, the same as 1; 7 and -2 test the two edges of
    // that range.
    const struct
    {
        int Care;
        TImage *Strip;
    } cases[] = {{0, Source()->DarkBlueIcons}, {1, Source()->BlueIcons},
                 {2, Source()->TurquazIcons},  {3, Source()->GreenIcons},
                 {4, Source()->RedIcons},      {5, Source()->OrangeIcons},
                 {6, Source()->YellowIcons},   {-1, Source()->DisableIcons},
                 {7, Source()->BlueIcons},     {-2, Source()->BlueIcons}};
    for (const auto &c : cases)
        EXPECT_EQ(Source()->IconsImg(c.Care), c.Strip->Picture()->Bitmap()) << c.Care;
}

// Works on a source of its own, without an owner and freed by the unique_ptr, because it replaces
// faces that other tests expect to find unchanged.
TEST(ImageSourceFaces, ChangeFaceBmpLoadsAFileAndReturnsToTheKeptDefault)
{
    std::unique_ptr<TKvxImageSource> source(TDataModule::Create<TKvxImageSource>(nullptr));
    TKvxFacesImageProvider *faces = source->FacesImg();
    TBitmap *main = faces->FacesGetImage(faceMain);
    ASSERT_EQ(main, source->ImageDate->Picture()->Bitmap());
    const QImage original = main->Image();
    const QImage kept = source->XImageDate->Picture()->Bitmap()->Image();
    EXPECT_EQ(kept, original);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fundal.bmp"));
    // Size and colour are chosen so that the loaded picture is easy to tell from the built-in one.
    QImage chosen(40, 30, QImage::Format_RGB32);
    chosen.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(chosen.save(file, "BMP"));

    // A missing file changes nothing.
    faces->ChangeFaceBmp(faceMain, dir.filePath(QStringLiteral("absent.bmp")));
    EXPECT_EQ(main->Image(), original);

    faces->ChangeFaceBmp(faceMain, file);
    // The file is loaded into the existing bitmap, so whoever already holds the pointer sees the
    // new background without asking the provider again.
    EXPECT_EQ(faces->FacesGetImage(faceMain), main) << "the slot still points at the picture";
    EXPECT_EQ(main->Width(), 40);
    EXPECT_EQ(main->Image().pixel(5, 5) & RGB_MASK, qRgb(10, 200, 30) & RGB_MASK);
    // If the kept default shared its bitmap with the face, it would have changed too and \"?\"
    // could bring nothing back.
    EXPECT_EQ(source->XImageDate->Picture()->Bitmap()->Image(), kept) << "the default is a copy";

    // "?" returns the backgrounds to their defaults and leaves other faces alone.
    faces->ChangeFaceBmp(faceMain, QStringLiteral("?"));
    EXPECT_EQ(main->Image(), original);
    // Taken before the call as the value to compare with; faceHatch has no default to return to,
    // so \"?\" must do nothing to it.
    const QImage hatch = faces->FacesGetImage(faceHatch)->Image();
    faces->ChangeFaceBmp(faceHatch, QStringLiteral("?"));
    EXPECT_EQ(faces->FacesGetImage(faceHatch)->Image(), hatch);

    for (auto [face, defaultImage] : {std::pair{faceListe, source->XImageListe},
                                      std::pair{faceService, source->XImageService}}) {
        // The file goes in first, since otherwise \"?\" would have nothing to undo and the
        // comparison would prove little.
        faces->ChangeFaceBmp(face, file);
        EXPECT_EQ(faces->FacesGetImage(face)->Width(), 40);
        faces->ChangeFaceBmp(face, QStringLiteral("?"));
        EXPECT_EQ(faces->FacesGetImage(face)->Image(), defaultImage->Picture()->Bitmap()->Image());
    }

    // A file that is no picture raises and keeps the face.
    const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The file exists, so this is the case of unreadable content, unlike the
    // missing file above, which is ignored.
    QFile(bad).open(QIODevice::WriteOnly);
    EXPECT_ANY_THROW(faces->ChangeFaceBmp(faceMain, bad));
    EXPECT_EQ(main->Image(), original);
}

TEST_F(ImageSourceTest, DoubleClickedPictureGivesItsKindName)
{
    // The kind name arrives on the clipboard as text. Tab gives mkCustom instead of a name of its
    // own.
    const struct
    {
        TImage *Picture;
        const char *Kind;
    } cases[] = {{Graf()->Ceas, "mkCeas"},
                 {Graf()->Guys, "mkGuys"},
                 {Graf()->Tab, "mkCustom"},
                 {Graf()->OK, "mkOK"}};
    for (const auto &c : cases) {
        Graf()->EditDblClick(c.Picture);
        EXPECT_EQ(Clipboard()->AsText(), QString::fromLatin1(c.Kind));
    }
}

TEST(ImageSourceModule, InitCreatesAndDoneFreesTheGlobalSource)
{
    // Needs a state without a global source, so it cannot belong to the fixture, which holds one
    // for its whole suite.
    ASSERT_EQ(GlobalImageSource, nullptr);
    InitKvxImageSource();
    ASSERT_NE(GlobalImageSource, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<TKvxImageSource1> graf = GlobalImageSource->GrafSource();
    QPointer<TBitmap> glyph = GlobalImageSource->BtnImg()->BtnGetImage(mkSave);
    // The glyph must exist at this point, or its being null after the release would say nothing.
    ASSERT_TRUE(glyph);
    DoneKvxImageSource();
    EXPECT_EQ(GlobalImageSource, nullptr);
    EXPECT_TRUE(graf.isNull()) << "the newer holder goes with it";
    EXPECT_TRUE(glyph.isNull());
}

} // namespace
