/*
 * Turns colour values into names and back through one constant table of value and name pairs.
 * ColorToIdent and IdentToColor look a value or a name up in that table and tell by their bool
 * result whether it was found. ColorToString and StringToColor build on them for colours that have
 * no name: the first falls back to hexadecimal digits, the second to parsing a number, and then
 * raises EConvertError. The table is constant, so the functions share no changing state and need
 * no order of calls.
 */
#include "platform/toolkit/ColorNames.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <array>

namespace {

// Row order matters: where values are equal the first row gives the name, so the standard colours
// must stay ahead of the web colours. clAqua, clWebCyan and clWebAqua all hold 0xFFFF00, which
// comes back as clAqua whichever of the three names was read. The length 183 is written by hand:
// one row more does not compile, while one row fewer compiles and leaves a value-initialised entry
// at the end of the table. Change the number together with the rows.
constexpr std::array<TIdentMapEntry, 183> Names = {{
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clWebSnow, "clWebSnow"},
    {clWebFloralWhite, "clWebFloralWhite"},
    {clWebLavenderBlush, "clWebLavenderBlush"},
    {clWebOldLace, "clWebOldLace"},
    {clWebIvory, "clWebIvory"},
    {clWebCornSilk, "clWebCornSilk"},
    {clWebBeige, "clWebBeige"},
    {clWebAntiqueWhite, "clWebAntiqueWhite"},
    {clWebWheat, "clWebWheat"},
    {clWebAliceBlue, "clWebAliceBlue"},
    {clWebGhostWhite, "clWebGhostWhite"},
    {clWebLavender, "clWebLavender"},
    {clWebSeashell, "clWebSeashell"},
    {clWebLightYellow, "clWebLightYellow"},
    {clWebPapayaWhip, "clWebPapayaWhip"},
    {clWebNavajoWhite, "clWebNavajoWhite"},
    {clWebMoccasin, "clWebMoccasin"},
    {clWebBurlywood, "clWebBurlywood"},
    {clWebAzure, "clWebAzure"},
    {clWebMintcream, "clWebMintcream"},
    {clWebHoneydew, "clWebHoneydew"},
    {clWebLinen, "clWebLinen"},
    {clWebLemonChiffon, "clWebLemonChiffon"},
    {clWebBlanchedAlmond, "clWebBlanchedAlmond"},
    {clWebBisque, "clWebBisque"},
    {clWebPeachPuff, "clWebPeachPuff"},
    {clWebTan, "clWebTan"},
    {clWebYellow, "clWebYellow"},
    {clWebDarkOrange, "clWebDarkOrange"},
    {clWebRed, "clWebRed"},
    {clWebDarkRed, "clWebDarkRed"},
    {clWebMaroon, "clWebMaroon"},
    {clWebIndianRed, "clWebIndianRed"},
    {clWebSalmon, "clWebSalmon"},
    {clWebCoral, "clWebCoral"},
    {clWebGold, "clWebGold"},
    {clWebTomato, "clWebTomato"},
    {clWebCrimson, "clWebCrimson"},
    {clWebBrown, "clWebBrown"},
    {clWebChocolate, "clWebChocolate"},
    {clWebSandyBrown, "clWebSandyBrown"},
    {clWebLightSalmon, "clWebLightSalmon"},
    {clWebLightCoral, "clWebLightCoral"},
    {clWebOrange, "clWebOrange"},
    {clWebOrangeRed, "clWebOrangeRed"},
    {clWebFirebrick, "clWebFirebrick"},
    {clWebSaddleBrown, "clWebSaddleBrown"},
    {clWebSienna, "clWebSienna"},
    {clWebPeru, "clWebPeru"},
    {clWebDarkSalmon, "clWebDarkSalmon"},
    {clWebRosyBrown, "clWebRosyBrown"},
    {clWebPaleGoldenrod, "clWebPaleGoldenrod"},
    {clWebLightGoldenrodYellow, "clWebLightGoldenrodYellow"},
    {clWebOlive, "clWebOlive"},
    {clWebForestGreen, "clWebForestGreen"},
    {clWebGreenYellow, "clWebGreenYellow"},
    {clWebChartreuse, "clWebChartreuse"},
    {clWebLightGreen, "clWebLightGreen"},
    {clWebAquamarine, "clWebAquamarine"},
    {clWebSeaGreen, "clWebSeaGreen"},
    {clWebGoldenRod, "clWebGoldenRod"},
    {clWebKhaki, "clWebKhaki"},
    {clWebOliveDrab, "clWebOliveDrab"},
    {clWebGreen, "clWebGreen"},
    {clWebYellowGreen, "clWebYellowGreen"},
    {clWebLawnGreen, "clWebLawnGreen"},
    {clWebPaleGreen, "clWebPaleGreen"},
    {clWebMediumAquamarine, "clWebMediumAquamarine"},
    {clWebMediumSeaGreen, "clWebMediumSeaGreen"},
    {clWebDarkGoldenRod, "clWebDarkGoldenRod"},
    {clWebDarkKhaki, "clWebDarkKhaki"},
    {clWebDarkOliveGreen, "clWebDarkOliveGreen"},
    {clWebDarkgreen, "clWebDarkgreen"},
    {clWebLimeGreen, "clWebLimeGreen"},
    {clWebLime, "clWebLime"},
    {clWebSpringGreen, "clWebSpringGreen"},
    {clWebMediumSpringGreen, "clWebMediumSpringGreen"},
    {clWebDarkSeaGreen, "clWebDarkSeaGreen"},
    {clWebLightSeaGreen, "clWebLightSeaGreen"},
    {clWebPaleTurquoise, "clWebPaleTurquoise"},
    {clWebLightCyan, "clWebLightCyan"},
    {clWebLightBlue, "clWebLightBlue"},
    {clWebLightSkyBlue, "clWebLightSkyBlue"},
    {clWebCornFlowerBlue, "clWebCornFlowerBlue"},
    {clWebDarkBlue, "clWebDarkBlue"},
    {clWebIndigo, "clWebIndigo"},
    {clWebMediumTurquoise, "clWebMediumTurquoise"},
    {clWebTurquoise, "clWebTurquoise"},
    {clWebCyan, "clWebCyan"},
    {clWebAqua, "clWebAqua"},
    {clWebPowderBlue, "clWebPowderBlue"},
    {clWebSkyBlue, "clWebSkyBlue"},
    {clWebRoyalBlue, "clWebRoyalBlue"},
    {clWebMediumBlue, "clWebMediumBlue"},
    {clWebMidnightBlue, "clWebMidnightBlue"},
    {clWebDarkTurquoise, "clWebDarkTurquoise"},
    {clWebCadetBlue, "clWebCadetBlue"},
    {clWebDarkCyan, "clWebDarkCyan"},
    {clWebTeal, "clWebTeal"},
    {clWebDeepskyBlue, "clWebDeepskyBlue"},
    {clWebDodgerBlue, "clWebDodgerBlue"},
    {clWebBlue, "clWebBlue"},
    {clWebNavy, "clWebNavy"},
    {clWebDarkViolet, "clWebDarkViolet"},
    {clWebDarkOrchid, "clWebDarkOrchid"},
    {clWebMagenta, "clWebMagenta"},
    {clWebFuchsia, "clWebFuchsia"},
    {clWebDarkMagenta, "clWebDarkMagenta"},
    {clWebMediumVioletRed, "clWebMediumVioletRed"},
    {clWebPaleVioletRed, "clWebPaleVioletRed"},
    {clWebBlueViolet, "clWebBlueViolet"},
    {clWebMediumOrchid, "clWebMediumOrchid"},
    {clWebMediumPurple, "clWebMediumPurple"},
    {clWebPurple, "clWebPurple"},
    {clWebDeepPink, "clWebDeepPink"},
    {clWebLightPink, "clWebLightPink"},
    {clWebViolet, "clWebViolet"},
    {clWebOrchid, "clWebOrchid"},
    {clWebPlum, "clWebPlum"},
    {clWebThistle, "clWebThistle"},
    {clWebHotPink, "clWebHotPink"},
    {clWebPink, "clWebPink"},
    {clWebLightSteelBlue, "clWebLightSteelBlue"},
    {clWebMediumSlateBlue, "clWebMediumSlateBlue"},
    {clWebLightSlateGray, "clWebLightSlateGray"},
    {clWebWhite, "clWebWhite"},
    {clWebLightgrey, "clWebLightgrey"},
    {clWebGray, "clWebGray"},
    {clWebSteelBlue, "clWebSteelBlue"},
}};

} // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it without copying the rows. It gives them in table order, with the later names of a
// repeated value included.
std::span<const TIdentMapEntry> ColorIdents()
{
    return Names;
}

// Searches by value. False means that no row holds this number, not that the colour is unusable;
// ColorToString relies on that to choose between a name and hexadecimal digits.
bool ColorToIdent(int color, QString &ident)
{
    return IntToIdentFromMap(color, ident, Names);
}

// Searches by name, so the later names of a repeated value still work: clWebMagenta and
// clWebFuchsia both give 0xFF00FF. The text goes to the lookup as it comes; trimming is left to
// StringToColor.
bool IdentToColor(const QString &ident, int &color)
{
    return IdentToIntFromMap(ident, color, Names);
}

QString ColorToString(TColor color)
{
    QString ident;
    if (ColorToIdent(color, ident))
        return ident;
    // Width 8, base 16 and the fill '0' pad the digits on the left, so the unnamed 0x12ABCD
    // becomes "$0012ABCD". The cast to unsigned keeps a negative value as its 32-bit pattern, -16
    // giving "$FFFFFFF0" with no minus sign. The digits are produced in lower case, which toUpper
    // changes without touching the "$".
    return QStringLiteral("$%1")
        .arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0'))
        .toUpper();
}

TColor StringToColor(const QString &text)
{
    int color = 0;
    // The name is tried first and the number only when no name matches, since || stops at the
    // first success; color is filled by whichever succeeded. Both tries ignore blanks around the
    // text, so " clWebRed " gives 0x0000FF.
    if (IdentToColor(text.trimmed(), color) || TryStrToInt(text.trimmed(), color))
        return color;
    // Quotes the text as it was passed, outer blanks included, so the message shows exactly what
    // was refused.
    throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
}
