#include "framework/grid/KvxListDlg.h"

#include "platform/toolkit/Screen.h"

#include <algorithm>

namespace {

constexpr int kDefaultRowHeight = 19;
constexpr int kCaptionHeight = 38;

} // namespace

// ---------------------------------------------------------------------------------------------
// TKvxListDialogFrm

TKvxListDialogFrm::TKvxListDialogFrm(TComponent *owner)
    : TKvxTitleForm(owner)
{}

void TKvxListDialogFrm::BuildComponents()
{
    SetName(QStringLiteral("KvxListDialogFrm"));
    SetBorderStyle(bsToolWindow);
    // The list shows no title bar of its own; its bar takes no room.
    AddFlatTitleBar();
    SetKeyPreview(true);
    SetColor(0xBCB892);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetHeight(-11);
    Font()->SetStyle(fsBold);

    Grid = new TStringGrid(this);
    Grid->SetName(QStringLiteral("Grid"));
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetBorderStyle(bsNone);
    Grid->SetColCount(2);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetColWidths(0, 0);
    Grid->SetDefaultRowHeight(kDefaultRowHeight);
    Grid->SetOptions(goVertLine | goDrawFocusSelected | goThumbTracking | goRowSelect);
    Grid->SetScrollBars(ssVertical);
    Grid->SetColor(0xC9CABF);
    Grid->SetFixedColor(0xBDBEB1);
    Grid->OnDrawCell = [this](QObject *, int aCol, int aRow, const QRect &rect,
                              TGridDrawState state) { DrawItemCell(aCol, aRow, rect, state); };
    Grid->OnDblClick = [this](QObject *) { Pick(); };
}

void TKvxListDialogFrm::KeyDown(WORD &key, TShiftState shift)
{
    if (key == VK_RETURN) {
        key = 0;
        Pick();
        return;
    }
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
        return;
    }
    TForm::KeyDown(key, shift);
}

void TKvxListDialogFrm::Pick()
{
    const int row = Grid->Row();
    const bool hasRow = Dlg && row >= 0 && row < Dlg->Count();
    SetModalResult(hasRow ? mrOk : mrCancel);
}

void TKvxListDialogFrm::DrawItemCell(int aCol, int aRow, const QRect &rect, TGridDrawState state)
{
    TKvxListDlgItem *item = Dlg ? Dlg->GetItem(aRow) : nullptr;
    if (!item || aCol == 0 || !Dlg->UseColors)
        return;
    TCanvas *canvas = Grid->Canvas();
    const bool selected = state & gdSelected;
    canvas->Brush()->SetColor(selected ? clHighlight : item->BkColor);
    canvas->Font()->SetColor(selected ? clHighlightText : item->FntColor);
    canvas->Font()->SetStyle(item->FntStyle);
    canvas->FillRect(rect);
    canvas->TextRect(rect, rect.left() + 2, rect.top() + 2, item->Display);
}

// ---------------------------------------------------------------------------------------------
// TKvxListDlg

TKvxListDlg::TKvxListDlg(TComponent *owner)
    : TComponent(owner)
    , Caption(QStringLiteral("Alege"))
    , FGridFont(std::make_unique<TFont>())
{}

TKvxListDlg::~TKvxListDlg()
{
    delete FDlgForm.data();
}

int TKvxListDlg::Add(std::unique_ptr<TKvxListDlgItem> item)
{
    if (!Sorted) {
        FItems.push_back(std::move(item));
        return Count() - 1;
    }
    const auto place = std::find_if(FItems.begin(), FItems.end(), [&](const auto &existing) {
        return QString::compare(existing->Display, item->Display, Qt::CaseSensitive) >= 0;
    });
    FItems.insert(place, std::move(item));
    return -1;
}

TKvxListDlgItem *TKvxListDlg::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

int TKvxListDlg::Execute(TControl *control, int width, int defaultRowHeight)
{
    if (FItems.empty() && AutoCloseIfEmpty)
        return -1;
    const std::unique_ptr<TKvxListDialogFrm> form(TForm::Create<TKvxListDialogFrm>(Owner()));
    FDlgForm = form.get();
    form->Dlg = this;
    form->SetCaption(Caption);
    form->Grid->Font()->Assign(FGridFont.get());

    const int rowHeight = defaultRowHeight > 0 ? defaultRowHeight : kDefaultRowHeight;
    const int formWidth = width > 0 ? width : Width;
    int height = (rowHeight + 2) * (VisibleItems + 1) + kCaptionHeight;
    height = std::max(height, 3 * rowHeight + 44);
    form->Grid->SetDefaultRowHeight(rowHeight);
    form->Grid->SetRowCount(std::max(1, Count()));
    for (int i = 0; i < Count(); ++i)
        form->Grid->SetCells(1, i, FItems[size_t(i)]->Display);
    form->SetClientWidth(formWidth);
    form->SetClientHeight(height - kCaptionHeight);
    form->Grid->SetColWidths(1, form->ClientWidth());
    if (SelectedIndex >= 0 && SelectedIndex < Count())
        form->Grid->SetRow(SelectedIndex);

    if (control && control->Parent()) {
        const QPoint below = control->Parent()->ClientToScreen(
            QPoint(control->Left(), control->Top() + control->Height()));
        form->SetPosition(poDesigned);
        form->SetBounds(below.x(), below.y(), form->Width(), form->Height());
    } else {
        form->SetPosition(poScreenCenter);
    }

    if (OnBeforeShowDlg)
        OnBeforeShowDlg(this);
    const TModalResult result = form->ShowModal();
    int picked = -1;
    if (result == mrOk) {
        picked = form->Grid->Row();
        SelectedIndex = picked;
    }
    FDlgForm = nullptr;
    return picked;
}
