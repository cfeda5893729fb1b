#pragma once
// The chart's print preview and export forms. A program may show them as they are, or host
// their working parts in forms of its own look: the parts are public, and each button's work is
// its OnClick, which a host's own buttons can take over.
//
// TChartPreview: the printer list and its label, the option panel (detail, margins,
// orientation, options, and the margin box on a second panel at its foot, all acting on the
// preview at once) and the preview panel, which draws its list of charts as they will come out
// of the printer.
// TChartExportForm: a page control with the format and size options and the data options, and
// the copy, save, send and preview buttons.

#include "platform/toolkit/Chart.h"
#include "platform/toolkit/Forms.h"

#include <QMargins>
#include <QPointer>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPageControl;
class TPanel;
class TPrinter;
class TRadioGroup;
class TTabSheet;

class TChartPreviewPanel : public TCustomControl
{
    Q_OBJECT
public:
    explicit TChartPreviewPanel(TComponent *owner);
    ~TChartPreviewPanel() override;

    // The charts printed, one under the other; they stay their owner's.
    void AddChart(TChart *chart);
    void ClearCharts();
    int ChartCount() const;
    TChart *Charts(int index) const;

    bool Landscape() const { return FLandscape; }
    void SetLandscape(bool value);
    // In percent of the page's width (left, right) and height (top, bottom).
    QMargins MarginsPercent() const { return FMargins; }
    void SetMarginsPercent(const QMargins &value);
    bool ShowMargins() const { return FShowMargins; }
    void SetShowMargins(bool value);
    // Each chart keeps the shape it has on the screen instead of filling its band of the page.
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    // Fine detail lays each chart out as the printer will and scales it down, so the preview
    // shows the printed proportions of text and lines; normal detail lays it out at the
    // preview's size.
    bool FineDetail() const { return FFineDetail; }
    void SetFineDetail(bool value);

    // The page as drawn on the panel.
    QRect PageRect() const;
    // The part of a page of the rectangle inside the margins.
    QRectF MarginArea(const QRectF &page) const;
    // Where chart index goes on a page of the rectangle.
    QRectF ChartRect(int index, const QRectF &page) const;
    // Prints the charts on one page of the printer; a document begun is ended also when
    // drawing fails, and the error is raised after.
    void Print(TPrinter &printer);

protected:
    void Paint() override;

private:
    QSizeF PageSize() const;
    std::vector<QPointer<TChart>> FCharts;
    bool FLandscape = false;
    QMargins FMargins{10, 10, 10, 10};
    bool FShowMargins = true;
    bool FProportional = false;
    bool FFineDetail = true;
};

class TChartPreview : public TForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TChartPreview(TComponent *owner);
    ~TChartPreview() override;

    TPanel *Panel1 = nullptr;
    TLabel *PrinterLabel = nullptr;
    TComboBox *PrinterList = nullptr;
    TButton *BPrint = nullptr;
    TButton *BSetup = nullptr;
    TPanel *OptionsPanel = nullptr;
    TRadioGroup *DetailGroup = nullptr;
    TGroupBox *MarginsGroup = nullptr;
    TEdit *MarginLeft = nullptr;
    TEdit *MarginTop = nullptr;
    TEdit *MarginRight = nullptr;
    TEdit *MarginBottom = nullptr;
    TRadioGroup *OrientationGroup = nullptr;
    TGroupBox *OptionsGroup = nullptr;
    TCheckBox *ProportionalBox = nullptr;
    TCheckBox *MarginBox = nullptr;
    TPanel *Panel2 = nullptr;
    TChartPreviewPanel *PreviewPanel = nullptr;

    // The show handler: fills the printer list and selects the printer printed on.
    void FormShow();
    // The print button's work: the chosen printer, the preview's orientation, the charts.
    void PrintClick();
    // The printer-setup button's work: the platform's page set-up for the chosen printer.
    void SetupClick();

protected:
    void BuildComponents() override;
    void DoShow() override;

private:
    void OptionsChanged();
    void PrinterChosen();
};

class TChartExportForm : public TForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TChartExportForm(TComponent *owner);
    ~TChartExportForm() override;

    // The program the send button hands the saved file to, as "--attach <file>"; tests put a
    // recorder in its place.
    static QString MailProgram;

    TPageControl *PageControl = nullptr;
    TTabSheet *TabOptions = nullptr;
    TTabSheet *TabData = nullptr;
    TPanel *PFormats = nullptr;
    TListBox *FormatList = nullptr;
    TPanel *PSize = nullptr;
    TEdit *EWidth = nullptr;
    TEdit *EHeight = nullptr;
    TPanel *PData = nullptr;
    TCheckBox *CopyDataBox = nullptr;
    TPanel *PDataView = nullptr;
    TMemo *DataMemo = nullptr;
    TPanel *PButtons = nullptr;
    TButton *BCopy = nullptr;
    TButton *BSave = nullptr;
    TButton *BSend = nullptr;
    TButton *BPreview = nullptr;

    // The chart exported; it stays its owner's.
    TChart *Chart() const { return FChart.data(); }
    void SetChart(TChart *chart);

    TChartFileFormat Format() const;
    // The picture's size from the size boxes; raises EConvertError for a size that is not a
    // whole number from 16 to 8000.
    QSize PictureSize() const;

    // The show handler: the chart's size and values, a format chosen.
    void FormShow();
    // The close handler: the next show starts on the first page.
    void FormClose();
    // Copies the picture to the clipboard, or the values as text when the data option is on.
    void CopyClick();
    // Asks for a file name and writes the chart there in the chosen format.
    void SaveClick();
    // Writes the chart to a file in the temporary folder and hands it to the mail program.
    void SendClick();
    // Shows the picture as it will be written.
    void PreviewClick();
    // Writes the chart in the chosen format and size; the save and the send end here.
    void ExportTo(const QString &fileName) const;

protected:
    void BuildComponents() override;
    void DoShow() override;
    void DoClose(TCloseAction &action) override;

private:
    TChart *RequireChart() const;
    QPointer<TChart> FChart;
};
