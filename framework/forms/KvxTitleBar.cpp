/*
 * Paints a form's title bar in one of five looks and lets the user recolour an edit form from a 3
 * x 3 palette in the corner of a plain bar. A change of look, edit form or bounds goes through
 * UpdateIconSpace, which settles where the caption starts and how wide it is; Paint then draws the
 * background, the caption font, the corner and last the text. Painting and hit testing share
 * CellRect, so a click finds the cell that is drawn there. The colours live in the global
 * FormsPalette, not in the bar, and SaveColor writes them out one cell at a time.
 */
#include "framework/forms/KvxTitleBar.h"

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/forms/KvxTranslate.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"

#include <cmath>

namespace {

// The palette corner: a 26 x 26 square with 8 x 8 cells from (1, 1).
constexpr int kPaletteSize = 26;
// Three cells of 8 plus a frame of one pixel on each side make the 26 of kPaletteSize.
constexpr int kCellSize = 8;
constexpr TColor kPaletteFrameColor = 0xAEAEAE;
constexpr TColor kTranslatableColor = 0x8080FF;
constexpr TColor kMainCaptionColor = 0xEFA33A;

// Cell (2, 1) runs from (9, 1) to (17, 9), and the right and bottom values are where the next
// cells begin.
QRect CellRect(int column, int row)
{
    return Rect((column - 1) * kCellSize + 1, (row - 1) * kCellSize + 1, column * kCellSize + 1,
                row * kCellSize + 1);
}

int Scaled(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

TBitmap *DialogPicture()
{
    return GlobalImageSource ? GlobalImageSource->DlgImg()->DlgGetImage(mtCustom) : nullptr;
}

TBitmap *Face(TKvxFacesKindType kind)
{
    return GlobalImageSource ? GlobalImageSource->FacesImg()->FacesGetImage(kind) : nullptr;
}

} // namespace

TKvxTitleBar::TKvxTitleBar(TComponent *owner)
    : TGraphicControl(owner)
    , FTitleBitmapGray(std::make_unique<TBitmap>())
    , FTitleBitmap(std::make_unique<TBitmap>())
{
    // An owner that is not a form leaves Scara at 1.0; a form at 120 pixels per inch gives 1.25.
    if (auto *form = qobject_cast<TCustomForm *>(owner))
        Scara = form->PixelsPerInch() / 96.0;
    SetParentFont(false);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetStyle(fsBold);
    Font()->SetSize(8);
    Font()->SetColor(clBlack);
    SetColor(clActiveCaption);
    FStartColor = clOther;
    FEndColor = clActiveTitleBar;
    SetControlStyle(ControlStyle() | csOpaque);
    // Paint takes the name, size and style from these three fields after assigning Font(), so a
    // later change of those in Font() alone does not reach the caption.
    FontName = Font()->Name();
    FontSize = Font()->Size();
    FontStyle = Font()->Style();
    SetBounds(Left(), Top(), Width(), Scaled(25, Scara));
    SetAlign(alTop);
}

TKvxTitleBar::~TKvxTitleBar() = default;

void TKvxTitleBar::SetGrayed(bool value)
{
    // With AllowGrayed off, a request for true becomes false, which also clears a bar that was
    // grayed earlier.
    value = value && AllowGrayed;
    if (value == FGrayed)
        return;
    FGrayed = value;
    Repaint();
}

void TKvxTitleBar::SetTitleColor(TColor value)
{
    FTitleColor = value;
    Invalidate();
}

void TKvxTitleBar::SetStartColor(TColor value)
{
    FStartColor = value;
    Invalidate();
}

void TKvxTitleBar::SetEndColor(TColor value)
{
    FEndColor = value;
    Invalidate();
}

void TKvxTitleBar::SetText(const QString &value)
{
    if (value == Text())
        return;
    TGraphicControl::SetText(value);
    Invalidate();
}

void TKvxTitleBar::SetIconStyle(TKvxIconStyle value)
{
    if (value == FIconStyle)
        return;
    FIconStyle = value;
    if (value == isDetail || value == isMain)
        RebuildTitleBitmaps();
    UpdateIconSpace();
    Invalidate();
}

TForm *TKvxTitleBar::EditForm() const
{
    return FEditForm;
}

void TKvxTitleBar::SetEditForm(TForm *value)
{
    if (value == FEditForm)
        return;
    FEditForm = value;
    UpdateIconSpace();
    Invalidate();
}

void TKvxTitleBar::SetBounds(int left, int top, int width, int height)
{
    TGraphicControl::SetBounds(left, top, width, height);
    UpdateIconSpace();
}

void TKvxTitleBar::UpdateIconSpace()
{
    switch (FIconStyle) {
    case isNone:
        IconSpace = FEditForm ? 50 : 20;
        break;
    case isDetail: {
        const TBitmap *picture = DialogPicture();
        IconSpace = (picture ? picture->Width() : 0) + 25;
        break;
    }
    case isMain: {
        const TBitmap *logo = Face(faceSiglaKorvex);
        IconSpace = (logo ? logo->Width() : 0) + 25;
        break;
    }
    case isHoriz:
    case isVert:
        IconSpace = 10;
        break;
    }
    // A plain bar 360 wide without an edit form leaves 360 - 20 - 15 = 325 for the caption; on a
    // bar narrower than IconSpace + 15 the result is negative.
    FWidth = Width() - IconSpace - 15;
}

void TKvxTitleBar::RebuildTitleBitmaps()
{
    const QRect client = ClientRect();
    // White as the start colour selects the light background and logo. The choice is made at the
    // rebuild, so set StartColor before switching IconStyle to the main look.
    const bool light = FStartColor == clWhite;
    for (TBitmap *bitmap : {FTitleBitmapGray.get(), FTitleBitmap.get()}) {
        bitmap->SetSize(client.width(), client.height());
        bitmap->Canvas()->Brush()->SetStyle(bsSolid);
        bitmap->Canvas()->Brush()->SetColor(light ? 0xEDEDED : 0x1E1E1E);
        bitmap->Canvas()->FillRect(Rect(0, 0, client.width(), client.height()));
    }
    if (FIconStyle != isMain)
        return;
    // Only the coloured bitmap gets the logo, so a grayed main bar shows the bare background. A
    // logo 19 high on a bar of 25 is drawn from row 3.
    if (const TBitmap *logo = Face(light ? faceSiglaKorvexL : faceSiglaKorvex))
        FTitleBitmap->Canvas()->Draw(5, (client.height() - logo->Height()) / 2, logo);
}

void TKvxTitleBar::PaintGradient(const QRect &rect, bool vertical)
{
    TCanvas *canvas = Canvas();
    const TColor from = ColorToRGB(FStartColor);
    const TColor to = ColorToRGB(FEndColor);
    const int length = vertical ? rect.height() : rect.width();
    if (length <= 0)
        return;
    // Each column (row) takes the start colour plus its share of the difference, truncated;
    // neighbours of one colour are filled as one run, and the last run reaches the edge.
    auto part = [](TColor color, int shift) { return (color >> shift) & 0xFF; };
    // A channel going from 100 to 200 over 50 pixels has a step of 2 and ends at 198: the end
    // colour itself would fall on the pixel after the last.
    auto colorAt = [&](int i) {
        TColor result = 0;
        for (int shift : {0, 8, 16}) {
            const double step = double(part(to, shift) - part(from, shift)) / length;
            result |= static_cast<TColor>(std::trunc(part(from, shift) + step * i)) << shift;
        }
        return result;
    };
    auto fillRun = [&](int first, int end, TColor color) {
        canvas->Brush()->SetColor(color);
        canvas->FillRect(vertical
                             ? QRect(rect.left(), rect.top() + first, rect.width(), end - first)
                             : QRect(rect.left() + first, rect.top(), end - first, rect.height()));
    };
    canvas->Brush()->SetStyle(bsSolid);
    int runStart = 0;
    TColor runColor = colorAt(0);
    for (int i = 1; i < length; ++i) {
        const TColor color = colorAt(i);
        if (color == runColor)
            continue;
        fillRun(runStart, i, runColor);
        runStart = i;
        runColor = color;
    }
    fillRun(runStart, length, runColor);
}

// Chooses by priority: Special, then a Tag of 999, then an odd Tag, then the look. The first two
// also move captionRect, so Paint has to call this before it draws the text.
TColor TKvxTitleBar::CaptionColor(QRect &captionRect) const
{
    const TColor grayedTitle = EmphasizeColor(FEndColor, 20, 2);
    if (Special) {
        captionRect.translate(2, 2);
        return FGrayed ? GrayedFontColor : FontColor;
    }
    // 999 is odd, so this test has to come before the one for odd tags.
    if (Tag() == 999) {
        captionRect.translate(2, 2);
        return FGrayed ? ColorToRGB(clPaper) : FTitleColor;
    }
    if (Tag() % 2 != 0)
        return FGrayed ? grayedTitle : clBlack;
    if (FIconStyle == isMain)
        return kMainCaptionColor;
    return FGrayed ? grayedTitle : FTitleColor;
}

void TKvxTitleBar::Paint()
{
    TCanvas *canvas = Canvas();
    const QRect client = ClientRect();
    auto bottomLine = [&] {
        canvas->Pen()->SetColor(clWhite);
        canvas->Pen()->SetWidth(2);
        canvas->MoveTo(client.left(), client.top() + client.height());
        canvas->LineTo(client.left() + client.width(), client.top() + client.height());
        canvas->Pen()->SetWidth(1);
    };

    switch (FIconStyle) {
    case isHoriz:
    case isVert:
        if (GradientTitleBars) {
            PaintGradient(client, FIconStyle == isVert);
        } else {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(client);
        }
        // Tag bit 2 (the value 2) asks a vertical bar for the line.
        if (FIconStyle == isHoriz ? Align() == alTop : (Tag() & 2) != 0)
            bottomLine();
        break;
    case isDetail:
        if (const TBitmap *picture = DialogPicture(); picture && !picture->Empty()) {
            // The top-left pixel of the picture serves as both the transparent colour and the
            // bar's background, so the picture blends into the bar without a visible edge.
            const TColor key = picture->Canvas()->Pixels(0, 0);
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(key);
            canvas->FillRect(client);
            canvas->DrawTransparent(QRect(QPoint(5, 3), picture->Image().size()), picture->Image(),
                                    picture->Image().rect(), key);
        }
        break;
    case isMain:
        if (Align() == alTop) {
            // Resizing does not touch the bitmaps; the difference in size is noticed here, and
            // they are rebuilt before they are drawn.
            if (FTitleBitmap->Width() != client.width() ||
                FTitleBitmap->Height() != client.height())
                RebuildTitleBitmaps();
            canvas->Draw(client.left() + 1, client.top(),
                         FGrayed ? FTitleBitmapGray.get() : FTitleBitmap.get());
        }
        break;
    case isNone:
        break;
    }

    canvas->Font()->Assign(Font());
    canvas->Font()->SetName(FontName);
    canvas->Font()->SetSize(FontSize);
    canvas->Font()->SetStyle(FontStyle);
    canvas->Brush()->SetStyle(bsClear);
    // The rectangle ends 15 pixels short of the bar's right edge. Only its top and height are
    // scaled: at 1.25 a top of 5 becomes 6 and the height 25.
    QRect captionRect(IconSpace, Scaled(FIconStyle == isMain ? 20 : 5, Scara), FWidth,
                      Scaled(20, Scara));
    canvas->Font()->SetColor(CaptionColor(captionRect));

    if (FIconStyle == isNone && (TranslationMode || FEditForm)) {
        const TColor brushBefore = canvas->Brush()->Color();
        canvas->Pen()->SetColor(kPaletteFrameColor);
        if (TranslationMode) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(kTranslatableColor);
            canvas->Rectangle(0, 0, kPaletteSize, kPaletteSize);
        } else {
            // The brush is still clear here, so the call draws just the outline; the solid style
            // follows for the cells, and an empty cell lets the bar's surface show through.
            canvas->Rectangle(0, 0, kPaletteSize, kPaletteSize);
            canvas->Brush()->SetStyle(bsSolid);
            for (int column = 1; column <= 3; ++column) {
                for (int row = 1; row <= 3; ++row) {
                    // A cell of 0 or below holds no colour and shows empty.
                    const TColor cell = FormsPalette[column - 1][row - 1];
                    if (cell <= 0)
                        continue;
                    canvas->Brush()->SetColor(cell);
                    canvas->FillRect(CellRect(column, row));
                }
            }
        }
        canvas->Brush()->SetColor(brushBefore);
    }

    const TWinControl *parent = Parent();
    // A plain bar paints no background of its own, so the text rectangle is filled with the
    // parent's colour, which covers the former caption. In the other looks the text goes over what
    // was painted above.
    if (FIconStyle == isNone &&
        (qobject_cast<const TCustomForm *>(parent) || qobject_cast<const TCustomPanel *>(parent))) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(parent->Color());
    } else {
        canvas->Brush()->SetStyle(bsClear);
    }
    canvas->TextRect(captionRect, captionRect.left(), captionRect.top(), Caption());
}

bool TKvxTitleBar::HasPalette() const
{
    return FIconStyle == isNone && FEditForm;
}

QPoint TKvxTitleBar::PaletteCell(int x, int y)
{
    if (!Rect(0, 0, kPaletteSize, kPaletteSize).contains(x, y))
        return {};
    // The point (10, 3) gives column 2, row 1; the outermost ring of pixels belongs to the frame
    // and gives no cell.
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 3; ++row)
            if (CellRect(column, row).contains(x, y))
                return {column, row};
    return {};
}

TColor TKvxTitleBar::PickColor(int x, int y) const
{
    if (!HasPalette())
        return 0;
    const QPoint cell = PaletteCell(x, y);
    // Cells count from 1, so the null point (0, 0) can only mean that no cell was hit.
    if (cell.isNull())
        return 0;
    const TColor color = FormsPalette[cell.x() - 1][cell.y() - 1];
    return color > 0 ? color : 0;
}

void TKvxTitleBar::SaveColor(int x, int y, TColor color)
{
    if (!HasPalette())
        return;
    const QPoint cell = PaletteCell(x, y);
    if (cell.isNull())
        return;
    // Cell (2, 1) is kept at [1][0] and written under the key "2.1", its colour as a decimal
    // number.
    FormsPalette[cell.x() - 1][cell.y() - 1] = color;
    WriteIniString(QStringLiteral("KXQ_FORMS_PALETTE"),
                   QStringLiteral("%1.%2").arg(cell.x()).arg(cell.y()), QString::number(color),
                   FormsPaletteFileName());
}

void TKvxTitleBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbRight && TranslationMode) {
        KvxHooks::OpenTranslationEditor(this);
        return;
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TKvxTitleBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (TForm *form = FEditForm) {
        const TColor picked = PickColor(x, y);
        TColor chosen = 0;
        if (button == mbRight) {
            // The dialog starts from the cell's present colour. Getting the same colour back
            // counts as no change: nothing is saved and the form keeps its colour.
            const TColor answer = KvxHooks::ChooseColor(picked);
            if (answer != picked) {
                SaveColor(x, y, answer);
                chosen = answer;
            }
        } else if (button == mbLeft) {
            chosen = picked;
        }
        // Zero stands for no choice, and the form's present colour is skipped, so the repaint and
        // the change of width happen just for a new colour.
        if (chosen > 0 && chosen != form->Color()) {
            form->SetColor(chosen);
            if (form->OnPaint)
                form->OnPaint(this);
            form->SetWidth(form->Width() + 1);
        }
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void KvxTitleBarInit()
{
    // Replaces the whole palette, so saved colours have to be loaded after this call or they are
    // lost.
    FormsPalette = kDefaultFormsPalette;
    RegisterClass<TKvxTitleBar>();
}

void KvxTitleBarDone()
{
    // A registered class stays registered; nothing of the module outlives the run.
}
