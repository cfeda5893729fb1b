#pragma once
// TKvxNiceSpeedButton: the toolkit's speed button (group and down state) with the glass look: a
// face picture chosen by TipBulina tiled to its size, a picture glyph from the kind or
// Glyph_Pict, and the four state faces cached until something drops them (FaceStatus).

#include "framework/controls/KvxButtonKindType.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Buttons.h"

#include <memory>

class TKvxNiceSpeedButton : public TSpeedButton
{
    Q_OBJECT
    Q_PROPERTY(TKvxButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int TipBulina READ TipBulina WRITE SetTipBulina)
    Q_PROPERTY(TPicture *Glyph_Pict READ Glyph_Pict WRITE SetGlyph_Pict)
    Q_PROPERTY(bool Centered READ Centered WRITE SetCentered)
public:
    explicit TKvxNiceSpeedButton(TComponent *owner);
    ~TKvxNiceSpeedButton() override;

    // The kind selects the glyph only; it gives no caption and no modal result here.
    TKvxButtonKind Kind() const { return FKind; }
    void SetKind(TKvxButtonKind value);
    int TipBulina() const { return FBulina; }
    void SetTipBulina(int value);
    TPicture *Glyph_Pict() const { return FPict.get(); }
    void SetGlyph_Pict(TPicture *value);
    bool Centered() const { return FCentered; }
    void SetCentered(bool value);

    // The glyph cell size of the last paint.
    int GlyphWidth = 0, GlyphHeight = 0;
    TColor OldColor = 0, OldMaskColor = 0;
    // The parent's colour behind the face; a change found at paint time drops the faces.
    TColor BackColor = 1;
    // The cached state faces: bits 1, 2, 4, 8 for normal, lit, down, disabled; 0 drops them.
    int FaceStatus = 0;

protected:
    void Paint() override;
    // The face lights under the mouse, so entering and leaving repaint also when not flat.
    void MouseEnter() override;
    void MouseLeave() override;

private:
    // Glyph_Pict, or the kind's graphic when that is empty.
    const TGraphic *GlyphPicture() const;
    // The face picture: BtnFace2 and BtnFace4 to BtnFace19 by TipBulina, BtnFace1 otherwise.
    const TGraphic *FacePicture() const;
    void DropFaces();

    TKvxButtonKind FKind = mkCustom;
    int FBulina = 1;
    std::unique_ptr<TBitmap> FBmp;
    std::unique_ptr<TBitmap> FGlifa;
    std::unique_ptr<TPicture> FPict;
    std::unique_ptr<TPicture> FButtonFace;
    bool FCentered = false;
};

// Registers TKvxNiceSpeedButton for streaming and making by name.
void RegisterKvxSpeedButtonClass();
