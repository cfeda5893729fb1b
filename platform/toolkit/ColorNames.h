/*
 * Gives the web colours as compile-time constants and declares the conversions between a colour
 * number and its text form. The constants hold blue, green and red from the high byte down to the
 * low one, the reverse of the #RRGGBB notation of web pages. Code can use a constant directly;
 * text goes through StringToColor and ColorToString, which consult the name table behind
 * ColorIdents before they turn to plain numbers. A constant and its row in that table are
 * separate, so a new colour needs both to be readable by name.
 */
#pragma once
// The toolkit's colour names: the system colours, the standard colours, clNone and clDefault,
// and the web colours, in one fixed order. A value with several names is named by the first
// of them (clSilver before clLtGray, clAqua before clWebAqua). RegisterToolkitClasses registers
// them as the identifier mapping of TColor, so colour properties read and write these names.

#include "platform/rtl/IdentRegistry.h"
#include "platform/toolkit/Graphics.h"

#include <span>

// 0xFAFAFF is red FF, green FA and blue FA, which a web page writes as #FFFAFA. A value copied
// from such a page must have its first and last bytes swapped before it goes here. The constants
// are constexpr and so have internal linkage, which lets many source files include this header
// without clashing definitions.
constexpr TColor clWebSnow = 0xFAFAFF;
constexpr TColor clWebFloralWhite = 0xF0FAFF;
constexpr TColor clWebLavenderBlush = 0xF5F0FF;
constexpr TColor clWebOldLace = 0xE6F5FD;
constexpr TColor clWebIvory = 0xF0FFFF;
constexpr TColor clWebCornSilk = 0xDCF8FF;
constexpr TColor clWebBeige = 0xDCF5F5;
constexpr TColor clWebAntiqueWhite = 0xD7EBFA;
constexpr TColor clWebWheat = 0xB3DEF5;
constexpr TColor clWebAliceBlue = 0xFFF8F0;
constexpr TColor clWebGhostWhite = 0xFFF8F8;
constexpr TColor clWebLavender = 0xFAE6E6;
constexpr TColor clWebSeashell = 0xEEF5FF;
constexpr TColor clWebLightYellow = 0xE0FFFF;
constexpr TColor clWebPapayaWhip = 0xD5EFFF;
constexpr TColor clWebNavajoWhite = 0xADDEFF;
constexpr TColor clWebMoccasin = 0xB5E4FF;
constexpr TColor clWebBurlywood = 0x87B8DE;
constexpr TColor clWebAzure = 0xFFFFF0;
constexpr TColor clWebMintcream = 0xFAFFF5;
constexpr TColor clWebHoneydew = 0xF0FFF0;
constexpr TColor clWebLinen = 0xE6F0FA;
constexpr TColor clWebLemonChiffon = 0xCDFAFF;
constexpr TColor clWebBlanchedAlmond = 0xCDEBFF;
constexpr TColor clWebBisque = 0xC4E4FF;
constexpr TColor clWebPeachPuff = 0xB9DAFF;
constexpr TColor clWebTan = 0x8CB4D2;
constexpr TColor clWebYellow = 0x00FFFF;
constexpr TColor clWebDarkOrange = 0x008CFF;
constexpr TColor clWebRed = 0x0000FF;
constexpr TColor clWebDarkRed = 0x00008B;
constexpr TColor clWebMaroon = 0x000080;
constexpr TColor clWebIndianRed = 0x5C5CCD;
constexpr TColor clWebSalmon = 0x7280FA;
constexpr TColor clWebCoral = 0x507FFF;
constexpr TColor clWebGold = 0x00D7FF;
constexpr TColor clWebTomato = 0x4763FF;
constexpr TColor clWebCrimson = 0x3C14DC;
constexpr TColor clWebBrown = 0x2A2AA5;
constexpr TColor clWebChocolate = 0x1E69D2;
constexpr TColor clWebSandyBrown = 0x60A4F4;
constexpr TColor clWebLightSalmon = 0x7AA0FF;
constexpr TColor clWebLightCoral = 0x8080F0;
constexpr TColor clWebOrange = 0x00A5FF;
constexpr TColor clWebOrangeRed = 0x0045FF;
constexpr TColor clWebFirebrick = 0x2222B2;
constexpr TColor clWebSaddleBrown = 0x13458B;
constexpr TColor clWebSienna = 0x2D52A0;
constexpr TColor clWebPeru = 0x3F85CD;
constexpr TColor clWebDarkSalmon = 0x7A96E9;
constexpr TColor clWebRosyBrown = 0x8F8FBC;
constexpr TColor clWebPaleGoldenrod = 0xAAE8EE;
constexpr TColor clWebLightGoldenrodYellow = 0xD2FAFA;
constexpr TColor clWebOlive = 0x008080;
constexpr TColor clWebForestGreen = 0x228B22;
constexpr TColor clWebGreenYellow = 0x2FFFAD;
// Red 7F, green FF, blue 00. With the outer bytes swapped it would be clWebSpringGreen, 0x7FFF00.
constexpr TColor clWebChartreuse = 0x00FF7F;
constexpr TColor clWebLightGreen = 0x90EE90;
constexpr TColor clWebAquamarine = 0xD4FF7F;
constexpr TColor clWebSeaGreen = 0x578B2E;
constexpr TColor clWebGoldenRod = 0x20A5DA;
constexpr TColor clWebKhaki = 0x8CE6F0;
constexpr TColor clWebOliveDrab = 0x238E6B;
// Green at half strength; the full 0x00FF00 is clWebLime.
constexpr TColor clWebGreen = 0x008000;
constexpr TColor clWebYellowGreen = 0x32CD9A;
constexpr TColor clWebLawnGreen = 0x00FC7C;
constexpr TColor clWebPaleGreen = 0x98FB98;
constexpr TColor clWebMediumAquamarine = 0xAACD66;
constexpr TColor clWebMediumSeaGreen = 0x71B33C;
constexpr TColor clWebDarkGoldenRod = 0x0B86B8;
constexpr TColor clWebDarkKhaki = 0x6BB7BD;
constexpr TColor clWebDarkOliveGreen = 0x2F6B55;
constexpr TColor clWebDarkgreen = 0x006400;
constexpr TColor clWebLimeGreen = 0x32CD32;
constexpr TColor clWebLime = 0x00FF00;
constexpr TColor clWebSpringGreen = 0x7FFF00;
constexpr TColor clWebMediumSpringGreen = 0x9AFA00;
constexpr TColor clWebDarkSeaGreen = 0x8FBC8F;
constexpr TColor clWebLightSeaGreen = 0xAAB220;
constexpr TColor clWebPaleTurquoise = 0xEEEEAF;
constexpr TColor clWebLightCyan = 0xFFFFE0;
constexpr TColor clWebLightBlue = 0xE6D8AD;
constexpr TColor clWebLightSkyBlue = 0xFACE87;
constexpr TColor clWebCornFlowerBlue = 0xED9564;
constexpr TColor clWebDarkBlue = 0x8B0000;
constexpr TColor clWebIndigo = 0x82004B;
constexpr TColor clWebMediumTurquoise = 0xCCD148;
constexpr TColor clWebTurquoise = 0xD0E040;
// The same number as clWebAqua and clAqua, so ColorToString names it clAqua.
constexpr TColor clWebCyan = 0xFFFF00;
constexpr TColor clWebAqua = 0xFFFF00;
constexpr TColor clWebPowderBlue = 0xE6E0B0;
constexpr TColor clWebSkyBlue = 0xEBCE87;
constexpr TColor clWebRoyalBlue = 0xE16941;
constexpr TColor clWebMediumBlue = 0xCD0000;
constexpr TColor clWebMidnightBlue = 0x701919;
constexpr TColor clWebDarkTurquoise = 0xD1CE00;
constexpr TColor clWebCadetBlue = 0xA09E5F;
constexpr TColor clWebDarkCyan = 0x8B8B00;
constexpr TColor clWebTeal = 0x808000;
constexpr TColor clWebDeepskyBlue = 0xFFBF00;
constexpr TColor clWebDodgerBlue = 0xFF901E;
constexpr TColor clWebBlue = 0xFF0000;
constexpr TColor clWebNavy = 0x800000;
constexpr TColor clWebDarkViolet = 0xD30094;
constexpr TColor clWebDarkOrchid = 0xCC3299;
// Equal to clWebFuchsia: once stored, the two cannot be told apart, as only the number is kept.
constexpr TColor clWebMagenta = 0xFF00FF;
constexpr TColor clWebFuchsia = 0xFF00FF;
constexpr TColor clWebDarkMagenta = 0x8B008B;
constexpr TColor clWebMediumVioletRed = 0x8515C7;
// Red DB, green 70, blue 93. clWebMediumPurple, 0xDB7093, has the same bytes in reverse, so a
// mistaken byte order gives another valid colour here and no error.
constexpr TColor clWebPaleVioletRed = 0x9370DB;
constexpr TColor clWebBlueViolet = 0xE22B8A;
constexpr TColor clWebMediumOrchid = 0xD355BA;
constexpr TColor clWebMediumPurple = 0xDB7093;
constexpr TColor clWebPurple = 0x800080;
constexpr TColor clWebDeepPink = 0x9314FF;
constexpr TColor clWebLightPink = 0xC1B6FF;
constexpr TColor clWebViolet = 0xEE82EE;
constexpr TColor clWebOrchid = 0xD670DA;
constexpr TColor clWebPlum = 0xDDA0DD;
constexpr TColor clWebThistle = 0xD8BFD8;
constexpr TColor clWebHotPink = 0xB469FF;
constexpr TColor clWebPink = 0xCBC0FF;
constexpr TColor clWebLightSteelBlue = 0xDEC4B0;
constexpr TColor clWebMediumSlateBlue = 0xEE687B;
constexpr TColor clWebLightSlateGray = 0x998877;
constexpr TColor clWebWhite = 0xFFFFFF;
constexpr TColor clWebLightgrey = 0xD3D3D3;
constexpr TColor clWebGray = 0x808080;
constexpr TColor clWebSteelBlue = 0xB48246;

// One value can occur in several entries, so a list of choices built from this span may offer the
// same colour more than once.
std::span<const TIdentMapEntry> ColorIdents();
// When this returns false the number has no name and ident should not be used; ColorToString is
// the call that yields text in both cases.
bool ColorToIdent(int color, QString &ident);
// Knows names only: "$00FF00" gives false here, where StringToColor goes on to read it as a
// number.
bool IdentToColor(const QString &ident, int &color);
// The colour's name, or "$" and its eight hexadecimal digits when it has none.
QString ColorToString(TColor color);
// A name or a number (decimal or "$" hexadecimal); raises EConvertError for anything else.
TColor StringToColor(const QString &text);
