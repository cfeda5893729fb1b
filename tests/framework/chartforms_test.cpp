// The chart, its print preview and export forms, and the framework's forms that host them:
// every export format read back (pixels, rendered PDF, SVG text), printing through the hosting
// form, the copy, the send to the mail program, and the hosted parts given back before their
// form is freed.

#include "framework/shell/ChartExport.h"
#include "framework/shell/ChartPrintPrev.h"

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Chart.h"
#include "platform/toolkit/ChartForms.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ComCtrls.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/Printers.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/StdEdits.h"
#include "platform/toolkit/StdLists.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ChartFormsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Screen->SetMetrics(TScreenMetrics{});
        MLCtrl32Init();
        KvxDBCtrl32Global::g_Interactive = true;
        Chart = std::make_unique<TChart>(nullptr);
        Chart->SetTitle(QStringLiteral("Vanzari lunare"));
        Chart->SetBounds(0, 0, 400, 300);
        Chart->AddLineSeries(QStringLiteral("Vanzari"), {{0, 0}, {1, 5}, {2, 3}}, clRed);
    }
    void TearDown() override
    {
        Chart.reset();
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        Screen->SetMetrics(std::nullopt);
    }

    QString Path(const QString &name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;
    std::unique_ptr<TChart> Chart;
};

// The step before destruction, then the memory: the way the application ends its forms.
template<class T>
void TearDownAndFree(T *form)
{
    form->Perform(CM_TEARDOWN);
    delete form;
}

} // namespace

TEST_F(ChartFormsTest, EachExportFormatHoldsTheChart)
{
    const QSize size(400, 300);
    for (const TChartFileFormat format : {cfPNG, cfJPEG, cfPDF, cfSVG}) {
        const QString file = Path(QStringLiteral("chart.") + TChart::Extension(format));
        Chart->SaveToFile(file, format, size);
        ASSERT_TRUE(QFile::exists(file)) << TChart::Extension(format).toStdString();
        if (format == cfSVG) {
            QFile svg(file);
            ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(svg.readAll());
            EXPECT_TRUE(text.contains(QStringLiteral("<svg"))) << text.left(200).toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Vanzari lunare")));
            EXPECT_TRUE(text.contains(QStringLiteral("#ff0000"))) << "the series' line";
            continue;
        }
        const QImage picture = format == cfPDF ? RenderedPdfPage(file, 72) : QImage(file);
        EXPECT_EQ(picture.size(), size) << TChart::Extension(format).toStdString();
        if (format == cfJPEG)
            continue; // the line's red is smeared by the compression
        const QRect red = RedArea(picture);
        // The series rises from the plot's bottom left to its top at the middle point.
        EXPECT_GT(red.width(), size.width() / 2) << TChart::Extension(format).toStdString();
        EXPECT_GT(red.height(), size.height() / 3) << TChart::Extension(format).toStdString();
    }
    EXPECT_EQ(Chart->DataText(),
              QStringLiteral("Vanzari\t0\t0\r\nVanzari\t1\t5\r\nVanzari\t2\t3\r\n"));
}

TEST_F(ChartFormsTest, ThePrintPreviewHostsThePartsPrintsAndGivesThemBack)
{
    TFrmChartPrintPreview *form = TForm::Create<TFrmChartPrintPreview>(Application);
    const QPointer<TFrmChartPrintPreview> guard(form);
    const auto cleanup = qScopeGuard([&] {
        Printer()->SetOutputFile(QString());
        if (guard)
            TearDownAndFree(guard.data());
    });
    const QPointer<TChartPreview> prev = form->Prev();
    ASSERT_TRUE(prev);
    EXPECT_EQ(prev->Owner(), Application);
    EXPECT_FALSE(prev->Visible());
    EXPECT_EQ(form->Caption(), QStringLiteral("Print preview"));
    EXPECT_EQ(form->BPrint->Caption(), QStringLiteral("Printare"));
    EXPECT_FALSE(form->bRoteste->Visible());

    form->Show();
    EXPECT_EQ(prev->PrinterList->Parent(), form->PTitlu);
    EXPECT_EQ(prev->PrinterLabel->Parent(), form->PTitlu);
    EXPECT_LT(prev->PrinterLabel->Left(), prev->PrinterList->Left());
    EXPECT_EQ(prev->OptionsPanel->Parent(), form->PAll);
    EXPECT_EQ(prev->PreviewPanel->Parent(), form->PAll);
    EXPECT_EQ(prev->PrinterList->Width(), form->PTitlu->Width() / 3);
    form->SetWidth(form->Width() + 300);
    EXPECT_EQ(prev->PrinterList->Width(), form->PTitlu->Width() / 3) << "after a resize";

    // The form's print button prints the attached chart inside the margins on one page.
    prev->PreviewPanel->AddChart(Chart.get());
    const QString pdf = Path(QStringLiteral("preview.pdf"));
    Printer()->SetOutputFile(pdf);
    form->BPrint->Click();
    EXPECT_FALSE(Printer()->Printing());
    const QImage page = RenderedPdfPage(pdf, 36);
    ASSERT_FALSE(page.isNull());
    const QRect red = RedArea(page);
    ASSERT_FALSE(red.isEmpty()) << "the series was printed";
    EXPECT_GE(red.left(), page.width() / 10);
    EXPECT_LE(red.right(), page.width() * 9 / 10);
    EXPECT_GE(red.top(), page.height() / 10);

    // The margin boxes act on the preview at once.
    prev->MarginLeft->SetText(QStringLiteral("25"));
    EXPECT_EQ(prev->PreviewPanel->MarginsPercent().left(), 25);
    prev->OrientationGroup->Buttons(1)->Click();
    EXPECT_TRUE(prev->PreviewPanel->Landscape());
    const QRect sheet = prev->PreviewPanel->PageRect();
    EXPECT_GT(sheet.width(), sheet.height());

    // Closing empties the list of charts; the chart stays its owner's.
    form->Close();
    EXPECT_EQ(prev->PreviewPanel->ChartCount(), 0);
    EXPECT_EQ(Chart->SeriesCount(), 1);

    // The step before destruction gives the parts back and frees the hosted form with them,
    // while this form still stands.
    const QPointer<TComboBox> list = prev->PrinterList;
    form->Perform(CM_TEARDOWN);
    EXPECT_TRUE(prev.isNull());
    EXPECT_TRUE(list.isNull()) << "the list went with its own form, not this one";
    EXPECT_TRUE(guard);
    delete form;
}

TEST_F(ChartFormsTest, TheExportFormSavesCopiesSendsAndGivesItsPagesBack)
{
    auto provider = std::make_unique<ScriptedFileDialogs>();
    ScriptedFileDialogs *dialogs = provider.get();
    SetDialogProvider(std::move(provider));
    const QString mailProgram = TChartExportForm::MailProgram;
    TFrmChartExport *form = TForm::Create<TFrmChartExport>(Application);
    const QPointer<TFrmChartExport> guard(form);
    const auto cleanup = qScopeGuard([&] {
        SetDialogProvider(nullptr);
        TChartExportForm::MailProgram = mailProgram;
        qunsetenv("KX_ARG_RECORD");
        if (guard)
            TearDownAndFree(guard.data());
    });
    const QPointer<TChartExportForm> exp = form->Exp();
    ASSERT_TRUE(exp);
    exp->SetChart(Chart.get());

    form->Show();
    EXPECT_EQ(exp->PageControl->Parent(), form->PAll);
    EXPECT_EQ(exp->PageControl->Style(), tsButtons);
    EXPECT_EQ(exp->PageControl->TabWidth(), 150);
    EXPECT_EQ(exp->PictureSize(), QSize(400, 300));

    // Save: the dialog's name gets the chosen format.
    exp->FormatList->SetItemIndex(cfSVG);
    const QString svg = Path(QStringLiteral("saved.svg"));
    dialogs->Answers.push_back(svg);
    form->BSave->Click();
    ASSERT_EQ(dialogs->Requests.size(), 1);
    EXPECT_EQ(dialogs->Requests[0].DefaultExt, QStringLiteral("svg"));
    EXPECT_TRUE(QFile::exists(svg));
    dialogs->Answers.push_back(std::nullopt);
    form->BSave->Click();
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 1) << "a cancel writes nothing";

    // Copy: the picture at the chosen size, or the values as text.
    exp->FormatList->SetItemIndex(cfPNG);
    exp->EWidth->SetText(QStringLiteral("200"));
    form->BCopy->Click();
    ASSERT_TRUE(Clipboard()->HasImage());
    EXPECT_EQ(Clipboard()->AsImage().size(), QSize(200, 300));
    exp->CopyDataBox->SetChecked(true);
    form->BCopy->Click();
    EXPECT_TRUE(Clipboard()->AsText().startsWith(QStringLiteral("Vanzari\t0\t0")));
    exp->EWidth->SetText(QStringLiteral("10"));
    EXPECT_THROW(exp->PictureSize(), EConvertError);
    exp->EWidth->SetText(QStringLiteral("abc"));
    EXPECT_THROW(exp->PictureSize(), EConvertError);
    exp->EWidth->SetText(QStringLiteral("400"));

    // Send: the mail program gets the written file as an attachment, as an argument.
    const QString record = Path(QStringLiteral("mail.txt"));
    qputenv("KX_ARG_RECORD", record.toLocal8Bit());
    TChartExportForm::MailProgram = qEnvironmentVariable("KX_BIN_DIR") + "/kx_arg_recorder";
    form->BSend->Click();
    for (QDeadlineTimer wait(30000); !QFile::exists(record) && !wait.hasExpired();)
        QThread::msleep(20);
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "the mail program did not start";
    const QStringList args = QString::fromLocal8Bit(recorded.readAll()).split(u'\n');
    ASSERT_GE(args.size(), 3);
    EXPECT_EQ(args[1], QStringLiteral("--attach"));
    EXPECT_TRUE(args[2].endsWith(QStringLiteral("Vanzari lunare.png"))) << args[2].toStdString();
    EXPECT_FALSE(QImage(args[2]).isNull());

    // Closing starts the next show on the first page; the teardown frees the hosted form.
    exp->PageControl->SetActivePageIndex(1);
    form->Close();
    EXPECT_EQ(exp->PageControl->ActivePageIndex(), 0);
    form->Perform(CM_TEARDOWN);
    EXPECT_TRUE(exp.isNull());
    delete form;
}
