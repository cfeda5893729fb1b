/*
 * Shows a row of buttons and turns clicks on them into calls on the dataset behind a data link.
 * Nothing about the dataset is stored: the link's notices only cause a repaint, and Paint asks
 * ButtonEnabled afresh for each visible button. ButtonRect is the one source of layout, used for
 * painting, hit testing and hints. A click starts in MouseDown, which remembers the button in
 * FPressed, and ends in MouseUp, which calls BtnClick if the mouse is still over that button.
 */
#include "platform/dbcontrols/DBNavigator.h"

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Hints.h"
#include "platform/toolkit/StdCtrls.h"

#include <QPolygon>
#include <array>

namespace {

// Indexed by TNavigateBtn, so the order must follow the enum. A button added there without a
// string here still compiles, but leaves a null pointer at the end of the array.
const std::array<const char *, NavigateBtnCount> DefaultHints = {
    "First record",  "Prior record", "Next record", "Last record", "Insert record",
    "Delete record", "Edit record",  "Post edit",   "Cancel edit", "Refresh data",
};

} // namespace

// Funnels three kinds of notice into StateChanged. It holds a bare pointer to the navigator, which
// owns it, so it must not outlive the navigator.
class TDBNavigator::TNavDataLink : public TDataLink
{
public:
    explicit TNavDataLink(TDBNavigator *navigator)
        : FNavigator(navigator)
    {}

protected:
    void ActiveChanged() override { FNavigator->StateChanged(); }
    void DataSetChanged() override { FNavigator->StateChanged(); }
    void EditingChanged() override { FNavigator->StateChanged(); }

private:
    TDBNavigator *FNavigator;
};

TDBNavigator::TDBNavigator(TComponent *owner)
    : TCustomControl(owner)
    , FDataLink(std::make_unique<TNavDataLink>(this))
    , FHints(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 240, 25);
}

TDBNavigator::~TDBNavigator()
{
    // Ends the link before any other member goes; by reverse order of declaration FHints would be
    // destroyed ahead of it.
    FDataLink.reset();
}

TDataSource *TDBNavigator::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource *value)
{
    FDataLink->SetDataSource(value);
    // Repaints for the new source without relying on the link to send a notice.
    StateChanged();
}

void TDBNavigator::SetVisibleButtons(int value)
{
    // Bits beyond the last button are dropped, so 1029 (1024 + 5) is stored as 5, which shows
    // nbFirst and nbNext.
    FVisibleButtons = value & AllNavButtons;
    Invalidate();
}

void TDBNavigator::StateChanged()
{
    Invalidate();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const
{
    const TDataSet *dataSet = FDataLink->DataSet();
    if (!Enabled() || !FDataLink->Active() || !dataSet)
        return false;
    // Inserting counts as editing: Post and Cancel are then enabled and Edit is not, while Insert
    // depends on canModify alone.
    const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
    const bool canModify = dataSet->CanModify() && !FDataLink->ReadOnly();
    switch (button) {
    case nbFirst:
    case nbPrior:
        return !dataSet->Bof();
    case nbNext:
    case nbLast:
        return !dataSet->Eof();
    case nbInsert:
        return canModify;
    case nbDelete:
        return canModify && !dataSet->IsEmpty();
    case nbEdit:
        return canModify && !editing;
    case nbPost:
    case nbCancel:
        return canModify && editing;
    case nbRefresh:
        return true;
    }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet *dataSet = FDataLink->DataSet();
    // MouseUp does not look at the enabled state, so a click on a greyed button is stopped here,
    // before either event fires.
    if (!ButtonEnabled(button) || !dataSet)
        return;
    if (BeforeAction)
        BeforeAction(this, button);
    switch (button) {
    case nbFirst:
        dataSet->First();
        break;
    case nbPrior:
        dataSet->Prior();
        break;
    case nbNext:
        dataSet->Next();
        break;
    case nbLast:
        dataSet->Last();
        break;
    case nbInsert:
        dataSet->Insert();
        break;
    case nbDelete:
        // Any answer but OK leaves the method at once, so OnNavClick is not called although
        // BeforeAction already was. An exception from a dataset call skips OnNavClick in the same
        // way.
        if (FConfirmDelete &&
            MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, mbOKCancel) != mrOk)
            return;
        dataSet->Delete();
        break;
    case nbEdit:
        dataSet->Edit();
        break;
    case nbPost:
        dataSet->Post();
        break;
    case nbCancel:
        dataSet->Cancel();
        break;
    case nbRefresh:
        dataSet->Refresh();
        break;
    }
    if (OnNavClick)
        OnNavClick(this, button);
}

QRect TDBNavigator::ButtonRect(TNavigateBtn button) const
{
    if (!(FVisibleButtons & (1 << button)))
        return {};
    int shown = 0;
    int index = 0;
    for (int b = 0; b < NavigateBtnCount; ++b) {
        if (!(FVisibleButtons & (1 << b)))
            continue;
        // Counts only the visible buttons to the left. With a mask of 5, nbNext gets index 1 and
        // shown ends at 2.
        if (b == button)
            index = shown;
        ++shown;
    }
    const QRect client = ClientRect();
    // Whole pixels only: a client width of 245 with ten buttons gives 24 each, and the last 5
    // pixels belong to no button. The max keeps the divisor above zero.
    const int width = client.width() / std::max(1, shown);
    return {client.left() + index * width, client.top(), width, client.height()};
}

QString TDBNavigator::ButtonHint(TNavigateBtn button) const
{
    // The list may be shorter than the row: with the lines "" and "Back", only nbPrior changes its
    // hint and the others keep their defaults.
    if (button < FHints->Count() && !FHints->Strings(button).isEmpty())
        return FHints->Strings(button);
    return QString::fromLatin1(DefaultHints.at(static_cast<size_t>(button)));
}

void TDBNavigator::Dispatch(TMessage &message)
{
    if (message.Msg == CM_HINTSHOW) {
        // Over a button its own hint shows, for as long as the mouse stays on it.
        auto *info = reinterpret_cast<THintInfo *>(message.LParam);
        const int button = ButtonAt(info->CursorPos.x(), info->CursorPos.y());
        if (button >= 0) {
            info->HintStr = ButtonHint(static_cast<TNavigateBtn>(button));
            info->CursorRect = ButtonRect(static_cast<TNavigateBtn>(button));
        }
    }
    // Passed on in every case; off the buttons the hint info goes on unchanged.
    TCustomControl::Dispatch(message);
}

int TDBNavigator::ButtonAt(int x, int y) const
{
    for (int b = 0; b < NavigateBtnCount; ++b) {
        // Hidden buttons have an empty rectangle, which contains no point, so they are never hit.
        if (ButtonRect(static_cast<TNavigateBtn>(b)).contains(x, y))
            return b;
    }
    return -1;
}

void TDBNavigator::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        FPressed = ButtonAt(x, y);
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TDBNavigator::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Taken and cleared before the action runs, so the button is no longer marked as pressed while
    // BtnClick has a dialog open. Releasing any mouse button clears it, and only the left one can
    // go on to click.
    const int pressed = FPressed;
    FPressed = -1;
    Invalidate();
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && pressed >= 0 && ButtonAt(x, y) == pressed)
        BtnClick(static_cast<TNavigateBtn>(pressed));
}

void TDBNavigator::Paint()
{
    for (int b = 0; b < NavigateBtnCount; ++b) {
        const auto button = static_cast<TNavigateBtn>(b);
        const QRect rect = ButtonRect(button);
        if (!rect.isEmpty())
            DrawButton(button, rect, ButtonEnabled(button), b == FPressed);
    }
    // The base class paints last, so whatever it draws lands on top of the buttons.
    TCustomControl::Paint();
}

void TDBNavigator::DrawButton(TNavigateBtn button, const QRect &rect, bool enabled, bool pressed)
{
    TCanvas *canvas = Canvas();
    const QRect face = DrawButtonFace(*canvas, rect, 1, false, pressed, false);
    const TColor ink = enabled ? clBtnText : clGrayText;
    // Pen and brush both get the ink, because some glyphs are lines and others are filled shapes.
    canvas->Pen()->SetColor(ink);
    canvas->Brush()->SetColor(ink);
    const QPoint c = face.center();
    // Draws an arrowhead 4 pixels long; dir is 1 for pointing right and -1 for left. For nbPrior
    // the tip is at c.x() - 2 and the base at c.x() + 2.
    const auto triangle = [&](int tipX, int dir) {
        canvas->Polygon(QPolygon({QPoint(tipX, c.y()), QPoint(tipX - 4 * dir, c.y() - 4),
                                  QPoint(tipX - 4 * dir, c.y() + 4)}));
    };
    switch (button) {
    case nbFirst:
        canvas->FillRect(QRect(c.x() - 4, c.y() - 4, 2, 9));
        triangle(c.x() - 2, -1);
        break;
    case nbPrior:
        triangle(c.x() - 2, -1);
        break;
    case nbNext:
        triangle(c.x() + 2, 1);
        break;
    case nbLast:
        triangle(c.x() + 2, 1);
        canvas->FillRect(QRect(c.x() + 3, c.y() - 4, 2, 9));
        break;
    case nbInsert:
        canvas->FillRect(QRect(c.x() - 4, c.y() - 1, 9, 2));
        canvas->FillRect(QRect(c.x() - 1, c.y() - 4, 2, 9));
        break;
    case nbDelete:
        canvas->FillRect(QRect(c.x() - 4, c.y() - 1, 9, 2));
        break;
    case nbEdit:
        canvas->Polygon(QPolygon({QPoint(c.x() - 4, c.y() + 3), QPoint(c.x() + 4, c.y()),
                                  QPoint(c.x() - 4, c.y() - 3)}));
        break;
    case nbPost:
        canvas->MoveTo(c.x() - 4, c.y());
        canvas->LineTo(c.x() - 1, c.y() + 3);
        canvas->LineTo(c.x() + 4, c.y() - 3);
        break;
    case nbCancel:
        canvas->MoveTo(c.x() - 3, c.y() - 3);
        canvas->LineTo(c.x() + 4, c.y() + 4);
        canvas->MoveTo(c.x() + 3, c.y() - 3);
        canvas->LineTo(c.x() - 4, c.y() + 4);
        break;
    case nbRefresh:
        canvas->Brush()->SetStyle(bsClear);
        canvas->Ellipse(QRect(c.x() - 4, c.y() - 4, 9, 9));
        // The canvas serves the next buttons too, so the solid brush is restored after the hollow
        // ring.
        canvas->Brush()->SetStyle(bsSolid);
        break;
    }
}
