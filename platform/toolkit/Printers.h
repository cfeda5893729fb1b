#pragma once
// TPrinter: the printer the program prints on. A document runs from BeginDoc to EndDoc; between
// them Canvas() draws on the current page in the printer's device pixels, (0, 0) being the top
// left of the printable area, PageWidth x PageHeight its size, and NewPage starts the next page.
// SetOutputFile sends documents to a PDF file instead of a printer.
//
// The printer stands on the platform's print support, which only this unit and the print
// dialogs see; the rest of the program reaches it through Printer().

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>
#include <memory>

class TCanvas;
struct TPrintRequest;

class EPrinter : public Exception
{
public:
    using Exception::Exception;
};

class TPrinter
{
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

    // The canvas of the page being printed; it draws nothing outside a document.
    TCanvas *Canvas() const;
    // Starts a document; raises EPrinter while one is printing or when the printer (or the
    // output file) cannot be opened.
    void BeginDoc();
    // Ends the document and sends it; raises EPrinter outside a document or when the printer
    // refused it (the printer is then free for the next document all the same).
    void EndDoc();
    // Ends the current page and starts the next; raises EPrinter outside a document.
    void NewPage();
    bool Printing() const;
    // The printable area of a page, in device pixels.
    int PageWidth() const;
    int PageHeight() const;
    // Device pixels per inch.
    int PixelsPerInch() const;
    // Pages upright or on their side; the page size follows. Raises EPrinter while printing.
    bool Landscape() const;
    void SetLandscape(bool value);
    // The document's name in the print queue.
    QString Title() const;
    void SetTitle(const QString &value);

    // The printers the system offers, and the one printed on (-1: the default printer, or
    // none).
    QStringList Printers() const;
    int PrinterIndex() const;
    // Raises EPrinter for an index outside Printers() (other than -1) and while printing.
    void SetPrinterIndex(int index);
    // Sends later documents to this PDF file; an empty name returns to the printer. Raises
    // EPrinter while printing.
    QString OutputFile() const;
    void SetOutputFile(const QString &fileName);

    // The platform's print dialog (or, for a setup request, its page setup dialog) on this
    // printer; true on OK, with the copies and page range written into the request.
    bool ExecuteDialog(TPrintRequest &request);

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// The program's printer, made on first use.
TPrinter *Printer();
