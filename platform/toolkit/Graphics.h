#pragma once
// Colours, fonts, pens and brushes of the toolkit's painting.
//
// TColor is an int32 $00BBGGRR; negative values name system colours by their index in the low
// byte and ColorToRGB resolves them from one fixed table, so a picture looks the same on every
// machine. A colour becomes a QColor only at painting time. Font names of the platform the
// forms were designed on are mapped to installed families in one table (FontFamilyFor).

#include "platform/rtl/Component.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor RGB(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c)
{
    return c & 0xFF;
}
constexpr int GetGValue(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c)
{
    return (c >> 16) & 0xFF;
}

// A system colour (negative value) resolved from the fixed table; other values pass unchanged.
// clNone and clDefault have no RGB value and come back as they are.
TColor ColorToRGB(TColor color);
// The colour as Qt paints it (system colours resolved; clNone is fully transparent).
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor &color);

namespace GraphicsTypes {
Q_NAMESPACE

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

enum TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
Q_ENUM_NS(TPenStyle)

enum TPenMode { pmCopy, pmNotXor, pmXor, pmNot, pmBlack, pmWhite };
Q_ENUM_NS(TPenMode)

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
Q_ENUM_NS(TBrushStyle)
} // namespace GraphicsTypes

using GraphicsTypes::TFontStyle;
using enum GraphicsTypes::TFontStyle;
using GraphicsTypes::TFontPitch;
using GraphicsTypes::TFontStyles;
using enum GraphicsTypes::TFontPitch;
using GraphicsTypes::TPenStyle;
using enum GraphicsTypes::TPenStyle;
using GraphicsTypes::TPenMode;
using enum GraphicsTypes::TPenMode;
using GraphicsTypes::TBrushStyle;
using enum GraphicsTypes::TBrushStyle;

constexpr int DEFAULT_CHARSET = 1;
constexpr int ANSI_CHARSET = 0;
constexpr int SYMBOL_CHARSET = 2;
constexpr int EASTEUROPE_CHARSET = 238;

// The installed family that stands for a font name (case-insensitive); a family that is
// installed stands for itself.
QString FontFamilyFor(const QString &name);
// The text as the named font means it: the Symbol font has a character set of its own (Greek
// letters on the Latin ones, mathematical signs in the upper half), which is turned into the
// Unicode characters that the installed substitute draws. Other fonts keep the text as it is.
QString TextForFont(const QString &fontName, const QString &text);

// Base of fonts, pens and brushes: a change of any attribute calls OnChange once.
class TGraphicsObject : public TPersistent
{
    Q_OBJECT
public:
    TNotifyEvent OnChange;

protected:
    void Changed();
};

class TFont : public TGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(GraphicsTypes::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(GraphicsTypes::TFontPitch Pitch READ Pitch WRITE SetPitch)
public:
    TFont();

    void Assign(TPersistent *source) override;
    bool Equals(const TFont &other) const;

    QString Name() const { return FName; }
    void SetName(const QString &value);
    // Points at PixelsPerInch; setting it sets Height to the matching negative pixel height.
    int Size() const;
    void SetSize(int value);
    // Negative: the character height in pixels; positive: the cell height with leading.
    int Height() const { return FHeight; }
    void SetHeight(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Charset() const { return FCharset; }
    void SetCharset(int value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }

    // The Qt font this font paints with: substituted family, pixel size, style.
    QFont ToQFont() const;

private:
    QString FName = QStringLiteral("Tahoma");
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FPixelsPerInch = 96;
};

class TPen : public TGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(GraphicsTypes::TPenStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(GraphicsTypes::TPenMode Mode READ Mode WRITE SetMode)
public:
    void Assign(TPersistent *source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode value);

    QPen ToQPen() const;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(GraphicsTypes::TBrushStyle Style READ Style WRITE SetStyle)
public:
    void Assign(TPersistent *source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    // A pattern bitmap tiles the fill in place of the colour; nullptr removes it. The brush
    // keeps its own copy of the picture.
    void SetBitmap(const TBitmap *bitmap);
    bool HasBitmap() const { return !FPattern.isNull(); }

    QBrush ToQBrush() const;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    QImage FPattern;
};
