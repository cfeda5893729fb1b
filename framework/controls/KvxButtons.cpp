/*
 * Paints and drives three buttons that build on one another: the nice button handles hover light,
 * focus, presses, clicks and kinds, the touch button adds badges, layouts and borders, and the
 * glass button a composed face kept between paints. Setters store a value and invalidate; the
 * drawing happens in PaintButton. Painting reads marks to save work: FaceStatus 0 asks for a new
 * glass face, a LightColor of 0 or an FDisableColor of -1 for a newly derived colour. The buttons
 * share LitButton, the kind face cache and GlobalImageSource, which may be null.
 */
#include "framework/controls/KvxButtons.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtonKinds.h"
#include "framework/controls/KvxButtonLayout.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxGlassFace.h"
#include "framework/controls/KvxImageProviders.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxImageSource1.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxSpeedButton.h"
#include "framework/controls/KvxToolbars.h"
#include "framework/data/KvxHolder.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/ButtonCaptions.h"
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Mask.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/ToolkitClasses.h"

#include <QColor>
#include <QCursor>
#include <QPainter>
#include <mutex>

namespace {

// The one lit nice button; guarded, so a freed button never stays named.
QPointer<TKvxNiceButton> &LitButton()
{
    static QPointer<TKvxNiceButton> lit;
    return lit;
}

// Runs its action when the scope ends, also when an exception passes.
template<class F>
class TOnExit
{
public:
    explicit TOnExit(F action)
        : FAction(std::move(action))
    {}
    ~TOnExit() { FAction(); }
    // A copy would run the action a second time when it goes out of scope.
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    F FAction;
};

// Indexes the cache directly, so the kind must be a real ordinal. The lock is released on return;
// the answer is a snapshot, and DrawKindFace is called after it without the lock being held here.
bool KindFaceBuilt(TKvxButtonKind kind)
{
    const std::lock_guard lock(KindFaceLock);
    return KindFaceCache[kind].Built;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxNiceButton

TKvxNiceButton::TKvxNiceButton(TComponent *owner)
    : TKvxNiceButton(owner, mkCustom)
{}

// FKind has to be set before the body runs, because CommonSetUp reads the caption of that kind's
// defaults.
TKvxNiceButton::TKvxNiceButton(TComponent *owner, TKvxButtonKind kind)
    : TButton(owner)
    , FKind(kind)
    , FMarks(this)
{
    Prefix = QStringLiteral("KXQ_NButt");
    if (!ParentFont())
        Font()->SetHeight(-11);
    SetDoubleBuffered(true);
    CommonSetUp();
    // The kind is known only now that the base is built, so an owning toolbar hears of the
    // button as the last step.
    if (auto *filer = dynamic_cast<IKvxKindSlots *>(owner))
        filer->KindSlotChanged(this, mkCustom, FKind);
}

// Creates the bitmaps and pictures that the setters and paint code use without a null test, so it
// has to run before any of them.
void TKvxNiceButton::CommonSetUp()
{
    SetBounds(0, 0, 120, 30);
    SetControlStyle(TControlStyle(csCaptureMouse | csOpaque | csClickEvents));
    FCaptionV = true;
    FGlyph = std::make_unique<TBitmap>();
    FBmp = std::make_unique<TBitmap>();
    FGlifa = std::make_unique<TBitmap>();
    FPict = std::make_unique<TPicture>();
    FButtonFace = std::make_unique<TPicture>();
    UseCache = true;
    FCornerSizeCache = 8;
    // A made button closes nothing until its kind is set or a result is given it; the kind's
    // caption it takes at once.
    TButton::SetModalResult(mrNone);
    // SetText and the base SetModalResult leave CpAssigned and MRAssigned clear. With the button's
    // own setters here, SetKind would take the defaults for the caller's choice and stop following
    // the kind.
    SetText(KindDefaults(FKind).Caption);
    Font()->SetStyle(TFontStyles(fsBold));
    // -1 stands for "not derived yet"; painting replaces it with a darkened form of the button's
    // colour.
    FDisableColor = -1;
    FaceStatus = 0;
}

TKvxNiceButton::~TKvxNiceButton()
{
    // The timer has no owner and its callback holds a bare pointer to this button, so it must not
    // outlive it.
    delete FTimer;
    FTimer = nullptr;
    if (LitButton() == this)
        LitButton() = nullptr;
}

TKvxNiceButton *TKvxNiceButton::LightedNiceButton()
{
    return LitButton().data();
}

void TKvxNiceButton::SetCaptionVisible(bool value)
{
    if (FCaptionV == value)
        return;
    FCaptionV = value;
    Invalidate();
}

// Marks the result as the caller's own, even when it is mrNone, so that a later SetKind leaves it
// alone.
void TKvxNiceButton::SetModalResult(int value)
{
    TButton::SetModalResult(value);
    MRAssigned = true;
}

// Marks the caption as the caller's own, which SetKind then respects. The copy without "&"
// ("Sa&ve" gives "Save") is what a touch button with two-cell glyphs measures and draws.
void TKvxNiceButton::SetCaption(const QString &value)
{
    SetText(value);
    CpAssigned = true;
    FCaptionNoShortcut = QString(value).remove(QLatin1Char('&'));
}

// Gives the button the kind's modal result and caption where the caller has set none, tells the
// parent toolbar, and cuts this button's face picture for the new kind. A button with its own
// caption but no own result changes just the result.
void TKvxNiceButton::SetKind(TKvxButtonKind value)
{
    if (FKind == value)
        return;
    const TKvxBtnInfo &row = KindDefaults(value);
    if (!MRAssigned)
        TButton::SetModalResult(row.ModalResult);
    if (!CpAssigned)
        SetText(row.Caption);
    const TKvxButtonKind old = FKind;
    FKind = value;
    // Told after FKind has changed, so a toolbar that reads the button's kind from here sees the
    // new one. The constructor asks the owner instead of the parent.
    if (auto *filer = dynamic_cast<IKvxKindSlots *>(Parent()))
        filer->KindSlotChanged(this, old, value);
    FaceStatus = 0;
    if (UseCache && FKind != mkCustom)
        EnableCache(FCornerSizeCache);
    Invalidate();
}

// Shows the button pressed for a moment without the mouse. Setting it starts a 20 ms timer that
// calls ReleaseForcedDown; while the mouse button is down no timer starts, and the state lasts
// until someone clears it.
void TKvxNiceButton::SetForcedDown(bool value)
{
    if (FForcedDown == value)
        return;
    FForcedDown = value;
    if (value && !FMouseDown) {
        delete FTimer;
        FTimer = new TTimer(nullptr);
        FTimer->SetInterval(20);
        FTimer->OnTimer = [this](QObject *) { ReleaseForcedDown(); };
        FTimer->SetEnabled(true);
    } else if (!value && FTimer) {
        // The timer may be the one raising this; it goes once its event has returned.
        FTimer->SetEnabled(false);
        FTimer->deleteLater();
        FTimer = nullptr;
    }
    Invalidate();
}

// Ends the timed press. FMouseDown is cleared as well, since the glass button takes its pressed
// look from that field and not from the forced state.
void TKvxNiceButton::ReleaseForcedDown()
{
    SetForcedDown(false);
    FMouseDown = false;
    Invalidate();
}

void TKvxNiceButton::SetIsBold(bool value)
{
    if (FIsBold == value)
        return;
    FIsBold = value;
    // Replaces the whole style set, so an italic or underline on the font is lost in both
    // directions.
    Font()->SetStyle(value ? TFontStyles(fsBold) : TFontStyles());
    Invalidate();
}

// Moves the light to this button or takes it away. The equality test at the top ends the nested
// call on the previous holder. Switching off leaves LitButton naming this button, so the holder
// may name one whose light is already out.
void TKvxNiceButton::SetLighted(bool value)
{
    if (FDrawFace == value)
        return;
    FDrawFace = value;
    if (value) {
        TKvxNiceButton *previous = LitButton();
        if (previous && previous != this)
            previous->SetLighted(false);
        LitButton() = this;
    }
    Invalidate();
}

// Null gives a fresh empty bitmap instead of a null FGlyph, because the touch button reads
// Glyph()->Width() untested. The old bitmap is freed then, and pointers to it become invalid.
void TKvxNiceButton::SetGlyph(TBitmap *value)
{
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph = std::make_unique<TBitmap>();
    Invalidate();
}

void TKvxNiceButton::SetGlyph_Pict(TPicture *value)
{
    FPict->Assign(value);
    FaceStatus = 0;
    Invalidate();
}

// Makes the button's own composed face stale. The pieces shared by the kind change only when
// EnableCache runs again, as it does from SetKind and Loaded.
void TKvxNiceButton::SetGlyph_BtnFace(TPicture *value)
{
    FButtonFace->Assign(value);
    FaceStatus = 0;
    Invalidate();
}

void TKvxNiceButton::SetGlyph_UseColor(bool value)
{
    if (FUseColor != value)
        FUseColor = value;
    FaceStatus = 0;
    Invalidate();
}

void TKvxNiceButton::SetGlyph_MaskColor(TColor value)
{
    if (FMaskColor != value)
        FMaskColor = value;
    FaceStatus = 0;
    Invalidate();
}

void TKvxNiceButton::SetGlyph_Corner(bool value)
{
    if (FCorner != value)
        FCorner = value;
    FaceStatus = 0;
    Invalidate();
}

// Cuts this button's face picture into the entry shared by its whole kind, so it changes the look
// of the other buttons of that kind too. For mkCustom just the settings are stored.
void TKvxNiceButton::EnableCache(int cornerSize)
{
    UseCache = true;
    FCornerSizeCache = cornerSize;
    if (FButtonFace && FKind != mkCustom)
        BuildKindFace(FKind, FButtonFace.get(), cornerSize);
}

// Click disables the form remembered here while the handler runs. The button must already sit in
// its form, or there is nothing to find.
void TKvxNiceButton::SetAutoDisableParent()
{
    ParentForm = FormOfControl(this);
}

void TKvxNiceButton::Loaded()
{
    TButton::Loaded();
    // A size of 8 is treated as the untouched default; other sizes are left as set.
    if (LargeFonts && Font()->Size() == 8)
        Font()->SetSize(ControlFontSize);
    // Done after the base call, when the streamed kind and face picture are in place.
    if (UseCache && FKind != mkCustom)
        EnableCache(FCornerSizeCache);
}

void TKvxNiceButton::SetBounds(int left, int top, int width, int height)
{
    // Reset for a mere move too: ComposeFace may copy the parent's captured background at Left and
    // Top, so the same size at another place can need another face.
    FaceStatus = 0;
    TButton::SetBounds(left, top, width, height);
}

// Takes over the colour of a panel or form so that the area around the face blends in; beside
// other parents the button keeps its own colour. Removing the parent leaves the colours alone.
void TKvxNiceButton::SetParent(TWinControl *parent)
{
    TButton::SetParent(parent);
    if (!parent)
        return;
    const bool panelOrForm =
        dynamic_cast<TPanel *>(parent) != nullptr || dynamic_cast<TForm *>(parent) != nullptr;
    const TColor c = panelOrForm ? parent->Color() : Color();
    BackColor = c;
    FaceStatus = 0;
    SetColor(c);
}

void TKvxNiceButton::SetButtonStyle(bool)
{
    // The button never turns into the window's default push button look.
}

void TKvxNiceButton::DrawItem(const TDrawItemStruct &item)
{
    PaintButton(item);
}

// Fills the background, then draws the face, the caption lines and the glyph, in that order. When
// the kind has a built face in the cache, that face alone is drawn and the rest is skipped.
void TKvxNiceButton::PaintButton(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const int width = item.ItemRect.width();
    const int height = item.ItemRect.height();
    if (UseCache && KindFaceBuilt(FKind)) {
        DrawKindFace(canvas, width, height, Color(), FKind);
        return;
    }
    const TBitmap *face = nullptr;
    if (GlobalImageSource && GlobalImageSource->FacesImg())
        face = GlobalImageSource->FacesImg()->FacesGetImage(faceButton);
    const int faceW = face ? face->Width() : 0;
    const int faceH = face ? face->Height() : 0;
    const bool pressed = FForcedDown || (item.ItemState & ODS_SELECTED);
    const TBitmap *glyph = FGlyph.get();
    // With the caption hidden, the shared picture of the kind stands in for the button's own
    // glyph.
    if (FKind != mkCustom && !FCaptionV && GlobalImageSource && GlobalImageSource->BtnImg())
        glyph = GlobalImageSource->BtnImg()->BtnGetImage(FKind);
    const int glyphW = glyph ? glyph->Width() : 0;

    TColor back = Color();
    // This kind takes its background from a pixel inside its glyph, so the fill matches the
    // picture.
    if (FKind == mkBlueClose && glyph && !glyph->Empty())
        back = glyph->Canvas()->Pixels(1, 1);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(back);
    canvas.FillRect(QRect(0, 0, width, height));
    canvas.Pen()->SetColor(back);

    // With a caption and a glyph the face starts at x = 35, leaving the columns before it to the
    // glyph, which is drawn to end at 33. Without a caption, x0 is the width of one glyph cell.
    const int x0 = glyphW < 1 ? 0 : (FCaptionV ? 35 : glyphW / 3);
    const int y0 = (height - faceH) / 2;
    // The face strip holds three states of three segments: left cap, middle, right cap. At a width
    // of 90, s is 10, and the normal state starts at 0, the lighted one at 30, the pressed one at
    // 60.
    const int s = faceW / 9;
    if (FCaptionV) {
        if (face && s >= 1) {
            const TColor key = face->Canvas()->Pixels(0, 0);
            QRect source(0, 0, s, faceH);
            if (pressed)
                source.translate(6 * s, 0);
            else if (FDrawFace)
                source.translate(3 * s, 0);
            QRect dest(x0, y0, s, faceH);
            canvas.Brush()->SetStyle(bsClear);
            canvas.DrawTransparent(dest, face->Image(), source, key);
            source.translate(s, 0);
            dest.translate(s, 0);
            // Middle tiles are drawn until the room is used up, and the overshoot is then taken
            // back. Width 120, x0 35 and s 10 give r = 65: seven tiles bring r to -5 and dest to
            // 115, so the right cap lands at 110 and ends flush with the button.
            int r = width - 2 * s - x0;
            while (r > 0) {
                canvas.Paint([&](QPainter &p) { p.drawImage(dest, face->Image(), source); });
                r -= s;
                dest.translate(s, 0);
            }
            source.translate(s, 0);
            dest.translate(r, 0);
            canvas.DrawTransparent(dest, face->Image(), source, key);
        } else {
            // A face narrower than its nine segments tiles nothing: the background stays.
        }
    }

    if (FCaptionV) {
        canvas.Font()->Assign(Font());
        // A "#" in the caption breaks it into lines, as in the framework's other texts.
        const QStringList lines = Text().split(u'#');
        // "Wg" gives one height for all lines, whatever letters they hold. With no face picture
        // faceH is 0 and y0 is the middle of the button, so the block is still centred.
        const int h = canvas.TextHeight(QStringLiteral("Wg"));
        const int y = y0 + (faceH - h * int(lines.size())) / 2;
        canvas.Brush()->SetStyle(bsClear);
        if (FDisableColor == -1)
            FDisableColor = DarkenColor(Color(), 3);
        const unsigned format = DT_CENTER | DT_SINGLELINE;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int top = y + int(i) * h;
            // The text stays half a segment clear of the caps. The two-point QRect includes its
            // far corner, hence the - 1.
            QRect textRect(QPoint(x0 + s / 2, top), QPoint(width - s / 2 - 1, top + h - 1));
            if (Enabled()) {
                if (FDrawFace) {
                    canvas.Font()->SetColor(clRed);
                    if (pressed)
                        textRect.translate(1, 1);
                }
                DrawAccelText(canvas, lines[i], textRect, format, clRed);
            } else {
                DrawColoredText(canvas, textRect, lines[i], format, FDisableColor);
            }
        }
    }

    // Kept in members because PointOverButton tests against the glyph as it was last painted.
    GlyphWidth = glyphW / 3;
    GlyphHeight = glyph ? glyph->Height() : 0;
    // The cells are normal, disabled, lighted, in that order, and the disabled look wins over the
    // light. A null glyph gives width 0, so it is not dereferenced below.
    if (GlyphWidth > 0) {
        QRect source(0, 0, GlyphWidth, GlyphHeight);
        if (!Enabled())
            source.translate(GlyphWidth, 0);
        else if (FDrawFace)
            source.translate(2 * GlyphWidth, 0);
        const int x = FCaptionV ? 34 - GlyphWidth : 0;
        const int y = (height - GlyphHeight) / 2;
        canvas.Brush()->SetColor(Color());
        canvas.Brush()->SetStyle(bsClear);
        canvas.DrawTransparent(QRect(x, y, GlyphWidth, GlyphHeight), glyph->Image(), source,
                               glyph->Canvas()->Pixels(0, 0));
    }
}

// Tells whether a screen point lies on something painted. With the caption hidden and a glyph
// present, just the glyph answers; with a caption, the face band answers too. A button 30 high
// with a face of 24 has its band in rows 3 to 26.
bool TKvxNiceButton::PointOverButton(const QPoint &screen) const
{
    if (SkipOverButton)
        return true;
    const QPoint p = ScreenToClient(screen);
    int faceH = 0;
    if (GlobalImageSource && GlobalImageSource->FacesImg())
        if (const TBitmap *face = GlobalImageSource->FacesImg()->FacesGetImage(faceButton))
            faceH = face->Height();
    // Without a face picture the button paints its whole height, so all of it answers; an
    // empty band would let every click through and leave the button dead to the mouse.
    const int bandH = faceH > 0 ? faceH : Height();
    const int faceTop = (Height() - bandH) / 2;
    const QRect faceRect(QPoint(FCaptionV && GlyphWidth > 0 ? 35 : 0, faceTop),
                         QPoint(Width() - 1, faceTop + bandH - 1));
    if (GlyphWidth > 0) {
        const int y0 = (Height() - GlyphHeight) / 2;
        const QRect glyphRect =
            FCaptionV ? QRect(QPoint(34 - GlyphWidth, y0), QPoint(34, y0 + GlyphHeight - 1))
                      : QRect(0, y0, GlyphWidth, GlyphHeight);
        if (glyphRect.contains(p))
            return true;
        return FCaptionV && faceRect.contains(p);
    }
    return !FCaptionV || faceRect.contains(p);
}

void TKvxNiceButton::HoverLight()
{
    if (!Enabled())
        return;
    // Hovering moves the focus between nice buttons, but does not take it from an edit field or
    // another kind of control.
    TWinControl *active = Screen->ActiveControl();
    if (active && active != this && dynamic_cast<TKvxNiceButton *>(active) && CanFocus())
        SetFocus();
    SetLighted(true);
}

void TKvxNiceButton::HoverUnlight()
{
    // A focused button keeps its light when the pointer leaves; CM_EXIT takes it away later.
    if (Enabled() && !Focused())
        SetLighted(false);
}

bool TKvxNiceButton::DesignerSizing() const
{
    return DesignerActive && DesignSingleSelect && Selectat();
}

void TKvxNiceButton::Dispatch(TMessage &message)
{
    // The marks receive the message first and get the base dispatch as a callable to pass it on.
    FMarks.Dispatch(message, [this](TMessage &m) { TButton::Dispatch(m); });
}

void TKvxNiceButton::WndProc(TMessage &message)
{
    switch (message.Msg) {
    case WM_NCHITTEST:
        // The base runs first, since it writes message.Result and would overwrite HTNOWHERE.
        // LParam carries screen coordinates for this message, which is what PointOverButton
        // expects.
        TButton::WndProc(message);
        // The designer's answer stands; otherwise the empty parts let the press through.
        if (DesignerSizing())
            return;
        if (!PointOverButton(SmallPointToPoint(message.LParam))) {
            message.Result = HTNOWHERE;
            // The pointer can still be inside the button's bounds here, so the light is not left
            // to CM_MOUSELEAVE.
            if (FDrawFace)
                HoverUnlight();
        }
        return;
    // Entering over an empty part does not light the button; MouseMove does so once the pointer
    // reaches a painted part. This message and CM_MOUSELEAVE are not passed on to the base.
    case CM_MOUSEENTER:
        if (PointOverButton(QCursor::pos()))
            HoverLight();
        return;
    case CM_MOUSELEAVE:
        HoverUnlight();
        return;
    case CM_ENTER:
        TButton::WndProc(message);
        SetLighted(true);
        return;
    case CM_EXIT:
        TButton::WndProc(message);
        // Calls SetLighted directly, because HoverUnlight would refuse while the button is
        // disabled or still counts as focused.
        SetLighted(false);
        return;
    case CM_ENABLEDCHANGED:
        TButton::WndProc(message);
        if (!Enabled() && LitButton() == this)
            LitButton() = nullptr;
        Invalidate();
        return;
    default:
        break;
    }
    TButton::WndProc(message);
}

void TKvxNiceButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // In translation mode a right press opens the editor and goes no further, so neither the base
    // nor FMouseDown sees it.
    if (TranslationMode && button == mbRight) {
        KvxHooks::OpenTranslationEditor(this);
        return;
    }
    TButton::MouseDown(button, shift, x, y);
    FMouseDown = true;
    Invalidate();
}

void TKvxNiceButton::MouseMove(TShiftState shift, int x, int y)
{
    TButton::MouseMove(shift, x, y);
    if (!FDrawFace)
        HoverLight();
}

void TKvxNiceButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (IsColorButton && button == mbRight) {
        const TColor c = KvxHooks::ChooseControlColor(Color());
        if (c != Color()) {
            SetColor(c);
            // Makes the touch button derive its light shade from the newly chosen colour at the
            // next paint.
            LightColor = 0;
        }
    }
    TButton::MouseUp(button, shift, x, y);
    // Cleared after the base call, so a Click raised inside it still finds FMouseDown set and does
    // not start the timed press.
    FMouseDown = false;
    Invalidate();
}

// Records the click, disables the remembered form, runs the handler, restores the form and then
// shows the press and tells the toolbar. A click arriving while one is in process is dropped. If
// the handler throws, both scope guards still run and the steps after the block are skipped.
void TKvxNiceButton::Click()
{
    if (FClickInProcess)
        return;
    // OnClick may free the button; every step after it asks the guard first.
    QPointer<TKvxNiceButton> guard(this);
    {
        FClickInProcess = true;
        TOnExit clearMark([guard] {
            if (guard)
                guard->FClickInProcess = false;
        });
        // Recorded before the handler runs, so clicks the handler causes come later in the script.
        AddWiz();
        if (!VoodooButton)
            StartTiming(Caption());
        // Add buttons drop the remembered form for good, so their handlers run with the form
        // enabled.
        if (IsAddKind(FKind))
            ParentForm = nullptr;
        QPointer<TForm> form = ParentForm.data();
        // The former state is restored instead of plain true, so a form that was disabled before
        // the click stays disabled. Form and button are held by QPointer because the handler may
        // free either.
        const bool wasEnabled = form ? form->Enabled() : true;
        if (form)
            form->SetEnabled(false);
        // Declared after clearMark and therefore destroyed before it: the form is usable again
        // before the button accepts another click.
        TOnExit restoreForm([form, wasEnabled] {
            if (form)
                form->SetEnabled(wasEnabled);
        });
        TButton::Click();
    }
    if (!guard)
        return;
    // With no mouse press behind it, as for a click from code, the button would show no reaction;
    // the timed press gives one.
    if (!FMouseDown)
        SetForcedDown(true);
    if (auto *toolbar = dynamic_cast<IKvxClickMe *>(Parent()))
        toolbar->ClickMe(FKind);
    // The toolbar's ClickMe may free the button as well, so the guard is asked once more.
    if (guard && Focused())
        SetLighted(true);
}

// Adds one line to the recorded script, preferring the hint to the caption as the readable text.
// The prefix has to leave a quote open before the name: button Ok1 captioned "O&K" continues it
// with Ok1', 'Click', 'OK');
void RecordButtonClick(TControl *button, const QString &caption)
{
    if (!ScriptRecorderOn || RecorderFormName(button).isEmpty())
        return;
    QString t = button->Hint().isEmpty() ? caption : button->Hint();
    t.remove(QLatin1Char('&'));
    t.remove(QLatin1Char('#'));
    RecorderAddLine(RecorderExecuteFormLine(button) + button->Name() +
                    QStringLiteral("', 'Click', '") + RecorderQuoted(t) + QStringLiteral("');"));
}

void TKvxNiceButton::AddWiz()
{
    if (!FaraAddWiz)
        RecordButtonClick(this, Caption());
}

// ---------------------------------------------------------------------------------------------
// Touch and glass buttons

namespace {

// Marks BackColor as "no known surroundings"; the border painting then leaves out the outer
// rectangle.
constexpr TColor NoBackColor = 1;

bool IsParentPanelOrForm(const TWinControl *parent)
{
    // A null parent gives null from both casts and so answers false, which spares the callers a
    // test.
    return dynamic_cast<const TPanel *>(parent) || dynamic_cast<const TForm *>(parent);
}

// A picture of the image sources by name, nullptr when missing.
const TBitmap *SourceBitmap(TImage *image)
{
    if (!image || !image->Picture() || !image->Picture()->Graphic())
        return nullptr;
    return image->Picture()->Bitmap();
}

// A badge picture and the number of equal cells side by side in it. With two cells, the second one
// is shown while the button is disabled.
struct TBadge
{
    const TBitmap *Picture = nullptr;
    int Cells = 1;
};

// Maps a badge number to its picture. Zero, negative and unknown numbers give a null picture,
// which painting treats as a badge of width 0.
TBadge BadgeOf(int tip)
{
    if (!GlobalImageSource)
        return {};
    TKvxImageSource &src = *GlobalImageSource;
    switch (tip) {
    case 1:
        return {SourceBitmap(src.TouchGreen), 2};
    case 2:
        return {SourceBitmap(src.TouchOrange), 2};
    case 3:
        return {SourceBitmap(Screen->PixelsPerInch() == 96 ? src.TouchPerlMic : src.TouchPerl), 1};
    case 4:
        return {SourceBitmap(src.TouchPerlW), 1};
    case 5:
        return {SourceBitmap(src.TouchPerlH), 1};
    case 6:
        return {SourceBitmap(src.TouchBLUE), 2};
    case 7:
        return {SourceBitmap(src.TouchPink), 2};
    case 8:
        return {SourceBitmap(src.TOUCHRED), 2};
    default:
        return {};
    }
}

// The drop-down mark of the menu buttons, left of the caption rectangle.
void DrawDropMark(TCanvas &canvas, const QRect &captionRect, int tag)
{
    // A caption at left 20, top 5 and height 14 gives yc = 12 and x = 13, so the triangle runs
    // from (9, 10) over (13, 14) to (17, 10).
    const int yc = captionRect.top() + captionRect.height() / 2;
    const int x = captionRect.left() - 7;
    const TColor color = tag == -9990 ? clRed : clWhite;
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(color);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(color);
    canvas.Polygon(QPolygon({QPoint(x - 4, yc - 2), QPoint(x, yc + 2), QPoint(x + 4, yc - 2)}));
}

// Copies a cell of a keyed strip transparently (its top-left pixel's colour stays out).
void DrawKeyedCell(TCanvas &canvas, QPoint at, const TBitmap &strip, const QRect &cell)
{
    // The key colour comes from the corner of the whole strip, not of the cell, so all cells of a
    // strip must share one background colour.
    canvas.DrawTransparent(QRect(at, cell.size()), strip.Image(), cell,
                           QColorToColor(strip.Image().pixelColor(0, 0)));
}

void PlainCopy(QPainter &p, QPoint at, const QImage &image, const QRect &source)
{
    p.drawImage(at, image, source);
}

} // namespace

TKvxTouchButton::TKvxTouchButton(TComponent *owner)
    : TKvxNiceButton(owner)
{
    InitTouchDefaults();
}

// The tag argument keeps InitTouchDefaults from running, so the fields it would set keep the
// values the base and their declarations give them.
TKvxTouchButton::TKvxTouchButton(TComponent *owner, TSkipTouchDefaults)
    : TKvxNiceButton(owner)
{}

// Runs after the base constructor and overrides part of its set-up. Margin and spacing -1 mean
// automatic, the light colours at 0 are derived during painting, and SkipOverButton makes the
// whole rectangle answer the mouse.
void TKvxTouchButton::InitTouchDefaults()
{
    CustomAdded = false;
    Original = nullptr;
    Prefix = QStringLiteral("KXQ_TButt");
    SetSelectat(false);
    SetInvisible(false);
    if (!ParentFont())
        Font()->SetHeight(-11);
    IsColorButton = true;
    SkipOverButton = true;
    FMargin = -1;
    FSpacing = -1;
    FUseBorderColor = false;
    FUsedBorderColor = 0xFFFFFF;
    BackColor = NoBackColor;
    LightColor = LightColor1 = LightColor2 = LightColor3 = LightColor4 = 0;
    SelFontColor = 0;
}

// Makes setters that repaint on a real change. They do not touch FaceStatus, so a caller changing
// the badge number of a glass button, which selects its face, resets that field itself, as
// ColorPanelControls does.
#define KVX_TOUCH_SETTER(Name, Field, Type)                                                        \
    void TKvxTouchButton::Set##Name(Type value)                                                    \
    {                                                                                              \
        if (Field == value)                                                                        \
            return;                                                                                \
        Field = value;                                                                             \
        Invalidate();                                                                              \
    }
KVX_TOUCH_SETTER(TipBulina, FBulina, int)
KVX_TOUCH_SETTER(Centered, FCentered, bool)
KVX_TOUCH_SETTER(CaptionOver, FCaptionOver, bool)
KVX_TOUCH_SETTER(NumGlyphs, FNumGlyphs, int)
KVX_TOUCH_SETTER(ButtonLayout, FButtonLayout, TButtonLayout)
KVX_TOUCH_SETTER(Spacing, FSpacing, int)
KVX_TOUCH_SETTER(Margin, FMargin, int)
KVX_TOUCH_SETTER(UsedBorderColor, FUsedBorderColor, TColor)
#undef KVX_TOUCH_SETTER

void TKvxTouchButton::SetUseBorderColor(bool value)
{
    if (FUseBorderColor == value)
        return;
    FUseBorderColor = value;
    BackColor = NoBackColor;
    Invalidate();
}

void TKvxTouchButton::Loaded()
{
    TKvxNiceButton::Loaded();
    if (LargeFonts && Font()->Size() == 8)
        Font()->SetSize(ControlFontSize);
}

bool TKvxTouchButton::PointOverButton(const QPoint &screen) const
{
    if (SkipOverButton)
        return true;
    return QRect(0, 0, Width(), Height()).contains(ScreenToClient(screen));
}

// Measures a caption and remembers the last result by text, font and wrapping limit, since
// painting asks again at each repaint. The canvas must already carry the button's font: it is part
// of the key. On a screen 1920 wide, lines wrap at 960.
QSize TKvxTouchButton::CaptionExtent(TCanvas &canvas, const QString &measured) const
{
    const int limit = qMax(1, Screen->Width() / 2);
    const QFont font = canvas.Font()->ToQFont();
    if (FMeasured.Limit == limit && FMeasured.Text == measured && FMeasured.Font == font)
        return FMeasured.Extent;
    const QString lines = ButtonCaptionLines(measured);
    QRect r(0, 0, limit, 0);
    // DT_CALCRECT sizes the rectangle without drawing.
    if (!lines.isEmpty())
        canvas.DrawText(lines, r, ButtonCaptionFormat(lines) | DT_CALCRECT);
    FMeasured = {measured, font, limit, lines.isEmpty() ? QSize() : r.size()};
    return FMeasured.Extent;
}

// Draws text inside the box measured for another string, because a glass button measures "&&" as
// the single sign it shows. The look follows the order disabled, lighted, plain.
void TKvxTouchButton::DrawCaption(TCanvas &canvas, const QString &text, const QString &measured,
                                  QPoint at, bool pressed)
{
    canvas.Font()->Assign(Font());
    canvas.Brush()->SetStyle(bsClear);
    const QSize extent = CaptionExtent(canvas, measured);
    // Tags of -9990 and below make room for the drop mark. A caption at 0 moves to 3 + 8 = 11,
    // which puts the mark's middle at 4 and its left tip at 0.
    const int x = qMax(at.x(), 3) + (Tag() <= -9990 ? 8 : 0);
    QRect r(QPoint(x, at.y()), extent);
    const QString lines = ButtonCaptionLines(text);
    const unsigned format = ButtonCaptionFormat(lines);
    if (!Enabled()) {
        if (FDisableColor == -1)
            FDisableColor = DarkenColor(Color(), 3);
        // This limit is wider than the one for the drop mark: from -9900 down, a disabled caption
        // keeps its normal font colour instead of the darkened one.
        if (Tag() <= -9900)
            DrawAccelText(canvas, lines, r, format, clRed);
        else
            DrawColoredText(canvas, r, QString(lines).remove(QLatin1Char('&')),
                            format | DT_WORDBREAK, FDisableColor);
    } else if (Lighted()) {
        // A SelFontColor of 0 means none was given, so the lighted text colour is derived from the
        // font's.
        canvas.Font()->SetColor(SelFontColor != 0 ? SelFontColor
                                                  : EmphasizeColor(Font()->Color(), 10, 5));
        if (pressed)
            r.translate(1, 1);
        DrawAccelText(canvas, lines, r, format, clRed);
    } else {
        // The last colour is that of the accelerator. A caption that is just "&&" shows one
        // ampersand, which is to look like text and not like a red accelerator.
        DrawAccelText(canvas, lines, r, format,
                      text == QLatin1String("&&") ? Font()->Color() : clRed);
    }
    if (Tag() <= -9990)
        DrawDropMark(canvas, r, Tag());
}

// A caption that the picture beside it would push past the edge of a narrow button (a pad's
// key) shows whole instead: the picture is left out.
static bool CaptionFitsBesidePicture(const TKvxLayoutInput &in, int pictureWidth, int captionWidth)
{
    // Six pixels must stay free. In a width of 60, a picture of 32 fits beside a caption of 22
    // (exactly 60) but not beside one of 25. Centred buttons and layouts above or below keep the
    // picture regardless.
    const bool beside = in.Layout == blGlyphLeft || in.Layout == blGlyphRight;
    return !beside || in.Centered || captionWidth == 0 || pictureWidth == 0 ||
           pictureWidth + captionWidth + 6 <= in.Width;
}

// Draws in one of two ways: with two glyph cells, an icon from the shared strips or the button's
// own strip; otherwise a badge with a glyph over it. Border, hot frame and drop shading follow on
// top for both.
void TKvxTouchButton::PaintButton(const TDrawItemStruct &item)
{
    KvxHooks::BeginProcTiming(QStringLiteral("DrawB"));
    TOnExit endTiming([] { KvxHooks::EndProcTiming(QStringLiteral("DrawB")); });
    TCanvas &canvas = *item.Canvas;
    const int W = item.ItemRect.width(), H = item.ItemRect.height();
    const bool pressed = ForcedDown() || (item.ItemState & ODS_SELECTED);
    const bool addKind = IsAddKind(Kind());
    if (addKind && dynamic_cast<TPanel *>(Parent()))
        SetColor(Parent()->Color());
    // The field itself is corrected, so the division by FNumGlyphs further down cannot meet a
    // zero.
    if (FNumGlyphs == 0)
        FNumGlyphs = 3;
    if (FNumGlyphs == 3 && (Kind() == mkPrint || Kind() == mkMail))
        FNumGlyphs = 2;
    // Derived once from the colour and kept; setting LightColor to 0 asks for a new one.
    if (LightColor == 0)
        LightColor = LightenColor(Color(), 20);
    const bool hot = pressed || Lighted();

    TKvxLayoutInput in;
    in.Width = W;
    in.Height = H;
    in.Margin = FMargin;
    in.Spacing = FSpacing;
    in.Layout = FButtonLayout;
    in.Centered = FCentered;
    in.CaptionOver = FCaptionOver;
    in.Rules = TKvxLayoutRules::Touch;
    in.NoOwnGlyph = Kind() == mkCustom && Glyph()->Width() == 0;
    canvas.Font()->Assign(Font());

    if (FNumGlyphs == 2) {
        const TColor back = hot ? LightColor : Color();
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(back);
        canvas.Pen()->SetColor(Color());
        canvas.FillRect(QRect(0, 0, W, H));
        const TBitmap *strip = nullptr;
        int cell = 32, index = -1;
        if (Kind() == mkCustom) {
            // An own strip of two cells: its first cell (no kind names one).
            strip = Glyph();
            cell = strip->Width() / 2;
            index = 0;
        } else if (GlobalImageSource) {
            // The sign of the badge number is ignored here, so -2 picks the same strip as 2, while
            // BadgeOf gives no badge for a negative number. A disabled button asks for strip -1.
            strip = GlobalImageSource->IconsImg(Enabled() ? qAbs(FBulina) : -1);
            index = TouchIconCell(Kind());
        }
        const int cellH = Kind() == mkCustom ? strip->Height() : 32;
        // Falls back to stripping the caption itself when the text was put in by SetText, as kind
        // defaults are, and no copy without "&" was made.
        const QString text =
            FCaptionNoShortcut.isEmpty() ? QString(Caption()).remove('&') : FCaptionNoShortcut;
        const QSize extent = CaptionVisible() ? CaptionExtent(canvas, text) : QSize();
        const bool pictureFits = CaptionFitsBesidePicture(in, cell, extent.width());
        in.GlyphWidth = pictureFits ? cell : 0;
        in.GlyphHeight = pictureFits ? cellH : 0;
        in.TextWidth = extent.width();
        in.TextHeight = extent.height();
        const TKvxLayout at = KvxButtonLayout(in);
        if (pictureFits && strip && cell > 0 && index != -1) {
            const QPoint shift = Enabled() && pressed ? QPoint(1, 1) : QPoint();
            // Cells lie side by side, so icon 3 starts at x = 96 in a strip of 32 pixel cells.
            DrawKeyedCell(canvas, at.Glyph + shift, *strip, QRect(index * cell, 0, cell, cellH));
        }
        if (CaptionVisible())
            DrawCaption(canvas, text, text, at.Caption, pressed);
    } else {
        const TColor back = hot && !addKind ? LightColor : Color();
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(back);
        canvas.Pen()->SetColor(Color());
        canvas.FillRect(QRect(0, 0, W, H));
        const TBadge badge = BadgeOf(FBulina);
        const int bw = badge.Picture ? badge.Picture->Width() / badge.Cells : 0;
        const int bh = badge.Picture ? badge.Picture->Height() : 0;
        const TBitmap *strip = Glyph();
        if (Kind() != mkCustom && GlobalImageSource && GlobalImageSource->BtnImg())
            strip = GlobalImageSource->BtnImg()->BtnGetImage(Kind());
        GlyphWidth = strip ? strip->Width() / FNumGlyphs : 0;
        GlyphHeight = strip ? strip->Height() : 0;
        // Badge and glyph share one box as large as the larger of the two, and the smaller is
        // centred in it. A badge of 40 and a glyph of 24 give a box of 40 with the glyph moved
        // right by 8.
        const int gw = qMax(GlyphWidth, bw), gh = qMax(GlyphHeight, bh);
        const QSize extent =
            !addKind && CaptionVisible() ? CaptionExtent(canvas, Caption()) : QSize();
        const bool pictureFits = CaptionFitsBesidePicture(in, gw, extent.width());
        in.GlyphWidth = pictureFits ? gw : 0;
        in.GlyphHeight = pictureFits ? gh : 0;
        in.TextWidth = extent.width();
        in.TextHeight = extent.height();
        const TKvxLayout at = KvxButtonLayout(in);
        const QPoint shift = pressed ? QPoint(1, 1) : QPoint();
        if (pictureFits && bw > 0) {
            const int c = !Enabled() && badge.Cells == 2 ? 1 : 0;
            QPoint p = at.Glyph + shift;
            if (gw > bw)
                p.rx() += (GlyphWidth - bw) / 2;
            if (gh > bh)
                p.ry() += (GlyphHeight - bh) / 2;
            DrawKeyedCell(canvas, p, *badge.Picture, QRect(c * bw, 0, bw, bh));
        }
        // Drawn after the badge, which serves as its background.
        if (pictureFits && GlyphWidth > 0) {
            const int c = !Enabled() && FNumGlyphs > 1 ? 1 : 0;
            QPoint p = at.Glyph + shift;
            if (GlyphWidth < gw)
                p.rx() += (bw - GlyphWidth) / 2;
            if (GlyphHeight < gh)
                p.ry() += (bh - GlyphHeight) / 2;
            DrawKeyedCell(canvas, p, *strip, QRect(c * GlyphWidth, 0, GlyphWidth, GlyphHeight));
        }
        if (!addKind && CaptionVisible())
            DrawCaption(canvas, Caption(), Caption(), at.Caption, pressed);
    }

    if (FUseBorderColor) {
        canvas.Brush()->SetStyle(bsClear);
        canvas.Pen()->SetWidth(1);
        // The outermost ring takes the parent's colour, so the border one pixel further in seems
        // to stand apart from the edge. Without a panel or form as parent that ring is left out.
        BackColor = IsParentPanelOrForm(Parent()) ? Parent()->Color() : NoBackColor;
        if (BackColor != NoBackColor) {
            canvas.Pen()->SetColor(BackColor);
            canvas.Rectangle(QRect(0, 0, W, H));
        }
        canvas.Pen()->SetColor(FUsedBorderColor);
        canvas.Rectangle(QRect(1, 1, W - 2, H - 2));
    }
    if (hot && (FNumGlyphs == 2 || !addKind)) {
        canvas.Brush()->SetStyle(bsClear);
        canvas.Pen()->SetColor(LightColor);
        canvas.Pen()->SetWidth(1);
        // With a border in use, the frame goes inside it instead of painting over it.
        canvas.Rectangle(FUseBorderColor ? QRect(2, 2, W - 4, H - 4) : QRect(0, 0, W, H));
        if (pressed) {
            QRect all(0, 0, W, H);
            canvas.DrawEdge(all, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
            canvas.DrawEdge(all, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM);
        }
    }
    // Drop-down buttons get four vertical lines at the right edge, with factors from 40 at the
    // edge to 25 inward. Each shade is derived at first use and kept while it is not 0.
    if (Tag() <= -9990 && hot) {
        TColor *lights[] = {&LightColor1, &LightColor2, &LightColor3, &LightColor4};
        const int factors[] = {40, 35, 30, 25};
        for (int i = 0; i < 4; ++i) {
            if (*lights[i] == 0)
                *lights[i] = LightenColor(Color(), factors[i]);
            canvas.Pen()->SetColor(*lights[i]);
            canvas.MoveTo(W - 1 - i, 0);
            canvas.LineTo(W - 1 - i, H);
        }
    }
}

// --- Glass button -----------------------------------------------------------------------------

TKvxGlassButton::TKvxGlassButton(TComponent *owner)
    : TKvxTouchButton(owner)
{}

TKvxGlassButton::TKvxGlassButton(TComponent *owner, TSkipTouchDefaults skip)
    : TKvxTouchButton(owner, skip)
{}

void TKvxGlassButton::Loaded()
{
    TKvxTouchButton::Loaded();
    Prefix = QStringLiteral("KXQ_GButt");
    if (TWinControl *parent = Parent()) {
        // Asked first, because a parent with this interface may be a panel too, and its start
        // colour is the one to match.
        if (auto *back = dynamic_cast<IKvxTransparentBack *>(parent))
            BackColor = back->AStartColor();
        else if (IsParentPanelOrForm(parent))
            BackColor = parent->Color();
        else
            BackColor = Color();
        SetColor(BackColor);
    }
    if (LargeFonts && Font()->Size() == 8)
        Font()->SetSize(ControlFontSize);
}

void TKvxGlassButton::WndProc(TMessage &message)
{
    if (message.Msg == WM_SIZE) {
        TKvxTouchButton::WndProc(message);
        if (DesignerSizing()) {
            FaceStatus = 0;
            // DesignerSizing has just found the button selected, so the selection has to end as
            // true again.
            SetSelectat(false);
            SetSelectat(true);
            if (TCustomForm *form = Screen->ActiveForm())
                PostMessage(form, DesignSyncMessage, 0, 0);
        }
        return;
    }
    if (message.Msg == CM_PARENTCOLORCHANGED) {
        TKvxTouchButton::WndProc(message);
        if (TWinControl *parent = Parent()) {
            BackColor = IsParentPanelOrForm(parent) ? parent->Color() : Color();
            // The composed face contains BackColor, so it cannot be reused after the parent's
            // colour changes.
            FaceStatus = 0;
        }
        return;
    }
    TKvxTouchButton::WndProc(message);
}

// The caption's extent decides where the glyph goes, and the glyph is part of the composed face. A
// new text therefore needs a new face; a new font does for the same reason.
void TKvxGlassButton::TextChanged()
{
    TKvxTouchButton::TextChanged();
    FaceStatus = 0;
}

void TKvxGlassButton::FontChanged()
{
    TKvxTouchButton::FontChanged();
    FaceStatus = 0;
}

// Picks the navigation picture first, then the button's own, then the shared one of its kind. The
// result may be null or empty, so callers test it.
const TGraphic *TKvxGlassButton::GlyphPicture() const
{
    if (IsNavBtn && GlobalImageSource)
        if (TPicture *nav = GlobalImageSource->GrafSource()->NavBtn())
            return nav->Graphic();
    const TGraphic *picture = Glyph_Pict()->Graphic();
    if (Kind() != mkCustom && (!picture || picture->Empty()) && GlobalImageSource &&
        GlobalImageSource->BtnGraf())
        picture = GlobalImageSource->BtnGraf()->BtnGetGraphic(Kind());
    return picture;
}

// Works out what the face depends on, sets FaceStatus to 0 where some of it has changed, and hands
// the drawing to the cached face, which gets ComposeFace as its builder. The caption is drawn
// afterwards on each paint and is not part of the face.
void TKvxGlassButton::PaintButton(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const int W = item.ItemRect.width(), H = item.ItemRect.height();
    const TColor oldBack = BackColor;
    // A forced colour beats the parent's. Zero counts as none, so black cannot be forced.
    if (ForcedColor > 0)
        BackColor = ForcedColor;
    else if (auto *back = dynamic_cast<IKvxTransparentBack *>(Parent()))
        BackColor = back->AStartColor();
    if (BackColor != oldBack)
        FaceStatus = 0;
    if (ForceRedraw) {
        ForceRedraw = false;
        FaceStatus = 0;
    }
    if (Caption().isEmpty())
        FCentered = true;
    // Reads FMouseDown where the touch button asks ForcedDown().
    const bool pressed = FMouseDown || (item.ItemState & ODS_SELECTED);
    FNumGlyphs = 3;

    const TGraphic *picture = GlyphPicture();
    // Just the size is set here: the layout needs the cell size now, and ComposeFace passes the
    // bitmap on to the composer later.
    if (picture && !picture->Empty())
        FBmp->SetSize(picture->Width(), picture->Height());
    FaceColor = Glyph_UseColor() ? Glyph_MaskColor() : BackColor;

    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(BackColor);
    canvas.FillRect(QRect(0, 0, W, H));
    canvas.Pen()->SetColor(FaceColor);
    GlyphWidth = FBmp->Width() / 3;
    GlyphHeight = FBmp->Height();
    canvas.Font()->Assign(Font());
    // The first "&&" is measured as the one "&" it shows.
    const QString measured = QString(Caption()).replace(
        Caption().indexOf(QLatin1String("&&")), Caption().contains(QLatin1String("&&")) ? 2 : 0,
        Caption().contains(QLatin1String("&&")) ? QStringLiteral("&") : QString());
    const QSize extent = CaptionVisible() ? CaptionExtent(canvas, measured) : QSize();
    // Drop-down buttons centre their caption over the whole button, wherever the glyph is.
    if (Tag() <= -9990)
        FCaptionOver = true;
    TKvxLayoutInput in;
    in.Width = W;
    in.Height = H;
    in.GlyphWidth = GlyphWidth;
    in.GlyphHeight = GlyphHeight;
    in.TextWidth = extent.width();
    in.TextHeight = extent.height();
    in.Margin = FMargin;
    in.Spacing = FSpacing;
    in.Layout = FButtonLayout;
    in.Centered = FCentered;
    in.CaptionOver = FCaptionOver;
    in.Rules = TKvxLayoutRules::Glass;
    // A pad's narrow key ("Back" beside its arrow) shows its caption whole, without the picture.
    const bool pictureShown =
        !CaptionBeforePicture || CaptionFitsBesidePicture(in, GlyphWidth, extent.width());
    if (!pictureShown) {
        in.GlyphWidth = 0;
        in.GlyphHeight = 0;
    }
    // The glyph is part of the composed face, so showing or dropping it makes the kept face stale.
    if (pictureShown != FPictureShown) {
        FPictureShown = pictureShown;
        FaceStatus = 0;
    }
    const TKvxLayout at = KvxButtonLayout(in);

    // Disabled wins over pressed and pressed over lighted; ComposeFace relies on these numbers.
    const int state = !Enabled() ? 3 : pressed ? 2 : Lighted() ? 1 : 0;
    // The builder captures locals by reference, so it has to run before this call returns.
    KvxPaintCachedFace(canvas, FGlifa, FaceStatus, state, W, H,
                       [&](TBitmap &face) { ComposeFace(face, state, at.Glyph); });
    if (CaptionVisible())
        DrawCaption(canvas, Caption(), measured, at.Caption, pressed);
}

// Chooses the face picture, then describes face, mask and glyph in a recipe for the composer.
// Badge numbers 1 to 19 select a face of the image source, others use the button's own picture.
void TKvxGlassButton::ComposeFace(TBitmap &T, int state, QPoint glyphAt)
{
    const int W = Width(), H = Height();
    // Face 3 sets these values, so they are cleared first to keep them from carrying over to
    // another face.
    FCornerPoints = MaskLeft = MaskRight = MaskTop = MaskBott = 0;
    const TGraphic *F = nullptr;
    if (GlobalImageSource) {
        TKvxImageSource1 *graf = GlobalImageSource->GrafSource();
        // The null at index 0 lets the badge number serve as the index directly.
        TImage *faces[] = {nullptr,         graf->BtnFace1,  graf->BtnFace2,  graf->BtnFace3,
                           graf->BtnFace4,  graf->BtnFace5,  graf->BtnFace6,  graf->BtnFace7,
                           graf->BtnFace8,  graf->BtnFace9,  graf->BtnFace10, graf->BtnFace11,
                           graf->BtnFace12, graf->BtnFace13, graf->BtnFace14, graf->BtnFace15,
                           graf->BtnFace16, graf->BtnFace17, graf->BtnFace18, graf->BtnFace19};
        if (FBulina >= 1 && FBulina <= 19) {
            TImage *image = faces[FBulina];
            F = image && image->Picture() ? image->Picture()->Graphic() : nullptr;
            // The face chooses its corner cutting; this is no change of the button's pictures.
            if (FBulina == 3) {
                // Written to the field directly: SetGlyph_Corner would reset FaceStatus and
                // invalidate in the middle of composing. Faces 1, 2, 4 and 5 switch the corners
                // off, while 6 to 19 keep the button's own setting.
                FCorner = true;
                FCornerPoints = 2;
                MaskLeft = MaskRight = MaskTop = MaskBott = 8;
            } else if (FBulina <= 5) {
                FCorner = false;
            }
        }
    }
    if (FBulina < 1 || FBulina > 19)
        F = Glyph_BtnFace()->Graphic();

    if (!F || F->Empty()) {
        auto *back = dynamic_cast<IKvxTransparentBack *>(Parent());
        if (back && back->CapturedBackground() && !back->UniColor()) {
            // The strip of the captured background behind the button's rows.
            const TBitmap *captured = back->CapturedBackground();
            T.SetSize(W, H);
            T.Canvas()->Paint([&](QPainter &p) {
                // White where the capture does not reach.
                p.fillRect(QRect(0, 0, W, H), Qt::white);
                // The capture is read at the button's own position, so a button at (40, 10) copies
                // from (40, 10) on and seems transparent. This path returns before a recipe is
                // made.
                PlainCopy(p, QPoint(0, 0), captured->Image(), QRect(Left(), Top(), W, H));
            });
            return;
        }
        if (Color() != BackColor)
            SetColor(BackColor);
        Glyph()->SetSize(0, 0);
    }
    TKvxGlassFaceRecipe recipe;
    recipe.Width = W;
    recipe.Height = H;
    recipe.Face = F;
    // A disabled button uses the normal face; its state shows in the glyph cell alone.
    recipe.FaceState = state == 2 ? 2 : state == 1 ? 1 : 0;
    recipe.BackColor = BackColor;
    recipe.Mask = {Glyph_UseColor(), FaceColor, Glyph_Corner(), FCornerPoints,
                   MaskLeft,         MaskTop,   MaskRight,      MaskBott};
    recipe.Glyph = FPictureShown ? GlyphPicture() : nullptr;
    // The glyph cells are normal, disabled, lighted, so states 3 and 1 map to cells 1 and 2, and a
    // pressed button shows the normal cell.
    recipe.GlyphCell = state == 3 ? 1 : state == 1 ? 2 : 0;
    recipe.GlyphAt = glyphAt;
    KvxComposeGlassFace(T, FBmp, recipe);
}

// Recolours a panel and its children, going down into nested panels. A font or selection colour of
// -1 and a negative badge mean "leave it", except that the font colour is then taken from this
// panel.
void ColorPanelControls(TWinControl *panel, TColor panelColor, TColor buttonColor, TColor fontColor,
                        TColor selFontColor, int badge)
{
    if (!panel)
        return;
    panel->SetColor(panelColor);
    // Resolved before the loop, so nested panels receive the outer panel's font colour and not -1.
    if (fontColor == -1)
        fontColor = panel->Font()->Color();
    const TColor border = EmphasizeColor(buttonColor, 20, 2);
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl *child = panel->Controls(i);
        // Tested before the touch button, because a glass button is one too and would otherwise
        // take that branch.
        if (auto *glass = dynamic_cast<TKvxGlassButton *>(child)) {
            if (selFontColor != -1)
                glass->SelFontColor = selFontColor;
            glass->SetColor(buttonColor);
            if (badge >= 0)
                glass->SetTipBulina(badge);
            glass->Font()->SetColor(fontColor);
            // The badge selects the glass face, and its setter does not ask for a new one.
            glass->FaceStatus = 0;
            glass->Invalidate();
        } else if (auto *touch = dynamic_cast<TKvxTouchButton *>(child)) {
            if (selFontColor != -1)
                touch->SelFontColor = selFontColor;
            touch->SetColor(buttonColor);
            touch->SetUsedBorderColor(border);
            // A badge only where both the call and the button want one.
            if (badge >= 0 && touch->TipBulina() >= 0)
                touch->SetTipBulina(badge);
            touch->Font()->SetColor(fontColor);
        } else if (dynamic_cast<TCustomLabel *>(child) || dynamic_cast<TSpeedButton *>(child)) {
            child->Font()->SetColor(fontColor);
        } else if (auto *mask = dynamic_cast<TCustomMaskEdit *>(child)) {
            mask->SetColor(LightenColor(panelColor, 20));
            mask->Font()->SetColor(fontColor);
        } else if (auto *sub = dynamic_cast<TCustomPanel *>(child)) {
            ColorPanelControls(sub, panelColor, buttonColor, fontColor, selFontColor, badge);
        }
    }
}

// May be called repeatedly: call_once registers the three classes here a single time, and a thread
// arriving meanwhile waits until that is done. The other register functions are called again each
// time.
void RegisterKvxButtonClasses()
{
    RegisterToolkitClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxNiceButton>();
        RegisterClass<TKvxTouchButton>();
        RegisterClass<TKvxGlassButton>();
    });
    RegisterKvxPlainButtonClasses();
    RegisterKvxToolbarClasses();
    RegisterKvxSpeedButtonClass();
}
