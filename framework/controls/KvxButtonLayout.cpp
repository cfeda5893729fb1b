/*
 * Turns the sizes, margin and spacing of a button into the top-left corners of its glyph and
 * caption, without touching any state. It centres the axis across the layout first, then places
 * the two boxes along the other axis by automatic margin, glass rule or touch rule, and lets
 * CaptionOver override the caption at the end. Nothing is clamped, so content larger than the
 * button gives negative positions.
 */
#include "framework/controls/KvxButtonLayout.h"

TKvxLayout KvxButtonLayout(const TKvxLayoutInput &in)
{
    const int W = in.Width, H = in.Height;
    const int gw = in.GlyphWidth, gh = in.GlyphHeight;
    const int tw = in.TextWidth, th = in.TextHeight;
    const int M = in.Margin, S = in.Spacing;
    const bool horizontal = in.Layout == blGlyphLeft || in.Layout == blGlyphRight;
    int gx = 0, gy = 0, cx = 0, cy = 0;

    if (in.Centered) {
        gx = (W - gw) / 2;
        gy = (H - gh) / 2;
        cx = (W - tw) / 2;
        cy = (H - th) / 2;
    } else {
        // The axis across the layout is centred in every rule.
        if (horizontal) {
            gy = (H - gh) / 2;
            cy = (H - th) / 2;
        } else {
            gx = (W - gw) / 2;
            cx = (W - tw) / 2;
        }
        if (M == -1) {
            if (horizontal) {
                // The free room is shared as three equal gaps. Width 100, glyph 20, caption 40 and
                // spacing -1 give m = 41 / 3 = 13, so the glyph starts at 13 and the caption at 26
                // + 20 - 1 = 45.
                const int m = (W - gw - tw - S) / 3;
                if (in.Layout == blGlyphLeft) {
                    gx = m;
                    cx = 2 * m + gw + S;
                } else {
                    cx = m;
                    gx = 2 * m + tw + S;
                }
            } else {
                const int m = (H - gh - th - S) / 3;
                if (in.Layout == blGlyphTop) {
                    gy = m;
                    cy = 2 * m + gh + S;
                } else {
                    cy = m;
                    gy = 2 * m + th + S;
                }
            }
            if (in.Rules == TKvxLayoutRules::Touch && in.NoOwnGlyph)
                cx = 5;
        } else if (in.Rules == TKvxLayoutRules::Glass && horizontal) {
            if (in.Layout == blGlyphLeft) {
                gx = M;
                const int t = gw + 2 * M;
                // With width 100, margin 4, glyph 16 and caption 40, t is 24: automatic spacing
                // centres the caption at 42, while another spacing puts it at 24 without being
                // added.
                cx = S == -1 ? t + (W - t - tw) / 2 : t;
            } else {
                gx = W - gw - M;
                cx = gx - S - tw - 1;
            }
        } else {
            switch (in.Layout) {
            case blGlyphLeft: {
                gx = M;
                const int t = 2 * M + gw + S;
                cx = t + (W - t - tw) / 2;
                break;
            }
            case blGlyphRight: {
                cx = M;
                const int t = 2 * M + tw + S;
                gx = t + (W - t - gw) / 2;
                break;
            }
            case blGlyphTop: {
                gy = M;
                const int t = 2 * M + gh + S;
                cy = t + (H - t - th) / 2;
                break;
            }
            case blGlyphBottom: {
                cy = M;
                const int t = 2 * M + th + S;
                gy = t + (H - t - gh) / 2;
                break;
            }
            }
        }
    }
    if (in.CaptionOver) {
        cx = (W - tw) / 2;
        cy = (H - th) / 2;
    }
    return {QPoint(gx, gy), QPoint(cx, cy)};
}
