/*
 * Draws button glyphs, faces, logos, marks and textures in code from a picture's name, so that no
 * image files are needed beyond the icon theme. ShapeOf turns the name into a TShape, Make runs
 * the drawing routine for it, and MakeOlderPicture or MakeNewerPicture wraps the resulting QImage
 * as a bitmap or PNG graphic. Glyphs, message icons and icon strips start from theme icons fetched
 * through Icon, which caches them in FCache; the other shapes are painted from scratch. Callers
 * share one generator, and so one cache, through Acquire.
 */
#include "framework/controls/KvxPictureGenerator.h"

#include "framework/controls/KvxIconNames.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/IconTheme.h"
#include "platform/toolkit/ImgList.h"

#include <QColor>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <cmath>

namespace {

// The key colour of the keyed pictures: their top-left pixel, drawn transparent by their users.
constexpr QRgb KeyColor = 0xFFFF00FF;

// Cell sizes of the glyph strips: the older button glyphs sit left of a 35-pixel face, the newer
// graphics fill glass buttons, and the "Big" ones serve touch screens.
constexpr int OlderGlyphCell = 24;
// Used for glyphs on the newer path unless the name ends in "Big"; Make chooses between the three
// sizes, and GlyphStrip then triples the width, so a 32-pixel cell gives a 96 x 32 picture.
constexpr int NewerGlyphCell = 32;
constexpr int BigGlyphCell = 48;
constexpr int IconStripCell = 32;
constexpr int MarkFrame = 13;

// One value for each way of producing a picture. ShapeOf assigns it and the switch in Make acts on
// it, so a new value needs a test in the first and a case in the second.
enum class TShape {
    Empty,
    Glyph,
    Icon,
    IconStrip,
    Check,
    Radio,
    Badge,
    ButtonFace,
    GlassFace,
    TabFace,
    TabStrip,
    TitleSlice,
    Background,
    Logo,
    Mark,
    Texture,
    TitleButton,
};

// Compares whole names without regard to case. The startsWith and endsWith tests elsewhere are
// case-sensitive unless they say otherwise, so a name accepted here may still miss a later suffix
// test if its case differs.
bool NameIn(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The tests run from top to bottom and the first hit wins, so their order is part of the rule: a
// name that starts with "Touch" but ends in "Icons" is an icon strip, not a badge. Names that
// match nothing become glyphs, and those need an entry in the icon name table or Icon throws.
TShape ShapeOf(const QString &name)
{
    if (NameIn(name, {"EmptyBitmap", "ForSigla"}))
        return TShape::Empty;
    if (NameIn(name, {"Warning", "Error", "Confirmation", "Information", "Atentie"}))
        return TShape::Icon;
    if (name.endsWith(QLatin1String("Icons")))
        return TShape::IconStrip;
    if (NameIn(name, {"Check"}))
        return TShape::Check;
    if (NameIn(name, {"Radio"}))
        return TShape::Radio;
    if (name.startsWith(QLatin1String("Touch"), Qt::CaseInsensitive))
        return TShape::Badge;
    if (NameIn(name, {"ButtonFace", "ButtonFace120", "SpeedFace", "LookupFace", "LookupFaceLight",
                      "IconFace"}))
        return TShape::ButtonFace;
    if (name.startsWith(QLatin1String("BtnFace")))
        return TShape::GlassFace;
    if (name.contains(QLatin1String("TabCtrlFace")))
        return TShape::TabFace;
    if (NameIn(name, {"Tab", "TabDoc"}))
        return TShape::TabStrip;
    if (name.contains(QLatin1String("TitleBarSlice")) ||
        name.startsWith(QLatin1String("TitleFace")))
        return TShape::TitleSlice;
    if (NameIn(name, {"ImageDate", "ImageListe", "ImageService", "XImageDate", "XImageListe",
                      "XImageService"}))
        return TShape::Background;
    if (name.startsWith(QLatin1String("Sigla")) || NameIn(name, {"SCLogo"}))
        return TShape::Logo;
    if (NameIn(name, {"GridSortDown", "GridSortUp", "GridSortUpDown", "crescator", "descrescator",
                      "ToolbVert", "ToolbOriz", "Selector", "Hand", "Operat", "Blocat"}))
        return TShape::Mark;
    if (NameIn(name, {"HatchB", "Mijloc", "Hartie", "StopModi"}))
        return TShape::Texture;
    if (name.startsWith(QLatin1String("TitleBut")) || name.startsWith(QLatin1String("TitleLuna")) ||
        NameIn(name,
               {"Close1", "Close2", "Min1", "Min2", "Max1", "Max2", "Date1", "Date2", "Date3"}))
        return TShape::TitleButton;
    return TShape::Glyph;
}

// The trailing number of a picture's name (0 without one): variants of one picture are told
// apart by a shift of hue.
int VariantOf(const QString &name)
{
    // Takes the whole run of digits at the end, so "Face120" gives 120 and not 0. Digits followed
    // by letters don't count: a name ending in "12Big" gives 0. A number too large for int also
    // gives 0, because toInt returns 0 on failure.
    static const QRegularExpression number(QStringLiteral("(\\d+)$"));
    const auto match = number.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// ARGB32 holds plain, not premultiplied, colour in 0xAARRGGBB order. The pixel loops in this file
// rely on that when they read scan lines as QRgb.
QImage NewImage(int width, int height, QColor fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// Weight t runs from 0 (all a) to 1 (all b). Values outside that range could push a channel past
// what fromRgbF accepts. The alpha of both colours is ignored and the result is opaque.
QColor Mix(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Per-pixel mix of two colours, weight t of b in 256ths.
QRgb MixRgb(QRgb a, QRgb b, int t)
{
    // A weight of 256, not 255, gives exactly y. Integer division cuts the fraction off: from 0 to
    // 255 with t = 96 the result is 95.
    auto channel = [t](int x, int y) { return x + (y - x) * t / 256; };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
                channel(qBlue(a), qBlue(b)));
}

// Applies f to every pixel's colour, keeping alpha.
template<class F>
QImage MapPixels(const QImage &source, F f)
{
    // The converted image may still share its pixels with the source. The non-const scanLine call
    // below detaches it before the first write, which keeps the icons held in the cache unchanged.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Fully clear pixels are skipped because their colour isn't seen. The function is given an
        // opaque colour and the top byte of its answer is thrown away, so f can't change alpha.
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = (f(line[x] | 0xFF000000) & RGB_MASK) | (line[x] & 0xFF000000);
    }
    return image;
}

// Variants of one picture are told apart by a tint of their own.
QImage VariantTinted(const QImage &icon, int variant)
{
    // Variant 0 means the name has no trailing number (or ends in a plain 0), and the icon keeps
    // its own colours.
    if (variant == 0)
        return icon;
    static const QRgb tints[] = {0xD83030, 0x30A040, 0x3070D0, 0xE8841C, 0x8040C0, 0x1FA5A5};
    // Variants count from 1 and wrap round after six tints: 1 and 7 both take the first, and 120
    // takes index 119 % 6 = 5, the last. A negative variant would index outside the table;
    // VariantOf yields none, since its pattern takes digits only.
    const QRgb tint = tints[(variant - 1) % std::size(tints)];
    // A weight of 96 in 256 moves the colour 37.5% towards the tint, which leaves the drawing of
    // the icon readable.
    return MapPixels(icon, [tint](QRgb rgb) { return MixRgb(rgb, tint, 96); });
}

QImage Greyed(const QImage &icon)
{
    QImage image = MapPixels(icon, [](QRgb rgb) {
        // Squeezes brightness into 110 to 210, so black turns mid-grey, white turns light grey,
        // and a brightness of 128 becomes 110 + 50 = 160. The disabled look comes from this loss
        // of contrast as well as the loss of hue.
        const int grey = 110 + qGray(rgb) * 100 / 255;
        return qRgb(grey, grey, grey);
    });
    // Alpha drops to three fifths, so an opaque pixel ends at 153. That still passes the limit of
    // 128 in Keyed, but a pixel that began below 214 ends at 127 or less and becomes the key. In
    // keyed strips the disabled cell can therefore have thinner edges than the normal one.
    // Lowering the fraction below about one half would make the whole disabled cell vanish there.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & RGB_MASK) | (static_cast<QRgb>(qAlpha(line[x]) * 3 / 5) << 24);
    }
    return image;
}

QImage Lit(const QImage &icon)
{
    // 77 in 256 is about 30% towards white: black becomes 76 in each channel. The missing alpha
    // byte in 0xFFFFFF doesn't matter, as MapPixels restores the pixel's own alpha.
    return MapPixels(icon, [](QRgb rgb) { return MixRgb(rgb, 0xFFFFFF, 77); });
}

// Puts the picture on the key colour: half-transparent and clearer pixels become the key, the
// others opaque (a keyed copy has no partial transparency). Pictures are drawn on a clear
// ground for it: edges smoothed over the key colour itself would keep a tint of it.
QImage Keyed(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 128) {
                line[x] = KeyColor;
                continue;
            }
            line[x] |= 0xFF000000;
            if (line[x] == KeyColor)
                line[x] = 0xFFFE00FF; // a drawn pixel never reads as the key
        }
    }
    // RGB32 has no alpha channel, and that is what makes MakeNewerPicture store a keyed image as a
    // bitmap instead of a PNG.
    return image.convertToFormat(QImage::Format_RGB32);
}

// Three cells side by side: normal, disabled, lit (or pressed).
QImage GlyphStrip(const QImage &icon)
{
    // The height alone sets the cell size, so the icon has to be square; a wider one would run
    // into the next cell.
    const int cell = icon.height();
    QImage strip = NewImage(3 * cell, cell);
    QPainter painter(&strip);
    painter.drawImage(0, 0, icon);
    painter.drawImage(cell, 0, Greyed(icon));
    painter.drawImage(2 * cell, 0, Lit(icon));
    return strip;
}

void SetBitmap(TPicture &picture, const QImage &image)
{
    TBitmap bitmap;
    bitmap.AssignImage(image);
    picture.SetGraphic(&bitmap);
}

// The pixels pass through a TBitmap because TImageGraphic is filled by Assign from another
// graphic. Only MakeNewerPicture uses this route, for images whose format has alpha.
void SetPng(TPicture &picture, const QImage &image)
{
    TBitmap pixels;
    pixels.AssignImage(image);
    TImageGraphic graphic("PNG");
    graphic.Assign(&pixels);
    picture.SetGraphic(&graphic);
}

// ---- drawn pictures --------------------------------------------------------------------------

QImage CheckFrames()
{
    // checked, unchecked, greyed; the top-left pixel of each frame is the key
    QImage image = NewImage(3 * MarkFrame, MarkFrame, QColor::fromRgb(KeyColor));
    // Antialiasing stays off in this painter. Smoothed edges would blend with the key colour
    // already on the ground and leave pixels that are neither key nor box.
    QPainter p(&image);
    for (int f = 0; f < 3; ++f) {
        const int x = f * MarkFrame;
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(f == 2 ? QColor(0xD0, 0xD0, 0xD0) : QColor(Qt::white));
        // A one-pixel pen makes the 10 x 10 rectangle cover 11 x 11 pixels, from 1 to 11 within
        // the 13-pixel frame. That leaves a one-pixel rim of key colour on all sides, including
        // the top-left pixel that tells users the key.
        p.drawRect(x + 1, 1, MarkFrame - 3, MarkFrame - 3);
        // Frame 1 is the unchecked one. Frame 2 gets the same tick as frame 0 in a paler grey, on
        // a grey box.
        if (f != 1) {
            QPen tick(f == 2 ? QColor(0x80, 0x80, 0x80) : QColor(0x10, 0x10, 0x10), 2);
            p.setPen(tick);
            p.drawPolyline(QPolygon({QPoint(x + 3, 6), QPoint(x + 5, 9), QPoint(x + 10, 3)}));
        }
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage RadioFrames()
{
    // unchecked, checked
    QImage image = NewImage(2 * MarkFrame, MarkFrame, QColor::fromRgb(KeyColor));
    QPainter p(&image);
    for (int f = 0; f < 2; ++f) {
        const int x = f * MarkFrame;
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::white);
        p.drawEllipse(x + 1, 1, MarkFrame - 3, MarkFrame - 3);
        if (f == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x10, 0x10, 0x10));
            // The dot is centred on the ring: the ring's box runs from 1 for 10 pixels and the
            // dot's from 4 for 4, so both have their middle at 6.
            p.drawEllipse(x + 4, 4, MarkFrame - 9, MarkFrame - 9);
        }
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Looks for a colour word anywhere in the name, in any case, and takes the first one found in the
// order written here. A name without one gets the pearl colour.
QColor BadgeColor(const QString &name)
{
    if (name.contains(QLatin1String("Green"), Qt::CaseInsensitive))
        return QColor(0x3C, 0xB0, 0x4A);
    if (name.contains(QLatin1String("Orange"), Qt::CaseInsensitive))
        return QColor(0xF0, 0x8C, 0x20);
    if (name.contains(QLatin1String("Blue"), Qt::CaseInsensitive))
        return QColor(0x30, 0x70, 0xD0);
    if (name.contains(QLatin1String("Pink"), Qt::CaseInsensitive))
        return QColor(0xE8, 0x70, 0xB0);
    if (name.contains(QLatin1String("Red"), Qt::CaseInsensitive))
        return QColor(0xD8, 0x30, 0x30);
    return QColor(0xE8, 0xE4, 0xDC); // pearl
}

// A round badge: two cells (normal, disabled) for the coloured ones, one for the pearls.
QImage Badge(const QString &name)
{
    // The default is a 24 x 24 cell, drawn twice. The pearl names have a single cell whose size
    // depends on the ending: W is wider, H is taller and Mic is smaller.
    QSize cell(24, 24);
    int cells = 2;
    if (name.startsWith(QLatin1String("TouchPerl"))) {
        cells = 1;
        if (name.endsWith(QLatin1String("W")))
            cell = QSize(36, 24);
        else if (name.endsWith(QLatin1String("H")))
            cell = QSize(24, 36);
        else if (name.endsWith(QLatin1String("Mic")))
            cell = QSize(16, 16);
    }
    QImage image = NewImage(cells * cell.width(), cell.height(), QColor::fromRgb(KeyColor));
    QPainter p(&image);
    for (int c = 0; c < cells; ++c) {
        const QColor base = c == 0 ? BadgeColor(name) : QColor(0xA0, 0xA0, 0xA0);
        const QRectF r(c * cell.width() + 2, 2, cell.width() - 4, cell.height() - 4);
        // The centre of the gradient is moved up and to the left by a fifth of the badge, so the
        // badge looks like a ball lit from that side. In a 24-pixel cell the badge is 20 wide, the
        // shift 4 and the radius about 13.3.
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.5);
        g.setColorAt(0, Mix(base, Qt::white, 0.6));
        g.setColorAt(1, base);
        p.setPen(base.darker(140));
        p.setBrush(g);
        p.drawEllipse(r);
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Three states (normal, lit, pressed) of three segments each (left cap, middle, right cap);
// the corners outside the rounded face are the key colour, read at (0, 0).
QImage ButtonFace(const QString &name)
{
    // Segment and height go together: 12 and 26 give a 108 x 26 picture, while 15 and 32, for
    // names ending in "120", give 135 x 32. The width must stay nine segments for the layout of
    // three states with three parts each.
    const bool large = name.endsWith(QLatin1String("120"));
    const int segment = large ? 15 : 12;
    const int height = large ? 32 : 26;
    QColor base(0xE6, 0xE2, 0xD9);
    if (name.startsWith(QLatin1String("Lookup")))
        base = name.endsWith(QLatin1String("Light")) ? QColor(0xF4, 0xF4, 0xF4)
                                                     : QColor(0xE6, 0xE6, 0xE6);
    QImage image = NewImage(9 * segment, height, QColor::fromRgb(KeyColor));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int state = 0; state < 3; ++state) {
        // One pixel less than the cell each way, since the pen adds a pixel to the right and
        // bottom. At full size the outline would spill into the next state.
        const QRect r(state * 3 * segment, 0, 3 * segment - 1, height - 1);
        QLinearGradient g(0, 0, 0, height);
        // The pressed state turns the shading round, dark above and light below, so the face looks
        // sunken. For the lit state, darker(100) returns the colour unchanged, so only its top
        // differs from the base.
        const QColor top =
            state == 2 ? base.darker(115) : Mix(base, Qt::white, state == 1 ? 0.7 : 0.5);
        const QColor bottom =
            state == 2 ? Mix(base, Qt::white, 0.3) : base.darker(state == 1 ? 100 : 108);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.setBrush(g);
        p.drawRoundedRect(r, 4, 4);
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Glass faces: normal, lit and pressed side by side, each a 3 x 3 grid of 8-pixel cells whose
// edge cells tile along the edges and whose centre cell fills the inside.
QImage GlassFace(int index)
{
    constexpr int cellSize = 8;
    constexpr int face = 3 * cellSize;
    // The number in the name chooses the colour. Steps of 37 degrees keep neighbouring numbers
    // apart in hue, every third is nearly grey, and odd ones are darker. Index 10 gives hue 370 %
    // 360 = 10, saturation 150 and value 200; a name without a number uses index 0.
    const QColor base =
        QColor::fromHsv((index * 37) % 360, index % 3 == 0 ? 40 : 150, index % 2 == 0 ? 200 : 150);
    QImage image = NewImage(3 * face, face, base);
    QPainter p(&image);
    for (int state = 0; state < 3; ++state) {
        const int x = state * face;
        const QColor fill = state == 1 ? base.lighter(120) : state == 2 ? base.darker(125) : base;
        p.fillRect(x, 0, face, face, fill);
        // a highlight band in the top row of cells and a shade in the bottom row
        p.fillRect(x, 1, face, cellSize - 2, Mix(fill, Qt::white, state == 2 ? 0.1 : 0.35));
        // The shade covers rows 18 to 22 and the highlight above it rows 1 to 6. Both stay inside
        // their own 8-pixel row of cells and clear of the border, so the middle cells hold plain
        // fill and can be stretched or tiled without a visible band.
        p.fillRect(x, face - cellSize + 2, face, cellSize - 3, fill.darker(112));
        p.setPen(fill.darker(160));
        p.setBrush(Qt::NoBrush);
        p.drawRect(x, 0, face - 1, face - 1);
    }
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Tab faces: normal, hot and selected tabs side by side, each cut into left cap, middle tile and
// right cap. The outer region holds (0, 0), the inner region (190, 20); row 15 holds seven
// distinct key colours at x 1, 2, 3, 67, 68, 69 and 71 that the tab controls recolour to their
// own shades, and the bottom rows of the left column give the baseline under the tabs.
QImage TabFace(const QString &name)
{
    constexpr int column = 72;
    const int height = name.contains(QLatin1String("120")) ? 40 : 34;
    const QColor outer(0xC0, 0xC0, 0xC0);
    // These colours work as markers as well as paint, so they must stay distinct from one another.
    // k67 also fills the normal and selected faces and k2 the hot face, so those two occur outside
    // their own columns.
    const QColor k1(0xF1, 0xF2, 0xF3), k2(0xE1, 0xE2, 0xE4), k3(0xD1, 0xD3, 0xD5);
    const QColor k67(0xB5, 0xB7, 0xB9); // also the inner colour
    const QColor k68(0x81, 0x83, 0x85), k69(0x41, 0x43, 0x45), k71(0x95, 0x97, 0x99);
    QImage image = NewImage(3 * column, height, outer);
    constexpr int top = 4;
    const int baseline = height - 3;
    for (int state = 0; state < 3; ++state) {
        const int x0 = state * column;
        const bool selected = state == 2;
        // The selected tab runs down to the last row and gets no baseline, which makes it look
        // joined to the page below. The other two stop three rows earlier.
        const int bottom = selected ? height : baseline;
        const QColor inner = state == 1 ? k2 : k67;
        // Starting at row 4 leaves the outer colour above the tab, including the pixel (0, 0) that
        // is read for it. The inner sample at (190, 20) lies in the third column, at 190 - 144 =
        // 46, between the two caps.
        for (int y = top; y < bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < column; ++x) {
                QColor c = inner;
                // The column tests come before those for the top edge, so the marker columns keep
                // their colours in the first rows too. By the time x >= 67 is tested only 67
                // itself is left, as 68 to 71 have been dealt with above. Changing the order would
                // damage the markers or the outline.
                if (x == 0 || x == 69 || x == 70)
                    c = k69;
                else if (x == 1)
                    c = k1;
                else if (x == 2)
                    c = k2;
                else if (x == 3)
                    c = k3;
                else if (x == 68)
                    c = k68;
                else if (x == 71)
                    c = k71;
                else if (x >= 67)
                    c = k67;
                else if (y == top)
                    c = k69;
                else if (y == top + 1)
                    c = k1;
                // rounded top corners
                if (y == top && (x < 2 || x > 69))
                    c = outer;
                line[x0 + x] = c.rgb();
            }
        }
        if (!selected)
            for (int y = baseline; y < height; ++y) {
                // The three baseline rows take k69, k68 and k71 from the top down, across the full
                // column. With a height of 34 they are rows 31, 32 and 33.
                const QColor c = y == baseline ? k69 : y == baseline + 1 ? k68 : k71;
                image.setPixel(x0, y, c.rgb());
                for (int x = 1; x < column; ++x)
                    image.setPixel(x0 + x, y, c.rgb());
            }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The strip drawn along the bottom of a menu tab face.
QImage TabStrip(const QString &name)
{
    // 216 pixels match the width of the three 72-pixel columns in TabFace.
    QImage image = NewImage(216, 4);
    QPainter p(&image);
    const QColor c =
        name.endsWith(QLatin1String("Doc")) ? QColor(0x30, 0x70, 0xD0) : QColor(0x40, 0x40, 0x40);
    // Each row is 60 less opaque than the one above, giving alphas of 255, 195, 135 and 75. The
    // image keeps its alpha format, so the newer path stores it as a PNG.
    for (int y = 0; y < 4; ++y)
        p.fillRect(0, y, 216, 1, QColor(c.red(), c.green(), c.blue(), 255 - y * 60));
    p.end();
    return image;
}

QImage TitleSlice(const QString &name)
{
    const bool main = name.startsWith(QLatin1String("Main"));
    const int height = main ? 46 : 30;
    QImage image = NewImage(16, height);
    QPainter p(&image);
    // The gradient runs only from top to bottom. All 16 columns are therefore alike, and the slice
    // can be repeated sideways without a seam.
    QLinearGradient g(0, 0, 0, height);
    const QColor start =
        name.endsWith(QLatin1String("D")) ? QColor(0x5A, 0x5A, 0x5A) : QColor(0x07, 0x45, 0x8A);
    g.setColorAt(0, Mix(start, Qt::white, 0.35));
    g.setColorAt(1, start);
    p.fillRect(image.rect(), g);
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Background(const QString &name)
{
    // Only the end of the name selects the starting colour, so a name with a leading X gives the
    // same picture as the one without it. The far colour is shared by all of them.
    QColor start(0x40, 0x50, 0x68), end(0x20, 0x24, 0x2C);
    if (name.endsWith(QLatin1String("Liste")))
        start = QColor(0x40, 0x60, 0x50);
    else if (name.endsWith(QLatin1String("Service")))
        start = QColor(0x58, 0x48, 0x60);
    QImage image = NewImage(320, 240);
    QPainter p(&image);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    p.fillRect(image.rect(), g);
    p.setPen(QColor(255, 255, 255, 18));
    // The faint diagonals start 240 pixels left of the image because each moves right by its full
    // height: the line from -240 reaches x = 0 only at the bottom. Starting at 0 would leave the
    // lower left half without lines.
    for (int d = -240; d < 320; d += 16)
        p.drawLine(d, 0, d + 240, 240);
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The company logo and its slices: left (emblem), middle (a tile) and right (the name).
QImage Logo(const QString &name)
{
    // The height is 40 unless the name contains one of the three sizes. If it contains more than
    // one, the later in the list wins.
    int height = 40;
    for (int size : {20, 60, 100})
        if (name.contains(QString::number(size)))
            height = size;
    const bool white = name.contains(QLatin1String("White"));
    const QColor ink = white ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20);
    const bool middle = name.endsWith(QLatin1String("M"));
    const bool right = name.endsWith(QLatin1String("R"));
    // The order of these tests matters, since a name can meet several of them. For example
    // "Sigla60L" falls through to the emblem rule and becomes 60 x 60, while "Sigla60R" becomes
    // 180 x 60.
    const int width = middle                               ? 4
                      : right                              ? height * 3
                      : name.contains(QLatin1String("LX")) ? 160
                      : name == QLatin1String("SCLogo")    ? 48
                      : name.startsWith(QLatin1String("Sigla")) && name.endsWith(QLatin1String("L"))
                          ? height
                          : 120;
    QImage image = NewImage(width, height);
    if (middle) {
        // the tile between the two ends: the logo's underline
        for (int x = 0; x < width; ++x)
            image.setPixel(x, height - 2, QColor(0x36, 0x86, 0xFE).rgb());
        return image;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Text is half the height of the picture, so 20 gives 10 pixels. Drawing text needs a running
    // QGuiApplication, as Qt's font system depends on it.
    font.setPixelSize(std::max(8, height * 5 / 10));
    p.setFont(font);
    // A square picture is the sign for the emblem. Only the branch for names starting with "Sigla"
    // and ending in "L" yields equal sides; the fixed widths 48, 120 and 160 match none of the
    // possible heights. A new size equal to one of them would turn the lettering into an emblem.
    if (width == height) {
        p.setPen(QPen(ink, std::max(1, height / 12)));
        p.setBrush(QColor(0x36, 0x86, 0xFE));
        p.drawEllipse(QRectF(height * 0.1, height * 0.1, height * 0.8, height * 0.8));
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("K"));
    } else {
        // Lettering is white for the "White" names and blue otherwise. The dark ink shows only as
        // the ring round the emblem.
        p.setPen(ink == QColor(Qt::white) ? ink : QColor(0x36, 0x86, 0xFE));
        p.drawText(image.rect(), Qt::AlignCenter,
                   right ? QStringLiteral("KORVEX") : QStringLiteral("KX"));
    }
    p.end();
    return image;
}

QImage Mark(const QString &name)
{
    const bool grid = name.startsWith(QLatin1String("GridSort"));
    const QSize size = grid ? QSize(9, 12) : QSize(16, 16);
    QImage image = NewImage(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    const int w = size.width(), h = size.height();
    // up has its point at y0 and its base at y1; down has its base at y0 and its point at y1. In
    // the 9 x 12 grid size, GridSortUp becomes the triangle (4, 2), (8, 9), (1, 9).
    auto up = [&](int y0, int y1) {
        p.drawPolygon(QPolygon({QPoint(w / 2, y0), QPoint(w - 1, y1), QPoint(1, y1)}));
    };
    auto down = [&](int y0, int y1) {
        p.drawPolygon(QPolygon({QPoint(1, y0), QPoint(w - 1, y0), QPoint(w / 2, y1)}));
    };
    if (NameIn(name, {"GridSortUp", "crescator"}))
        up(2, h - 3);
    else if (NameIn(name, {"GridSortDown", "descrescator"}))
        down(3, h - 2);
    else if (NameIn(name, {"GridSortUpDown"})) {
        // The two arrows share the height with a gap between them: at height 12 the upper one
        // spans 0 to 5 and the lower one 7 to 11.
        up(0, h / 2 - 1);
        down(h / 2 + 1, h - 1);
    } else if (NameIn(name, {"ToolbVert", "ToolbOriz"})) {
        const bool vert = name.endsWith(QLatin1String("Vert"));
        // Four bars, at 2, 5, 8 and 11, make a grip: flat bars stacked downwards for the vertical
        // one, upright bars side by side for the horizontal one.
        for (int i = 2; i < 14; i += 3)
            p.drawRect(vert ? QRect(6, i, 4, 2) : QRect(i, 6, 2, 4));
    } else if (NameIn(name, {"Selector"})) {
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(12, 8), QPoint(4, 14)}));
    } else if (NameIn(name, {"Hand"})) {
        p.setBrush(QColor(0xF0, 0xC8, 0x90));
        p.setPen(QColor(0x60, 0x40, 0x20));
        p.drawRoundedRect(3, 6, 10, 9, 2, 2);
        p.drawRoundedRect(6, 1, 3, 8, 1, 1);
    } else if (NameIn(name, {"Operat"})) {
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 3));
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 3)}));
    } else { // Blocat
        // This branch takes whatever name is left. A name added to the Mark list in ShapeOf
        // without a branch of its own here would come out as this red cross.
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 3));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
    }
    p.end();
    return image;
}

QImage Texture(const QString &name)
{
    if (NameIn(name, {"HatchB"})) {
        QImage image = NewImage(8, 8, QColor(0xD6, 0xD6, 0xD6));
        // The pixels run from the lower left corner to the upper right one, so the line carries on
        // into the next tile diagonally and the pattern has no breaks.
        for (int i = 0; i < 8; ++i)
            image.setPixel(i, 7 - i, qRgb(0x90, 0x90, 0x90));
        return image.convertToFormat(QImage::Format_RGB32);
    }
    if (NameIn(name, {"StopModi"})) {
        QImage image = NewImage(32, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xC8, 0x20, 0x20));
        p.setPen(QPen(Qt::white, 2));
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // The half step of 22.5 degrees puts flat sides at the top, bottom, left and right.
            // Starting at 0 would stand the octagon on a corner.
            const double a = (22.5 + 45 * i) * M_PI / 180;
            octagon << QPointF(16 + 14 * std::cos(a), 16 + 14 * std::sin(a));
        }
        p.drawPolygon(octagon);
        p.fillRect(9, 14, 14, 4, Qt::white);
        p.end();
        // Keyed here and not in Make, so this picture is a keyed bitmap on the older and the newer
        // path alike.
        return Keyed(image);
    }
    const bool paper = NameIn(name, {"Hartie"});
    QImage image =
        NewImage(paper ? 32 : 64, 64, paper ? QColor(0xF8, 0xF4, 0xE8) : QColor(0xEC, 0xE9, 0xE2));
    QPainter p(&image);
    p.setPen(paper ? QColor(0xC8, 0xD8, 0xF0) : QColor(0xE0, 0xDC, 0xD4));
    // Lines at 7, 15 and so on to 63 repeat every 8 rows. As 64 is a multiple of 8, the spacing
    // also holds where one tile meets the next.
    for (int y = 7; y < 64; y += 8)
        p.drawLine(0, y, image.width(), y);
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The title bar's own buttons and arrows, in the sizes of the parts they fill: close 40x26,
// maximize 30x26, minimize 32x26, the module switch 110x26, the selector's arrow 28x28 and the
// month arrows 40x28. Close1, Max1 and Min1 are the hover looks, TitleLuna2/2A the active month
// arrows (1 and 2 point back, the "A" ones forward), TitleBut0 the active selector arrow.
QImage TitleButton(const QString &name)
{
    const auto is = [&name](const char *prefix) { return name.startsWith(QLatin1String(prefix)); };
    const QSize size = is("Close")      ? QSize(40, 26)
                       : is("Max")      ? QSize(30, 26)
                       : is("Min")      ? QSize(32, 26)
                       : is("Date")     ? QSize(110, 26)
                       : is("TitleBut") ? QSize(28, 28)
                                        : QSize(40, 28);
    QImage image = NewImage(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool month = is("TitleLuna");
    // A trailing 1 means the hover look, except for the TitleBut names, where it means inactive
    // and is handled in their own branch. For month arrows it is the number 2 that marks the
    // highlighted ones, with or without a trailing A.
    const bool hot = month ? name.startsWith(QLatin1String("TitleLuna2"))
                           : name.endsWith(QLatin1String("1")) && !is("TitleBut");
    const QColor ink = hot ? QColor(0xFE, 0x86, 0x36) : QColor(0xF0, 0xF0, 0xF0);
    const int cx = size.width() / 2;
    const int cy = size.height() / 2;
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    if (is("Close")) {
        p.drawLine(cx - 5, cy - 5, cx + 5, cy + 5);
        p.drawLine(cx + 5, cy - 5, cx - 5, cy + 5);
    } else if (is("Min")) {
        p.drawLine(cx - 5, cy + 4, cx + 5, cy + 4);
    } else if (is("Max")) {
        p.drawRect(cx - 5, cy - 5, 10, 10);
    } else if (is("Date")) {
        // The switch's face: a frame the module names are written on.
        p.setPen(QPen(
            name.endsWith(QLatin1String("1")) ? QColor(Qt::white) : QColor(0x40, 0x40, 0x40), 1));
        // Under antialiasing, a one-pixel pen centred on half coordinates covers whole pixels. On
        // whole coordinates the frame would smear over two rows of half strength.
        p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    } else if (month) {
        p.setBrush(ink);
        const bool forward = name.endsWith(QLatin1String("A"));
        // d mirrors the triangle about the centre. At 40 x 28 the centre is (20, 14), so a forward
        // arrow has its base at x = 16 and its tip at x = 24, and a backward one the reverse.
        const int d = forward ? 1 : -1;
        p.drawPolygon(QPolygon(
            {QPoint(cx - 4 * d, cy - 6), QPoint(cx + 4 * d, cy), QPoint(cx - 4 * d, cy + 6)}));
    } else { // TitleBut0 (active), 1 (inactive), 2 (hot): the selector's drop arrow
        p.setBrush(name.endsWith(QLatin1String("1")) ? QColor(0x9A, 0x9A, 0x9A) : ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(
            QPolygon({QPoint(cx - 6, cy - 3), QPoint(cx + 6, cy - 3), QPoint(cx, cy + 4)}));
    }
    p.end();
    return image;
}

QColor StripTint(const QString &name)
{
    static const struct
    {
        const char *Prefix;
        QRgb Tint;
    } tints[] = {{"DarkBlue", 0x1F3F8F}, {"Blue", 0x3A7BD5},   {"Turquaz", 0x1FA5A5},
                 {"Red", 0xC83232},      {"Orange", 0xE8841C}, {"Yellow", 0xD8B820},
                 {"Green", 0x3C9A3C},    {"Disable", 0x9A9A9A}};
    // Takes the first prefix that fits, with regard to case. No prefix in the table begins
    // another, so their order is free. Names that fit none get the same tint as "Blue".
    for (const auto &t : tints)
        if (name.startsWith(QLatin1String(t.Prefix)))
            return QColor::fromRgb(t.Tint);
    return QColor::fromRgb(0x3A7BD5);
}

// The icon in one colour: its light and dark keep their strength, the hue is the strip's.
QImage Tinted(const QImage &icon, QColor tint)
{
    const QRgb t = tint.rgb();
    return MapPixels(icon, [t](QRgb rgb) {
        // Dark pixels run from black up to the tint and light ones from the tint towards white,
        // meeting at 128, where the result is the tint itself. Pure white gets a weight of 127 * 3
        // / 2 = 190 in 256, so even the brightest parts keep some of the colour.
        const int light = qGray(rgb);
        return light < 128 ? MixRgb(0x000000, t, light * 2)
                           : MixRgb(t, 0xFFFFFF, std::min(256, (light - 128) * 3 / 2));
    });
}

} // namespace

struct TKvxPictureGenerator::TCache
{
    // Holds two kinds of key: the upper-cased picture name and the theme icon's name, each with
    // "@size". Several entries may share the pixels of one rendering.
    QHash<QString, QImage> Icons; // by "picture@size"
    QImage StripCells;            // the cells of the icon strips, untinted
};

TKvxPictureGenerator::TKvxPictureGenerator()
    : FCache(std::make_unique<TCache>())
{
    // The theme is borrowed by address and isn't released by this class.
    FShared = &TIconTheme::Shared(QString::fromLatin1(KvxIconThemeName));
}

// Defined here, below TCache, because destroying FCache needs the complete type.
TKvxPictureGenerator::~TKvxPictureGenerator() = default;

std::shared_ptr<TKvxPictureGenerator> TKvxPictureGenerator::Acquire()
{
    // The weak pointer doesn't keep the generator alive. While some caller holds it, the others
    // get the same object; once the last one lets go, the cached icons are freed and the next call
    // builds a fresh generator.
    static std::weak_ptr<TKvxPictureGenerator> live;
    std::shared_ptr<TKvxPictureGenerator> generator = live.lock();
    if (!generator) {
        generator = std::make_shared<TKvxPictureGenerator>();
        live = generator;
    }
    return generator;
}

QImage TKvxPictureGenerator::Icon(const QString &picture, int size)
{
    // Upper-casing makes the lookup independent of case. The size is part of the key because each
    // size is rendered separately, not scaled.
    const QString key = picture.toUpper() + QLatin1Char('@') + QString::number(size);
    if (auto found = FCache->Icons.constFind(key); found != FCache->Icons.constEnd())
        return found.value();
    const QStringList names = KvxIconNamesFor(picture);
    if (names.isEmpty())
        throw EIconThemeError(
            QStringLiteral("No icon is named for the picture \"%1\"").arg(picture));
    // The names are candidates in order of preference, and the first with a file at this size is
    // taken. If none has one, the last name goes to RenderIcon anyway. The empty list was ruled
    // out above, as last() must not be called on it.
    QString chosen = names.last();
    for (const QString &icon : names)
        if (!FShared->FindIconFile(icon, size).isEmpty()) {
            chosen = icon;
            break;
        }
    // Pictures that show one icon share its rendering.
    const QString iconKey = chosen + QLatin1Char('@') + QString::number(size);
    QImage image = FCache->Icons.value(iconKey);
    if (image.isNull()) {
        image = FShared->RenderIcon(chosen, size);
        FCache->Icons.insert(iconKey, image);
    }
    FCache->Icons.insert(key, image);
    return image;
}

QImage TKvxPictureGenerator::IconStrip(const QString &name)
{
    // The cells are drawn on the first request and kept untinted, so that each strip colour starts
    // from the same pixels. Tinting a strip already tinted would mix two hues.
    if (FCache->StripCells.isNull()) {
        FCache->StripCells = NewImage(KvxIconStripCellCount * IconStripCell, IconStripCell);
        // The painter lives only inside this block, so drawing into the cached image has ended
        // before Tinted reads it.
        QPainter p(&FCache->StripCells);
        for (int c = 0; c < KvxIconStripCellCount; ++c) {
            const QString picture = QString::fromLatin1(KvxIconStripCells[c]);
            p.drawImage(c * IconStripCell, 0, Icon(picture, IconStripCell));
        }
    }
    return Keyed(Tinted(FCache->StripCells, StripTint(name)));
}

void TKvxPictureGenerator::MakeOlderPicture(const QString &name, TPicture &picture)
{
    // A null image, as for the Empty shape, leaves the picture as it was; it isn't cleared.
    // Everything else goes in as a bitmap, whether or not Make has keyed it.
    const QImage image = Make(name, false);
    if (!image.isNull())
        SetBitmap(picture, image);
}

void TKvxPictureGenerator::MakeNewerPicture(const QString &name, TPicture &picture)
{
    const QImage image = Make(name, true);
    if (image.isNull())
        return;
    // Pictures with alpha are kept as PNG; the keyed and opaque ones (faces, slices,
    // backgrounds, marks of the check boxes) as bitmaps.
    if (image.hasAlphaChannel())
        SetPng(picture, image);
    else
        SetBitmap(picture, image);
}

// Only logos, marks and glyphs depend on newer: they keep their alpha when it is set and are keyed
// when it isn't. The other shapes come out the same on both paths. Icon may throw from here for
// names without an icon.
QImage TKvxPictureGenerator::Make(const QString &name, bool newer)
{
    switch (ShapeOf(name)) {
    case TShape::Empty:
        return {};
    case TShape::Icon:
        return Icon(name, 32);
    case TShape::IconStrip:
        return IconStrip(name);
    case TShape::Check:
        return CheckFrames();
    case TShape::Radio:
        return RadioFrames();
    case TShape::Badge:
        return Badge(name);
    case TShape::ButtonFace:
        return ButtonFace(name);
    case TShape::GlassFace:
        return GlassFace(VariantOf(name));
    case TShape::TabFace:
        return TabFace(name);
    case TShape::TabStrip:
        return TabStrip(name);
    case TShape::TitleSlice:
        return TitleSlice(name);
    case TShape::Background:
        return Background(name);
    case TShape::Logo:
        return newer ? Logo(name) : Keyed(Logo(name));
    case TShape::Mark:
        return newer ? Mark(name) : Keyed(Mark(name));
    case TShape::Texture:
        return Texture(name);
    case TShape::TitleButton:
        return TitleButton(name);
    case TShape::Glyph:
        break;
    }
    // The "Big" ending counts only on the newer path; an older picture with that ending still gets
    // 24-pixel cells.
    const int cell = !newer                                ? OlderGlyphCell
                     : name.endsWith(QLatin1String("Big")) ? BigGlyphCell
                                                           : NewerGlyphCell;
    // The tint goes on first so that the normal and lit cells both carry it. Keying comes last
    // because Greyed and Lit work on real alpha, and their output would no longer match the key
    // colour if it were already in place.
    const QImage strip = GlyphStrip(VariantTinted(Icon(name, cell), VariantOf(name)));
    return newer ? strip : Keyed(strip);
}

QImage TKvxPictureGenerator::GridIndicatorBitmap(const QString &name)
{
    // "KVXDBMULTIARROW" sets both arrow and dot, so it is drawn as the two marks together. A name
    // outside these lists gives a null image.
    const bool arrow = NameIn(name, {"KVXDBGARROW", "KVXDBMULTIARROW"});
    const bool dot = NameIn(name, {"KVXDBMULTIDOT", "KVXDBMULTIARROW"});
    const bool edit = NameIn(name, {"KVXDBEDIT"});
    const bool insert = NameIn(name, {"KVXDBINSERT"});
    if (!arrow && !dot && !edit && !insert)
        return {};
    // 8 x 12 cells fit the 11-pixel indicator column with the grid's inset.
    QImage image(8, 12, QImage::Format_RGB32);
    // The ground is opaque white and antialiasing is off, so the picture is pure black and white.
    // With no pen, each drawRect below fills exactly the width and height given.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (arrow)
        p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(5, 6), QPoint(1, 10)}));
    // Alone, the dot sits near the middle; beside the arrow it moves to the last two columns, 6
    // and 7, to stay clear of the arrow's tip at 5.
    if (dot)
        p.drawRect(arrow ? QRect(6, 5, 2, 2) : QRect(3, 5, 2, 2));
    if (edit) {
        // An I-beam.
        p.drawRect(3, 2, 1, 9);
        p.drawRect(1, 2, 5, 1);
        p.drawRect(1, 10, 5, 1);
    }
    if (insert) {
        // A star centred on (3, 6): an upright, a crossbar and four single pixels for the
        // diagonals.
        p.drawRect(3, 3, 1, 7);
        p.drawRect(0, 6, 7, 1);
        p.drawRect(1, 4, 1, 1);
        p.drawRect(5, 4, 1, 1);
        p.drawRect(1, 8, 1, 1);
        p.drawRect(5, 8, 1, 1);
    }
    p.end();
    return image;
}

void TKvxPictureGenerator::FillAnimatedLists(TImageList &leftHand, TImageList &buline)
{
    // The pointing hand moving right in four steps.
    for (int frame = 0; frame < 4; ++frame) {
        // The lists aren't cleared here, so they should be empty on entry. The order of adding
        // sets the frame index.
        QImage image = NewImage(32, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xF0, 0xC8, 0x90));
        p.setPen(QColor(0x60, 0x40, 0x20));
        // The hand starts at 2, 6, 10 and 14. In the last frame the finger ends at 14 + 16 = 30,
        // just inside the 32-pixel width; a longer step would cut it off.
        const int x = 2 + frame * 4;
        p.drawRoundedRect(x, 4, 10, 9, 2, 2);
        p.drawRoundedRect(x + 8, 6, 8, 3, 1, 1);
        p.end();
        TBitmap bitmap;
        bitmap.AssignImage(Keyed(image));
        leftHand.AddMasked(&bitmap, clDefault);
    }
    // Bullets in the colours of the badges.
    const QRgb colours[] = {0x3CB04A, 0xF08C20, 0x3070D0, 0xE870B0,
                            0xD83030, 0xD8B820, 0x9A9A9A, 0x202020};
    // The first five colours repeat those of BadgeColor and must be changed together with them to
    // keep matching. Their place in the table is the order in which the bullets are added.
    for (QRgb colour : colours) {
        QImage image = NewImage(16, 16);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromRgb(colour));
        p.setPen(QColor::fromRgb(colour).darker(150));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.end();
        TBitmap bitmap;
        bitmap.AssignImage(Keyed(image));
        buline.AddMasked(&bitmap, clDefault);
    }
}

QImage TKvxPictureGenerator::CornerMark(const QColor &color, int size)
{
    QImage image = NewImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Fills the half above the diagonal, so the colour sits in the top right corner and the rest
    // stays clear. The result keeps its alpha and isn't cached, so each call draws it again.
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(size, 0), QPoint(size, size)}));
    return image;
}
