// The desktop utilities: colour contrast, the date and number helpers, picture headers, marker
// files, opening documents by kind with real programs, and finding other processes.

#include "framework/shell/ShellHelpers.h"

#include "ParserAgentFixture.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/shell/KvxView.h"
#include "framework/shell/PozaFrm.h"
#include "framework/shell/TouchMenu.h"
#include "framework/sqltools/SQLTools.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DataModule.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Menus.h"
#include "support/PrivateXdgFolders.h"
#include "support/ScriptedFileDialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// A TColor holds blue, green and red from the high byte down, so 0x000080 is a dark red and
// 0x80FFFF a light yellow. Lightness is the mean of the largest and smallest channel: dark red
// gives (128 + 0) / 2 / 255, about 0.25, and takes white text; light yellow gives (255 + 128) / 2
// / 255, about 0.75, and takes black.
TEST(ShellHelpersColour, ContrastByLightnessIncludingSystemColours)
{
    const struct
    {
        const char *Name;
        TColor Color;
        TColor Expected;
    } rows[] = {
        {"dark red", 0x000080, clWhite},
        {"light yellow", 0x80FFFF, clBlack},
        {"black", clBlack, clWhite},
        {"white", clWhite, clBlack},
        {"mid grey is at most half", 0x808080, clBlack},
        {"just below half", 0x7F7F7F, clWhite},
        // A system colour is measured by the colour it shows, not by its bit pattern.
        {"window text", clWindowText, clWhite},
        {"window", clWindow, clBlack},
    };
    // The two greys pin the threshold from both sides: 127/255 is about 0.498 and gives white,
    // 128/255 is about 0.502 and gives black. A change of rounding in the helper shows up in these
    // rows first.
    for (const auto &row : rows)
        EXPECT_EQ(ContrastTextColor(row.Color), row.Expected) << row.Name;
}

// All three results are fractions from 0 to 1, hue included, so green at 120 degrees is 1/3 and
// fuchsia at 300 degrees is 5/6. A grey has no hue, and the helper must then report 0 for both hue
// and saturation.
TEST(ShellHelpersColour, HueSaturationLightness)
{
    const struct
    {
        TColor Color;
        // For 0x8080FF the channels are red 1 and green and blue 128/255. Lightness is their mean,
        // about 0.751, and saturation is (max - min) / (2 - max - min), which comes to exactly 1
        // because max is 1.
        double H, S, L;
    } rows[] = {
        {clRed, 0, 1, 0.5},          {clLime, 1.0 / 3, 1, 0.5},
        {clBlue, 2.0 / 3, 1, 0.5},   {clFuchsia, 5.0 / 6, 1, 0.5},
        {clGray, 0, 0, 128 / 255.0}, {0x8080FF, 0, 1, (1 + 128 / 255.0) / 2},
    };
    for (const auto &row : rows) {
        // The outputs start at -1, outside the valid range, so a component that RGBToHSL leaves
        // unwritten fails the comparison.
        double h = -1, s = -1, l = -1;
        RGBToHSL(row.Color, h, s, l);
        EXPECT_NEAR(h, row.H, 1e-9) << std::hex << row.Color;
        EXPECT_NEAR(s, row.S, 1e-9) << std::hex << row.Color;
        EXPECT_NEAR(l, row.L, 1e-9) << std::hex << row.Color;
    }
}

// February covers the whole leap rule: 1900 is divisible by 100 but not by 400 and has 28 days,
// 2000 is divisible by 400 and has 29. A month outside 1 to 12 gives 0 days instead of an
// exception.
TEST(ShellHelpersText, DaysOfMonth)
{
    const struct
    {
        int Month, Year, Days;
    } rows[] = {
        {2, 1900, 28}, {2, 2000, 29}, {2, 2024, 29}, {2, 2023, 28},  {13, 2024, 0},
        {0, 2024, 0},  {1, 2024, 31}, {4, 2024, 30}, {11, 2024, 30}, {12, 2024, 31},
    };
    for (const auto &row : rows)
        EXPECT_EQ(DaysOfMonth(row.Month, row.Year), row.Days) << row.Month << "/" << row.Year;
}

TEST(ShellHelpersText, PaddingStrippingAndStrictIntegers)
{
    // The width is a minimum, not a limit: 7 grows to three characters, while 1234 is already
    // longer than 3 and must not be cut.
    EXPECT_EQ(PadNumberLeft(7, 3, u'0'), "007");
    EXPECT_EQ(PadNumberLeft(1234, 3, u'0'), "1234");
    // The sign counts towards the width, so -5 takes two of the four places and gets two blanks.
    EXPECT_EQ(PadNumberLeft(-5, 4, u' '), "  -5");
    EXPECT_EQ(StripChar(u'.', "1.234.567"), "1234567");
    EXPECT_EQ(IntMin(-3, 2), -3);
    EXPECT_EQ(IntMax(-3, 2), 2);

    EXPECT_EQ(TextToInteger("42"), 42);
    EXPECT_EQ(TextToInteger("-17"), -17);
    // The dollar sign is the Pascal prefix for hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(TextToInteger("$1F"), 31);
    // Empty text, trailing letters, a fraction and a number above the 32-bit limit of 2147483647
    // must all throw; returning the readable part, such as 12 for "12a", would hide bad input.
    for (const char *bad : {"", "12a", "4.5", "99999999999"})
        EXPECT_THROW(TextToInteger(bad), EConvertError) << bad;
}

TEST(ShellHelpersPictures, KindFromTheFirstBytes)
{
    // Builds a zero-filled buffer that begins with the given bytes. The copy does not grow the
    // buffer, so the start must not be longer than size. The default of 44 is the shortest length
    // recognised here: the same PNG signature in 43 bytes gives None.
    const auto header = [](std::initializer_list<unsigned char> start, int size = 44) {
        QByteArray bytes(size, '\0');
        std::copy(start.begin(), start.end(), bytes.begin());
        return bytes;
    };
    // An enhanced metafile needs two marks: the leading 1 and the text " EMF" at offset 40. The
    // text ends at byte 40 + 4 = 44, just inside the buffer. The row "word 1 without EMF" shows
    // that the leading 1 alone is not enough.
    QByteArray emf = header({1, 0, 0, 0});
    emf.replace(40, 4, " EMF");
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        TGraphicKind Kind;
    } rows[] = {
        {"TIFF little-endian", header({'I', 'I', 0x2A, 0}), TGraphicKind::WICImage},
        {"TIFF big-endian", header({'M', 'M', 0, 0x2A}), TGraphicKind::WICImage},
        {"II without the marker", header({'I', 'I', 0, 0}), TGraphicKind::None},
        {"MM without the marker", header({'M', 'M', 0x2A, 0}), TGraphicKind::None},
        {"bitmap", header({'B', 'M'}), TGraphicKind::Bitmap},
        {"JPEG", header({0xFF, 0xD8}), TGraphicKind::JPEG},
        {"PNG", header({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), TGraphicKind::PNG},
        {"PNG in 43 bytes", header({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 43),
         TGraphicKind::None},
        {"placeable metafile", header({0xD7, 0xCD, 0xC6, 0x9A}), TGraphicKind::Metafile},
        {"enhanced metafile", emf, TGraphicKind::Metafile},
        {"word 1 without EMF", header({1, 0, 0, 0}), TGraphicKind::None},
        {"GIF", header({'G', 'I', 'F', '8'}), TGraphicKind::GIF},
        {"icon", header({0, 0, 1, 0}), TGraphicKind::Icon},
        {"text", header({'h', 'e', 'l', 'l', 'o'}), TGraphicKind::None},
    };
    for (const auto &row : rows) {
        // The kind starts as Bitmap, so a refused header passes only if the function itself writes
        // None. The return value must agree with it: true exactly when a kind was found.
        TGraphicKind kind = TGraphicKind::Bitmap;
        EXPECT_EQ(GraphicClassFromHeader(row.Bytes.constData(), row.Bytes.size(), kind),
                  row.Kind != TGraphicKind::None)
            << row.Name;
        EXPECT_EQ(kind, row.Kind) << row.Name;
    }
}

// A table with one blob field, on one row.
class BlobTable
{
public:
    // The field must be defined before CreateDataSet builds the table, and Append must come before
    // a value can be loaded. The row is left unposted, so Set can replace the blob again and again
    // without another call to Edit.
    BlobTable()
    {
        Table.FieldDefs().Add("Data", ftBlob);
        Table.CreateDataSet();
        Table.Append();
        Field = qobject_cast<TBlobField *>(Table.FieldByName("Data"));
    }
    // Replaces the blob's content. QBuffer takes a pointer to a non-const array, hence the local
    // copy, which is declared first so that it outlives the buffer reading it.
    void Set(const QByteArray &bytes)
    {
        QByteArray copy = bytes;
        QBuffer source(&copy);
        source.open(QIODevice::ReadOnly);
        Field->LoadFromStream(source);
    }
    TMemTable Table{nullptr};
    // Borrowed from Table; it stays null if the field is not a TBlobField.
    TBlobField *Field = nullptr;
};

TEST(ShellHelpersPictures, PictureFromBlob)
{
    // Three by two pixels, so that a swap of width and height is noticed.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");

    BlobTable blob;
    std::unique_ptr<TGraphic> graphic;
    // The row exists but its blob was never set: that is a plain false, not an exception.
    EXPECT_FALSE(LoadGraphicFromBlob(blob.Field, graphic)); // empty
    blob.Set(png);
    ASSERT_TRUE(LoadGraphicFromBlob(blob.Field, graphic));
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->Width(), 3);
    // Pixel (2, 1) is the far corner of the 3 by 2 picture, so the whole image must have been
    // decoded, not only its header.
    EXPECT_EQ(graphic->ToImage().pixelColor(2, 1), QColor(Qt::red));

    // A right header over damaged data, and a metafile, give no picture.
    QByteArray damaged = png.left(8) + QByteArray(60, 'x');
    // The eight signature bytes plus 60 more make 68, enough to pass the 44-byte header check, so
    // it is the decoding that has to fail here.
    blob.Set(damaged);
    EXPECT_FALSE(LoadGraphicFromBlob(blob.Field, graphic));
    // The pointer still held the good picture from the earlier load. A failed load must clear it,
    // or a caller would go on showing the previous record's picture.
    EXPECT_FALSE(graphic);
    // The header check does recognise this start as a metafile, yet loading it must still report
    // no picture. Callers therefore cannot take a known kind as a promise that a graphic follows.
    blob.Set(QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(60, '\0'));
    EXPECT_FALSE(LoadGraphicFromBlob(blob.Field, graphic));
    // A missing field is accepted and treated like an empty one.
    EXPECT_FALSE(LoadGraphicFromBlob(nullptr, graphic));
}

// Names already used by live forms and data modules are avoided by adding _1, _2 and so on until
// one is free. "Form" and "Form_1" are taken here, so the answer is "Form_2".
TEST(ShellHelpersNames, UniqueGlobalNameSkipsFormsAndDataModules)
{
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    form->SetName(QStringLiteral("Form"));
    std::unique_ptr<TForm> form1(TForm::Create<TForm>(nullptr));
    form1->SetName(QStringLiteral("Form_1"));
    EXPECT_EQ(UniqueGlobalName(QStringLiteral("Form")), u"Form_2");
    // The comparison ignores letter case, so "form" collides with "Form", but the result keeps the
    // spelling that was asked for.
    EXPECT_EQ(UniqueGlobalName(QStringLiteral("form")), u"form_2");
    EXPECT_EQ(UniqueGlobalName(QStringLiteral("Other")), u"Other");

    // Data modules share the same set of names as forms, so "Date" is taken although no form has
    // it.
    std::unique_ptr<TDataModule> module(new TDataModule(Application));
    module->SetName(QStringLiteral("Date"));
    EXPECT_EQ(UniqueGlobalName(QStringLiteral("Date")), u"Date_1");
}

using ShellHelpersSql = ParserAgentFixture;

// The same text is converted with no agent, with a working one and with one whose reply is
// unusable. Both failures must return the input unchanged, so a caller never loses the SQL it
// passed in.
TEST_F(ShellHelpersSql, TextGoesThroughTheTranslatorOrStaysAsWritten)
{
    const QString oracle = QStringLiteral("NULL;\r\nCOMMIT;");
    // No agent: the text stays.
    EXPECT_EQ(ConvertOracleSqlText(oracle), oracle);
    StartAgent();
    // A function cannot commit: the mark comes with its warning.
    EXPECT_EQ(ConvertOracleSqlText(oracle), u"--<sst_nullstmt>\r\n--<sst_commitstmt>\r\n"
                                            u"-- netradus, linia 2: <sst_commitstmt>\r\n");
    // The running agent is stopped first so that the next one can start in its "empty" mode.
    StopAgent();
    // A reply the walk cannot read: the text stays too.
    StartAgent(QStringLiteral("empty"));
    EXPECT_EQ(ConvertOracleSqlText(oracle), oracle);
}

// The menu must open at the panel's lower left corner. The panel sits at (30, 40) in the form and
// is 25 high, so that corner is (30, 40 + 25) = (30, 65) in the form's client area, then converted
// to screen coordinates.
TEST(ShellHelpersMenu, TouchMenuOpensUnderTheControl)
{
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr));
    form->SetBounds(100, 50, 400, 300);
    auto *panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(30, 40, 80, 25);
    TPopupMenu menu(form.get());
    auto *item = new TMenuItem(form.get());
    item->SetCaption(QStringLiteral("Deschide"));
    menu.Items()->Add(item);
    auto runner = std::make_unique<TScriptedModalRunner>();
    // The reference is taken before the runner is moved away, and is used only until
    // SetModalRunner(nullptr) lets the runner go.
    TScriptedModalRunner &touch = *runner;
    SetModalRunner(std::move(runner));
    QStringList captions;
    QPoint shownAt;
    // Runs when the touch menu is shown modally: it reads the button captions and the position,
    // then closes the form with mrCancel so that no item is chosen. The reference cast throws if
    // some other form appears.
    touch.Answer([&](TCustomForm &shown) {
        auto &touchMenu = dynamic_cast<TFrmTouchMenu &>(shown);
        for (int i = 0; i < touchMenu.PBut->ControlCount(); ++i)
            captions << touchMenu.PBut->Controls(i)->Caption();
        shownAt = QPoint(touchMenu.xLeft, touchMenu.xTop);
        shown.SetModalResult(mrCancel);
    });
    // TouchMode is a global switch, so it is turned off again right after the call; left on, it
    // would change how menus open in later tests of the same process.
    TouchMode = true;
    ShowMenuAtControl(panel, &menu);
    TouchMode = false;
    // No answer left over means that the touch form really opened; without this check a menu that
    // never showed would only be seen through the empty captions.
    EXPECT_EQ(touch.Pending(), 0u);
    SetModalRunner(nullptr);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Deschide")});
    EXPECT_EQ(shownAt, form->ClientToScreen(QPoint(30, 65)));
    ShowMenuAtControl(nullptr, &menu); // nothing to show under
}

// Marker files and readable files beside a private program folder.
class ShellHelpersFiles : public testing::Test
{
protected:
    void SetUp() override { SetProgramFolder(Folder.path() + u'/'); }
    // The setting is cleared here, before the fixture's destructor removes the temporary folder it
    // points to.
    void TearDown() override { SetProgramFolder(QString()); }
    QTemporaryDir Folder;
};

TEST_F(ShellHelpersFiles, FlagFilesAreTestedAndDeletedOnRequest)
{
    const QString marker = Folder.filePath(QStringLiteral("Testare.dat"));
    // Asking to delete a marker that is not there returns false and must not create it.
    EXPECT_FALSE(CheckFlagFile(QStringLiteral("Testare.dat"), true));
    EXPECT_FALSE(QFile::exists(marker));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // marker's presence is all that counts, not its content.
    QFile(marker).open(QIODevice::WriteOnly);
    EXPECT_TRUE(CheckFlagFile(QStringLiteral("Testare.dat"), false));
    EXPECT_TRUE(QFile::exists(marker));
    // The answer tells whether the marker was there before the call, so it is true even though the
    // same call deletes the file.
    EXPECT_TRUE(CheckFlagFile(QStringLiteral("Testare.dat"), true));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ShellHelpersFiles, RetryWaitsTheWholeTimeAtShortPauses)
{
    const QString present = Folder.filePath(QStringLiteral("here.txt"));
    QFile(present).open(QIODevice::WriteOnly);
    // A file that is there is opened without a pause: far less than the half minute a retry
    // could take, however busy the machine.
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenTextFileWithRetry(present, 30));
    EXPECT_LT(clock.elapsed(), 10000);

    clock.restart();
    // std::clock counts the processor time of the process, not the time that passes, so sleeping
    // between attempts adds almost nothing to it while a busy loop adds all of it.
    const std::clock_t cpuBefore = std::clock();
    // The second argument is in seconds: with 1, the call must keep trying for at least the 1000
    // ms checked below.
    EXPECT_FALSE(OpenTextFileWithRetry(Folder.filePath(QStringLiteral("missing.txt")), 1));
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_GE(clock.elapsed(), 1000);
    // Gives up once the time is out, not after rounds more of it.
    EXPECT_LT(clock.elapsed(), 5000);
    // Pausing between attempts: a busy loop would burn about the whole second.
    EXPECT_LT(cpuSeconds, 0.25);

    // No time, no pause: a single attempt, far from even one second's wait.
    clock.restart();
    // A time of 0 still makes one attempt; it only rules out waiting for a second one.
    EXPECT_FALSE(OpenTextFileWithRetry(Folder.filePath(QStringLiteral("missing.txt")), 0));
    EXPECT_LT(clock.elapsed(), 1000);
}

// A private desktop: XDG folders and a program folder in a temporary folder, the recording
// program copied into a folder whose name has a blank, and the framework's boxes answered by
// script so that their texts can be read.
class ShellHelpersDesktop : public testing::Test
{
protected:
    // Builds the environment from the outside in: folders and variables first, then the
    // framework's start, then the scripted dialogs. TearDown undoes the steps in reverse order, so
    // keep the two in step when adding one.
    void SetUp() override
    {
        // The MIME database itself stays the system's.
        Xdg.emplace(Root.path(), true);
        // Names the file in which the recording program writes how it was started. Child processes
        // inherit the variable, and Recorded reads the same path.
        qputenv("KX_ARG_RECORD", Path("record.txt").toUtf8());
        QDir().mkpath(Path("prog"));
        SetProgramFolder(Path("prog/"));
        QDir().mkpath(Path("dir with blank"));
        Program = Path("dir with blank/kx_arg_recorder");
        // Needs KX_BIN_DIR in the environment. If the copy fails, the assertion leaves SetUp, the
        // test body is not run, and TearDown still is.
        ASSERT_TRUE(CopyFile(
            qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kx_arg_recorder"), Program));
        MLCtrl32Init();
        KvxDBCtrl32Global::g_Interactive = true;
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // Dialogs and Boxes are borrowed pointers, taken before ownership passes on; they must not
        // be used once TearDown has replaced the providers.
        Dialogs = dialogs.get();
        SetDialogProvider(std::move(dialogs));
        auto runner = std::make_unique<TScriptedModalRunner>();
        Boxes = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        SetDialogProvider(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        SetProgramFolder(QString());
        qunsetenv("KX_ARG_RECORD");
        Xdg.reset();
    }

    QString Path(const char *name) const { return Root.filePath(QLatin1String(name)); }

    // The desktop entry desktopId runs exec and is the default for mimeType.
    void Associate(const QString &mimeType, const QString &desktopId, const QString &exec)
    {
        // The exec text is written as it stands, so callers must quote a path with a blank
        // themselves. A failed assertion here leaves only this helper, not the calling test.
        QDir().mkpath(Path("data/applications"));
        QFile entry(Path("data/applications/") + desktopId);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Test\nExec=" + exec.toUtf8() + "\n");
        QDir().mkpath(Path("config"));
        QFile list(Path("config/mimeapps.list"));
        // Opened for appending, so a second call adds another group with the same heading. Tests
        // that associate two types rely on the lookup reading all of these groups, not just the
        // first or the last.
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write("[Default Applications]\n" + mimeType.toUtf8() + "=" + desktopId.toUtf8() +
                   "\n");
    }

    // The name and arguments the recording program was started with; empty when it did not
    // start within a few seconds.
    QStringList Recorded()
    {
        // Programs are started without waiting for them, so the record is polled every 20 ms for
        // up to 10 seconds.
        const QString record = Path("record.txt");
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(record) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The text ends with a line break, so splitting leaves one empty piece at the end, which
        // is dropped. What remains is the program's path followed by one argument per line.
        lines.removeLast();
        // The record is removed so that the next call waits for a fresh start instead of reading
        // this one again.
        file.remove();
        return lines;
    }

    // Answers the next framework box with OK, keeping its text in Shown.
    void ExpectBox()
    {
        // Must be called before the action that opens the box, since the answer is queued. The
        // static cast holds only for the framework's message form; a test that expects another
        // form queues its own answer.
        Boxes->Answer([this](TCustomForm &box) {
            Shown << static_cast<TMessageForm &>(box).CurrentMess;
            box.SetModalResult(mrOk);
        });
    }

    QTemporaryDir Root;
    QString Program;
    ScriptedFileDialogs *Dialogs = nullptr;
    TScriptedModalRunner *Boxes = nullptr;
    QStringList Shown;
    // Optional, so that it can be set up after Root exists and ended in TearDown while the folder
    // is still there.
    std::optional<PrivateXdgFolders> Xdg;
};

TEST_F(ShellHelpersDesktop, AssociatedProgramIsTheFirstWordOfTheDefaultEntry)
{
    // The quoted first word contains a blank and is followed by options; the result must be the
    // bare path, with the quotes and "--page 1 %f" gone. The extension is passed in capitals and
    // without its dot.
    Associate(QStringLiteral("application/pdf"), QStringLiteral("kx-viewer.desktop"),
              u'"' + Program + QStringLiteral("\" --page 1 %f"));
    EXPECT_EQ(AssociatedProgramOf(QStringLiteral("PDF")), Program);
    // A bare program name is looked up on PATH.
    Associate(QStringLiteral("text/plain"), QStringLiteral("kx-text.desktop"),
              QStringLiteral("sh -c true %f"));
    EXPECT_EQ(AssociatedProgramOf(QStringLiteral("TXT")), QStandardPaths::findExecutable("sh"));
    // An extension without any association, and an empty one, both give an empty name rather than
    // an error.
    EXPECT_EQ(AssociatedProgramOf(QStringLiteral("KXQ")), u"");
    EXPECT_EQ(AssociatedProgramOf(QString()), u"");
}

TEST_F(ShellHelpersDesktop, DamagedAssociationsGiveNoProgram)
{
    // Each row is meant to fail for one reason. In "hidden entry", for example, the list and the
    // program are valid and only Hidden=true rules the entry out; in "no group" the entry is
    // complete and only the list lacks its heading.
    const struct
    {
        const char *Name;
        QByteArray List;
        QByteArray Entry;
    } rows[] = {
        {"binary list", QByteArray("\x00\xff[Default Applications\x00]\x01=\xfe", 12), {}},
        {"no group", "application/pdf=kx-bad.desktop\n", "[Desktop Entry]\nExec=/bin/sh\n"},
        {"unterminated quote", "[Default Applications]\napplication/pdf=kx-bad.desktop\n",
         "[Desktop Entry]\nExec=\"/bin/sh %f\n"},
        {"entry without group", "[Default Applications]\napplication/pdf=kx-bad.desktop\n",
         "Exec=/bin/sh\n"},
        {"hidden entry", "[Default Applications]\napplication/pdf=kx-bad.desktop\n",
         "[Desktop Entry]\nExec=/bin/sh\nHidden=true\n"},
        {"id with a folder", "[Default Applications]\napplication/pdf=../kx-bad.desktop\n", {}},
    };
    QDir().mkpath(Path("config"));
    QDir().mkpath(Path("data/applications"));
    for (const auto &row : rows) {
        // Opened for writing from the start, so each row replaces the files of the row before,
        // unlike Associate, which appends.
        QFile list(Path("config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(row.List);
        // Closed before the lookup, so that the bytes have left the buffer and the reader sees the
        // whole file.
        list.close();
        QFile entry(Path("data/applications/kx-bad.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(row.Entry);
        entry.close();
        EXPECT_EQ(AssociatedProgramOf(QStringLiteral("PDF")), u"") << row.Name;
    }
}

TEST_F(ShellHelpersDesktop, DocumentsOpenWithTheirProgramAsSeparateArguments)
{
    // The browser is the same program under another name.
    const QString browser = Path("dir with blank/kx_browser");
    // The copy's different name is what lets the first recorded line tell whether the browser or
    // the viewer was started.
    ASSERT_TRUE(CopyFile(Program, browser));
    Associate(QStringLiteral("application/pdf"), QStringLiteral("kx-viewer.desktop"),
              u'"' + Program + QStringLiteral("\" %f"));
    Associate(QStringLiteral("x-scheme-handler/http"), QStringLiteral("kx-browser.desktop"),
              u'"' + browser + QStringLiteral("\" %u"));

    // The folder's name begins with "Http" on purpose: a path that merely contains the word must
    // open as a document, not as an address.
    QDir().mkpath(Path("HttpLogs"));
    const QString logs = Path("HttpLogs/x y.pdf");
    QFile(logs).open(QIODevice::WriteOnly);
    // An XML file goes to the browser although it is a local file and has no association here; the
    // capital extension checks that case does not matter.
    const QString page = Path("HttpLogs/page.XML");
    QFile(page).open(QIODevice::WriteOnly);
    const struct
    {
        QString FileName;
        QString Params;
        QStringList Expected;
    } rows[] = {
        // Only an address prefix makes a name an address.
        {logs,
         QStringLiteral("-p \"a b\""),
         {Program, QStringLiteral("-p"), QStringLiteral("a b"), logs}},
        {logs, QString(), {Program, logs}},
        {QStringLiteral("https://example.ro/a b"),
         QString(),
         {browser, QStringLiteral("https://example.ro/a b")}},
        {QStringLiteral("www.x.ro"), QString(), {browser, QStringLiteral("www.x.ro")}},
        {QStringLiteral("HTTP://X.RO"), QString(), {browser, QStringLiteral("HTTP://X.RO")}},
        {page, QString(), {browser, page}},
    };
    for (const auto &row : rows) {
        OpenDocumentByKind(nullptr, QString(), row.FileName, nullptr, row.Params, 1);
        EXPECT_EQ(Recorded(), row.Expected) << row.FileName.toStdString();
    }
    EXPECT_TRUE(Shown.isEmpty());
    // With neither a file name nor a blob there is nothing to open, and the call must return
    // quietly.
    OpenDocumentByKind(nullptr, QString(), QString(), nullptr, QString(), 1);
    EXPECT_TRUE(Boxes->Unanswered().isEmpty());
}

TEST_F(ShellHelpersDesktop, TheVersionFormsLinkOpensInTheDesktopsBrowser)
{
    // Only the http scheme is registered while the link is https, so the test also holds that both
    // kinds of address use the http handler.
    Associate(QStringLiteral("x-scheme-handler/http"), QStringLiteral("kx-browser.desktop"),
              u'"' + Program + QStringLiteral("\" %u"));
    std::unique_ptr<TKvxViewFrm> form(TForm::Create<TKvxViewFrm>(nullptr));
    // The address is one argument, whatever it holds.
    form->URL = QStringLiteral("https://example.ro/n?a=1;rm -rf x");
    form->LUrlClick();
    EXPECT_EQ(Recorded(), QStringList({Program, form->URL}));
    EXPECT_TRUE(Shown.isEmpty());
}

TEST_F(ShellHelpersDesktop, BlobsAreSavedUnderDocumenteAndOpened)
{
    Associate(QStringLiteral("application/pdf"), QStringLiteral("kx-viewer.desktop"),
              u'"' + Program + QStringLiteral("\" %f"));
    BlobTable blob;
    blob.Set("%PDF-1.4 blob");
    // The name's folder does not count: the blob goes beside the program.
    OpenDocumentByKind(nullptr, QStringLiteral("Factura"), QStringLiteral("/elsewhere/f 1.pdf"),
                       blob.Field, QString(), 1);
    // Only "f 1.pdf" is kept from the given name, and the "Documente" folder is created by the
    // call, since SetUp makes nothing below "prog".
    const QString saved = Path("prog/Documente/f 1.pdf");
    EXPECT_EQ(Recorded(), QStringList({Program, saved}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "%PDF-1.4 blob");

    // Pictures open in the viewer, whatever program the desktop has for them.
    Associate(QStringLiteral("image/png"), QStringLiteral("kx-pictures.desktop"),
              u'"' + Program + QStringLiteral("\" %f"));
    const QString picture = Path("a.png");
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(picture, "PNG"));
    QString viewed;
    // Joins caption, file name and picture width into one text. The width of 30 shows that the
    // image was loaded into the viewer, not just named there.
    Boxes->Answer([&](TCustomForm &form) {
        auto &viewer = dynamic_cast<TFrmPoza &>(form);
        viewed = viewer.TitleBar()->Caption() + u'|' + viewer.FileName + u'|' +
                 QString::number(viewer.Poza->Picture()->Width());
        form.SetModalResult(mrOk);
    });
    OpenDocumentByKind(nullptr, QStringLiteral("Poza"), picture, nullptr, QString(), 1);
    EXPECT_EQ(viewed, QStringLiteral("Poza|") + picture + QStringLiteral("|30"));
    // The earlier record was removed when it was read, so a file here would mean that the
    // associated program had been started for the picture.
    EXPECT_FALSE(QFile::exists(Path("record.txt")));
}

TEST_F(ShellHelpersDesktop, WithoutAssociationDefaultsThenTheUserChoose)
{
    const QString document = Path("report.kxq");
    QFile(document).open(QIODevice::WriteOnly);

    // The user picks the program, starting in /usr/bin; the choice is kept for the type.
    Dialogs->Answers = {Program};
    OpenDocumentByKind(nullptr, QString(), document, nullptr, QString(), 1);
    EXPECT_EQ(Recorded(), QStringList({Program, document}));
    // Stops the test if no dialog was asked for, because the next lines index the first request.
    ASSERT_EQ(Dialogs->Requests.size(), 1);
    EXPECT_EQ(Dialogs->Requests[0].InitialDir, u"/usr/bin/");
    EXPECT_EQ(Dialogs->Requests[0].Filter, u"(*)|*");
    const QString ini = Path("prog/Defaults.Ini");
    // The choice is stored under the extension in capitals, "KXQ", although the document is named
    // "report.kxq".
    EXPECT_EQ(TMemIniFile(ini).ReadString(QStringLiteral("OPEN_WIDTH"), QStringLiteral("KXQ"), {}),
              Program);

    // Now "Defaults.Ini" answers without a dialog.
    OpenDocumentByKind(nullptr, QString(), document, nullptr, QStringLiteral("--x"), 1);
    EXPECT_EQ(Recorded(), QStringList({Program, QStringLiteral("--x"), document}));
    // Still one request: the stored program was used without asking the user again.
    EXPECT_EQ(Dialogs->Requests.size(), 1);

    // A kept program that is gone, a document that is gone, and no program at all.
    {
        TMemIniFile file(ini);
        file.WriteString(QStringLiteral("OPEN_WIDTH"), QStringLiteral("KXQ"), Path("gone"));
        // Changes to a TMemIniFile stay in memory until UpdateFile writes them, and
        // OpenDocumentByKind reads the file from disk.
        file.UpdateFile();
    }
    ExpectBox();
    OpenDocumentByKind(nullptr, QString(), document, nullptr, QString(), 1);
    {
        TMemIniFile file(ini);
        // A working program is put back so that the missing document is the only thing left to
        // complain about in the next call.
        file.WriteString(QStringLiteral("OPEN_WIDTH"), QStringLiteral("KXQ"), Program);
        file.UpdateFile();
    }
    ExpectBox();
    OpenDocumentByKind(nullptr, QString(), Path("missing.kxq"), nullptr, QString(), 1);
    QFile::remove(ini);
    // An empty answer stands for a user who cancels the dialog. With the stored choice removed as
    // well, no program is left and the message names the extension.
    Dialogs->Answers = {std::nullopt};
    ExpectBox();
    OpenDocumentByKind(nullptr, QString(), document, nullptr, QString(), 1);
    EXPECT_EQ(Shown, QStringList({QStringLiteral("Nu gasesc ") + Path("gone"),
                                  QStringLiteral("Nu gasesc ") + Path("missing.kxq"),
                                  QStringLiteral("Nu stiu sa deschid fisiere cu extensie KXQ")}));
    EXPECT_FALSE(QFile::exists(Path("record.txt")));
}

TEST_F(ShellHelpersDesktop, ProgramsStartOrAreFoundRunning)
{
    // A name of this test's own, so that copies run by tests in parallel are not found.
    const QString name =
        QStringLiteral("kxrec") + QString::number(QCoreApplication::applicationPid());
    const QString program = Path(name.toLatin1().constData());
    ASSERT_TRUE(CopyFile(Program, program));
    QProcess first, second;
    for (QProcess *child : {&first, &second}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Keeps the two copies running so that they can be found. KX_ARG_RECORD is removed below,
        // or they could leave a record that the last check of this test would read as its own.
        env.insert(QStringLiteral("KX_ARG_RECORDER_STAY"), QStringLiteral("1"));
        env.remove(QStringLiteral("KX_ARG_RECORD"));
        child->setProcessEnvironment(env);
        child->start(program, {});
        ASSERT_TRUE(child->waitForStarted());
    }
    // The last in the process table wins, and letter case does not count.
    const pid_t last = std::max<pid_t>(first.processId(), second.processId());
    // The program can be given by bare name, in any letter case, or by full path; when nothing
    // matches or the name is empty, the result is -1.
    EXPECT_EQ(FindProcessByExeName(name), last);
    EXPECT_EQ(FindProcessByExeName(name.toUpper()), last);
    EXPECT_EQ(FindProcessByExeName(program), last);
    EXPECT_EQ(FindProcessByExeName(QStringLiteral("kx_no_such_program")), -1);
    EXPECT_EQ(FindProcessByExeName(QString()), -1);
    // Off X11 there is no window to find or activate.
    EXPECT_EQ(FindProcessMainWindow(last), 0u);
    EXPECT_FALSE(ForceForegroundWindow(0));
    for (QProcess *child : {&first, &second}) {
        child->kill();
        // Waits for each killed child so that it is reaped before the next part starts.
        child->waitForFinished();
    }

    // An "EXE" that does not run is started from the program folder with its parameters.
    const QString exe = Path("prog/tool.EXE");
    ASSERT_TRUE(CopyFile(Program, exe));
    // The relative name is resolved against the program folder. Unlike a document, the name is not
    // passed on as an argument: the program gets only its split parameters, "/a" and "b c".
    OpenDocumentByKind(nullptr, QString(), QStringLiteral("tool.EXE"), nullptr,
                       QStringLiteral("/a \"b c\""), 1);
    EXPECT_EQ(Recorded(), QStringList({exe, QStringLiteral("/a"), QStringLiteral("b c")}));
}

} // namespace
