// The picture viewer: fitting large JPEG pictures to the screen, browsing a list, Ctrl+wheel
// zoom, pictures that are missing, damaged or no pictures at all, and printing (to PDF, drawn
// back to pixels).

#include "framework/shell/PozaFrm.h"

#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxMiscCtrl.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageForm.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/JPEGImage.h"
#include "platform/toolkit/Printers.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/GifPicture.h"
#include "tests/support/PdfPages.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

class PozaFrmTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Screen->SetMetrics(TScreenMetrics{});
        MLCtrl32Init();
        KvxDBCtrl32Global::g_Interactive = true;
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        Screen->SetMetrics(std::nullopt);
    }

    // A picture of width x height in format, written under name.
    QString Picture(const char *name, int width, int height, const char *format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = Dir.filePath(QLatin1String(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    QString Bytes(const char *name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The viewer's next window runs answer; the viewer is closed afterwards.
    void WhileOpen(std::function<void(TFrmPoza &)> answer)
    {
        Runner->Answer([answer = std::move(answer)](TCustomForm &form) {
            answer(dynamic_cast<TFrmPoza &>(form));
            form.SetModalResult(mrOk);
        });
    }
    // Answers the next framework box, keeping its text.
    void ExpectBox()
    {
        Runner->Answer([this](TCustomForm &box) {
            Boxes << dynamic_cast<TMessageForm &>(box).CurrentMess;
            box.SetModalResult(mrOk);
        });
    }

    QTemporaryDir Dir;
    TScriptedModalRunner *Runner = nullptr;
    QStringList Boxes;
};

// A JPEG picture whose header claims width x height over the data of a small one.
QByteArray JPEGClaiming(int width, int height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const int frame = data.indexOf("\xFF\xC0");
    if (frame < 0)
        return {};
    data[frame + 5] = char(height >> 8);
    data[frame + 6] = char(height & 0xFF);
    data[frame + 7] = char(width >> 8);
    data[frame + 8] = char(width & 0xFF);
    return data;
}

// An SVG drawing that declares width x height: red on the left half, blue on the right.
QByteArray SVGDeclaring(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%3\" height=\"%2\" fill=\"red\"/>"
                          "<rect x=\"%3\" width=\"%3\" height=\"%2\" fill=\"blue\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(width / 2)
        .toUtf8();
}

// A GIF picture whose logical screen is width x height over a frame of a single pixel.
QByteArray GIFScreen(int width, int height)
{
    return GifPicture(QSize(width, height), QRect(0, 0, 1, 1), [](int, int) { return true; });
}

// A photograph-sized colour JPEG written a row at a time, so that the test never holds the
// whole picture: red on the left half, blue on the right.
void WriteLargeJPEG(const QString &path, int width, int height)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3, 0);
    for (int x = 0; x < width; ++x)
        row[size_t(x) * 3 + (x < width / 2 ? 0 : 2)] = 255;
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

} // namespace

TEST_F(PozaFrmTest, JPEGPicturesAreDecodedSmallerUntilTheWindowFitsTheScreen)
{
    struct Case
    {
        const char *Name;
        int Width;
        const char *Format;
        int Step;       // the JPEG step shown
        int ShownWidth; // the picture's width as shown
    };
    // 4000 + borders and 2000 + borders are wider than 1920 pixels; 1000 + borders fits.
    const Case cases[] = {{"big.jpg", 4000, "JPEG", 2, 1000},
                          {"wide.jpg", 1800, "JPEG", 0, 1800},
                          {"mid.jpg", 1900, "JPEG", 1, 950},
                          {"big.png", 4000, "PNG", 0, 4000}};
    for (const Case &c : cases) {
        const QString path = Picture(c.Name, c.Width, 120, c.Format);
        WhileOpen([&](TFrmPoza &form) {
            EXPECT_EQ(form.IsScaled(), QByteArray(c.Format) == "JPEG") << c.Name;
            EXPECT_EQ(form.Poza->Picture()->Width(), c.ShownWidth) << c.Name;
            if (form.IsScaled()) {
                EXPECT_EQ(PozaScaleStep, c.Step) << c.Name;
            }
            EXPECT_LE(form.Width(), Screen->Width()) << c.Name;
            EXPECT_FALSE(form.prevPict->Visible());
            EXPECT_FALSE(form.nextPict->Visible());
        });
        ShowPictureViewer(path, QString(), QStringLiteral("Poza"), nullptr, nullptr);
    }
    EXPECT_EQ(Runner->Pending(), 0u);
}

// A photograph too large to be decoded whole (Qt refuses more than its allocation limit, about
// 33.5 megapixels at 32 bits) opens at the size that fits the screen and zooms in only as far
// as a decode stays within the limit; a small file that declares a large picture costs the
// decode of what is shown alone.
TEST_F(PozaFrmTest, PhotographsOpenAtAnySizeAndAreDecodedOnlyAsShown)
{
    const auto wheelIn = [](TFrmPoza &form) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.ScrollArea->Handle(), &event);
    };
    const struct
    {
        const char *Name;
        int Width;
        int Height;
        int FirstStep;   // the size that fits the screen
        int LargestStep; // the largest size a decode may have
    } cases[] = {
        {"40 MP", 7752, 5160, 3, 1},
        {"100 MP", 10000, 10000, 3, 1},
        {"20 MP", 5472, 3648, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QStringLiteral("photo.jpg"));
        WriteLargeJPEG(path, c.Width, c.Height);
        WhileOpen([&](TFrmPoza &form) {
            ASSERT_TRUE(form.IsScaled());
            EXPECT_EQ(PozaScaleStep, c.FirstStep);
            for (int zoom = 0; zoom <= c.FirstStep; ++zoom) {
                const QImage shown = form.Poza->Picture()->Graphic()->ToImage();
                ASSERT_FALSE(shown.isNull()) << "step " << PozaScaleStep;
                const int divisor = 1 << PozaScaleStep;
                EXPECT_EQ(shown.size(), QSize((c.Width + divisor - 1) / divisor,
                                              (c.Height + divisor - 1) / divisor));
                EXPECT_EQ(form.Poza->Width(), shown.width());
                const int y = shown.height() / 2;
                EXPECT_GT(QColor(shown.pixel(shown.width() / 4, y)).red(), 200);
                EXPECT_GT(QColor(shown.pixel(shown.width() * 3 / 4, y)).blue(), 200);
                wheelIn(form);
            }
            EXPECT_EQ(PozaScaleStep, c.LargestStep);
        });
        ShowPictureViewer(path, QString(), QStringLiteral("Poza"), nullptr, nullptr);
    }

    // Just under the limit and beyond it: a few hundred bytes decode only the size shown (the
    // size decoded is the measure; a wall-clock bound would only measure the machine's load). A
    // drawing is rendered at the size shown, a GIF picture's frame as far as its codes reach;
    // beyond its bound a GIF picture is refused and the panel says why.
    const struct
    {
        const char *Name;
        QByteArray Data;
        QSize Decoded; // empty where the picture is refused
        int Step;
    } forged[] = {
        {"JPEG 5700 x 5700", JPEGClaiming(5700, 5700), QSize(1425, 1425), 2},
        {"JPEG 10000 x 10000", JPEGClaiming(10000, 10000), QSize(1250, 1250), 3},
        {"SVG 5700 x 5700", SVGDeclaring(5700, 5700), QSize(1425, 1425), 2},
        {"SVG 10000 x 10000", SVGDeclaring(10000, 10000), QSize(1250, 1250), 3},
        {"GIF 4096 x 4096", GIFScreen(4096, 4096), QSize(1024, 1024), 2},
        {"GIF 5700 x 5700", GIFScreen(5700, 5700), QSize(), 0},
        {"GIF 4100 x 4100", GIFScreen(4100, 4100), QSize(), 0},
    };
    for (const auto &f : forged) {
        SCOPED_TRACE(f.Name);
        WhileOpen([&](TFrmPoza &form) {
            const TGraphic *shown = form.Poza->Picture()->Graphic();
            if (f.Decoded.isEmpty()) {
                EXPECT_EQ(shown, nullptr);
                EXPECT_TRUE(form.PanelMsg->Caption().contains(
                    QStringLiteral("mai mult decat poate avea o imagine GIF")))
                    << form.PanelMsg->Caption().toStdString();
                // Sized to no picture, the window would leave the reason no room.
                EXPECT_GT(form.PanelMsg->Width(), 400);
                return;
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(PozaScaleStep, f.Step);
            EXPECT_EQ(shown->ToImage().size(), f.Decoded);
        });
        EXPECT_LT(f.Data.size(), 1000);
        ShowPictureViewer(Bytes("forged.pic", f.Data), QString(), QString(), nullptr, nullptr);
    }
    EXPECT_EQ(Runner->Pending(), 0u);
}

// What a user could have that is large and no photograph: a GIF picture of 4000 x 3000 and a
// drawing that declares a large size are shown at the size that fits the screen and zoom like a
// photograph.
TEST_F(PozaFrmTest, LargeGIFPicturesAndDrawingsShow)
{
    const QString gif = Bytes("large.gif", GifPicture(QSize(4000, 3000), QRect(0, 0, 4000, 3000),
                                                      [](int x, int) { return x >= 2000; }));
    WhileOpen([&](TFrmPoza &form) {
        ASSERT_TRUE(form.IsScaled());
        EXPECT_EQ(form.PanelMsg->Caption(),
                  QStringLiteral("CTRL+Scroll mouse pentru redimensionare"));
        for (const QSize size : {QSize(1000, 750), QSize(2000, 1500)}) {
            const QImage shown = form.Poza->Picture()->Graphic()->ToImage();
            ASSERT_EQ(shown.size(), size);
            EXPECT_EQ(form.Poza->Width(), size.width());
            const int y = size.height() / 2;
            EXPECT_EQ(QColor(shown.pixel(size.width() / 4, y)), QColor(Qt::black));
            EXPECT_EQ(QColor(shown.pixel(size.width() * 3 / 4, y)), QColor(Qt::white));
            form.ZoomStep(true);
        }
    });
    ShowPictureViewer(gif, QString(), QString(), nullptr, nullptr);

    const QString svg = Bytes("drawing.svg", SVGDeclaring(6000, 4000));
    WhileOpen([&](TFrmPoza &form) {
        ASSERT_TRUE(form.IsScaled());
        EXPECT_EQ(form.PanelMsg->Caption(),
                  QStringLiteral("CTRL+Scroll mouse pentru redimensionare"));
        for (const QSize size : {QSize(1500, 1000), QSize(3000, 2000)}) {
            const QImage shown = form.Poza->Picture()->Graphic()->ToImage();
            ASSERT_EQ(shown.size(), size);
            EXPECT_EQ(form.Poza->Width(), size.width());
            const int y = size.height() / 2;
            EXPECT_EQ(QColor(shown.pixel(size.width() / 4, y)), QColor(Qt::red));
            EXPECT_EQ(QColor(shown.pixel(size.width() * 3 / 4, y)), QColor(Qt::blue));
            form.ZoomStep(true);
        }
    });
    ShowPictureViewer(svg, QString(), QString(), nullptr, nullptr);
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(PozaFrmTest, CtrlWheelStepsBetweenSizesOnScaledPicturesOnly)
{
    const QString jpeg = Picture("big.jpg", 4000, 120, "JPEG");
    const QString png = Picture("big.png", 1000, 120, "PNG");
    const auto wheel = [](TFrmPoza &form, int delta) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.ScrollArea->Handle(), &event);
    };
    WhileOpen([&](TFrmPoza &form) {
        ASSERT_EQ(PozaScaleStep, 2);
        wheel(form, 120);
        EXPECT_EQ(PozaScaleStep, 1);
        EXPECT_EQ(form.Poza->Picture()->Width(), 2000);
        wheel(form, -120);
        wheel(form, -120);
        wheel(form, -120);
        EXPECT_EQ(PozaScaleStep, 3) << "never smaller than 1/8";
        EXPECT_EQ(form.Poza->Picture()->Width(), 500);
    });
    ShowPictureViewer(jpeg, QString(), QString(), nullptr, nullptr);
    WhileOpen([&](TFrmPoza &form) {
        const int width = form.Width();
        wheel(form, -120);
        EXPECT_EQ(form.Poza->Picture()->Width(), 1000);
        EXPECT_EQ(form.Width(), width);
    });
    ShowPictureViewer(png, QString(), QString(), nullptr, nullptr);
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(PozaFrmTest, BrowsingAListMovesTheArrowsAlong)
{
    TStringList list;
    list.Add(Picture("a.png", 100, 50, "PNG"));
    list.Add(Picture("b.png", 200, 50, "PNG"));
    list.Add(Picture("c.png", 300, 50, "PNG"));
    const auto state = [](TFrmPoza &form) {
        return QString::number(form.currentImgIndex) + u' ' +
               (form.prevPict->Enabled() ? u'<' : u'.') + (form.nextPict->Enabled() ? u'>' : u'.') +
               u' ' + QString::number(form.Poza->Picture()->Width());
    };
    WhileOpen([&](TFrmPoza &form) {
        EXPECT_TRUE(form.prevPict->Visible());
        EXPECT_TRUE(form.nextPict->Visible());
        QStringList seen{state(form)};
        form.nextPict->Click();
        seen << state(form);
        form.nextPict->Click();
        seen << state(form);
        form.nextPict->Click(); // already on the last
        seen << state(form);
        form.prevPict->Click();
        seen << state(form);
        EXPECT_EQ(seen, QStringList({"0 .> 100", "1 <> 200", "2 <. 300", "2 <. 300", "1 <> 200"}));
    });
    // The file and blob are not used with a list.
    ShowPictureViewer(QStringLiteral("/missing.png"), QString(), QString(), nullptr, &list);

    TStringList one;
    one.Add(list.Strings(0));
    WhileOpen([](TFrmPoza &form) {
        EXPECT_FALSE(form.prevPict->Visible());
        EXPECT_FALSE(form.nextPict->Visible());
    });
    ShowPictureViewer(QString(), QString(), QString(), nullptr, &one);
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(PozaFrmTest, MissingDamagedAndUnknownPicturesLeaveTheViewerEmpty)
{
    const QString missing = Dir.filePath(QStringLiteral("nu-exista.jpg"));
    ExpectBox();
    WhileOpen([](TFrmPoza &form) { EXPECT_EQ(form.Poza->Picture()->Graphic(), nullptr); });
    ShowPictureViewer(missing, QString(), QString(), nullptr, nullptr);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("Nu gasesc fisierul"))) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains(missing));

    QFile whole(Picture("whole.jpg", 64, 64, "JPEG"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpeg = whole.readAll();
    // The panel tells the user, in the interface's language, which picture was not loaded and
    // why.
    const struct
    {
        QString Path;
        QString Said; // the whole sentence but for the path
    } bad[] = {
        {Bytes("empty.jpg", QByteArray()),
         QStringLiteral("Imaginea %1 nu a fost incarcata: formatul ei este necunoscut")},
        {Bytes("truncated.jpg", jpeg.left(40)),
         QStringLiteral("Imaginea %1 nu a fost incarcata: datele ei sunt deteriorate")},
        {Bytes("unknown.png", QByteArray(200, 'x')),
         QStringLiteral("Imaginea %1 nu a fost incarcata: formatul ei este necunoscut")},
        // A screen of 10 x 10 with a table of two colours that ends after one.
        {Bytes("cut.gif", QByteArray("GIF89a\x0A\x00\x0A\x00\x80\x00\x00\xFF\x00\x00", 16)),
         QStringLiteral("Imaginea %1 nu a fost incarcata: este deteriorata (se termina in tabela "
                        "de culori)")},
        {Bytes("huge.jpg", JPEGClaiming(20000, 20000)),
         QStringLiteral("Imaginea %1 nu a fost incarcata: declara 20000 x 20000 pixeli, mai "
                        "mult decat poate avea o imagine (cel mult 20000 pe latura si 100000000 "
                        "in total)")},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.Path.toStdString());
        WhileOpen([&](TFrmPoza &form) {
            EXPECT_EQ(form.Poza->Picture()->Graphic(), nullptr);
            EXPECT_EQ(form.PanelMsg->Caption().toStdString(), b.Said.arg(b.Path).toStdString());
        });
        ShowPictureViewer(b.Path, QString(), QString(), nullptr, nullptr);
    }

    // A blob that is no picture: an empty viewer, not the file.
    TMemTable table(nullptr);
    table.FieldDefs().Add("Poza", ftBlob);
    table.CreateDataSet();
    table.Append();
    auto *blob = qobject_cast<TBlobField *>(table.FieldByName("Poza"));
    QByteArray notAPicture(100, 'z');
    QBuffer source(&notAPicture);
    source.open(QIODevice::ReadOnly);
    blob->LoadFromStream(source);
    WhileOpen([](TFrmPoza &form) { EXPECT_EQ(form.Poza->Picture()->Graphic(), nullptr); });
    ShowPictureViewer(Picture("file.png", 10, 10, "PNG"), QString(), QString(), blob, nullptr);
    EXPECT_EQ(Runner->Pending(), 0u);
    EXPECT_EQ(Boxes.size(), 1);
}

TEST_F(PozaFrmTest, CtrlReleaseSamplesColoursAndClosingOffersThemToTheClipboard)
{
    std::unique_ptr<TFrmPoza> form(TForm::Create<TFrmPoza>(nullptr));
    TBitmap pixels(3, 1);
    pixels.Canvas()->SetPixels(0, 0, 0x123456);
    pixels.Canvas()->SetPixels(2, 0, 0x0000FF);
    form->Poza->Picture()->SetGraphic(&pixels);
    const auto release = [&](int x, TShiftState shift) {
        form->Poza->OnMouseUp(form->Poza, mbLeft, shift, x, 0);
    };
    release(0, {});
    EXPECT_EQ(form->MsgMemo->Lines()->Count(), 0) << "without Ctrl nothing is sampled";
    release(0, {ssCtrl});
    release(2, {ssCtrl});
    ASSERT_EQ(form->MsgMemo->Lines()->Count(), 2);
    EXPECT_EQ(form->MsgMemo->Lines()->Strings(0), QStringLiteral("$123456"));
    EXPECT_EQ(form->MsgMemo->Lines()->Strings(1), QStringLiteral("$0000FF"));
    EXPECT_EQ(form->Color(), TColor(0x0000FF));

    // A click in the memo colours the form with the line under the caret.
    form->MsgMemo->SetSelStart(3);
    form->MsgMemoClick();
    EXPECT_EQ(form->Color(), TColor(0x123456));
    form->MsgMemo->SetSelStart(12);
    form->MsgMemoClick();
    EXPECT_EQ(form->Color(), TColor(0x0000FF));

    // Closing asks while the memo differs from the clipboard; Yes copies.
    Clipboard()->SetAsText(QStringLiteral("altceva"));
    Runner->AnswerWith(mrNo);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("altceva"));
    Runner->AnswerWith(mrYes);
    EXPECT_TRUE(form->CloseQuery());
    EXPECT_EQ(Clipboard()->AsText(), form->MsgMemo->Text());
    EXPECT_TRUE(form->CloseQuery()) << "nothing to ask once copied";
    EXPECT_EQ(Runner->Pending(), 0u);
    EXPECT_TRUE(Runner->Unanswered().isEmpty());
}

TEST(PozaFrmPrintTest, PicturesFillThePageAlongTheirProportions)
{
    struct Case
    {
        int Width, Height;
        QRect Expected;
    };
    // On a page of 1000 x 1400.
    const Case cases[] = {
        {200, 100, QRect(0, 0, 1000, 500)},    // smaller, wide: to the page's width
        {100, 200, QRect(0, 0, 700, 1400)},    // smaller, tall: to the page's height
        {100, 120, QRect(0, 0, 1000, 1200)},   // grown to the height, then cut to the width
        {1000, 1000, QRect(0, 0, 1000, 1000)}, // as wide as the page: kept
        {3000, 1000, QRect(0, 0, 1000, 333)},  // larger: cut to the width
        {1000, 3000, QRect(0, 0, 466, 1400)},  // larger: cut to the height
        // The ratio is kept in single precision: 1/25 times 1400 falls just below 56.
        {1, 25, QRect(0, 0, 55, 1400)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFrmPoza::PrintedPictureRect(c.Width, c.Height, 1000, 1400), c.Expected)
            << c.Width << " x " << c.Height;
}

namespace {

// Answers print dialogs with OK or Cancel and counts them.
class PrintAnswers : public ScriptedFileDialogs
{
public:
    bool Accept = true;
    int Asked = 0;
    bool PrintDialog(TPrintRequest &) override
    {
        ++Asked;
        return Accept;
    }
};

} // namespace

TEST_F(PozaFrmTest, ThePrintedPageShowsThePictureScaledToThePage)
{
    auto provider = std::make_unique<PrintAnswers>();
    PrintAnswers *answers = provider.get();
    SetDialogProvider(std::move(provider));
    TPrinter *printer = Printer();
    const auto restore = qScopeGuard([&] {
        printer->SetOutputFile(QString());
        SetDialogProvider(nullptr);
    });
    std::unique_ptr<TFrmPoza> form(TForm::Create<TFrmPoza>(nullptr));
    EXPECT_TRUE(form->BPrint->Visible()) << "the viewer prints";

    constexpr int dpi = 72;
    for (const QSize size : {QSize(300, 100), QSize(40, 90)}) {
        QImage red(size, QImage::Format_RGB32);
        red.fill(Qt::red);
        TBitmap picture;
        picture.AssignImage(red);
        form->Poza->Picture()->SetGraphic(&picture);
        const QString pdf = Dir.filePath(QStringLiteral("print%1.pdf").arg(size.width()));
        printer->SetOutputFile(pdf);
        form->BPrintClick();
        EXPECT_FALSE(printer->Printing());
        const QRect placed = TFrmPoza::PrintedPictureRect(
            size.width(), size.height(), printer->PageWidth(), printer->PageHeight());
        const double toPage = double(dpi) / printer->PixelsPerInch();
        const QRect area = RedArea(RenderedPdfPage(pdf, dpi));
        EXPECT_NEAR(area.width(), placed.width() * toPage, 1.5) << size.width();
        EXPECT_NEAR(area.height(), placed.height() * toPage, 1.5) << size.width();
    }

    // Cancelling the dialog prints nothing; an empty viewer does not even ask.
    answers->Accept = false;
    const QString cancelled = Dir.filePath(QStringLiteral("cancelled.pdf"));
    printer->SetOutputFile(cancelled);
    form->BPrintClick();
    EXPECT_FALSE(QFile::exists(cancelled));
    const int asked = answers->Asked;
    form->Poza->Picture()->SetGraphic(nullptr);
    form->BPrintClick();
    EXPECT_EQ(answers->Asked, asked);
}

TEST(PrinterTest, AFailedDocumentLeavesThePrinterFreeForTheNext)
{
    QTemporaryDir dir;
    TPrinter printer;
    printer.SetOutputFile(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    EXPECT_FALSE(printer.Printing());
    EXPECT_THROW(printer.EndDoc(), EPrinter);
    EXPECT_THROW(printer.NewPage(), EPrinter);

    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    printer.SetOutputFile(pdf);
    EXPECT_EQ(printer.OutputFile(), pdf);
    printer.BeginDoc();
    EXPECT_THROW(printer.BeginDoc(), EPrinter) << "one document at a time";
    EXPECT_THROW(printer.SetOutputFile(QString()), EPrinter);
    printer.Canvas()->Brush()->SetColor(clBlue);
    printer.Canvas()->FillRect(QRect(0, 0, printer.PageWidth() / 2, printer.PageHeight() / 2));
    printer.NewPage();
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    // The first page holds the blue quarter; the second page exists.
    const QImage page = RenderedPdfPage(pdf, 36);
    ASSERT_FALSE(page.isNull());
    const QColor inside = page.pixelColor(page.width() / 4, page.height() / 4);
    const QColor outside = page.pixelColor(page.width() * 3 / 4, page.height() * 3 / 4);
    EXPECT_TRUE(inside.blue() > 200 && inside.red() < 60) << inside.name().toStdString();
    EXPECT_EQ(outside, QColor(Qt::white));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(-1));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("^Pages:\\s+2$"),
                                                 QRegularExpression::MultilineOption)));
}
