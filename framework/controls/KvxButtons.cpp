#include "framework/controls/KvxButtons.h"

#include <QColor>

namespace {

// A lighter (factor above 100) or darker shade of a colour.
TColor Shade(TColor color, int factor)
{
    const QColor shaded = factor >= 100 ? ColorToQColor(color).lighter(factor)
                                        : ColorToQColor(color).darker(100 * 100 / factor);
    return QColorToColor(shaded);
}

} // namespace

TKvxGlassButton::TKvxGlassButton(TComponent *owner)
    : TButton(owner)
{}

void TKvxGlassButton::DrawItem(const TDrawItemStruct &item)
{
    TCanvas &canvas = *item.Canvas;
    const bool pressed = item.ItemState & ODS_SELECTED;
    const bool disabled = item.ItemState & ODS_DISABLED;
    const TColor base = Parent() ? Parent()->Color() : Color();
    const QRect face = item.ItemRect.adjusted(1, 1, -1, -1);

    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(base);
    canvas.FillRect(item.ItemRect);
    canvas.Brush()->SetColor(Shade(base, pressed ? 90 : 135));
    canvas.Pen()->SetColor(Shade(base, pressed ? 70 : 170));
    canvas.RoundRect(face, 6, 6);

    canvas.Font()->Assign(Font());
    if (disabled)
        canvas.Font()->SetColor(Shade(base, 160));
    canvas.Brush()->SetStyle(bsClear);
    QRect textRect = face.translated(pressed ? 1 : 0, pressed ? 1 : 0);
    canvas.DrawText(Caption(), textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
