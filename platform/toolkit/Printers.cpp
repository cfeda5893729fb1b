#include "platform/toolkit/Printers.h"

#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

struct TPrinter::TState
{
    QPrinter Device{QPrinter::HighResolution};
    QPainter Painter;
    TCanvas Canvas;
    int Index = -1;
};

TPrinter::TPrinter()
    : F(std::make_unique<TState>())
{}

TPrinter::~TPrinter()
{
    // A document left open is dropped, not sent: ending it could still fail, and nothing may
    // be reported from here.
    if (F->Painter.isActive()) {
        F->Canvas.Detach();
        F->Device.abort();
        F->Painter.end();
    }
}

TCanvas *TPrinter::Canvas() const
{
    return &F->Canvas;
}

void TPrinter::BeginDoc()
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    if (!F->Painter.begin(&F->Device)) {
        const QString target = OutputFile().isEmpty() ? F->Device.printerName() : OutputFile();
        throw EPrinter(QStringLiteral("The printer \"%1\" cannot start the document").arg(target));
    }
    F->Canvas.Attach(&F->Painter, QRect(0, 0, PageWidth(), PageHeight()));
}

void TPrinter::EndDoc()
{
    if (!Printing())
        throw EPrinter(QStringLiteral("Printer is not printing"));
    F->Canvas.Detach();
    if (!F->Painter.end())
        throw EPrinter(QStringLiteral("The printer did not accept the document"));
}

void TPrinter::NewPage()
{
    if (!Printing())
        throw EPrinter(QStringLiteral("Printer is not printing"));
    if (!F->Device.newPage())
        throw EPrinter(QStringLiteral("The printer cannot start a new page"));
}

bool TPrinter::Printing() const
{
    return F->Painter.isActive();
}

int TPrinter::PageWidth() const
{
    return F->Device.width();
}

int TPrinter::PageHeight() const
{
    return F->Device.height();
}

int TPrinter::PixelsPerInch() const
{
    return F->Device.resolution();
}

bool TPrinter::Landscape() const
{
    return F->Device.pageLayout().orientation() == QPageLayout::Landscape;
}

void TPrinter::SetLandscape(bool value)
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    F->Device.setPageOrientation(value ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QString TPrinter::Title() const
{
    return F->Device.docName();
}

void TPrinter::SetTitle(const QString &value)
{
    F->Device.setDocName(value);
}

QStringList TPrinter::Printers() const
{
    return QPrinterInfo::availablePrinterNames();
}

int TPrinter::PrinterIndex() const
{
    return F->Index;
}

void TPrinter::SetPrinterIndex(int index)
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    const QStringList names = Printers();
    if (index < -1 || index >= names.size())
        throw EPrinter(QStringLiteral("Printer selected is not valid"));
    F->Index = index;
    F->Device.setPrinterName(index < 0 ? QPrinterInfo::defaultPrinterName() : names[index]);
}

QString TPrinter::OutputFile() const
{
    return F->Device.outputFormat() == QPrinter::PdfFormat ? F->Device.outputFileName() : QString();
}

void TPrinter::SetOutputFile(const QString &fileName)
{
    if (Printing())
        throw EPrinter(QStringLiteral("Printing in progress"));
    // An empty name returns the printer to its native output, where the system has one.
    F->Device.setOutputFileName(fileName);
    if (!fileName.isEmpty())
        F->Device.setOutputFormat(QPrinter::PdfFormat);
}

bool TPrinter::ExecuteDialog(TPrintRequest &request)
{
    if (request.Setup) {
        QPageSetupDialog dialog(&F->Device, DialogOwnerWindow());
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&F->Device, DialogOwnerWindow());
    if (request.MaxPage > 0) {
        dialog.setMinMax(request.MinPage, request.MaxPage);
        if (request.FromPage > 0)
            dialog.setFromTo(request.FromPage, request.ToPage);
    }
    F->Device.setCopyCount(std::max(request.Copies, 1));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList names = Printers();
    F->Index = static_cast<int>(names.indexOf(F->Device.printerName()));
    request.PrinterName = F->Device.printerName();
    request.Copies = F->Device.copyCount();
    request.FromPage = dialog.fromPage();
    request.ToPage = dialog.toPage();
    return true;
}

TPrinter *Printer()
{
    static const std::unique_ptr<TPrinter> printer = std::make_unique<TPrinter>();
    return printer.get();
}
