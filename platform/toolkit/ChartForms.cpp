/*
 * Shows charts as they will lie on a printed page, prints them, and exports a single chart to a
 * file, the clipboard or a mail program. The preview form copies the state of its controls into
 * the preview panel, and the panel uses one placement calculation for both screen and paper, so
 * the two agree. The export form reads format and size from its controls at the moment a button is
 * pressed and hands them to the chart. Both forms use their controls without null checks, so
 * BuildComponents must run before they are shown. The selected printer is shared through Printer()
 * and is set again before printing or setup.
 */
#include "platform/toolkit/ChartForms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/Printers.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/StdLists.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <memory>

namespace {

// An A4 page stands in when no printer tells its own.
constexpr QSizeF FallbackPage(2480, 3508);
// Pixels by which the shadow is shifted right and down; PageRect keeps that much extra room free
// on those sides.
constexpr int PageShadow = 4;
// Both limits are themselves allowed: 16 and 8000 pass, 15 and 8001 are refused by NumberIn.
constexpr int MinPictureSide = 16;
constexpr int MaxPictureSide = 8000;

// The owner and the parent may differ: the forms pass themselves as owner and the panel or group
// the control sits in as parent.
template<class T>
T *Make(TComponent *owner, TWinControl *parent, const char *name)
{
    auto *control = new T(owner);
    control->SetName(QLatin1String(name));
    control->SetParent(parent);
    return control;
}

// Buttons are 90 wide, and the callers step left by 94 (8, 102, 196, 290) to leave a gap of 4.
TButton *MakeButton(TComponent *owner, TWinControl *parent, const char *name,
                    const QString &caption, int left)
{
    auto *button = Make<TButton>(owner, parent, name);
    button->SetCaption(caption);
    button->SetBounds(left, 6, 90, 25);
    return button;
}

// The label is 60 wide and the box starts at 62, so a box placed at left 8 spans 70 to 120. The
// label sits 3 lower to line up with the text in the box.
TEdit *MakeNumberBox(TComponent *owner, TWinControl *parent, const char *name,
                     const QString &caption, int left, int top, int value)
{
    auto *label = new TLabel(owner);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetBounds(left, top + 3, 60, 16);
    auto *edit = Make<TEdit>(owner, parent, name);
    edit->SetBounds(left + 62, top, 50, 22);
    edit->SetText(QString::number(value));
    return edit;
}

// A whole number from the box within the bounds; raises EConvertError naming the text.
int NumberIn(const TEdit *edit, int low, int high)
{
    // Blanks around the number are dropped, so ' 640 ' reads as 640. Empty text, '12.5' or a
    // number too large for an int clears ok and raises just as a value out of bounds does.
    bool ok = false;
    const int value = edit->Text().trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw EConvertError(QStringLiteral("'%1' nu este un numar intre %2 si %3")
                                .arg(edit->Text())
                                .arg(low)
                                .arg(high));
    return value;
}

} // namespace

// --- The preview panel -----------------------------------------------------------------------

TChartPreviewPanel::TChartPreviewPanel(TComponent *owner)
    : TCustomControl(owner)
{
    SetColor(clAppWorkSpace);
    SetWidth(400);
    SetHeight(300);
}

TChartPreviewPanel::~TChartPreviewPanel() = default;

void TChartPreviewPanel::AddChart(TChart *chart)
{
    // A null chart is ignored, so it takes no band on the page. The same chart added twice takes
    // two.
    if (!chart)
        return;
    FCharts.emplace_back(chart);
    Invalidate();
}

void TChartPreviewPanel::ClearCharts()
{
    FCharts.clear();
    Invalidate();
}

int TChartPreviewPanel::ChartCount() const
{
    return static_cast<int>(FCharts.size());
}

// Raises EListError for an index out of range. The answer for a valid index can still be null, and
// Print and Paint skip such an entry.
TChart *TChartPreviewPanel::Charts(int index) const
{
    if (index < 0 || index >= ChartCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FCharts[static_cast<size_t>(index)].data();
}

void TChartPreviewPanel::SetLandscape(bool value)
{
    FLandscape = value;
    Invalidate();
}

void TChartPreviewPanel::SetMarginsPercent(const QMargins &value)
{
    // Opposite margins leave at least a tenth of the page between them.
    auto clamp = [](int v) { return std::clamp(v, 0, 45); };
    // Values out of range are pulled in, not refused: 60 becomes 45 and -5 becomes 0. This keeps
    // the width and height in MarginArea above zero.
    FMargins = QMargins(clamp(value.left()), clamp(value.top()), clamp(value.right()),
                        clamp(value.bottom()));
    Invalidate();
}

void TChartPreviewPanel::SetShowMargins(bool value)
{
    FShowMargins = value;
    Invalidate();
}

void TChartPreviewPanel::SetProportional(bool value)
{
    FProportional = value;
    Invalidate();
}

void TChartPreviewPanel::SetFineDetail(bool value)
{
    FFineDetail = value;
    Invalidate();
}

// The page in printer dots, turned by FLandscape alone. A printer reporting 3508 by 2480 is first
// taken as 2480 by 3508, and turned back only if the preview is landscape.
QSizeF TChartPreviewPanel::PageSize() const
{
    TPrinter *printer = Printer();
    QSizeF page(printer->PageWidth(), printer->PageHeight());
    if (page.isEmpty())
        page = FallbackPage;
    // The printer's current orientation says nothing of the preview's: take the page upright,
    // then turn it as the preview asks.
    if (page.width() > page.height())
        page.transpose();
    if (FLandscape)
        page.transpose();
    return page;
}

// The largest page of the right shape that fits, centred in the room. In a client area of 400 by
// 300 the room is 376 by 276, so a 2480 by 3508 page is bound by its height: scale 0.0787, size
// 195 by 276, placed at 100, 10.
QRect TChartPreviewPanel::PageRect() const
{
    const QSizeF page = PageSize();
    const QRect room = ClientRect().adjusted(10, 10, -10 - PageShadow, -10 - PageShadow);
    // A control too small for its borders gets an empty rectangle, on which Paint stops before
    // dividing by the page's width.
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    const double scale = std::min(room.width() / page.width(), room.height() / page.height());
    const QSize size(qRound(page.width() * scale), qRound(page.height() * scale));
    return QRect(room.left() + (room.width() - size.width()) / 2,
                 room.top() + (room.height() - size.height()) / 2, size.width(), size.height());
}

// Works in whatever unit the page is given in, so preview pixels and printer dots both serve. With
// margins of 10 a page of 200 by 300 gives an area at 20, 30 of 160 by 240.
QRectF TChartPreviewPanel::MarginArea(const QRectF &page) const
{
    return QRectF(page.left() + page.width() * FMargins.left() / 100.0,
                  page.top() + page.height() * FMargins.top() / 100.0,
                  page.width() * (100 - FMargins.left() - FMargins.right()) / 100.0,
                  page.height() * (100 - FMargins.top() - FMargins.bottom()) / 100.0);
}

// Splits the margin area into equal bands, one above the other in the order the charts were added.
// With three charts in an area 240 high each band is 80, and index 1 starts 80 below the top.
QRectF TChartPreviewPanel::ChartRect(int index, const QRectF &page) const
{
    const QRectF area = MarginArea(page);
    // At least one, so an empty panel does not divide by zero.
    const int count = std::max(1, ChartCount());
    QRectF band(area.left(), area.top() + area.height() * index / count, area.width(),
                area.height() / count);
    const TChart *chart =
        index < ChartCount() ? FCharts[static_cast<size_t>(index)].data() : nullptr;
    // A missing chart, or one without a size, has no shape to keep and gets the whole band.
    if (!FProportional || !chart || chart->Width() <= 0 || chart->Height() <= 0)
        return band;
    QSizeF shape(chart->Width(), chart->Height());
    // A chart of 300 by 200 in a band of 160 by 80 becomes 120 by 80. It is then centred across,
    // 20 from the left, and stays at the top of the band.
    shape.scale(band.size(), Qt::KeepAspectRatio);
    return QRectF(band.left() + (band.width() - shape.width()) / 2, band.top(), shape.width(),
                  shape.height());
}

void TChartPreviewPanel::Print(TPrinter &printer)
{
    // Orientation is set before the document begins, and the page is measured after, so PageWidth
    // and PageHeight are read for the page being printed.
    printer.SetLandscape(FLandscape);
    printer.BeginDoc();
    try {
        const QRectF page(0, 0, printer.PageWidth(), printer.PageHeight());
        // Turns printer dots into screen pixels of the same physical length. At 96 and 600 dots
        // per inch it is 0.16, so a target 4000 dots wide is laid out as 640 and its text keeps
        // its usual size on paper.
        const double toScreen = double(Screen->PixelsPerInch()) / printer.PixelsPerInch();
        printer.Canvas()->Paint([&](QPainter &painter) {
            for (int i = 0; i < ChartCount(); ++i) {
                // A chart that is gone leaves its band blank; the others keep their places because
                // ChartCount still counts it.
                if (TChart *chart = Charts(i)) {
                    const QRectF target = ChartRect(i, page);
                    chart->Draw(painter, target, target.size() * toScreen);
                }
            }
        });
    } catch (...) {
        // The document is ended whatever went wrong, so the printer is free for the next one.
        try {
            printer.EndDoc();
        } catch (const std::exception &) {
            // The drawing's error is the one the user needs.
        }
        throw;
    }
    // Outside the try block, so an error raised here goes straight to the caller and does not
    // cause a second EndDoc.
    printer.EndDoc();
}

// Draws from back to front: background, shadow, white page, outline, charts, margin line. Each
// step covers part of the one before, so the order matters.
void TChartPreviewPanel::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ClientRect());
    const QRect page = PageRect();
    if (page.isEmpty())
        return;
    canvas.Brush()->SetColor(clGray);
    canvas.FillRect(page.translated(PageShadow, PageShadow));
    canvas.Brush()->SetColor(clWhite);
    canvas.FillRect(page);
    canvas.Pen()->SetColor(clBlack);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Rectangle(page);
    const QSizeF printed = PageSize();
    // Printed dots per preview pixel, 2480 / 195 or about 12.7 for an A4 page shown 195 wide. The
    // width alone is enough, as PageRect scales both sides alike.
    const double toPrinted = printed.width() / page.width();
    // The printer's resolution is held to at least 1, so one that reports zero does not cause a
    // division by zero.
    const double toScreen =
        double(Screen->PixelsPerInch()) / std::max(1, Printer()->PixelsPerInch());
    canvas.Paint([&](QPainter &painter) {
        for (int i = 0; i < ChartCount(); ++i) {
            TChart *chart = FCharts[static_cast<size_t>(i)].data();
            if (!chart)
                continue;
            const QRectF target = ChartRect(i, QRectF(page));
            // Fine detail lays the chart out as Print would and shrinks it: a target 156 wide on
            // that page, with a 300 dot printer and a 96 dot screen, is laid out about 635 wide.
            // Normal detail lays it out at the preview's own size, so its text stays readable but
            // takes more of the chart.
            chart->Draw(painter, target,
                        FFineDetail ? target.size() * toPrinted * toScreen : target.size());
        }
        // Drawn after the charts so that they cannot cover it, and drawn even when there are none.
        if (FShowMargins) {
            painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(MarginArea(QRectF(page)));
        }
    });
}

// --- The preview form ------------------------------------------------------------------------

TChartPreview::TChartPreview(TComponent *owner)
    : TForm(owner)
{}

void TChartPreview::BuildComponents()
{
    SetName(QStringLiteral("ChartPreview"));
    SetCaption(QStringLiteral("Previzualizare"));
    SetClientWidth(780);
    SetClientHeight(520);

    Panel1 = Make<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(38);
    PrinterLabel = Make<TLabel>(this, Panel1, "PrinterLabel");
    PrinterLabel->SetCaption(QStringLiteral("Imprimanta:"));
    PrinterLabel->SetBounds(8, 12, 70, 16);
    PrinterList = Make<TComboBox>(this, Panel1, "PrinterList");
    PrinterList->SetStyle(csDropDownList);
    PrinterList->SetBounds(80, 8, 220, 22);
    PrinterList->OnChange = [this](QObject *) { PrinterChosen(); };
    BPrint = MakeButton(this, Panel1, "BPrint", QStringLiteral("Printare"), 310);
    BPrint->OnClick = [this](QObject *) { PrintClick(); };
    BSetup = MakeButton(this, Panel1, "BSetup", QStringLiteral("Paginare"), 404);
    BSetup->OnClick = [this](QObject *) { SetupClick(); };

    OptionsPanel = Make<TPanel>(this, this, "OptionsPanel");
    OptionsPanel->SetAlign(alLeft);
    OptionsPanel->SetWidth(180);
    DetailGroup = Make<TRadioGroup>(this, OptionsPanel, "DetailGroup");
    DetailGroup->SetCaption(QStringLiteral("Detaliu"));
    DetailGroup->SetBounds(6, 6, 168, 62);
    DetailGroup->Items()->Add(QStringLiteral("Normal"));
    DetailGroup->Items()->Add(QStringLiteral("Fin"));
    // OptionsChanged takes index 1 as fine detail, so the order of the two items matters.
    DetailGroup->SetItemIndex(1);
    MarginsGroup = Make<TGroupBox>(this, OptionsPanel, "MarginsGroup");
    MarginsGroup->SetCaption(QStringLiteral("Margini (%)"));
    MarginsGroup->SetBounds(6, 72, 168, 124);
    MarginLeft =
        MakeNumberBox(this, MarginsGroup, "MarginLeft", QStringLiteral("Stanga"), 8, 18, 10);
    MarginTop = MakeNumberBox(this, MarginsGroup, "MarginTop", QStringLiteral("Sus"), 8, 44, 10);
    MarginRight =
        MakeNumberBox(this, MarginsGroup, "MarginRight", QStringLiteral("Dreapta"), 8, 70, 10);
    MarginBottom =
        MakeNumberBox(this, MarginsGroup, "MarginBottom", QStringLiteral("Jos"), 8, 96, 10);
    OrientationGroup = Make<TRadioGroup>(this, OptionsPanel, "OrientationGroup");
    OrientationGroup->SetCaption(QStringLiteral("Orientare"));
    OrientationGroup->SetBounds(6, 200, 168, 62);
    OrientationGroup->Items()->Add(QStringLiteral("Portret"));
    OrientationGroup->Items()->Add(QStringLiteral("Peisaj"));
    // Index 1 means landscape in OptionsChanged and SetupClick, so these items must keep their
    // order too.
    OrientationGroup->SetItemIndex(0);
    OptionsGroup = Make<TGroupBox>(this, OptionsPanel, "OptionsGroup");
    OptionsGroup->SetCaption(QStringLiteral("Optiuni"));
    OptionsGroup->SetBounds(6, 266, 168, 44);
    ProportionalBox = Make<TCheckBox>(this, OptionsGroup, "ProportionalBox");
    ProportionalBox->SetCaption(QStringLiteral("Proportional"));
    ProportionalBox->SetBounds(8, 18, 150, 20);
    // The second panel holds the margin box along the option panel's foot.
    Panel2 = Make<TPanel>(this, OptionsPanel, "Panel2");
    Panel2->SetAlign(alBottom);
    Panel2->SetHeight(30);
    Panel2->SetBevelInner(bvLowered);
    MarginBox = Make<TCheckBox>(this, Panel2, "MarginBox");
    MarginBox->SetCaption(QStringLiteral("Arata marginile"));
    MarginBox->SetBounds(8, 5, 150, 20);
    MarginBox->SetChecked(true);

    PreviewPanel = Make<TChartPreviewPanel>(this, this, "PreviewPanel");
    PreviewPanel->SetAlign(alClient);

    // The change handlers are attached last. OptionsChanged reads every option control and writes
    // to PreviewPanel, so filling the boxes above must not reach it while some of them do not
    // exist yet.
    for (TEdit *edit : {MarginLeft, MarginTop, MarginRight, MarginBottom})
        edit->OnChange = [this](QObject *) { OptionsChanged(); };
    DetailGroup->OnClick = [this](QObject *) { OptionsChanged(); };
    OrientationGroup->OnClick = [this](QObject *) { OptionsChanged(); };
    ProportionalBox->OnClick = [this](QObject *) { OptionsChanged(); };
    MarginBox->OnClick = [this](QObject *) { OptionsChanged(); };
}

TChartPreview::~TChartPreview() = default;

// The list and the options are filled before the base class goes on with showing the form.
void TChartPreview::DoShow()
{
    FormShow();
    TForm::DoShow();
}

void TChartPreview::FormShow()
{
    TPrinter *printer = Printer();
    // The form may be shown more than once; without clearing, each printer would be listed again.
    PrinterList->Items()->Clear();
    for (const QString &name : printer->Printers())
        PrinterList->Items()->Add(name);
    const int index = printer->PrinterIndex();
    // Takes the printer's own choice, else the first in the list, else -1 for no selection when
    // there are no printers.
    PrinterList->SetItemIndex(index >= 0 ? index : (PrinterList->Items()->Count() > 0 ? 0 : -1));
    // Carries the controls' starting values into the panel, which has not been given them before
    // the first show.
    OptionsChanged();
}

// The one path from the controls to the panel: whichever control changed, all settings are read
// and passed on again. It writes to none of the controls, so it does not set itself off.
void TChartPreview::OptionsChanged()
{
    // A margin being typed keeps its last whole value until it is one again.
    QMargins margins = PreviewPanel->MarginsPercent();
    auto read = [](const TEdit *edit, int fallback) {
        bool ok = false;
        const int value = edit->Text().trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    // With 10 in force, an emptied box or '1x' keeps 10. A text of '60' is a whole number and
    // passes here, and the panel then limits it to 45.
    margins = QMargins(read(MarginLeft, margins.left()), read(MarginTop, margins.top()),
                       read(MarginRight, margins.right()), read(MarginBottom, margins.bottom()));
    PreviewPanel->SetMarginsPercent(margins);
    PreviewPanel->SetFineDetail(DetailGroup->ItemIndex() == 1);
    PreviewPanel->SetLandscape(OrientationGroup->ItemIndex() == 1);
    PreviewPanel->SetProportional(ProportionalBox->Checked());
    PreviewPanel->SetShowMargins(MarginBox->Checked());
}

void TChartPreview::PrinterChosen()
{
    const int index = PrinterList->ItemIndex();
    // The list was filled when the form was shown, so the index is checked against the printers
    // there are now. With nothing selected the current printer stays.
    if (index >= 0 && index < Printer()->Printers().size())
        Printer()->SetPrinterIndex(index);
    // Another printer may have another page size or resolution, and the panel asks for both each
    // time it paints.
    PreviewPanel->Invalidate();
}

void TChartPreview::PrintClick()
{
    // FormShow can display the first printer while the printer's own index is still negative.
    // Applying the list here makes the printer shown the one used.
    PrinterChosen();
    PreviewPanel->Print(*Printer());
}

void TChartPreview::SetupClick()
{
    PrinterChosen();
    TPrintRequest request;
    request.Setup = true;
    // When the dialog is cancelled the orientation stays as it was, though the printer chosen in
    // the list has already been applied.
    if (Printer()->ExecuteDialog(request)) {
        // The dialog may have turned the page, so its orientation is copied into the group first
        // and reaches the panel through OptionsChanged.
        OrientationGroup->SetItemIndex(Printer()->Landscape() ? 1 : 0);
        OptionsChanged();
    }
}

// --- The export form -------------------------------------------------------------------------

QString TChartExportForm::MailProgram = QStringLiteral("xdg-email");

TChartExportForm::TChartExportForm(TComponent *owner)
    : TForm(owner)
{}

void TChartExportForm::BuildComponents()
{
    SetName(QStringLiteral("ChartExportForm"));
    SetCaption(QStringLiteral("Export"));
    SetClientWidth(520);
    SetClientHeight(320);

    PButtons = Make<TPanel>(this, this, "PButtons");
    PButtons->SetAlign(alBottom);
    PButtons->SetHeight(38);
    BCopy = MakeButton(this, PButtons, "BCopy", QStringLiteral("Copiere"), 8);
    BCopy->OnClick = [this](QObject *) { CopyClick(); };
    BSave = MakeButton(this, PButtons, "BSave", QStringLiteral("Salvare"), 102);
    BSave->OnClick = [this](QObject *) { SaveClick(); };
    BSend = MakeButton(this, PButtons, "BSend", QStringLiteral("eMail"), 196);
    BSend->OnClick = [this](QObject *) { SendClick(); };
    BPreview = MakeButton(this, PButtons, "BPreview", QStringLiteral("Vizualizare"), 290);
    BPreview->OnClick = [this](QObject *) { PreviewClick(); };

    PageControl = Make<TPageControl>(this, this, "PageControl");
    PageControl->SetAlign(alClient);
    // The tab sheets are tied to their control by SetPageControl in place of a parent, so Make
    // does not fit them.
    TabOptions = new TTabSheet(this);
    TabOptions->SetName(QStringLiteral("TabOptions"));
    TabOptions->SetCaption(QStringLiteral("Format"));
    TabOptions->SetPageControl(PageControl);
    TabData = new TTabSheet(this);
    TabData->SetName(QStringLiteral("TabData"));
    TabData->SetCaption(QStringLiteral("Date"));
    TabData->SetPageControl(PageControl);

    PFormats = Make<TPanel>(this, TabOptions, "PFormats");
    PFormats->SetAlign(alLeft);
    PFormats->SetWidth(160);
    // The items below stand in the order of TChartFileFormat, because Format turns the selected
    // index straight into that type. A new format must take the same place in both.
    FormatList = Make<TListBox>(this, PFormats, "FormatList");
    FormatList->SetAlign(alClient);
    for (const char *format : {"PNG", "JPEG", "PDF", "SVG"})
        FormatList->Items()->Add(QLatin1String(format));
    FormatList->SetItemIndex(0);
    PSize = Make<TPanel>(this, TabOptions, "PSize");
    PSize->SetAlign(alClient);
    // The zeros are placeholders that NumberIn would refuse; FormShow replaces them with the
    // chart's size.
    EWidth = MakeNumberBox(this, PSize, "EWidth", QStringLiteral("Latime"), 12, 12, 0);
    EHeight = MakeNumberBox(this, PSize, "EHeight", QStringLiteral("Inaltime"), 12, 40, 0);

    PData = Make<TPanel>(this, TabData, "PData");
    PData->SetAlign(alTop);
    PData->SetHeight(32);
    CopyDataBox = Make<TCheckBox>(this, PData, "CopyDataBox");
    CopyDataBox->SetCaption(QStringLiteral("Copiere valori ca text"));
    CopyDataBox->SetBounds(8, 6, 240, 20);
    PDataView = Make<TPanel>(this, TabData, "PDataView");
    PDataView->SetAlign(alClient);
    DataMemo = Make<TMemo>(this, PDataView, "DataMemo");
    DataMemo->SetAlign(alClient);
    // For viewing only: CopyClick takes the values from the chart, not from this memo.
    DataMemo->SetReadOnly(true);
    DataMemo->SetScrollBars(ssBoth);
}

TChartExportForm::~TChartExportForm() = default;

// Size and values are filled in by FormShow, so a chart set while the form is open is the one
// exported, but the boxes keep the former numbers until the next show.
void TChartExportForm::SetChart(TChart *chart)
{
    FChart = chart;
}

// Used by the button handlers and ExportTo, so a missing chart ends in a message to the user and
// not in a null pointer.
TChart *TChartExportForm::RequireChart() const
{
    if (!FChart)
        throw Exception(QStringLiteral("Nu este niciun grafic de exportat."));
    return FChart.data();
}

TChartFileFormat TChartExportForm::Format() const
{
    const int index = FormatList->ItemIndex();
    // Index 2 gives cfPDF. No selection is -1 and falls back to PNG, as does an index past the
    // last format.
    return index >= cfPNG && index <= cfSVG ? static_cast<TChartFileFormat>(index) : cfPNG;
}

// Raises EConvertError if either box holds no whole number from 16 to 8000, so callers get a
// usable size or none.
QSize TChartExportForm::PictureSize() const
{
    return QSize(NumberIn(EWidth, MinPictureSide, MaxPictureSide),
                 NumberIn(EHeight, MinPictureSide, MaxPictureSide));
}

void TChartExportForm::DoShow()
{
    FormShow();
    TForm::DoShow();
}

void TChartExportForm::FormShow()
{
    if (FormatList->ItemIndex() < 0)
        FormatList->SetItemIndex(0);
    // Each show puts the chart's own size back in place of what was typed last time. A chart 10
    // wide is offered as 16, the least PictureSize accepts. Without a chart the boxes keep their
    // text.
    if (FChart) {
        EWidth->SetText(QString::number(std::max(MinPictureSide, FChart->Width())));
        EHeight->SetText(QString::number(std::max(MinPictureSide, FChart->Height())));
        DataMemo->SetText(FChart->DataText());
    }
}

void TChartExportForm::DoClose(TCloseAction &action)
{
    // The base class handles the closing first; the reset of the tab follows whatever action it
    // settles on.
    TForm::DoClose(action);
    FormClose();
}

void TChartExportForm::FormClose()
{
    // The form opens on the format tab the next time it is shown.
    PageControl->SetActivePageIndex(0);
}

void TChartExportForm::ExportTo(const QString &fileName) const
{
    // Chart, format and size are all worked out before SaveToFile starts, so a wrong size raises
    // before the target file is touched.
    RequireChart()->SaveToFile(fileName, Format(), PictureSize());
}

void TChartExportForm::CopyClick()
{
    TChart *chart = RequireChart();
    // The size boxes are read only for a picture, so a wrong number there does not stop the values
    // from being copied as text.
    if (CopyDataBox->Checked())
        Clipboard()->SetAsText(chart->DataText());
    else
        Clipboard()->SetAsImage(chart->ToImage(PictureSize()));
}

void TChartExportForm::SaveClick()
{
    TChart *chart = RequireChart();
    const TChartFileFormat format = Format();
    TSaveDialog dialog(nullptr);
    dialog.SetTitle(QStringLiteral("Export"));
    // Relies on the list order again: for cfPDF this makes 'PDF|*.pdf'.
    dialog.SetFilter(FormatList->Items()->Strings(format) + QStringLiteral("|*.") +
                     TChart::Extension(format));
    dialog.SetDefaultExt(TChart::Extension(format));
    // Suggests the chart's title as the name, or 'Grafic' when it has none. A cancelled dialog
    // writes nothing.
    dialog.SetFileName((chart->Title().isEmpty() ? QStringLiteral("Grafic") : chart->Title()) +
                       u'.' + TChart::Extension(format));
    if (dialog.Execute())
        ExportTo(dialog.FileName());
}

void TChartExportForm::SendClick()
{
    const TChart *chart = RequireChart();
    const QString name = chart->Title().isEmpty() ? QStringLiteral("Grafic") : chart->Title();
    // The title is the user's: only letters, digits and blanks make the file's name.
    QString safe;
    // A title such as 'Plan 2/3' becomes 'Plan 2_3'. Replacing slashes and dots keeps the title
    // from naming another folder.
    for (const QChar c : name)
        safe += c.isLetterOrNumber() || c == u' ' ? c : u'_';
    const QString fileName =
        QDir(TempFolder()).filePath(safe.trimmed() + u'.' + TChart::Extension(Format()));
    // The file must be complete before the program starts. That program runs on by itself and is
    // not waited for, so the file is left in place for it; sending again with the same title and
    // format replaces it.
    ExportTo(fileName);
    // The file goes to the program as an argument, never through a shell.
    if (!QProcess::startDetached(MailProgram, {QStringLiteral("--attach"), fileName}))
        throw Exception(
            QStringLiteral("Programul de e-mail (%1) nu a putut fi pornit.").arg(MailProgram));
}

void TChartExportForm::PreviewClick()
{
    // Made before the form, so a missing chart or a wrong size raises without a window appearing.
    const QImage picture = RequireChart()->ToImage(PictureSize());
    const std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    form->SetCaption(QStringLiteral("Vizualizare"));
    form->SetPosition(poScreenCenter);
    // Keeps the window within the screen: on one 1920 wide the client area is at most 1880, while
    // a smaller picture gets a window of its own size.
    form->SetClientWidth(std::min(picture.width(), Screen->Width() - 40));
    form->SetClientHeight(std::min(picture.height(), Screen->Height() - 80));
    auto *image = new TImage(form.get());
    image->SetName(QStringLiteral("Picture"));
    image->SetParent(form.get());
    image->SetAlign(alClient);
    TBitmap bitmap;
    bitmap.AssignImage(picture);
    image->Picture()->SetGraphic(&bitmap);
    // Returns only when the window is closed, so the form and the bitmap above live as long as it
    // is shown, and the form is freed on leaving.
    form->ShowModal();
}
