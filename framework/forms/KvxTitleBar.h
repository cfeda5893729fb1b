#pragma once
// The painted title bar of the framework's titled forms, which offers the palette of form colours
// (KvxDesignPalette.h) on the data-bound edit forms.

#include "framework/controls/KvxDesignPalette.h"
#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Graphics.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class TBitmap;
class TForm;

namespace TitleBarTypes {
Q_NAMESPACE

// The looks of the bar: plain, horizontal gradient, dialog picture, main logo, vertical
// gradient.
enum TKvxIconStyle { isNone, isHoriz, isDetail, isMain, isVert };
Q_ENUM_NS(TKvxIconStyle)

} // namespace TitleBarTypes

using TitleBarTypes::TKvxIconStyle;
using enum TitleBarTypes::TKvxIconStyle;

class TKvxTitleBar : public TGraphicControl
{
    Q_OBJECT
    Q_PROPERTY(bool Grayed READ Grayed WRITE SetGrayed)
    Q_PROPERTY(TColor TitleColor READ TitleColor WRITE SetTitleColor)
    Q_PROPERTY(TitleBarTypes::TKvxIconStyle IconStyle READ IconStyle WRITE SetIconStyle)
    Q_PROPERTY(TColor StartColor READ StartColor WRITE SetStartColor)
    Q_PROPERTY(TColor EndColor READ EndColor WRITE SetEndColor)
public:
    explicit TKvxTitleBar(TComponent *owner);
    ~TKvxTitleBar() override;

    bool Grayed() const { return FGrayed; }
    // Stays false unless AllowGrayed; a change repaints at once, so a form that is disabled
    // in the middle of a long step shows it.
    void SetGrayed(bool value);
    TColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor value);
    TKvxIconStyle IconStyle() const { return FIconStyle; }
    void SetIconStyle(TKvxIconStyle value);
    TColor StartColor() const { return FStartColor; }
    void SetStartColor(TColor value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor value);
    // Only a different text repaints.
    void SetText(const QString &value) override;

    void SetBounds(int left, int top, int width, int height) override;
    // Where the caption starts, by look, and the width left to it.
    virtual void UpdateIconSpace();

    // The palette cell under (x, y) of the top-left corner: its colour when above 0, else 0.
    // Only a plain bar with an EditForm has the palette.
    TColor PickColor(int x, int y) const;
    // Puts color into the cell under (x, y) and writes it to FormsPaletteFileName(); a file
    // that cannot be written loses the change quietly while the cell keeps the colour.
    void SaveColor(int x, int y, TColor color);

    // The form whose colour the palette sets; none: no palette. Setting it moves the caption
    // clear of the palette corner.
    TForm *EditForm() const;
    void SetEditForm(TForm *value);

    // The caption's width: Width - IconSpace - 15.
    int CaptionWidth() const { return FWidth; }

    int IconSpace = 20;
    // The owner's pixels per inch / 96.
    double Scara = 1.0;
    int LabelLeft = 0;
    bool AllowGrayed = true;
    QString FontName;
    int FontSize = 8;
    TFontStyles FontStyle;
    TColor GrayedFontColor = clGray;
    TColor FontColor = clBlack;
    TColor InactiveStartColor = clInactiveCaption;
    TColor InactiveEndColor = clInactiveCaption;
    // The caption is drawn 2 pixels lower and right, in FontColor / GrayedFontColor.
    bool Special = false;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool HasPalette() const;
    // The palette cell (column, row from 1) under (x, y); {0, 0} when none.
    static QPoint PaletteCell(int x, int y);
    void RebuildTitleBitmaps();
    void PaintGradient(const QRect &rect, bool vertical);
    TColor CaptionColor(QRect &captionRect) const;

    bool FGrayed = false;
    int FWidth = 0;
    TKvxIconStyle FIconStyle = isNone;
    // The constructor gives both the framework's title colours.
    TColor FStartColor = clNone;
    TColor FEndColor = clNone;
    TColor FTitleColor = clWhite;
    std::unique_ptr<TBitmap> FTitleBitmapGray;
    std::unique_ptr<TBitmap> FTitleBitmap;
    QPointer<TForm> FEditForm;
};

// The title-bar module's start-up and shut-down, for the framework's start-up list: the
// built-in palette and the class registered for form descriptions.
void KvxTitleBarInit();
void KvxTitleBarDone();
