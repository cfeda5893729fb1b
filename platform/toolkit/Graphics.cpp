/*
 * Turns toolkit colours, font names and the attributes of fonts, pens and brushes into the Qt
 * values that painting uses. ColorToQColor sends a colour through ColorToRGB, which looks negative
 * values up in a fixed table; TFont::ToQFont sends its name through the substitute table. The
 * attribute objects keep plain values and build their Qt counterpart anew on each call, so no
 * cached copy can go stale. Setters of plain values return early when nothing differs and
 * otherwise store first and call Changed last, so an OnChange handler reads the new state.
 */
#include "platform/toolkit/Graphics.h"

#include "platform/toolkit/Bitmap.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPen>
#include <array>
#include <cmath>

namespace {

// The system colours by index, as the designs expect them (RGB written as r, g, b).
constexpr std::array<TColor, 31> SystemColors = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // desktop background
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application workspace
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // tool-tip text
    RGB(255, 255, 225), // tool-tip background
    RGB(0, 0, 0),       // (unused)
    RGB(0, 102, 204),   // hot-tracked item
    RGB(185, 209, 234), // gradient of the active caption
    RGB(215, 228, 242), // gradient of the inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

// Trimming and case folding make " Tahoma " and "TAHOMA" one key, "tahoma". The keys of the
// substitute table and the name compared in TextForFont must be written in this folded form, or
// they never match.
QString FoldedName(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

// Families the forms name that are not installed here, by their nearest installed relative.
const QHash<QString, QString> &FontSubstitutes()
{
    // Built on the first call and shared by all later ones. Returning a reference matters to
    // FontFamilyFor, which compares an iterator from one call with the end iterator from another:
    // both must belong to the same hash.
    static const QHash<QString, QString> table = {
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("ms sans serif"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("microsoft sans serif"), QStringLiteral("DejaVu Sans Condensed")},
        {QStringLiteral("segoe ui"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("arial"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("calibri"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("DejaVu Serif")},
        {QStringLiteral("courier new"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("consolas"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("lucida console"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("symbol"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("wingdings"), QStringLiteral("DejaVu Sans")},
    };
    return table;
}

const QString DefaultFamily = QStringLiteral("DejaVu Sans");

} // namespace

TColor ColorToRGB(TColor color)
{
    if (color >= 0)
        return color;
    // Example: clBtnFace is 0xFF00000F, which is negative as a signed value; its low byte 15 picks
    // RGB(240, 240, 240).
    const int index = color & 0xFF;
    // A low byte of 31 or more has no table entry and gives black instead of an access past the
    // array.
    return index < static_cast<int>(SystemColors.size()) ? SystemColors[index] : clBlack;
}

QColor ColorToQColor(TColor color)
{
    // Must come before the resolving below: ColorToRGB passes clNone through, and its low three
    // bytes are all 0xFF, so it would paint as opaque white.
    if (color == clNone)
        return QColor(0, 0, 0, 0);
    // Without this, clDefault would come out black, because its low three bytes are zero. It
    // stands for the window colour here.
    const TColor rgb = color == clDefault ? clWindow : color;
    const TColor resolved = ColorToRGB(rgb);
    return QColor(GetRValue(resolved), GetGValue(resolved), GetBValue(resolved));
}

TColor QColorToColor(const QColor &color)
{
    // The alpha part is dropped, so the transparent colour made from clNone comes back as plain
    // black, and a system colour comes back as its RGB value rather than its index.
    return RGB(color.red(), color.green(), color.blue());
}

QString TextForFont(const QString &fontName, const QString &text)
{
    if (FoldedName(fontName) != QLatin1String("symbol"))
        return text;
    // Symbol's letters: A..Z and a..z carry the Greek alphabet in this order.
    static const QString upper =
        QStringLiteral("\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399\u03D1\u039A\u039B"
                       "\u039C\u039D\u039F\u03A0\u0398\u03A1\u03A3\u03A4\u03A5\u03C2\u03A9\u039E"
                       "\u03A8\u0396");
    // Both strings must hold exactly 26 characters, one for each Latin letter, since the loop
    // below indexes them by the distance from 'A' or 'a' without a further check.
    static const QString lower =
        QStringLiteral("\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9\u03D5\u03BA\u03BB"
                       "\u03BC\u03BD\u03BF\u03C0\u03B8\u03C1\u03C3\u03C4\u03C5\u03D6\u03C9\u03BE"
                       "\u03C8\u03B6");
    static const QHash<ushort, QChar> signs = {
        {0xA3, QChar(0x2264)}, {0xA5, QChar(0x221E)}, {0xA7, QChar(0x2663)}, {0xA8, QChar(0x2666)},
        {0xA9, QChar(0x2665)}, {0xAA, QChar(0x2660)}, {0xAC, QChar(0x2190)}, {0xAD, QChar(0x2191)},
        {0xAE, QChar(0x2192)}, {0xAF, QChar(0x2193)}, {0xB0, QChar(0x00B0)}, {0xB1, QChar(0x00B1)},
        {0xB3, QChar(0x2265)}, {0xB4, QChar(0x00D7)}, {0xB6, QChar(0x2202)}, {0xB8, QChar(0x00F7)},
        {0xB9, QChar(0x2260)}, {0xBA, QChar(0x2261)}, {0xBB, QChar(0x2248)}, {0xBC, QChar(0x2026)},
        {0xC5, QChar(0x2295)}, {0xC6, QChar(0x2205)}, {0xC7, QChar(0x2229)}, {0xC8, QChar(0x222A)},
        {0xCE, QChar(0x2208)}, {0xD5, QChar(0x220F)}, {0xD6, QChar(0x221A)}, {0xD7, QChar(0x22C5)},
        {0xD8, QChar(0x00AC)}, {0xD9, QChar(0x2227)}, {0xDA, QChar(0x2228)}, {0xE5, QChar(0x2211)},
        {0xF2, QChar(0x222B)},
    };
    QString shown = text;
    // Example: 'W' is 22 places after 'A' and becomes the capital omega at index 22. Digits,
    // spaces and other characters in neither the letter ranges nor the sign table stay as they
    // are.
    for (QChar &ch : shown) {
        const ushort code = ch.unicode();
        if (code >= 'A' && code <= 'Z')
            ch = upper.at(code - 'A');
        else if (code >= 'a' && code <= 'z')
            ch = lower.at(code - 'a');
        else if (const auto sign = signs.constFind(code); sign != signs.constEnd())
            ch = sign.value();
    }
    return shown;
}

QString FontFamilyFor(const QString &name)
{
    const QString folded = FoldedName(name);
    // The table is asked before the font database, so a listed name is replaced without checking
    // what is installed. A name that is neither listed nor installed ends at DefaultFamily, as
    // does an empty one.
    const auto substitute = FontSubstitutes().constFind(folded);
    if (substitute != FontSubstitutes().constEnd())
        return substitute.value();
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return DefaultFamily;
}

// ---------------------------------------------------------------------------------------------

void TGraphicsObject::Changed()
{
    // The handler is optional. It receives the changed object itself, so one handler can serve
    // several objects.
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------

TFont::TFont() = default;

void TFont::Assign(TPersistent *source)
{
    // The cast gives null for a null source as well as for an object of another class; both are
    // left to the base class.
    const auto *other = qobject_cast<TFont *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (Equals(*other))
        return;
    // The fields are copied directly instead of through the setters, so OnChange runs once, after
    // all of them agree, and not once per attribute.
    FName = other->FName;
    FHeight = other->FHeight;
    FStyle = other->FStyle;
    FColor = other->FColor;
    FCharset = other->FCharset;
    FPitch = other->FPitch;
    FPixelsPerInch = other->FPixelsPerInch;
    Changed();
}

bool TFont::Equals(const TFont &other) const
{
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor && FCharset == other.FCharset && FPitch == other.FPitch;
}

void TFont::SetName(const QString &value)
{
    // An empty name is ignored and the font keeps the family it had.
    if (value == FName || value.isEmpty())
        return;
    FName = value;
    Changed();
}

int TFont::Size() const
{
    // Example: a height of -11 at 96 pixels per inch is 11 * 72 / 96 = 8.25, which rounds to 8
    // points. A positive cell height yields a negative size.
    return -static_cast<int>(std::lround(FHeight * 72.0 / FPixelsPerInch));
}

void TFont::SetSize(int value)
{
    // Example: 8 points at 96 pixels per inch is 10.67 pixels, rounded to 11 and stored as -11,
    // from which Size gives 8 again.
    SetHeight(-static_cast<int>(std::lround(value * FPixelsPerInch / 72.0)));
}

void TFont::SetHeight(int value)
{
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TFont::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::SetCharset(int value)
{
    if (value == FCharset)
        return;
    FCharset = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value)
{
    if (value == FPitch)
        return;
    FPitch = value;
    Changed();
}

QFont TFont::ToQFont() const
{
    QFont font(FontFamilyFor(FName));
    font.setHintingPreference(QFont::PreferFullHinting);
    // A height of zero enters neither branch and leaves the font at Qt's default size.
    if (FHeight < 0) {
        font.setPixelSize(-FHeight);
    } else if (FHeight > 0) {
        // A cell height includes the leading above the characters: scale it down by the
        // family's own proportion of em to cell.
        QFont probe(font);
        // A probe of 100 pixels makes the measured cell a percentage of the em. If the cell
        // measures 120, a cell height of 24 becomes 24 * 100 / 120 = 20 pixels.
        probe.setPixelSize(100);
        const QFontMetricsF metrics(probe);
        const qreal cell = metrics.ascent() + metrics.descent();
        // Qt accepts only pixel sizes above zero, so a tiny cell height is held at one pixel.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(FHeight * 100.0 / cell))));
    }
    font.setBold(FStyle.testFlag(fsBold));
    font.setItalic(FStyle.testFlag(fsItalic));
    font.setUnderline(FStyle.testFlag(fsUnderline));
    font.setStrikeOut(FStyle.testFlag(fsStrikeOut));
    if (FPitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

// ---------------------------------------------------------------------------------------------

void TPen::Assign(TPersistent *source)
{
    const auto *other = qobject_cast<TPen *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The copy is not compared first, so assigning an equal pen still calls OnChange.
    FColor = other->FColor;
    FWidth = other->FWidth;
    FStyle = other->FStyle;
    FMode = other->FMode;
    Changed();
}

void TPen::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(int value)
{
    if (value == FWidth)
        return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    Changed();
}

// Builds the pen from colour, width and style. FMode has no place in a QPen and is not applied
// here.
QPen TPen::ToQPen() const
{
    if (FStyle == psClear)
        return QPen(Qt::NoPen);
    QPen pen(ColorToQColor(FColor));
    // In Qt a width of zero means a cosmetic pen, one that ignores scaling; widths below one are
    // therefore raised to one.
    pen.setWidth(std::max(1, FWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (FStyle) {
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    // psSolid and psInsideFrame both end here and are drawn as the same solid line.
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

// ---------------------------------------------------------------------------------------------

void TBrush::Assign(TPersistent *source)
{
    const auto *other = qobject_cast<TBrush *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FColor = other->FColor;
    FStyle = other->FStyle;
    FPattern = other->FPattern;
    Changed();
}

void TBrush::SetColor(TColor value)
{
    // Setting the same colour on a clear brush is still a change, because it makes the brush
    // solid; only a brush that is not clear may return early.
    if (value == FColor && FStyle != bsClear)
        return;
    FColor = value;
    // Choosing a colour makes a clear brush solid again.
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TBrush::SetBitmap(const TBitmap *bitmap)
{
    // A null bitmap stores a null image, which HasBitmap reports as no pattern. Images are not
    // compared, so each call notifies.
    FPattern = bitmap ? bitmap->Image() : QImage();
    Changed();
}

QBrush TBrush::ToQBrush() const
{
    // The pattern wins over both colour and style: even a bsClear brush fills while it has one.
    if (!FPattern.isNull())
        return QBrush(FPattern);
    const QColor color = ColorToQColor(FColor);
    switch (FStyle) {
    case bsClear:
        return QBrush(Qt::NoBrush);
    case bsHorizontal:
        return QBrush(color, Qt::HorPattern);
    case bsVertical:
        return QBrush(color, Qt::VerPattern);
    case bsFDiagonal:
        return QBrush(color, Qt::FDiagPattern);
    case bsBDiagonal:
        return QBrush(color, Qt::BDiagPattern);
    case bsCross:
        return QBrush(color, Qt::CrossPattern);
    case bsDiagCross:
        return QBrush(color, Qt::DiagCrossPattern);
    default:
        return QBrush(color);
    }
}
