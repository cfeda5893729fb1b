/*
 * Maps colour names to values and back, and does the colour arithmetic, the colour dialog and the
 * recolouring of bitmaps and captions. One table, KvxColorIdents, joined from three parts before
 * main, serves both the registered conversion functions and ColorFromText. Colours are numbers
 * laid out as $00BBGGRR, and a negative number is a system colour, which the channel arithmetic
 * resolves with ColorToRGB first or leaves alone. Lightening and darkening share MapChannels,
 * while the choice between light and dark results rests on IsLight. The painting helpers work
 * directly on the bitmap or canvas they are given.
 */
#include "framework/controls/KvxColors.h"

#include "framework/controls/MyColorsFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <span>

namespace {

// These rows come first in the joined table, so a value that also has a toolkit name is written
// under the name given here.
constexpr std::array<TIdentMapEntry, 12> kHead = {{
    {clMenuTracking, "clMenuTracking"},
    {clTitleBarEnd, "clTitleBarEnd"},
    {cl1, "cl1"},
    {cl2, "cl2"},
    {clPaper, "clPaper"},
    {cl3, "cl3"},
    {clGrid, "clGrid"},
    {clEdit, "clEdit"},
    {clOther, "clOther"},
    {clActiveTitleBar, "clActiveTitleBar"},
    {clInactiveTitleBar, "clInactiveTitleBar"},
    {clSystemColor, "clSystemColor"},
}};

constexpr std::array<TIdentMapEntry, 10> kTail = {{
    {clIntrari, "clIntrari"},
    {clIntrariT, "clIntrariT"},
    {clIesiri, "clIesiri"},
    {clIesiriT, "clIesiriT"},
    {clInterne, "clInterne"},
    {clInterneT, "clInterneT"},
    {clTrezor, "clTrezor"},
    {clTrezorT, "clTrezorT"},
    {clImplicit, "clImplicit"},
    {clImplicitT, "clImplicitT"},
}};

// The toolkit's table is constant-initialised, so it can be read here before main.
std::array<TIdentMapEntry, kKvxColorCount> BuildIdents()
{
    // The three parts must fill the table exactly: 12 rows, 183 from the toolkit and 10 more make
    // 205. A row added to one of them needs kKvxColorCount changed too, and shifts the rows after
    // it that other modules read by number.
    std::array<TIdentMapEntry, kKvxColorCount> rows{};
    const std::span<const TIdentMapEntry> toolkit = ColorIdents();
    auto out = std::copy(kHead.begin(), kHead.end(), rows.begin());
    out = std::copy(toolkit.begin(), toolkit.end(), out);
    std::copy(kTail.begin(), kTail.end(), out);
    return rows;
}

// The channels of the colour's RGB value, each turned by `channel`, clamped and truncated.
template<typename F>
TColor MapChannels(TColor color, F channel)
{
    const TColor rgb = ColorToRGB(color);
    const auto map = [&](int x) {
        // Clamping comes before the cast, so a channel cannot spill into its neighbour when the
        // three are added up again below.
        const double y = std::clamp(channel(static_cast<double>(x)), 0.0, 255.0);
        return static_cast<int>(y);
    };
    return map(GetRValue(rgb)) + 256 * map(GetGValue(rgb)) + 65536 * map(GetBValue(rgb));
}

bool IsLight(TColor color)
{
    // 382.5 is half of 3 * 255, so $7F7F7F (sum 381) is dark and $808080 (sum 384) is light. The
    // bytes are taken as they stand, so callers must sort out or resolve system colours first.
    return GetRValue(color) + GetGValue(color) + GetBValue(color) > 382.5;
}

constexpr char kMyColorsFile[] = "MyColors.dat";

// The kept custom colours, or none when the file is missing or not ours.
void LoadMyColors(TStrings &customColors)
{
    QFile file(ProgramFileToRead(QString::fromLatin1(kMyColorsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringList lines;
    // At most 64 KB are read. When the content does not parse, the dialog's own list stays
    // untouched.
    if (ParseMyColors(file.read(64 * 1024), lines))
        customColors.SetText(lines.join(QLatin1Char('\n')));
}

} // namespace

// Filled during static initialisation and writable afterwards; a changed row takes effect at the
// next lookup.
std::array<TIdentMapEntry, kKvxColorCount> KvxColorIdents = BuildIdents();
bool RightClickAnswers = false;

bool IdentToNamedColor(const QString &ident, int &value)
{
    return IdentToIntFromMap(ident, value, KvxColorIdents);
}

bool NamedColorToIdent(int value, QString &ident)
{
    return IntToIdentFromMap(value, ident, KvxColorIdents);
}

void RegisterKvxColorNames()
{
    RightClickAnswers = true;
    RegisterIntegerConsts(QString::fromLatin1(kColorType), IdentToNamedColor, NamedColorToIdent);
}

void UnregisterKvxColorNames()
{
    // The removal names the same type and the same two functions as the registration, so the two
    // calls must be changed together.
    UnregisterIntegerConsts(QString::fromLatin1(kColorType), IdentToNamedColor, NamedColorToIdent);
}

TColor LightenColor(TColor color, int factor)
{
    // The early return also keeps a system colour unresolved when the factor is 0, and avoids the
    // division by zero.
    if (color == clWhite || factor == 0)
        return color;
    const double f = factor;
    // With factor 5 a channel of 128 becomes 128 + 383 / 5 = 204.6, stored as 204. Black is
    // lightened too, to 51, because 255 is added before dividing.
    return MapChannels(color, [f](double x) { return x + (x + 255) / f; });
}

TColor DarkenColor(TColor color, int factor)
{
    if (color == clBlack || factor == 0)
        return color;
    const double f = factor;
    // With factor 5, $976A28 becomes $785420: 151 gives 120, 106 gives 84 and 40 gives 32. Factor
    // 1 gives black.
    return MapChannels(color, [f](double x) { return x - x / f; });
}

TColor EmphasizeColor(TColor color, int lightenFactor, int darkenFactor)
{
    if (color < 0)
        return color;
    return IsLight(color) ? LightenColor(color, lightenFactor) : DarkenColor(color, darkenFactor);
}

TColor TextColorOnBackground(TColor background)
{
    // The sign is tested first because the bytes of a system colour are not its channels.
    return background < 0 || IsLight(background) ? clBlack : clWhite;
}

double ContrastRatio(TColor a, TColor b)
{
    const auto luminance = [](TColor color) {
        const TColor rgb = ColorToRGB(color);
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            // The channel's gamma curve is undone here, since luminance is a weighted sum of
            // linear light; the weights below add up to 1.
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(rgb)) + 0.7152 * linear(GetGValue(rgb)) +
               0.0722 * linear(GetBValue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the order of the arguments irrelevant. The added
    // 0.05 keeps the divisor above zero for black: 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableTextColor(TColor text, TColor background)
{
    // A text colour that already passes is returned as given, so a system colour stays one; an
    // adjusted colour comes back as an RGB value.
    if (ContrastRatio(text, background) >= 3.0)
        return text;
    const TColor rgb = ColorToRGB(text);
    const bool towardsBlack = IsLight(ColorToRGB(background));
    TColor shade = rgb;
    // Tenths of the way to black or white keep the colour's hue.
    for (int step = 1; step <= 10 && ContrastRatio(shade, background) < 4.5; ++step) {
        const auto mix = [&](int channel) {
            const int target = towardsBlack ? 0 : 255;
            // Each step starts from the original channel, not the previous shade, so rounding does
            // not build up. $C0C0C0 on white has a contrast of about 1.8; step 4 gives 192 - 76 =
            // 116, that is $747474 at about 4.7, and the loop ends. Step 10 is pure black or white
            // and is returned whatever contrast it reaches.
            return channel + (target - channel) * step / 10;
        };
        shade = RGB(mix(GetRValue(rgb)), mix(GetGValue(rgb)), mix(GetBValue(rgb)));
    }
    return shade;
}

TColor ColorFromText(const QString &text)
{
    if (text.startsWith(QLatin1Char('$')))
        return StrToInt(text);
    // The last row is left out of the search.
    const std::span<const TIdentMapEntry> searched(KvxColorIdents.data(), kKvxColorCount - 1);
    int value = 0;
    return !text.isEmpty() && IdentToIntFromMap(text, value, searched) ? value : clWhite;
}

TColor ExecuteColorDialog(TColor color)
{
    TColorDialog dialog(nullptr);
    dialog.SetOptions(cdFullOpen | cdAnyColor);
    // The kept colours must be in the list before the dialog runs, as the same list is read back
    // afterwards.
    LoadMyColors(*dialog.CustomColors());
    dialog.SetColor(color);
    const TColor result = dialog.Execute() ? dialog.Color() : color;
    TStrings &custom = *dialog.CustomColors();
    // An empty list writes nothing, so an existing file keeps its colours.
    if (custom.Count() > 0) {
        QStringList lines;
        for (int i = 0; i < custom.Count(); ++i)
            lines.append(custom.Strings(i));
        AtomicWriteFile(ProgramFileToWrite(QString::fromLatin1(kMyColorsFile)),
                        FormatMyColors(lines));
    }
    // A system colour kept by a cancel is still a colour to paint with: its RGB value.
    return result < 0 ? ColorToRGB(result) : result;
}

TColor SameColor(TColor color)
{
    return color;
}

void SetButtonPanelsParentColor(TControl *button)
{
    auto *panel = button ? qobject_cast<TPanel *>(button->Parent()) : nullptr;
    if (!panel)
        return;
    // Only the button's direct parent and that panel's own parent are switched; panels further out
    // keep their setting.
    panel->SetParentColor(true);
    if (auto *outer = qobject_cast<TPanel *>(panel->Parent()))
        outer->SetParentColor(true);
}

void ReplaceBitmapColor(TBitmap *bitmap, TColor oldColor, TColor newColor)
{
    if (!bitmap || bitmap->Empty())
        return;
    QImage &image = *bitmap->Canvas()->Image();
    // The loop below reads each pixel as one 32-bit QRgb, so other formats, premultiplied alpha
    // among them, are converted in the bitmap itself first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // ColorToQColor turns the byte order round, so $003686FE is compared as 0xFE8636. The mask
    // drops the alpha byte, which lets pixels match at any transparency.
    const QRgb from = ColorToQColor(oldColor).rgb() & 0xFFFFFF;
    const QRgb to = ColorToQColor(newColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == from)
                line[x] = (line[x] & 0xFF000000) | to;
        }
    }
}

void ReplaceImageColor(TImage *image, TColor oldColor, TColor newColor)
{
    if (!image)
        return;
    ReplaceBitmapColor(image->Picture()->Bitmap(), oldColor, newColor);
    image->Invalidate();
}

void SetBitmapBackColor(TBitmap *bitmap, TColor color)
{
    if (!bitmap || bitmap->Empty())
        return;
    // The colour is sampled before anything is painted. Pixels of that colour inside the picture
    // count as background too.
    const TColor back = bitmap->Canvas()->Pixels(0, 0);
    // A second bitmap receives the result, so the source is not overwritten while it is being
    // copied.
    TBitmap painted(bitmap->Width(), bitmap->Height());
    painted.Canvas()->Brush()->SetColor(color);
    const QRect all(0, 0, bitmap->Width(), bitmap->Height());
    painted.Canvas()->BrushCopy(all, bitmap, all, back);
    bitmap->Assign(&painted);
}

void DrawColoredText(TCanvas &canvas, const QRect &rect, const QString &text, unsigned format,
                     TColor color)
{
    canvas.Font()->SetColor(color);
    QRect r = rect;
    // With DT_HIDEPREFIX the "&" is still taken as a prefix and not shown; only the underline is
    // left out.
    canvas.DrawText(text, r, format | DT_HIDEPREFIX);
}

void DrawAccelText(TCanvas &canvas, const QString &text, const QRect &rect, quint16 format,
                   TColor accelColor)
{
    unsigned flags = format;
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0) {
        QRect r = rect;
        canvas.DrawText(text, r, flags);
        return;
    }
    // Place the whole caption as the flags would, then draw it in three runs from the left.
    QRect r = rect;
    // Only measures: r becomes the size of the whole caption. In a rectangle 100 wide, a caption
    // measured at 60 is widened to 62 and, when centred, moved right by (100 - 62) / 2 = 19.
    canvas.DrawText(text, r, flags | DT_CALCRECT);
    r.setWidth(r.width() + 2);
    if (flags & DT_CENTER) {
        r.translate((RectRight(rect) - RectRight(r)) / 2, 0);
        // The alignment is now contained in r. Left in the flags, it would align each run anew and
        // tear the caption apart.
        flags &= ~DT_CENTER;
    } else if (flags & DT_RIGHT) {
        r.translate(RectRight(rect) - RectRight(r), 0);
        flags &= ~DT_RIGHT;
    }
    // The full height of rect is restored so that vertical alignment flags still work for each
    // run.
    r = Rect(r.left(), rect.top(), RectRight(r), RectBottom(rect));

    // Draws a run at r and moves r's left edge past it.
    const auto run = [&](const QString &part, unsigned runFlags) {
        if (part.isEmpty())
            return;
        QRect at = r;
        canvas.DrawText(part, at, runFlags);
        QRect measured = r;
        canvas.DrawText(part, measured, runFlags | DT_CALCRECT);
        // setLeft keeps the right edge, so r shrinks to the space left for the following runs.
        r.setLeft(r.left() + measured.width());
    };
    run(text.left(amp), flags);
    // The accelerator is shown as the character it is, even a second "&".
    const TColor fontColor = canvas.Font()->Color();
    canvas.Font()->SetColor(accelColor);
    run(text.mid(amp + 1, 1), flags | DT_NOPREFIX);
    canvas.Font()->SetColor(fontColor);
    // The last run may not reach past rect; QRect counts its right edge as inside, hence the 1
    // taken off.
    r.setRight(std::min(RectRight(r), RectRight(rect)) - 1);
    try {
        QRect at = r;
        canvas.DrawText(text.mid(amp + 2), at, flags);
    } catch (...) {
        // The rest of a caption is ornament; a failure to draw it must not stop the paint.
    }
}
