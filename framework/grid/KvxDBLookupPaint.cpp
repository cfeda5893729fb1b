// The lookup's painting: the glass face, then its caption and the display text in the places
// the show options give them.
#include "framework/base/DesignerGlobals.h"
#include "framework/controls/KvxColors.h"
#include "framework/grid/KvxDBLookup.h"

void TKvxDBLookup::PaintButton(const TDrawItemStruct &item)
{
    const bool pressed = FMouseDown || (item.ItemState & ODS_SELECTED);
    const bool badge = pressed || ForcedDown() || (ComponentState() & csDesigning);
    // The face picture of TipBulina shows only while the badge does; the cached faces were
    // composed with or without it.
    if (badge != FBadgeShown) {
        FBadgeShown = badge;
        FaceStatus = 0;
    }
    SetCaptionVisible(false);
    SetKind(mkCustom);
    const int ownBadge = FBulina;
    if (!badge)
        FBulina = 0;
    TKvxGlassButton::PaintButton(item);
    FBulina = ownBadge;
    PaintTexts(item);
    // On the design surface a lookup with nothing to show yet (no record picked, no caption)
    // still stands where it is, framed and named by its field as the data-aware edits are:
    // a control dropped there would otherwise hide under it on the form.
    const bool captionShown = (FLookupShowOptions & lsoShowCaption) && !Caption().isEmpty();
    if (DesignerActive && FText.isEmpty() && !captionShown) {
        TCanvas &canvas = *item.Canvas;
        canvas.Brush()->SetStyle(bsClear);
        canvas.Pen()->SetColor(clGray);
        canvas.Rectangle(0, 0, Width(), Height());
        canvas.Font()->Assign(Font());
        QRect r(9, Height() / 2 - 7, Width() - 9, 14);
        canvas.DrawText(DataField(), r, DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TKvxDBLookup::PaintTexts(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const bool pressed = FMouseDown || (item.ItemState & ODS_SELECTED);
    const bool showCaption = FLookupShowOptions & lsoShowCaption;
    const bool showText = FLookupShowOptions & lsoShowText;
    const bool onButton = FLookupShowOptions & lsoTextOnButton;
    const bool textRight = FLookupShowOptions & lsoTextRight;
    const bool full = onButton && showCaption && showText;
    const int width = Width();
    const int height = Height();
    const QString caption = Caption();

    canvas.Font()->Assign(Font());
    canvas.Brush()->SetStyle(bsClear);
    if (FDisableColor == -1)
        FDisableColor = DarkenColor(Color(), 3);
    int w = width;
    int hgt = height;
    if (!full) {
        if (textRight && showCaption && showText) {
            canvas.Font()->SetStyle({});
            w = qMax(width - FTextToRightWidth, canvas.TextWidth(caption) + 18);
            canvas.Font()->Assign(Font());
        } else if (!textRight && !onButton) {
            hgt = height - 16;
        }
    }

    if (!caption.isEmpty() && showCaption) {
        const int top = full ? height / 2 - 16 : onButton ? height / 2 - 7 : hgt / 2 - 7;
        QRect r(9, top, (full ? width : w) - 9, 14);
        if (pressed)
            r.translate(1, 1);
        if (Enabled()) {
            canvas.Font()->SetColor(clWhite);
            canvas.Font()->SetStyle({});
            DrawAccelText(canvas, caption, r, DT_SINGLELINE, clWhite);
            canvas.Font()->SetStyle(TFontStyles(fsBold));
        } else {
            DrawColoredText(canvas, r, caption, DT_SINGLELINE, FDisableColor);
        }
    }

    if (FText.isEmpty() || !showText)
        return;
    QRect r;
    if (full) {
        r = QRect(9, showCaption ? height / 2 + 2 : height / 2 - 6, width - 9, 15);
        if (pressed)
            r.translate(1, 1);
    } else if (textRight) {
        r = QRect(w, hgt / 2 - 6, FTextToRightWidth - 5, 15);
    } else if (showCaption) {
        r = QRect(9, hgt + 4, width - 9, 14);
    } else {
        r = QRect(9, height / 2 - 6, w - 9, 15);
    }
    if (!Enabled()) {
        DrawColoredText(canvas, r, FText, DT_SINGLELINE, FDisableColor);
        return;
    }
    // A name may hold "&": the text shows it as it is.
    canvas.Font()->SetColor(Font()->Color());
    canvas.DrawText(FText, r, DT_SINGLELINE | DT_NOPREFIX);
}
