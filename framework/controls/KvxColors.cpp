#include "framework/controls/KvxColors.h"

#include "framework/controls/MyColorsFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/Dialogs.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <span>

namespace {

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
        const double y = std::clamp(channel(static_cast<double>(x)), 0.0, 255.0);
        return static_cast<int>(y);
    };
    return map(GetRValue(rgb)) + 256 * map(GetGValue(rgb)) + 65536 * map(GetBValue(rgb));
}

bool IsLight(TColor color)
{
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
    if (ParseMyColors(file.read(64 * 1024), lines))
        customColors.SetText(lines.join(QLatin1Char('\n')));
}

} // namespace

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
    UnregisterIntegerConsts(QString::fromLatin1(kColorType), IdentToNamedColor, NamedColorToIdent);
}


TColor LightenColor(TColor color, int factor)
{
    if (color == clWhite || factor == 0)
        return color;
    const double f = factor;
    return MapChannels(color, [f](double x) { return x + (x + 255) / f; });
}

TColor DarkenColor(TColor color, int factor)
{
    if (color == clBlack || factor == 0)
        return color;
    const double f = factor;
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
    return background < 0 || IsLight(background) ? clBlack : clWhite;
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
    LoadMyColors(*dialog.CustomColors());
    dialog.SetColor(color);
    const TColor result = dialog.Execute() ? dialog.Color() : color;
    TStrings &custom = *dialog.CustomColors();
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
