#pragma once
// TFrmChartPrintPreview: the chart's print preview in the framework's look. It hosts the working
// parts of the toolkit's preview form (made hidden, owned by the application): while shown, the
// printer list and its label sit in the top panel and the option and preview panels in the
// client panel; its own buttons do the hosted buttons' work. The parts go back to the hosted
// form before that form is freed. A caller attaches its charts to Prev()->PreviewPanel.

#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/ChartForms.h"

#include <QPointer>

class TKvxDBDataSource;
class TKvxTouchButton;
class TPanel;

class TFrmChartPrintPreview : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmChartPrintPreview(TComponent *owner);
    ~TFrmChartPrintPreview() override;

    TChartPreview *Prev() const { return FPrev.data(); }

    TPanel *PTitlu = nullptr;
    TKvxTouchButton *BClose = nullptr;
    TKvxTouchButton *BPrint = nullptr;
    TKvxTouchButton *BPrintSetup = nullptr;
    TKvxTouchButton *bRoteste = nullptr;
    TPanel *PAll = nullptr;
    TKvxDBDataSource *DSBaza = nullptr;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void DoClose(TCloseAction &action) override;
    void DoDestroy() override;
    void Resize() override;

private:
    void FitPrinterList();
    QPointer<TChartPreview> FPrev;
};

void ChartPrintPrevInit();
