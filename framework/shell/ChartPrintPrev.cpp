/*
 * Puts the toolkit's chart preview into a framework window. BuildComponents makes the hosted form
 * and takes over its print and setup handlers, DoShow moves the working parts across, and DoClose
 * lets go of the charts. The parts stay in this window between shows; only DoDestroy returns them
 * and frees the hosted form.
 */
#include "framework/shell/ChartPrintPrev.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/shell/ChartFormParts.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ChartForms.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdLists.h"

TFrmChartPrintPreview::TFrmChartPrintPreview(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmChartPrintPreview::~TFrmChartPrintPreview() = default;

void TFrmChartPrintPreview::BuildComponents()
{
    SetName(QStringLiteral("FrmChartPrintPreview"));
    const TChartFormFrame frame = BuildChartFormFrame(this, QStringLiteral("Print preview"),
                                                      clOther, QStringLiteral("PTitlu"));
    PTitlu = frame.Top;
    PAll = frame.All;
    DSBaza = frame.Source;
    BClose = NewChartCloseButton(this, PTitlu);
    BPrint = NewChartButton(this, PTitlu, "BPrint", QStringLiteral("Printare"));
    BPrint->SetHint(QStringLiteral("PRINTARE#lista"));
    BPrintSetup = NewChartButton(this, PTitlu, "BPrintSetup", QStringLiteral("Paginare"));
    bRoteste = NewChartButton(this, PTitlu, "bRoteste", QStringLiteral("rot"));
    bRoteste->SetHint(QStringLiteral("Roteste seriile"));
    bRoteste->SetVisible(false);

    // The hosted form is the application's, as the main window's other forms are; it is shown
    // only through this one.
    FPrev = TForm::Create<TChartPreview>(Application);
    TChartPreview *prev = FPrev.data();
    BPrint->OnClick = prev->BPrint->OnClick;
    BPrintSetup->OnClick = prev->BSetup->OnClick;
    // Set while the parts are still in the hosted form; they follow the colour of PTitlu or PAll
    // once DoShow has moved them.
    for (TControl *part : std::initializer_list<TControl *>{
             prev->OptionsPanel, prev->DetailGroup, prev->MarginsGroup, prev->OrientationGroup,
             prev->OptionsGroup, prev->MarginBox, prev->Panel2})
        part->SetParentColor(true);
    prev->Panel2->SetBevelInner(bvNone);
    prev->Panel2->SetBevelOuter(bvNone);
}

void TFrmChartPrintPreview::DoShow()
{
    if (TChartPreview *prev = Prev()) {
        // Called by hand, as the hosted form is not shown itself.
        prev->FormShow();
        // Left-aligned controls line up by their places: the label first, then the list.
        prev->PrinterLabel->SetLeft(0);
        prev->PrinterLabel->SetParent(PTitlu);
        prev->PrinterLabel->SetAlign(alLeft);
        // A label 80 wide puts the list at 81, which keeps it to the right of the label when both
        // are aligned.
        prev->PrinterList->SetLeft(prev->PrinterLabel->Width() + 1);
        prev->PrinterList->SetParent(PTitlu);
        prev->PrinterList->SetAlign(alLeft);
        prev->OptionsPanel->SetParent(PAll);
        prev->PreviewPanel->SetParent(PAll);
        FitPrinterList();
    }
    TKvxDBEditForm::DoShow();
}

void TFrmChartPrintPreview::Resize()
{
    TKvxDBEditForm::Resize();
    FitPrinterList();
}

void TFrmChartPrintPreview::FitPrinterList()
{
    TChartPreview *prev = Prev();
    // A resize can come before the panel exists or before DoShow has moved the list, and the list
    // is then left alone. Otherwise it gets a third of the panel: 328 for a width of 985.
    if (prev && PTitlu && prev->PrinterList->Parent() == PTitlu)
        prev->PrinterList->SetWidth(PTitlu->Width() / 3);
}

void TFrmChartPrintPreview::DoClose(TCloseAction &action)
{
    TKvxDBEditForm::DoClose(action);
    // The charts stay their owner's; the next caller attaches its own.
    if (TChartPreview *prev = Prev())
        prev->PreviewPanel->ClearCharts();
}

void TFrmChartPrintPreview::DoDestroy()
{
    if (TChartPreview *prev = Prev()) {
        // Alignment is dropped before the move, so that Panel1 does not dock the label and the
        // list at its left edge.
        prev->PrinterLabel->SetAlign(alNone);
        prev->PrinterLabel->SetParent(prev->Panel1);
        prev->PrinterList->SetAlign(alNone);
        prev->PrinterList->SetParent(prev->Panel1);
        prev->OptionsPanel->SetParent(prev);
        prev->PreviewPanel->SetParent(prev);
        // Cleared before the delete, so that Prev() gives null to whatever runs during the
        // teardown, such as a resize that reaches FitPrinterList.
        FPrev = nullptr;
        prev->Perform(CM_TEARDOWN);
        delete prev;
    }
    TKvxDBEditForm::DoDestroy();
}

void ChartPrintPrevInit()
{
    RegisterClass(&TFrmChartPrintPreview::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TForm::Create<TFrmChartPrintPreview>(owner);
    });
}
