#pragma once
// The framework's push buttons.
//
// TKvxNiceButton: an owner-drawn button with a kind (glyph, default caption and modal result),
// a lit state of which one button in the process holds at a time, and a click protocol: no
// re-entry while its own click runs, the owning form disabled during OnClick when armed, a
// one-tick pressed flash after keyboard and program clicks, a notice to a parent toolbar and a
// line for the script recorder. It answers hit tests only over what it draws, so clicks and
// hovering pass through its empty parts.
//
// TKvxGlassButton: the framework's usual push button, drawn as a glass face in a shade of its
// parent's colour with the caption in the button's own font.

#include "framework/controls/KvxButtonKindType.h"
#include "framework/controls/KvxDesignMarks.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFont>
#include <QPointer>
#include <memory>

class TForm;
class TTimer;
class TKvxNiceButton;

// A parent that files its buttons by kind: told when a child button changes its kind, and by
// an owned button as the last step of its construction (its kind is known only then).
class IKvxKindSlots
{
public:
    virtual void KindSlotChanged(TButton *button, TKvxButtonKind oldKind,
                                 TKvxButtonKind newKind) = 0;

protected:
    ~IKvxKindSlots() = default;
};

// A parent that hears the clicks of its buttons, by kind.
class IKvxClickMe
{
public:
    virtual void ClickMe(TKvxButtonKind kind) = 0;

protected:
    ~IKvxClickMe() = default;
};

// The script recorder's line for a button's click, its hint or else its caption quoted;
// nothing while the recorder is off or has no memo.
void RecordButtonClick(TControl *button, const QString &caption);

class TKvxNiceButton : public TButton
{
    Q_OBJECT
    Q_PROPERTY(bool LightButton READ LightButton WRITE SetLightButton)
    Q_PROPERTY(bool CaptionVisible READ CaptionVisible WRITE SetCaptionVisible)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(TKvxButtonKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool ForcedDown READ ForcedDown WRITE SetForcedDown)
    Q_PROPERTY(bool Selectat READ Selectat WRITE SetSelectat)
    Q_PROPERTY(bool Invisible READ Invisible WRITE SetInvisible)
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(bool Lighted READ Lighted WRITE SetLighted)
    Q_PROPERTY(bool Glyph_UseColor READ Glyph_UseColor WRITE SetGlyph_UseColor)
    // Forms clear it by name on their first show.
    Q_PROPERTY(bool IsColorButton MEMBER IsColorButton)
    Q_PROPERTY(TColor Glyph_MaskColor READ Glyph_MaskColor WRITE SetGlyph_MaskColor)
    Q_PROPERTY(bool Glyph_Corner READ Glyph_Corner WRITE SetGlyph_Corner)
    Q_PROPERTY(TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(TPicture *Glyph_Pict READ Glyph_Pict WRITE SetGlyph_Pict)
    Q_PROPERTY(TPicture *Glyph_BtnFace READ Glyph_BtnFace WRITE SetGlyph_BtnFace)
public:
    explicit TKvxNiceButton(TComponent *owner);
    TKvxNiceButton(TComponent *owner, TKvxButtonKind kind);
    ~TKvxNiceButton() override;

    bool LightButton() const { return FLightButton; }
    void SetLightButton(bool value) { FLightButton = value; }
    bool CaptionVisible() const { return FCaptionV; }
    void SetCaptionVisible(bool value);
    int ModalResult() const { return TButton::ModalResult(); }
    // Marks the modal result as the button's own: a later kind change keeps it.
    void SetModalResult(int value);
    TKvxButtonKind Kind() const { return FKind; }
    void SetKind(TKvxButtonKind value);
    QString Caption() const { return Text(); }
    // Marks the caption as the button's own: a later kind change keeps it.
    void SetCaption(const QString &value);
    bool ForcedDown() const { return FForcedDown; }
    void SetForcedDown(bool value);
    bool Selectat() const { return FMarks.Selectat(); }
    void SetSelectat(bool value) { FMarks.SetSelectat(value); }
    bool Invisible() const { return FMarks.Invisible(); }
    void SetInvisible(bool value) { FMarks.SetInvisible(value); }
    const TKvxDesignMarks &Marks() const { return FMarks; }
    bool IsBold() const { return FIsBold; }
    void SetIsBold(bool value);
    bool Lighted() const { return FDrawFace; }
    void SetLighted(bool value);

    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap *value);
    TPicture *Glyph_Pict() const { return FPict.get(); }
    void SetGlyph_Pict(TPicture *value);
    TPicture *Glyph_BtnFace() const { return FButtonFace.get(); }
    void SetGlyph_BtnFace(TPicture *value);
    bool Glyph_UseColor() const { return FUseColor; }
    void SetGlyph_UseColor(bool value);
    TColor Glyph_MaskColor() const { return FMaskColor; }
    void SetGlyph_MaskColor(TColor value);
    bool Glyph_Corner() const { return FCorner; }
    void SetGlyph_Corner(bool value);

    bool UseCache = true;
    // Uses the kind's shared face, cut from Glyph_BtnFace with corners of cornerSize.
    void EnableCache(int cornerSize);

    // Arms / disarms disabling the button's form while OnClick runs.
    void SetAutoDisableParent();
    // Reached by name from the form that blocks its buttons' disabling.
    Q_INVOKABLE void SkipAutoDisableParent() { ParentForm = nullptr; }
    TForm *AutoDisabledForm() const { return ParentForm; }

    // Whether a screen point lies over the drawn glyph or face.
    virtual bool PointOverButton(const QPoint &screen) const;
    // The recorder line of a click.
    virtual void AddWiz();

    void Click() override;
    void Loaded() override;
    void SetParent(TWinControl *parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetButtonStyle(bool isDefault) override;

    // The button that is lit, nullptr when none.
    static TKvxNiceButton *LightedNiceButton();

    // Public state the derived and data-aware buttons and the designer share.
    bool SkipOverButton = false;
    bool IsColorButton = false;
    TColor FDisableColor = -1;
    TColor ForcedColor = 0;
    TColor OldColor = 0;
    TColor OldMaskColor = 0;
    TColor BackColor = 0;
    bool VoodooButton = false;
    TColor LightColor = 0, LightColor1 = 0, LightColor2 = 0, LightColor3 = 0, LightColor4 = 0;
    bool FaraAddWiz = false;
    int FaceStatus = 0;
    bool VisibleInForm = false;
    bool HiddenByUser = false;
    bool CustomAdded = false;
    QObject *Original = nullptr;
    QString Prefix;

protected:
    void WndProc(TMessage &message) override;
    void Dispatch(TMessage &message) override;
    // The designer moves and sizes this control now: selected in single-select mode.
    bool DesignerSizing() const;
    void DrawItem(const TDrawItemStruct &item) override;
    // Paints the button's face, caption and glyph.
    virtual void PaintButton(const TDrawItemStruct &item);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    void HoverLight();
    void HoverUnlight();
    void ReleaseForcedDown();

    int GlyphWidth = 0;
    int GlyphHeight = 0;
    std::unique_ptr<TBitmap> FGlifa;
    std::unique_ptr<TBitmap> FBmp;
    int FCornerPoints = 0, MaskLeft = 0, MaskRight = 0, MaskTop = 0, MaskBott = 0;
    int FCornerSizeCache = 8;
    bool FMouseDown = false;
    QString FCaptionNoShortcut;
    bool FCorner = false;

private:
    void CommonSetUp();

    bool FLightButton = false;
    TTimer *FTimer = nullptr;
    bool FCaptionV = true;
    bool MRAssigned = false;
    bool CpAssigned = false;
    TKvxButtonKind FKind = mkCustom;
    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TPicture> FPict;
    std::unique_ptr<TPicture> FButtonFace;
    TColor FMaskColor = 0;
    bool FClickInProcess = false;
    QPointer<TForm> ParentForm;
    bool FUseColor = false;
    bool FDrawFace = false;
    bool FForcedDown = false;
    bool FIsBold = false;
    TKvxDesignMarks FMarks;
};

// A panel that paints a captured picture of what lies behind it: a glass button on it takes
// its start colour, and without a face picture shows the captured background.
class IKvxTransparentBack
{
public:
    virtual TColor AStartColor() const = 0;
    virtual bool UniColor() const = 0;
    // The captured background, nullptr while none exists.
    virtual const TBitmap *CapturedBackground() const = 0;

protected:
    ~IKvxTransparentBack() = default;
};

// A nice button that lays glyph and caption out freely, shows a badge picture chosen by
// TipBulina, fills a lighter background while hot or pressed and may draw a border.
class TKvxTouchButton : public TKvxNiceButton
{
    Q_OBJECT
    Q_PROPERTY(int TipBulina READ TipBulina WRITE SetTipBulina)
    Q_PROPERTY(bool Centered READ Centered WRITE SetCentered)
    Q_PROPERTY(bool CaptionOver READ CaptionOver WRITE SetCaptionOver)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(StdCtrlsTypes::TButtonLayout ButtonLayout READ ButtonLayout WRITE SetButtonLayout)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(bool UseBorderColor READ UseBorderColor WRITE SetUseBorderColor)
    Q_PROPERTY(TColor UsedBorderColor READ UsedBorderColor WRITE SetUsedBorderColor)
public:
    explicit TKvxTouchButton(TComponent *owner);

    int TipBulina() const { return FBulina; }
    void SetTipBulina(int value);
    bool Centered() const { return FCentered; }
    void SetCentered(bool value);
    bool CaptionOver() const { return FCaptionOver; }
    void SetCaptionOver(bool value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TButtonLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TButtonLayout value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    bool UseBorderColor() const { return FUseBorderColor; }
    void SetUseBorderColor(bool value);
    TColor UsedBorderColor() const { return FUsedBorderColor; }
    void SetUsedBorderColor(TColor value);

    TColor SelFontColor = 0;
    int CodUnic = 0;

    void Loaded() override;
    bool PointOverButton(const QPoint &screen) const override;

protected:
    struct TSkipTouchDefaults
    {
    };
    // For the data-aware buttons, which are set up as nice buttons: none of the touch
    // defaults apply, and the touch fields start empty (0).
    TKvxTouchButton(TComponent *owner, TSkipTouchDefaults);
    // The construction defaults, the touch button's init step.
    void InitTouchDefaults();
    void PaintButton(const TDrawItemStruct &item) override;
    // The caption at the layout's place, in the state's colours, and the drop-down mark of
    // the menu buttons.
    void DrawCaption(TCanvas &canvas, const QString &text, const QString &measured, QPoint at,
                     bool pressed);
    // The caption's extent as it is drawn; measured again only when the text, the canvas
    // font or the width limit changed, since shaping the text costs more than the face.
    QSize CaptionExtent(TCanvas &canvas, const QString &measured) const;
    struct TMeasuredCaption
    {
        QString Text;
        QFont Font;
        int Limit = -1;
        QSize Extent;
    };
    mutable TMeasuredCaption FMeasured;

    int FBulina = 0;
    bool FCentered = false;
    bool FCaptionOver = false;
    int FNumGlyphs = 0;
    TButtonLayout FButtonLayout = blGlyphLeft;
    int FSpacing = 0;
    int FMargin = 0;
    bool FUseBorderColor = false;
    TColor FUsedBorderColor = 0;
};

// The framework's usual button: the touch layout over a picture face chosen by TipBulina and
// tiled to the button's size, a picture glyph, an optional mask fill, and the four state faces
// composed once and kept until something drops them (FaceStatus).
class TKvxGlassButton : public TKvxTouchButton
{
    Q_OBJECT
public:
    explicit TKvxGlassButton(TComponent *owner);

    TColor FaceColor = 0;
    bool IsNavBtn = false;
    bool ForceRedraw = false;
    // A key whose caption matters more than its picture (a pad's "Back") draws the caption
    // alone when the picture leaves it no room; other buttons keep their pictures.
    bool CaptionBeforePicture = false;

    // Another face picture, without repainting and without dropping the cached faces.
    void ChangeBulina(int value) { FBulina = value; }

    void Loaded() override;

protected:
    // Without the touch button's init step (the data-aware glass button).
    TKvxGlassButton(TComponent *owner, TSkipTouchDefaults skip);
    void WndProc(TMessage &message) override;
    // The cached faces place the glyph beside the caption: a new caption or font drops them.
    void TextChanged() override;
    void FontChanged() override;
    void PaintButton(const TDrawItemStruct &item) override;

private:
    // The picture glyph: the navigator picture, Glyph_Pict or the kind's graphic.
    const TGraphic *GlyphPicture() const;
    // The face picture chosen by TipBulina (or the captured background) and the recipe for
    // the shared face composition.
    void ComposeFace(TBitmap &face, int state, QPoint glyphAt);

    // Whether the faces were composed with the picture: a caption too wide beside it leaves
    // it out.
    bool FPictureShown = true;
};

// Recolours a panel's buttons, labels, speed buttons, mask edits and (recursively) panels.
// fontColor -1 stands for the panel's font colour; selFontColor -1 leaves the buttons' own;
// badge < 0 leaves the buttons' badges.
void ColorPanelControls(TWinControl *panel, TColor panelColor, TColor buttonColor, TColor fontColor,
                        TColor selFontColor, int badge);

// Registers the button classes (with the plain TKvxButton) for streaming and making by name.
void RegisterKvxButtonClasses();
