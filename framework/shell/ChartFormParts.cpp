/*
 * Builds the common frame and buttons of the chart forms. A form calls BuildChartFormFrame first,
 * since the buttons need the top panel it returns. The form owns the parts, and the returned frame
 * only carries pointers to them.
 */
#include "framework/shell/ChartFormParts.h"

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBDataSource.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

TChartFormFrame BuildChartFormFrame(TKvxDBEditForm *form, const QString &caption, TColor color,
                                    const QString &topName)
{
    form->SetCaption(caption);
    form->SetColor(color);
    form->SetPosition(poMainFormCenter);
    form->SetWidth(985);
    form->SetHeight(530);
    form->SkipSQLParams = true;
    // The form's own bar, made first so that it stays above the top panel.
    auto *titleBar = new TKvxTitleBar(form);
    titleBar->SetName(QStringLiteral("KvxTitleBar1"));
    titleBar->SetParent(form);
    titleBar->SetCaption(caption);
    titleBar->SetColor(color);

    TChartFormFrame frame;
    frame.Source = new TKvxDBDataSource(form);
    frame.Source->SetName(QStringLiteral("DSBaza"));
    // Top takes its strip before All fills what is left with alClient. The form, Top and All get
    // the same colour, so the border of 10 shows no edge.
    frame.Top = NewBarePanel(form, form, topName, alTop);
    frame.Top->SetHeight(44);
    frame.Top->SetColor(color);
    frame.All = NewBarePanel(form, form, QStringLiteral("PAll"), alClient);
    frame.All->SetBorderWidth(10);
    frame.All->SetColor(color);
    return frame;
}

TKvxTouchButton *NewChartButton(TKvxDBEditForm *form, TPanel *top, const char *name,
                                const QString &caption)
{
    auto *button = new TKvxTouchButton(form);
    button->SetName(QLatin1String(name));
    button->SetParent(top);
    button->SetAlign(alRight);
    button->SetWidth(90);
    button->SetCaption(caption);
    return button;
}

TKvxTouchButton *NewChartCloseButton(TKvxDBEditForm *form, TPanel *top)
{
    TKvxTouchButton *button = NewChartButton(form, top, "BClose", QStringLiteral("Esc"));
    button->SetHint(QStringLiteral("Iesire#<Esc>"));
    button->SetModalResult(mrCancel);
    button->SetCancel(true);
    // In a modal form the modal result ends the loop, so the handler calls Close only for a form
    // shown without one. The guarded pointer makes a click after the form's end do nothing.
    QPointer<TKvxDBEditForm> guard(form);
    button->OnClick = [guard](QObject *) {
        if (guard && !guard->Modal())
            guard->Close();
    };
    return button;
}
