/*
 * Wraps the toolkit's chart export form in a framework window. BuildComponents makes the hosted
 * form and borrows its click handlers, DoShow moves its page control into PAll, and DoDestroy
 * gives the control back and frees the form. The hosted form is reached through a guarded pointer,
 * so each step after building is skipped if that form has already gone.
 */
#include "framework/shell/ChartExport.h"

#include "framework/controls/KvxButtons.h"
#include "framework/shell/ChartFormParts.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ChartForms.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/StdLists.h"

namespace {

constexpr TColor ExportColor = 0x00B1C7B4;
constexpr int ButtonTabWidth = 150;

} // namespace

TFrmChartExport::TFrmChartExport(TComponent *owner)
    : TKvxDBEditForm(owner)
{}

TFrmChartExport::~TFrmChartExport() = default;

void TFrmChartExport::BuildComponents()
{
    SetName(QStringLiteral("FrmChartExport"));
    const TChartFormFrame frame =
        BuildChartFormFrame(this, QStringLiteral("Export"), ExportColor, QStringLiteral("PTop"));
    PTop = frame.Top;
    PAll = frame.All;
    DSBaza = frame.Source;
    BClose = NewChartCloseButton(this, PTop);
    BPreview = NewChartButton(this, PTop, "BPreview", QStringLiteral("Vizualizare"));
    BCopy = NewChartButton(this, PTop, "BCopy", QStringLiteral("Copiere"));
    BSave = NewChartButton(this, PTop, "BSave", QStringLiteral("Export"));
    BSend = NewChartButton(this, PTop, "BSend", QStringLiteral("eMail"));

    // The hosted form is the application's; it is shown only through this one.
    FExp = TForm::Create<TChartExportForm>(Application);
    TChartExportForm *exp = FExp.data();
    // The handlers are copied once, here, so a handler given to a hosted button later does not
    // reach these buttons.
    BCopy->OnClick = exp->BCopy->OnClick;
    BSave->OnClick = exp->BSave->OnClick;
    BSend->OnClick = exp->BSend->OnClick;
    BPreview->OnClick = exp->BPreview->OnClick;
}

void TFrmChartExport::DoShow()
{
    if (TChartExportForm *exp = Exp()) {
        // The hosted form is not shown itself, so its show and close handlers are called by hand.
        exp->FormShow();
        exp->PageControl->SetParent(PAll);
        exp->PageControl->SetStyle(tsButtons);
        exp->PageControl->SetTabWidth(ButtonTabWidth);
        // The parts take their colour from PAll, so they match the window.
        for (TControl *part : std::initializer_list<TControl *>{
                 exp->PageControl, exp->TabOptions, exp->TabData, exp->FormatList, exp->PFormats,
                 exp->PSize, exp->PData, exp->PDataView})
            part->SetParentColor(true);
    }
    TKvxDBEditForm::DoShow();
}

void TFrmChartExport::DoClose(TCloseAction &action)
{
    TKvxDBEditForm::DoClose(action);
    if (TChartExportForm *exp = Exp())
        exp->FormClose();
}

void TFrmChartExport::DoDestroy()
{
    if (TChartExportForm *exp = Exp()) {
        // The page control leaves PAll first, so that it goes with its own form and not with this
        // window's panel. FExp is cleared before the delete, so Exp() already gives null during
        // the teardown.
        exp->PageControl->SetParent(exp);
        FExp = nullptr;
        exp->Perform(CM_TEARDOWN);
        delete exp;
    }
    TKvxDBEditForm::DoDestroy();
}

void ChartExportInit()
{
    RegisterClass(&TFrmChartExport::staticMetaObject, [](TComponent *owner) -> TComponent * {
        return TForm::Create<TFrmChartExport>(owner);
    });
}
