#pragma once
// TKvxButton: the framework's plain owner-drawn push button. A bitmap button (glyph strip of
// NumGlyphs cells, margin, spacing, four layouts) on a classic or flat bevelled face, which
// carries a button kind, a colour of its own that a right click can change, a hot face while the
// mouse is over it or it has the focus, the recorder line and the designer's marks.

#include "framework/controls/KvxButtonKindType.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/StdCtrls.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

namespace KvxPlainButtonTypes {
Q_NAMESPACE
// The look of the face: the platform's choice, the classic bevel, or the flat new look.
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
Q_ENUM_NS(TButtonStyle)
} // namespace KvxPlainButtonTypes

using KvxPlainButtonTypes::TButtonStyle;
using enum KvxPlainButtonTypes::TButtonStyle;

// Where glyph and caption go inside a face's inner rectangle. A margin of -1 centres them, a
// spacing of -1 spreads the free space evenly; without a glyph or a caption the spacing is 0.
// Across the layout's axis each is centred by halving the room and its size separately.
struct TPlainButtonPlaces
{
    QPoint Glyph;
    QRect Text;
};
TPlainButtonPlaces PlainButtonLayout(const QRect &inner, const QSize &glyph, const QSize &text,
                                     TButtonLayout layout, int margin, int spacing);

class TKvxButton : public TButton
{
    Q_OBJECT
    Q_PROPERTY(bool UseBorderColor READ UseBorderColor WRITE SetUseBorderColor)
    Q_PROPERTY(TColor UsedBorderColor READ UsedBorderColor WRITE SetUsedBorderColor)
    Q_PROPERTY(bool ForcedDown READ ForcedDown WRITE SetForcedDown)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool LightButton READ LightButton WRITE SetLightButton)
    Q_PROPERTY(TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(bool CaptionVisible READ CaptionVisible WRITE SetCaptionVisible)
    Q_PROPERTY(ButtonKindTypes::TKvxButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(KvxPlainButtonTypes::TButtonStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Delta READ Delta WRITE SetDelta)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(StdCtrlsTypes::TButtonLayout ButtonLayout READ ButtonLayout WRITE SetButtonLayout)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    // Forms clear it by name on their first show.
    Q_PROPERTY(bool IsColorButton MEMBER IsColorButton)
public:
    explicit TKvxButton(TComponent *owner);
    TKvxButton(TComponent *owner, TKvxButtonKind kind);
    ~TKvxButton() override;

    TColor Color() const { return FColor; }
    // 0 (black) takes the colour of a panel or form parent and is ignored on any other parent.
    virtual void SetColor(TColor value);
    bool LightButton() const { return FLightButton; }
    void SetLightButton(bool value);
    TBitmap *Glyph() const { return FGlyph.get(); }
    // Copies the picture.
    void SetGlyph(TBitmap *value);
    int ModalResult() const { return TButton::ModalResult(); }
    // Marks the modal result as the button's own: a later kind change keeps it.
    void SetModalResult(int value);
    bool CaptionVisible() const { return FCaption; }
    void SetCaptionVisible(bool value);
    TKvxButtonKind Kind() const { return FKind; }
    // Fills an empty caption and, unless set through ModalResult, the modal result from the
    // kind's defaults.
    void SetKind(TKvxButtonKind value);
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle value);
    int Delta() const { return FDelta; }
    void SetDelta(int value) { FDelta = value; }
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 0 is ignored.
    void SetNumGlyphs(int value);
    TButtonLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TButtonLayout value);
    bool ForcedDown() const { return FForcedDown; }
    void SetForcedDown(bool value) { FForcedDown = value; }
    bool UseBorderColor() const { return FUseBorderColor; }
    void SetUseBorderColor(bool value) { FUseBorderColor = value; }
    TColor UsedBorderColor() const { return FUsedBorderColor; }
    void SetUsedBorderColor(TColor value) { FUsedBorderColor = value; }
    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }

    // Hot: the mouse is over the button or it has the focus; a light button shows its bevel
    // only then.
    bool Hot() const { return FDrawFace; }
    void SetButtonStyle(bool isDefault) override;
    void Click() override;
    // Writes the button's click to the script recorder while it records.
    virtual void AddWiz();
    void Loaded() override;

    // A right click picks a new colour.
    bool IsColorButton = true;
    TColor OldColor = 0;
    bool VoodooButton = false;
    bool FaraAddWiz = false;
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix;

protected:
    void Dispatch(TMessage &message) override;
    void WndProc(TMessage &message) override;
    void DrawItem(const TDrawItemStruct &item) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void SetUp();
    void SetHot(bool value);
    // Draws glyph and caption into inner for the state; returns the caption's rectangle.
    QRect DrawGlyphAndCaption(TCanvas &canvas, const QRect &inner, TButtonState state);

    TColor FColor = clBtnFace;
    bool MRAssigned = false;
    bool FLightButton = true;
    bool FDrawFace = false;
    bool IsFocused = false;
    TKvxButtonKind FKind = mkCustom;
    TButtonStyle FStyle = bsAutoDetect;
    int FDelta = 0;
    int FSpacing = 0;
    int FMargin = -1;
    int FNumGlyphs = 3;
    TButtonLayout FButtonLayout = blGlyphLeft;
    bool FCaption = true;
    std::unique_ptr<TBitmap> FGlyph;
    bool FForcedDown = false;
    bool FUseBorderColor = false;
    TColor FUsedBorderColor = clBlack;
    bool FIsBold = false;
    TColor FDisableColor = -1;
    TKvxDesignMarks FMarks;
};

// Registers TKvxButton for making by class name; runs once.
void RegisterKvxPlainButtonClasses();
