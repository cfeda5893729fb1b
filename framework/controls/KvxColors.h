#pragma once
// The framework's named colours and colour arithmetic. KvxColorIdents names the framework's
// own colours ("clPaper", "cl3") beside the toolkit's; registered as the identifier mapping of
// TColor (RegisterKvxColorNames), colour properties read and write all of its names, and a
// value with several names is written as the first of them ($C0C0C0 as "clSilver").

#include "platform/rtl/IdentRegistry.h"
#include "platform/toolkit/Graphics.h"

#include <QRect>
#include <QString>
#include <array>

class TBitmap;
class TCanvas;
class TControl;
class TImage;

// The framework's own colours ($00BBGGRR).
constexpr TColor clMenuTracking = 0x003686FE;
constexpr TColor clTitleBarEnd = 0x001ECDF9;
constexpr TColor cl1 = 0x009C9C9D;
constexpr TColor cl2 = 0x00A9A9A9;
constexpr TColor clPaper = 0x00B6B6B6;
constexpr TColor cl3 = 0x00CFCFCF;
constexpr TColor clGrid = 0x00DFDFDF;
constexpr TColor clEdit = 0x00EFEFEF;
constexpr TColor clOther = 0x00A7792E;
constexpr TColor clActiveTitleBar = 0x008A4507;
constexpr TColor clInactiveTitleBar = 0x009A9A9A;
constexpr TColor clIntrari = 0x00CBAE7E;
constexpr TColor clIntrariT = 0x00B69C71;
constexpr TColor clIesiri = 0x00C1C1A8;
constexpr TColor clIesiriT = 0x00ADAD97;
constexpr TColor clInterne = 0x00C1B09B;
constexpr TColor clInterneT = 0x00AD9E8B;
constexpr TColor clTrezor = 0x00ACBDB1;
constexpr TColor clTrezorT = 0x0096AB9C;
constexpr TColor clImplicit = 0x00B7B7B7;
constexpr TColor clImplicitT = 0x00A4A4A4;

inline constexpr int kKvxColorCount = 205;
// Rows 0-11: the framework's colours up to clSystemColor; 12-194: the toolkit's names in the
// toolkit's order; 195-204: clIntrari .. clImplicitT. Other modules read rows as defaults.
extern std::array<TIdentMapEntry, kKvxColorCount> KvxColorIdents;

// Set at start-up; a right click on the main window then answers an open message or list.
extern bool RightClickAnswers;

// First row whose name matches without regard to case / first row with the value.
bool IdentToNamedColor(const QString &ident, int &value);
bool NamedColorToIdent(int value, QString &ident);

// Registers the mapping (and sets RightClickAnswers) / removes it again. Called through the
// framework's start-up list (AddKvxFrameworkModules), before anything streams a colour.
void RegisterKvxColorNames();
void UnregisterKvxColorNames();
// Appends the colour-name module to FrameworkInit's list.

// Channel arithmetic on the RGB value (system colours resolved), in floating point, clamped
// to 0-255 and truncated; a factor of 0 returns the colour unchanged.
// Each channel x becomes x + (x + 255) / factor; white is returned as it is.
TColor LightenColor(TColor color, int factor);
// Each channel x becomes x - x / factor; black is returned as it is.
TColor DarkenColor(TColor color, int factor);
// Light colours (channel sum above 382.5) lightened, dark ones darkened; system colours
// unchanged.
TColor EmphasizeColor(TColor color, int lightenFactor, int darkenFactor);
// Black on light backgrounds and system colours, white on dark ones.
TColor TextColorOnBackground(TColor background);
// The contrast of two colours (system colours resolved) as the ratio of their relative
// luminances, each plus 0.05: 1 for the same colour, 21 for black and white.
double ContrastRatio(TColor a, TColor b);
// text when it reads on background (contrast at least 3); otherwise text darkened on a light
// background or lightened on a dark one, step by step, until the contrast reaches 4.5.
TColor ReadableTextColor(TColor text, TColor background);

// "$" and hexadecimal digits (EConvertError when they are not), else a name of rows 0-203
// (clImplicitT is not looked up); white for an empty text or an unknown name.
TColor ColorFromText(const QString &text);

// The colour dialog through the toolkit's dialog provider, fully open, starting on `color`,
// with the custom colours kept in "MyColors.dat" in the writable program folder (saved also
// after a cancel). The chosen colour, or `color` when cancelled; a system colour comes back as
// its RGB value.
TColor ExecuteColorDialog(TColor color);

// The colour-mapping hook for title-bar colours: the colour itself.
TColor SameColor(TColor color);

// A button on a panel (itself perhaps on a panel) lets the panels take their parents' colour,
// so that the button sits on the colour of the form around it.
void SetButtonPanelsParentColor(TControl *button);

// Every pixel of the colour `oldColor` (system colours resolved) becomes `newColor`; the pixels'
// transparency is kept.
void ReplaceBitmapColor(TBitmap *bitmap, TColor oldColor, TColor newColor);
// The same on the picture of an image control (as a bitmap), which is then repainted.
void ReplaceImageColor(TImage *image, TColor oldColor, TColor newColor);
// Takes the top-left pixel's colour as the bitmap's background and paints it over with `color`.
void SetBitmapBackColor(TBitmap *bitmap, TColor color);

// Draws text in rect with the DT_ format flags in `color` (left as the font's colour), without
// the accelerator's underline.
void DrawColoredText(TCanvas &canvas, const QRect &rect, const QString &text, unsigned format,
                     TColor color);
// Draws a caption in the font's colour with the character after its first "&" in `accelColor`
// instead of underlined; a caption without "&" is drawn as it is. The text is placed as the
// whole caption would be by the alignment flags of `format`.
void DrawAccelText(TCanvas &canvas, const QString &text, const QRect &rect, quint16 format,
                   TColor accelColor);
