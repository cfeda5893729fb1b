// One tile of the action board: its colours and state, its painting, the mouse that selects,
// moves and sizes it while the board is edited, and the tile menu.

#include "framework/controls/KvxColors.h"
#include "framework/shell/ActiveBrd.h"
#include "framework/shell/KvxGraphTools.h"
#include "framework/shell/KvxWindows.h"
#include "framework/shell/ShellHelpers.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Screen.h"

#include <QPolygon>

namespace {

// The colours of a disabled tile.
constexpr TColor kDisabledColor = 0x94AD65;
constexpr TColor kDisabledFontColor = 0x808080;

QPolygon Points(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// The four-point polyline of a link shape inside (left, top) to (right, bottom), through the
// middle (hw, hh) of the tile.
QPolygon LinkPoints(TGrShape shape, int left, int top, int right, int bottom, int hw, int hh)
{
    // With corners 0, 0 and 39, 19 and the middle at 20, 10, tsLinkNS runs 0, 0 to 20, 0, down to
    // 20, 19 and on to 39, 19. The default takes whatever shape is not named above, so callers
    // check IsLink first.
    switch (shape) {
    case tsLinkNS:
        return Points({{left, top}, {hw, top}, {hw, bottom}, {right, bottom}});
    case tsLinkSN:
        return Points({{left, bottom}, {hw, bottom}, {hw, top}, {right, top}});
    case tsLinkEV:
        return Points({{right, top}, {right, hh}, {left, hh}, {left, bottom}});
    default:
        return Points({{left, top}, {left, hh}, {right, hh}, {right, bottom}});
    }
}

bool IsLink(TGrShape shape)
{
    // This rests on the order of TGrShape: the link shapes must stay at its end, starting with
    // tsLinkNS. A shape added after them would count as a link.
    return shape >= tsLinkNS;
}

} // namespace

// --- Geometry of the mouse ---------------------------------------------------------------------

TResizeMode AboZoneAt(const QRect &b, const QPoint &p)
{
    // The zones reach 10 pixels to both sides of an edge, so a point just outside the tile still
    // grabs it. For a tile at 50, 40 of 100 by 60, the point 55, 45 is in the left top corner and
    // 100, 70 in the middle, which moves the tile.
    const int l = b.left(), t = b.top(), r = RectRight(b), bt = RectBottom(b);
    const struct
    {
        TResizeMode Zone;
        QRect Area;
    } zones[] = {
        {trsBottom, Rect(l + 10, bt - 10, r - 10, bt + 10)},
        {trsLeftTop, Rect(l - 10, t - 10, l + 10, t + 10)},
        {tsrRightTop, Rect(r - 10, t - 10, r + 10, t + 10)},
        {trsLeftBottom, Rect(l - 10, bt - 10, l + 10, bt + 10)},
        {trsRightBottom, Rect(r - 10, bt - 10, r + 10, bt + 10)},
        {trsRight, Rect(r - 10, t + 10, r + 10, bt - 10)},
        {trsTop, Rect(l + 10, t - 10, r - 10, t + 10)},
        {trsLeft, Rect(l - 10, t + 10, l + 10, bt - 10)},
        {trsMove, Rect(l + 10, t + 10, r - 10, bt - 10)},
    };
    // The first zone that contains the point wins, so the order of the table decides where zones
    // meet or, on a very small tile, overlap.
    for (const auto &zone : zones)
        if (zone.Area.contains(p))
            return zone.Zone;
    return trsNone;
}

QRect AboDragBounds(TResizeMode zone, const QRect &b, const QPoint &p, const QPoint &o)
{
    // Both points must be in the parent's coordinates, as b is. The size changes by the distance
    // from o to p, while a dragged left or top edge is put at p itself. With o.x = 50 and p.x =
    // 45, a tile at 50 and 100 wide gets left 45 and width 105 in trsLeft, so its right edge stays
    // at 150.
    const int l = b.left(), t = b.top(), w = b.width(), h = b.height();
    switch (zone) {
    case trsMove:
        return QRect(l + p.x() - o.x(), t + p.y() - o.y(), w, h);
    case trsBottom:
        return QRect(l, t, w, h + p.y() - o.y());
    case trsRightBottom:
        return QRect(l, t, w + p.x() - o.x(), h + p.y() - o.y());
    case trsRight:
        return QRect(l, t, w + p.x() - o.x(), h);
    case tsrRightTop:
        return QRect(l, p.y(), w + p.x() - o.x(), h + o.y() - p.y());
    case trsTop:
        return QRect(l, p.y(), w, h + o.y() - p.y());
    case trsLeftTop:
        return QRect(p.x(), p.y(), w + o.x() - p.x(), h + o.y() - p.y());
    case trsLeft:
        return QRect(p.x(), t, w + o.x() - p.x(), h);
    case trsLeftBottom:
        return QRect(p.x(), t, w + o.x() - p.x(), h + p.y() - o.y());
    case trsNone:
        break;
    }
    return b;
}

bool AboBoundsFit(const QRect &b, const QSize &parent)
{
    // The limit of 20 is exclusive, so 21 by 21 is the smallest tile accepted. This leaves room
    // for the zones of AboZoneAt, which reach 10 pixels inward from each edge. Touching the
    // parent's edges is allowed.
    return b.width() > 20 && b.height() > 20 && b.left() >= 0 && b.top() >= 0 &&
           RectRight(b) <= parent.width() && RectBottom(b) <= parent.height();
}

// --- TKvxGraph ---------------------------------------------------------------------------------

TKvxGraph::TKvxGraph(TComponent *owner)
    : TGraphicControl(owner)
    , FBMP(std::make_unique<TBitmap>())
{
    SetParentFont(false);
    SetParentColor(false);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-15);
    Font()->SetStyle(Font()->Style() | fsBold);
    Font()->SetSize(9);
    SetControlStyle(ControlStyle() | csOpaque | csCaptureMouse);
    // Called directly so that the four shades exist before a colour is assigned.
    ColorChanged();
    SetAllowResize(false);
}

TKvxGraph::~TKvxGraph() = default;

void TKvxGraph::IncABOObjChanges()
{
    // A tile can exist without a board; its edits are then not counted.
    if (FABOObj)
        ++FABOObj->Changes;
}

void TKvxGraph::SetAction(TAction *value)
{
    // A text already present survives the first action assigned and the same action assigned
    // again. It is replaced when it is empty or when a different action takes the place of an
    // earlier one, so this test must come before FAction is changed.
    if (value && (Text().isEmpty() || (FAction && FAction != value))) {
        auto *wnd = FABOObj ? qobject_cast<TKvxMainWnd *>(FABOObj->Owner()) : nullptr;
        // The name is looked up by the tile's tag, so the tag has to be set before the action.
        if (FABOObj && FABOObj->ActionByTag && wnd)
            SetText(wnd->GetListNameByTag(static_cast<int>(Tag())));
        else
            SetText(value->Caption());
    }
    FAction = value;
    // A tile runs either an action or a command: this clears the command, and SetCommand drops the
    // action. Clearing one with null or an empty text leaves the other alone.
    if (value)
        FCommand.clear();
    if (FABOObj && FABOObj->FrmActiveBrd)
        FABOObj->FrmActiveBrd->ShowTileAction(this);
}

void TKvxGraph::SetDown(bool value)
{
    if (FDown == value)
        return;
    FDown = value;
    Invalidate();
}

void TKvxGraph::SetInvisibleFrame(bool value)
{
    if (FInvisibleFrame == value)
        return;
    FInvisibleFrame = value;
    Invalidate();
}

void TKvxGraph::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    IncABOObjChanges();
    // Turning the wrap off fits the tile to its text again. FontChangedByBoard counts a change as
    // well, so Changes goes up by two here.
    if (!value && !Text().isEmpty())
        FontChangedByBoard();
    Invalidate();
}

void TKvxGraph::SetSelectat(bool value)
{
    // The early return also protects the board's count: setting true twice must add 1 once, or the
    // number would drift away from the tiles really selected.
    if (FSelectat == value)
        return;
    FSelectat = value;
    if (FABOObj)
        FABOObj->SetSelectedCount(FABOObj->SelectedCount() + (value ? 1 : -1));
    Invalidate();
}

void TKvxGraph::SetCommand(const QString &value)
{
    FCommand = value;
    if (!value.isEmpty())
        FAction = nullptr;
}

void TKvxGraph::SetShape(TGrShape value)
{
    FShape = value;
    Invalidate();
}

void TKvxGraph::ColorChanged()
{
    const TColor value = Color();
    // Black has no darker shade and white no lighter one, so these two take a fixed set of greys,
    // black and white.
    if (value != 0 && value != 0xFFFFFF) {
        FDarkColor = DarkenColor(value, 15);
        FLightColor = LightenColor(value, 15);
        FExtraDarkColor = DarkenColor(value, 5);
        FExtraLightColor = LightenColor(value, 5);
    } else {
        FLightColor = 0xC0C0C0;
        FDarkColor = 0x808080;
        FExtraDarkColor = 0;
        FExtraLightColor = 0xFFFFFF;
    }
    TGraphicControl::ColorChanged();
}

void TKvxGraph::SetStare(TStareKXG value)
{
    // There is no early return for an unchanged state: calling this again with the same value
    // applies FEnabledColor and FEnabledFontColor anew after they were changed.
    FStare = value;
    switch (value) {
    case stEnabled:
    case stSelected:
        SetColor(FEnabledColor);
        Font()->SetColor(FEnabledFontColor);
        Font()->SetStyle(value == stSelected ? Font()->Style() | fsUnderline
                                             : Font()->Style() & ~TFontStyles(fsUnderline));
        break;
    // The font style is not touched here, so an underline from stSelected remains until stEnabled
    // removes it.
    case stDisabled:
        SetColor(kDisabledColor);
        Font()->SetColor(kDisabledFontColor);
        break;
    }
    Invalidate();
}

void TKvxGraph::SetResizeMode(TResizeMode value)
{
    // Mode and cursor change together here. MouseMove and MouseLeave also write FResizeMode
    // directly in places, and the cursor then stays as it was.
    FResizeMode = value;
    switch (value) {
    case trsNone:
        SetCursor(crDefault);
        break;
    case trsBottom:
    case trsTop:
        SetCursor(crSizeNS);
        break;
    case trsRightBottom:
    case trsLeftTop:
        SetCursor(crSizeNWSE);
        break;
    case trsRight:
    case trsLeft:
        SetCursor(crSizeWE);
        break;
    case tsrRightTop:
    case trsLeftBottom:
        SetCursor(crSizeNESW);
        break;
    case trsMove:
        SetCursor(crSizeAll);
        break;
    }
}

void TKvxGraph::SetAllowResize(bool value)
{
    // Switching off resets the cursor at once; the mode itself is cleared by the next MouseMove.
    FAllowResize = value;
    if (!value)
        SetCursor(crDefault);
}

void TKvxGraph::FontChangedByBoard()
{
    // The canvas needs the tile's font before the text is measured, or the extent would be that of
    // the font used last.
    Canvas()->Font()->Assign(Font());
    // Without word wrap the tile takes exactly the size of its text, replacing a size set by hand;
    // with it the size stays.
    if (!FWordWrap) {
        // The '#' marks are replaced in a copy, so the stored text keeps them. PaintCaption does
        // the same replacement, which keeps the measured and the drawn text alike.
        const QString text = QString(Text()).replace(u'#', u'\r');
        const QSize extent = Canvas()->TextExtent(text);
        SetBounds(Left(), Top(), extent.width(), extent.height());
    }
    Invalidate();
    IncABOObjChanges();
}

// --- Painting ----------------------------------------------------------------------------------

void TKvxGraph::PaintDragFrame()
{
    TCanvas &c = *Canvas();
    c.Brush()->SetStyle(bsClear);
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(psDot);
    // A black pen in this mode inverts the pixels below it, so the frame stands out on light and
    // dark tiles alike. The mode must go back to pmCopy afterwards, or later drawing on this
    // canvas would be combined with what is there.
    c.Pen()->SetMode(pmNotXor);
    c.Pen()->SetColor(0);
    // Three frames, one inside the other: for 100 by 40 they span 0, 0 to 100, 40, then 1, 1 to
    // 99, 39, then 2, 2 to 98, 38.
    for (int i = 0; i <= 2; ++i)
        c.Rectangle(i, i, Width() - i, Height() - i);
    c.Pen()->SetMode(pmCopy);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetStyle(bsSolid);
}

void TKvxGraph::PaintShapes()
{
    TCanvas &c = *Canvas();
    // The parts are painted from back to front: shadow, highlight, then face, each covering part
    // of the one before. S is the depth of the raised look.
    const int W = Width(), H = Height(), S = FShadowSz, HW = W / 2, HH = H / 2;
    const auto solid = [&](TColor color) {
        c.Brush()->SetStyle(bsSolid);
        c.Brush()->SetColor(color);
        c.Pen()->SetStyle(psSolid);
        c.Pen()->SetColor(color);
        c.Pen()->SetWidth(1);
    };
    // Line, frame and link shapes draw nothing here; they have their own calls next to each use of
    // body.
    const auto body = [&](const QRect &r) {
        if (FShape == tsRectangle)
            c.Rectangle(r);
        else if (FShape == tsRoundRect)
            c.RoundRect(r, FRoundSz, FRoundSz);
        else if (FShape == tsCircular)
            c.Ellipse(r);
    };
    const auto line = [&](QPoint a, QPoint b) {
        c.MoveTo(a.x(), a.y());
        c.LineTo(b.x(), b.y());
    };
    // The line shapes' end points per painting layer: shadow, highlight, face raised, face flat.
    const auto lineOf = [&](int layer) {
        switch (FShape) {
        case tsLineNS: {
            // With S = 2 and H = 40, the shadow runs at x = 4 from 2 to 40, the highlight at x = 2
            // from 0 to 38, the raised face at x = 2 from 2 to 40 and the flat one at x = 2 from 2
            // to 38. The tables of the other line shapes use the same row order.
            const QPoint ends[4][2] = {{{2 * S, S}, {2 * S, H}},
                                       {{S, 0}, {S, H - S}},
                                       {{S, S}, {S, H}},
                                       {{S, S}, {S, H - S}}};
            line(ends[layer][0], ends[layer][1]);
            break;
        }
        case tsLineVE: {
            const QPoint ends[4][2] = {{{S, 2 * S}, {W, 2 * S}},
                                       {{0, S}, {W - S, S}},
                                       {{S, S}, {W, S}},
                                       {{S, S}, {W - S, S}}};
            line(ends[layer][0], ends[layer][1]);
            break;
        }
        case tsLineNVSE: {
            const QPoint ends[4][2] = {{{S, S}, {W, H}},
                                       {{0, 0}, {W - S, H - S}},
                                       {{S, S}, {W, H}},
                                       {{0, 0}, {W - S, H - S}}};
            line(ends[layer][0], ends[layer][1]);
            break;
        }
        case tsLineSVNE: {
            const QPoint ends[4][2] = {{{S, H}, {W, S}},
                                       {{0, H - S}, {W - S, 0}},
                                       {{S, H}, {W, S}},
                                       {{0, H - S}, {W - S, 0}}};
            line(ends[layer][0], ends[layer][1]);
            break;
        }
        default:
            break;
        }
    };
    // For 100 by 40 with S = 2, the shadow body covers 2, 2 to 100, 40, the highlight 0, 0 to 98,
    // 38 and the face 2, 2 to 98, 38. What stays visible is a dark strip at the right and bottom
    // and a light one at the left and top.
    if (is3D) {
        solid(Activ ? FExtraDarkColor : FDarkColor);
        body(Rect(S, S, W, H));
        lineOf(0);
        // Frames and links are offset by a fixed 2 pixels, so FShadowSz does not affect them.
        if (FShape == tsFrame)
            c.Polyline(Points({{2, 2}, {2, H}, {W, H}, {W, 2}, {2, 2}}));
        if (IsLink(FShape))
            c.Polyline(LinkPoints(FShape, 2, 2, W, H, HW + 2, HH + 2));
        solid(Activ ? FExtraLightColor : FLightColor);
        body(Rect(0, 0, W - S, H - S));
        lineOf(1);
        if (FShape == tsFrame)
            c.Polyline(Points({{0, 0}, {0, H - 2}, {W - 2, H - 2}, {W - 2, 0}, {0, 0}}));
        if (IsLink(FShape))
            c.Polyline(LinkPoints(FShape, 0, 0, W - 2, H - 2, HW, HH));
    }
    // With a picture the face is left out, because Paint draws the bitmap in its place; the raised
    // edges above are kept.
    if (!FBMP->Empty())
        return;
    solid(Color());
    // A selected tile that is not raised takes the inset face too, without shadow or highlight.
    // Paint uses the same condition for the area of the picture, so the two must be changed
    // together.
    if (is3D || FSelectat) {
        body(Rect(S, S, W - S, H - S));
        lineOf(2);
        if (FShape == tsFrame)
            c.Polyline(Points({{1, 1}, {1, H - 1}, {W - 1, H - 1}, {W - 1, 1}, {1, 1}}));
        if (IsLink(FShape))
            c.Polyline(LinkPoints(FShape, 1, 1, W - 1, H - 1, HW, HH));
        return;
    }
    if (FShape == tsRectangle || FShape == tsRoundRect)
        c.Rectangle(0, 0, W, H);
    else if (FShape == tsCircular)
        c.Ellipse(Rect(S, S, W - S, H - S));
    lineOf(3);
    if (FShape == tsFrame)
        c.Polyline(Points({{0, 0}, {0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {0, 0}}));
    if (IsLink(FShape))
        c.Polyline(LinkPoints(FShape, 0, 0, W - 1, H - 1, HW, HH));
}

void TKvxGraph::PaintCaption()
{
    if (Text().isEmpty() || FaraAfisareText)
        return;
    TCanvas &c = *Canvas();
    const QString text = QString(Text()).replace(u'#', u'\r');
    c.Font()->Assign(Font());
    // The height of the text is needed first. DT_CALCRECT draws nothing and writes the size into
    // box; the width given is half the screen, not the tile's, so a narrow tile does not make the
    // text count as taller.
    QRect box(0, 0, Screen->Width() / 2, 0);
    c.DrawText(text, box, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    const int textHeight = box.height();
    const int H = Height();
    // With H = 60 and a text 20 high, top is 10, 30 or 20 for top, bottom and centre. When both
    // flags are set, FIsTxtTop wins. A centred text higher than the tile gets a negative top and
    // sticks out equally above and below.
    const int top = FIsTxtTop ? 10 : FIsTxtBottom ? H - textHeight - 10 : (H - textHeight) / 2;
    const unsigned align = FTextAlign == taLeftJustify    ? DT_LEFT
                           : FTextAlign == taRightJustify ? DT_RIGHT
                                                          : DT_CENTER;
    c.Brush()->SetStyle(bsClear);
    // A shadow is drawn just for tiles that have something to run. It goes first, one pixel right
    // and down, so that the caption lands on top of it.
    if (FIsShadow && (FAction || !FCommand.isEmpty())) {
        const TColor saved = c.Font()->Color();
        c.Font()->SetColor(ContrastTextColor(Font()->Color()) == clWhite ? 0xC0C0C0 : 0x808080);
        QRect shadow(1, top + 1, Width(), textHeight);
        c.DrawText(text, shadow, align | DT_NOPREFIX | DT_NOCLIP);
        c.Font()->SetColor(saved);
    }
    QRect r(0, top, Width(), textHeight);
    c.DrawText(text, r, align | DT_NOPREFIX | DT_NOCLIP);
    c.Brush()->SetStyle(bsSolid);
}

void TKvxGraph::Paint()
{
    // During a drag the tile is reduced to its frame; shape, picture and caption come back with
    // the Invalidate in MouseUp.
    if (inResize) {
        PaintDragFrame();
        return;
    }
    TCanvas &c = *Canvas();
    const int W = Width(), H = Height(), S = FShadowSz;
    PaintShapes();
    const bool picture = !FBMP->Empty();
    // For 100 by 40 with S = 2, a raised or selected tile leaves 3, 3 to 97, 37 to the picture and
    // a flat one 1, 1 to 99, 39, so the edges already painted remain visible.
    const QRect inner =
        is3D || FSelectat ? Rect(1 + S, 1 + S, W - 1 - S, H - 1 - S) : Rect(1, 1, W - 1, H - 1);
    if (picture) {
        // The picture itself is a rectangle, so a round tile needs an elliptical clip to keep its
        // shape.
        if (FShape == tsCircular)
            c.SetClipEllipse(inner);
        else
            c.SetClipRect(inner);
        c.Brush()->SetStyle(bsClear);
        // The bitmap is stretched to the whole tile and cut by the clip, not fitted into it. The
        // colour of its top left pixel, read before scaling, is the transparent one.
        const QImage image = FBMP->ToImage();
        c.DrawTransparent(QRect(0, 0, W, H), image.scaled(W, H), QRect(0, 0, W, H),
                          FBMP->Canvas()->Pixels(0, 0));
        // Both kinds of clip are removed, whichever was set; otherwise the frames and the caption
        // below would be cut off as well.
        c.SetClipRegion(std::nullopt);
        c.SetClipRect(std::nullopt);
    }
    const auto dottedFrame = [&](TColor color, int width) {
        c.Brush()->SetStyle(bsClear);
        c.Pen()->SetStyle(psDot);
        c.Pen()->SetWidth(width);
        c.Pen()->SetColor(color);
        c.Rectangle(2, 2, W - 2, H - 2);
        c.Pen()->SetStyle(psSolid);
        c.Brush()->SetStyle(bsSolid);
    };
    // Both frames lie on the same rectangle, so on a selected tile the wide red one, drawn second,
    // covers the other.
    if (FAllowResize)
        dottedFrame(FExtraLightColor, 1);
    if (FSelectat)
        dottedFrame(clRed, 2);
    PaintCaption();
    // FMouseOver is set by a press in MouseDown, not by hovering, so this frame marks the tile
    // last pressed until the mouse leaves it.
    if (FAllowResize && FMouseOver) {
        if (picture)
            c.SetClipRect(inner);
        PaintDragFrame();
        if (picture)
            c.SetClipRect(std::nullopt);
    }
}

// --- Mouse -------------------------------------------------------------------------------------

void TKvxGraph::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TABO_Obj *board = FABOObj;
    // The board is told for either button, before the right button's menu is handled, so its last
    // tile is also right for the menu's commands.
    if (board)
        board->SetLastIcon(this);
    if (button == mbRight) {
        if (!board || board->EditLevel() < 0)
            return;
        // The menu is built anew at each right press. The earlier one is deleted first, as it
        // would otherwise live on, owned by the tile, until the tile goes.
        delete FTileMenu.data();
        FTileMenu = new TPopupMenu(this);
        const QString captions[] = {QStringLiteral("Inspector ActiveBoard"),
                                    QStringLiteral("Selecteaza obiect ActiveBoard"),
                                    QStringLiteral("Copy proprietati"),
                                    QStringLiteral("Paste proprietati"),
                                    QStringLiteral("Obiect ToFront"),
                                    QStringLiteral("Obiect ToBack")};
        for (int i = 0; i < 6; ++i) {
            auto *item = new TMenuItem(FTileMenu);
            item->SetCaption(captions[i]);
            // The position in captions is the index that TileMenuClick switches on, so both lists
            // must keep the same order.
            item->SetTag(i);
            // A guarded pointer, so that a click arriving after the tile was destroyed does
            // nothing.
            QPointer<TKvxGraph> self(this);
            item->OnClick = [self, i](QObject *) {
                if (self)
                    self->TileMenuClick(i);
            };
            FTileMenu->Items()->Add(item);
        }
        const QPoint at = ClientToScreen(QPoint(0, 0)) + QPoint(x, y);
        FTileMenu->Popup(at.x(), at.y());
        return;
    }
    if (board && board->EditLevel() >= 0) {
        if (board->InspectorVisible())
            board->ShowTileInInspector(this);
        // Shift just toggles the selection and returns, so no drag can start from such a press.
        if (shift & ssShift) {
            SetSelectat(!FSelectat);
            return;
        }
        // Skipped for a tile that is already selected: the selection must survive the press for
        // DragStep to move the whole group.
        if (!FSelectat)
            board->SelectItems(0, 0, 0, 0);
    }
    // After DblClick has set the flag, one press is passed over without a down state or a drag;
    // the flag is then cleared for the next.
    if (!FDblClick) {
        SetDown(true);
        // Kept in the parent's coordinates, because the tile moves under the pointer during a drag
        // and x and y are relative to the tile.
        OldPoint = QPoint(Left() + x, Top() + y);
        if (FAllowResize) {
            FMouseOver = true;
            BringToFront();
            Invalidate();
            IncABOObjChanges();
            TGraphicControl::MouseDown(button, shift, x, y);
        }
    }
    FDblClick = false;
}

void TKvxGraph::MouseMove(TShiftState shift, int x, int y)
{
    // Zones are looked up after a press on a tile that may be resized has set FMouseOver; until
    // then a move just goes to the base class.
    if (!FAllowResize || !FMouseOver) {
        FResizeMode = trsNone;
        TGraphicControl::MouseMove(shift, x, y);
        return;
    }
    const QPoint p(Left() + x, Top() + y);
    // The zone is fixed once the drag runs. If it were looked up at each move, a fast pointer
    // could pass from an edge into the middle and turn sizing into moving.
    if (!inResize) {
        const TResizeMode zone = AboZoneAt(BoundsRect(), p);
        if (zone == trsNone)
            FResizeMode = trsNone;
        else
            SetResizeMode(zone);
    }
    if (FDown) {
        // From here on Paint draws the frame alone, and MouseUp knows there is a drag to finish.
        inResize = true;
        DragStep(p);
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TKvxGraph::DragStep(const QPoint &p)
{
    // A tile pressed outside the zones has no mode, so the down state alone moves nothing.
    if (!Parent() || FResizeMode == trsNone)
        return;
    const QSize parent(Parent()->Width(), Parent()->Height());
    // While the pointer is outside the parent the step is dropped and OldPoint stays, so the drag
    // goes on from the last accepted point when it returns.
    if (!QRect(QPoint(0, 0), parent).contains(p))
        return;
    const QRect bounds = BoundsRect();
    const QRect next = AboDragBounds(FResizeMode, bounds, p, OldPoint);
    if (!AboBoundsFit(next, parent))
        return;
    TABO_Obj *board = FABOObj;
    // With a selection the board gets the same differences for the group, for example -5, 0, 5, 0
    // when the left edge goes from 50 to 45. If it answers false, this tile stays put too.
    if (board && board->SelectedCount() > 0) {
        if (!board->ReflectDims(next.left() - bounds.left(), next.top() - bounds.top(),
                                next.width() - bounds.width(), next.height() - bounds.height()))
            return;
    }
    SetBoundsRect(next);
    // Moved makes Click ignore the release of a drag. It and OldPoint change just after an
    // accepted step, so a refused one leaves no trace.
    Moved = true;
    OldPoint = p;
}

void TKvxGraph::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The base class is called while Moved and inResize still hold the drag's state; a Click
    // raised within that call is therefore still suppressed.
    TGraphicControl::MouseUp(button, shift, x, y);
    SetDown(false);
    Moved = false;
    if (inResize) {
        inResize = false;
        if (FABOObj) {
            FABOObj->ReflectState();
            if (FABOObj->SelectedCount() > 0)
                FABOObj->ResetResize();
        }
        Invalidate();
    }
    // This goes through the setter so that the cursor returns to the default along with the mode.
    if (FResizeMode != trsNone)
        SetResizeMode(trsNone);
}

void TKvxGraph::MouseLeave()
{
    TGraphicControl::MouseLeave();
    // While the button is down the state is kept, so a drag goes on even when the pointer outruns
    // the tile.
    if (!FMouseOver || FDown)
        return;
    FMouseOver = false;
    inResize = false;
    FResizeMode = trsNone;
    if (FAllowResize)
        Invalidate();
}

void TKvxGraph::Click()
{
    // A tile being edited, one that was just dragged and one on a disabled board do not run their
    // click.
    if (FAllowResize || Moved || (FABOObj && FABOObj->Disabled))
        return;
    TGraphicControl::Click();
}

void TKvxGraph::DblClick()
{
    if (FAllowResize && FABOObj) {
        if (FABOObj->InspectorVisible())
            FABOObj->ShowTileInInspector(this);
        else
            FABOObj->RunInspector();
        // Makes the next MouseDown skip its drag start, so opening the inspector does not leave
        // the tile pressed.
        FDblClick = true;
    }
    TGraphicControl::DblClick();
}

void TKvxGraph::TileMenuClick(int index)
{
    TABO_Obj *board = FABOObj;
    if (!board)
        return;
    switch (index) {
    case 0:
        board->SetLastIcon(this);
        board->RunInspector();
        IncABOObjChanges();
        Invalidate();
        break;
    case 1:
        SetSelectat(!FSelectat);
        board->RunInspector();
        break;
    case 2:
        // The board's fields serve as the clipboard between tiles: Width and Height hold the
        // copied tile's size, and case 3 reads the same fields back. The text, position and action
        // are not copied.
        board->Width = Width();
        board->Height = Height();
        board->TxtShadow = FIsShadow;
        board->LastColor = FEnabledColor;
        board->LastIS3D = is3D;
        board->LastShape = FShape;
        board->LastFont->Assign(Font());
        break;
    case 3:
        SetBounds(Left(), Top(), board->Width, board->Height);
        FIsShadow = board->TxtShadow;
        // The enabled colours are stored besides the visible ones, because SetStare takes its
        // colours from them; with SetColor alone, the next change to stEnabled would bring the old
        // colour back.
        FEnabledColor = board->LastColor;
        SetColor(board->LastColor);
        is3D = board->LastIS3D;
        FShape = board->LastShape;
        Font()->Assign(board->LastFont.get());
        // Must follow the font's assignment, as the colour is read from the pasted font.
        FEnabledFontColor = Font()->Color();
        Invalidate();
        IncABOObjChanges();
        break;
    case 4:
        // The limit is moved first and then taken: with MaxActionIndex at 7 both become 8, above
        // each index handed out here before. Case 5 does the same downwards, so from 0 the tile
        // gets -1.
        IndexLocal = ++board->MaxActionIndex;
        BringToFront();
        IncABOObjChanges();
        Invalidate();
        break;
    case 5:
        IndexLocal = --board->MinActionIndex;
        SendToBack();
        IncABOObjChanges();
        Invalidate();
        break;
    default:
        break;
    }
}

// --- TKvxResizeCursor --------------------------------------------------------------------------

TKvxResizeCursor::TKvxResizeCursor(TComponent *owner)
    : TKvxGraph(owner)
{}

void TKvxResizeCursor::Paint()
{
    // This kind of tile shows the drag frame in each state; the shape, picture and caption of the
    // base class are not painted.
    PaintDragFrame();
}
