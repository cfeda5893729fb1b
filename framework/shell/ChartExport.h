#pragma once
// TFrmChartExport: the chart's export form in the framework's look. It hosts the toolkit's
// export form (made hidden, owned by the application): while shown, its page control sits in
// the client panel with button tabs, and the form's own buttons do the hosted buttons' work. The
// page control goes back before the hosted form is freed. A caller attaches its chart through
// Exp()->SetChart.

#include "framework/forms/KvxDBEditForm.h"
#include "platform/toolkit/ChartForms.h"

#include <QPointer>

class TKvxDBDataSource;
class TKvxTouchButton;
class TPanel;

class TFrmChartExport : public TKvxDBEditForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmChartExport(TComponent *owner);
    ~TFrmChartExport() override;

    TChartExportForm *Exp() const { return FExp.data(); }

    TPanel *PTop = nullptr;
    TKvxTouchButton *BClose = nullptr;
    TKvxTouchButton *BPreview = nullptr;
    TKvxTouchButton *BCopy = nullptr;
    TKvxTouchButton *BSave = nullptr;
    TKvxTouchButton *BSend = nullptr;
    TPanel *PAll = nullptr;
    TKvxDBDataSource *DSBaza = nullptr;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void DoClose(TCloseAction &action) override;
    void DoDestroy() override;

private:
    QPointer<TChartExportForm> FExp;
};

void ChartExportInit();
