// Named colours: the table, streaming colour properties by name, the channel arithmetic, text
// to colour, the colour dialog with its kept custom colours, recolouring bitmaps and the two
// text painters.

#include "framework/controls/KvxColors.h"
#include "framework/controls/MyColorsFile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/ColorNames.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/ExtCtrlsPanels.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Rows 0 to 11 of the table belong to the framework, rows 12 to 194 repeat the toolkit's 183 names
// in the toolkit's order, and framework rows resume at 195. The offset 12 in the loop is the
// length of the leading block, so a row added at the front shifts this test's indexes.
TEST(KvxColorIdents, FrameworkRowsAroundTheToolkitsNamesInOrder)
{
    // Stops the test when the size differs, because the loop below indexes the toolkit's table up
    // to 182 and would read past the end of a shorter one.
    ASSERT_EQ(ColorIdents().size(), 183u);
    for (size_t i = 0; i < 183; ++i) {
        EXPECT_EQ(KvxColorIdents[12 + i].Value, ColorIdents()[i].Value) << i;
        EXPECT_STREQ(KvxColorIdents[12 + i].Name, ColorIdents()[i].Name) << i;
    }
    // The samples sit on both sides of the seams: 11 and 12 where the toolkit's names begin, 194
    // and 195 where they end (12 + 183 = 195).
    const struct
    {
        int Row;
        const char *Name;
        TColor Value;
    } rows[] = {
        {0, "clMenuTracking", 0x003686FE},    {5, "cl3", 0x00CFCFCF},
        {11, "clSystemColor", clSystemColor}, {12, "clScrollBar", clScrollBar},
        {41, "clMenuBar", clMenuBar},         {42, "clBlack", clBlack},
        {66, "clWebSnow", 0xFAFAFF},          {194, "clWebSteelBlue", 0xB48246},
        {195, "clIntrari", 0x00CBAE7E},       {204, "clImplicitT", 0x00A4A4A4},
    };
    for (const auto &row : rows) {
        EXPECT_STREQ(KvxColorIdents[static_cast<size_t>(row.Row)].Name, row.Name);
        EXPECT_EQ(KvxColorIdents[static_cast<size_t>(row.Row)].Value, row.Value) << row.Name;
    }
}

// Looking up a name by value takes the earliest row holding that value, so the order of the table
// decides which of several names gets written. Values are $BBGGRR: 0xFFFF00 is full blue and
// green, hence clAqua and not yellow.
TEST(KvxColorIdents, FirstRowNamesAValue)
{
    const struct
    {
        TColor Value;
        const char *Name;
    } cases[] = {
        {clSystemColor, "clSystemColor"},
        {0xC0C0C0, "clSilver"},
        {0x808080, "clGray"},
        {0xFFFFFF, "clWhite"},
        {0xFF00FF, "clFuchsia"},
        {0xFFFF00, "clAqua"},
        {0xA4A4A4, "clImplicitT"},
    };
    for (const auto &c : cases) {
        QString name;
        EXPECT_TRUE(NamedColorToIdent(c.Value, name));
        EXPECT_EQ(name, QLatin1String(c.Name));
    }
    QString name;
    // A value without a row answers false rather than a made-up name.
    EXPECT_FALSE(NamedColorToIdent(0x123456, name));
    int value = 0;
    // Names are matched without regard to case, so the capitals still find clPaper.
    EXPECT_TRUE(IdentToNamedColor(QStringLiteral("CLPAPER"), value));
    EXPECT_EQ(value, clPaper);
    EXPECT_FALSE(IdentToNamedColor(QStringLiteral("clNothing"), value));
}

// A colour property of a component, by name, with the mapping registered over the toolkit's.
TEST(KvxColorIdents, ColourPropertyStreamsByName)
{
    const QString type = QString::fromLatin1(kColorType);
    // The toolkit's mapping goes in first, because the framework's names are registered over it
    // and must be the ones consulted for names such as clPaper.
    RegisterIntegerConsts(type, IdentToColor, ColorToIdent);
    RegisterKvxColorNames();
    EXPECT_TRUE(RightClickAnswers);
    TColorDialog holder(nullptr);
    const QString property = QStringLiteral("Color");
    // The property keeps the number and not the text: "clpaper" goes in and the table's own
    // spelling, "clPaper", comes back out.
    SetPropAsString(&holder, property, QStringLiteral("clpaper"));
    EXPECT_EQ(holder.Color(), clPaper);
    EXPECT_EQ(GetPropAsString(&holder, property), QStringLiteral("clPaper"));
    holder.SetColor(0xC0C0C0);
    EXPECT_EQ(GetPropAsString(&holder, property), QStringLiteral("clSilver"));
    SetPropAsString(&holder, property, QStringLiteral("clImplicitT"));
    EXPECT_EQ(holder.Color(), clImplicitT);
    // Taken away before the toolkit's mapping, in the reverse order of registration, so that the
    // checks below see the toolkit's names alone.
    UnregisterKvxColorNames();
    // The toolkit's own names stay; the framework's go.
    holder.SetColor(cl3);
    // cl3 is a framework row, so its value no longer has that name to stream under.
    EXPECT_NE(GetPropAsString(&holder, property), QStringLiteral("cl3"));
    SetPropAsString(&holder, property, QStringLiteral("clSilver"));
    EXPECT_EQ(holder.Color(), 0xC0C0C0);
    // The registration outlives the holder, so it is undone here with the same type and function
    // pair that was registered.
    UnregisterIntegerConsts(type, IdentToColor, ColorToIdent);
}

// The lightened values fit c + (c + 255) / factor per channel, cut to a whole number and capped at
// 255: 128 with factor 4 gives 128 + 95.75 = 223.75, so 0xDF, and 0 gives 63.75, so 0x3F. The
// darkened ones fit c - c / factor: 65 with factor 5 gives 52, or 0x34. Factor 0 returns the
// colour unchanged instead of dividing by it.
TEST(KvxColors, ChannelArithmetic)
{
    // With factor -1 darkening adds instead: 128 + 128 = 256, capped at 255. For greys, the split
    // between light and dark lies between 0x7F and 0x80. Emphasizing uses the first factor to
    // lighten a light colour and the second to darken a dark one: 127 - 63.5 = 63.5, so 0x3F. A
    // system colour passes through emphasizing unresolved and gets black text.
    const struct
    {
        const char *What;
        TColor Got;
        TColor Expected;
    } cases[] = {
        {"lighten truncates 223.75", LightenColor(0x808080, 4), 0xDFDFDF},
        {"lighten white", LightenColor(0xFFFFFF, 4), 0xFFFFFF},
        {"lighten caps at 255", LightenColor(0xF0F0F0, 1), 0xFFFFFF},
        {"lighten per channel", LightenColor(0x000080, 4), 0x3F3FDF},
        {"lighten factor 0", LightenColor(0x808080, 0), 0x808080},
        {"lighten resolves system", LightenColor(clBtnFace, 1), 0xFFFFFF},
        {"darken", DarkenColor(0x414141, 5), 0x343434},
        {"darken truncates 163.2", DarkenColor(0xCCCCCC, 5), 0xA3A3A3},
        {"darken black", DarkenColor(0, 5), 0},
        {"darken factor 0", DarkenColor(0xCCCCCC, 0), 0xCCCCCC},
        {"darken negative factor caps", DarkenColor(0x808080, -1), 0xFFFFFF},
        {"emphasize light", EmphasizeColor(0x808080, 20, 2), LightenColor(0x808080, 20)},
        {"emphasize dark", EmphasizeColor(0x7F7F7F, 20, 2), 0x3F3F3F},
        {"emphasize system", EmphasizeColor(clBtnFace, 20, 2), clBtnFace},
        {"emphasize factor 0", EmphasizeColor(0x7F7F7F, 20, 0), 0x7F7F7F},
        {"text on system colour", TextColorOnBackground(clBtnFace), clBlack},
        {"text on light", TextColorOnBackground(0x808080), clBlack},
        {"text on dark", TextColorOnBackground(0x7F7F7F), clWhite},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Got, c.Expected) << c.What;
}

// Names are tried without regard to case, "$" introduces a hexadecimal number, and empty or
// unknown text falls back to white. clImplicitT also answers white here, although the table has a
// row for it with another value.
TEST(KvxColors, ColorFromText)
{
    const struct
    {
        const char *Text;
        TColor Expected;
    } cases[] = {
        {"clpaper", clPaper}, {"clImplicit", clImplicit}, {"clImplicitT", clWhite},
        {"$FF", 255},         {"clSilver", 0xC0C0C0},     {"", clWhite},
        {"nothing", clWhite},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorFromText(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
    // Text that starts with "$" but is no number throws; it does not take the white fallback that
    // an unknown name gets.
    EXPECT_THROW(ColorFromText(QStringLiteral("$XY")), EConvertError);
}

// Shared by the test and the provider: the test sets the answers before a run and reads the
// request in Seen after it.
struct ColorScript
{
    // Returned as the dialog's result; while false, Answer is not handed over and the run counts
    // as cancelled.
    bool Accept = false;
    TColor Answer = clBlack;
    TColorRequest Seen;
    // Custom colours the user leaves in the chooser; empty leaves them as shown.
    std::array<TColor, 16> NewCustom{};
    // Decides by itself whether NewCustom is handed over. The array's contents cannot tell, since
    // its initial zeros are also a valid colour, black.
    bool ChangeCustom = false;
};

// Answers the colour dialog from a script.
class ScriptedColorDialogs : public TDialogProvider
{
public:
    // The provider is given away to the toolkit, so the script is held by shared pointer: the test
    // can go on changing it between runs and read it afterwards.
    explicit ScriptedColorDialogs(std::shared_ptr<ColorScript> script)
        : FScript(std::move(script))
    {}
    TModalResult MessageDlg(const TMessageRequest &) override { return mrCancel; }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &request) override
    {
        // Copied before the answers are filled in, so Seen holds what the caller asked with and
        // not what the script replied.
        FScript->Seen = request;
        // Independent of Accept, so that a cancelled dialog can still come back with changed
        // custom colours.
        if (FScript->ChangeCustom)
            request.CustomColors = FScript->NewCustom;
        if (FScript->Accept)
            request.Color = FScript->Answer;
        return FScript->Accept;
    }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }

private:
    std::shared_ptr<ColorScript> FScript;
};

// Gives each test a temporary program folder, where MyColors.dat is expected, and a scripted
// dialog provider. Both settings are global to the program, so TearDown puts them back before the
// folder is deleted along with the fixture.
class ColorDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a folder of its own the test must not go on, as the dialog writes its file into
        // the program folder.
        ASSERT_TRUE(FFolder.isValid());
        SetProgramFolder(FFolder.path());
        SetDialogProvider(std::make_unique<ScriptedColorDialogs>(FScript));
    }
    void TearDown() override
    {
        SetDialogProvider(nullptr);
        SetProgramFolder(QString());
    }
    QString DataFile() const { return FFolder.filePath(QStringLiteral("MyColors.dat")); }
    // A file that cannot be opened reads as empty bytes, so a test sees a missing file as a failed
    // comparison.
    QByteArray FileBytes() const
    {
        QFile file(DataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FFolder;
    std::shared_ptr<ColorScript> FScript = std::make_shared<ColorScript>();
};

// On cancel the caller gets the colour it passed in, resolved to RGB, while the dialog itself is
// shown the unresolved system colour. On acceptance the answer is returned as chosen.
TEST_F(ColorDialogTest, CancelledSystemColourComesBackAsRgb)
{
    EXPECT_EQ(ExecuteColorDialog(clBtnFace), ColorToRGB(clBtnFace));
    EXPECT_EQ(FScript->Seen.Color, clBtnFace);
    EXPECT_EQ(FScript->Seen.Options, cdFullOpen | cdAnyColor);
    FScript->Accept = true;
    FScript->Answer = 0x123456;
    EXPECT_EQ(ExecuteColorDialog(clBtnFace), 0x123456);
}

// The sixteen custom colours are stored one per line under the letters A to P: index 0 is ColorA,
// index 15 is ColorP. The digits are the colour's own $BBGGRR value, so 0x0000FF is written as
// 0000FF.
TEST_F(ColorDialogTest, CustomColoursKeptBetweenRuns)
{
    FScript->ChangeCustom = true;
    FScript->NewCustom.fill(clWhite);
    FScript->NewCustom[0] = 0x0000FF;
    FScript->NewCustom[15] = 0xABCDEF;
    ExecuteColorDialog(clRed); // cancelled: the custom colours are saved all the same
    const QByteArray saved = FileBytes();
    EXPECT_TRUE(saved.startsWith("ColorA=0000FF\nColorB=FFFFFF\n"));
    EXPECT_TRUE(saved.endsWith("ColorP=ABCDEF\n"));

    // The second run changes nothing: the dialog must open with the colours read back from the
    // file, and the file must hold the same bytes afterwards.
    FScript->ChangeCustom = false;
    ExecuteColorDialog(clRed);
    EXPECT_EQ(FScript->Seen.CustomColors, FScript->NewCustom);
    EXPECT_EQ(FileBytes(), saved);
}

// The file is taken whole or not at all. The first two samples begin with a good ColorA line, yet
// slot A stays white because a later line is refused; ColorQ is one letter past the sixteenth
// slot, P.
TEST_F(ColorDialogTest, UnreadableFileLeavesTheDefaults)
{
    for (const QByteArray &bytes :
         {QByteArray("ColorA=0000FF\ngarbage\n"), QByteArray("ColorA=0000FF\nColora=00FF00\n"),
          QByteArray(5000, 'x'), QByteArray("ColorQ=000000\n")}) {
        // Written anew for each sample, since a run of the dialog, even a cancelled one, can save
        // over the file.
        AtomicWriteFile(DataFile(), bytes);
        ExecuteColorDialog(clRed);
        std::array<TColor, 16> whites;
        whites.fill(clWhite);
        EXPECT_EQ(FScript->Seen.CustomColors, whites) << bytes.left(40).toStdString();
    }
}

// Parsing keeps the lines as text, so the lower-case digits of ColorC come back unchanged. Windows
// line ends and blank lines at the end are accepted and dropped.
TEST(MyColorsFile, ReadsWhatItWrites)
{
    const QStringList lines = {QStringLiteral("ColorA=0000FF"), QStringLiteral("ColorC=abcdef")};
    QStringList read;
    ASSERT_TRUE(ParseMyColors(FormatMyColors(lines), read));
    EXPECT_EQ(read, lines);
    ASSERT_TRUE(ParseMyColors("ColorB=000001\r\n\r\n", read));
    EXPECT_EQ(read, QStringList{QStringLiteral("ColorB=000001")});
    // Five digits, seven digits, no equals sign, a lower-case prefix and a digit that is not
    // hexadecimal: one reason for refusal per sample.
    for (const char *bad :
         {"ColorA=12345", "ColorA=1234567", "ColorA 123456", "colorA=123456", "ColorA=12345G"}) {
        // Refilled before each attempt, to show that a refused text leaves the caller's list as it
        // was.
        read = lines;
        EXPECT_FALSE(ParseMyColors(bad, read)) << bad;
        EXPECT_EQ(read, lines) << bad;
    }
}

// --- Bitmaps and panels ----------------------------------------------------------------------

// A row of pixels as a bitmap (with alpha when any pixel is not opaque).
std::unique_ptr<TBitmap> RowBitmap(std::initializer_list<QRgb> pixels)
{
    bool alpha = false;
    for (QRgb p : pixels)
        alpha = alpha || qAlpha(p) != 255;
    // The opaque format has no alpha to keep, so one pixel that is not fully opaque is enough to
    // choose the format that stores it.
    QImage image(static_cast<int>(pixels.size()), 1,
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    int x = 0;
    for (QRgb p : pixels)
        image.setPixel(x++, 0, p);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->AssignImage(image);
    return bitmap;
}

std::vector<QRgb> RowOf(const QImage &image)
{
    std::vector<QRgb> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, 0));
    return row;
}

// Two byte orders meet here: QRgb pixels are 0xAARRGGBB, colours are $BBGGRR. Red is therefore
// 0xFFFF0000 as a pixel and 0x0000FF as a colour. The match ignores alpha and the replacement
// keeps it: 0x00FF0000 becomes 0x0000FF00.
TEST(KvxBitmapColors, ReplaceColourInBitmapsAndImages)
{
    // The system colour is resolved at run time, so the last pixel matches clBtnFace whatever
    // value the toolkit gives it.
    const QRgb btnFace = ColorToQColor(clBtnFace).rgb();
    auto bitmap = RowBitmap({0xFFFF0000, 0xFF0000FF, 0x00FF0000, 0xFFFF0000, btnFace});
    ReplaceBitmapColor(bitmap.get(), 0x0000FF /* red */, 0x00FF00 /* green... as $BBGGRR */);
    // Every red pixel turns, a transparent one stays transparent; others are untouched.
    EXPECT_EQ(RowOf(bitmap->Image()),
              (std::vector<QRgb>{0xFF00FF00, 0xFF0000FF, 0x0000FF00, 0xFF00FF00, btnFace}));
    ReplaceBitmapColor(bitmap.get(), clBtnFace, clWhite); // a system colour by its RGB value
    EXPECT_EQ(bitmap->Image().pixel(4, 0), 0xFFFFFFFFu);

    // An image control's picture of another kind is recoloured as a bitmap.
    TImage image(nullptr);
    TImageGraphic png;
    png.LoadFromBytes(RowBitmap({0xFFFF0000, 0xFF000000})->SaveToBytes());
    image.Picture()->SetGraphic(&png);
    ReplaceImageColor(&image, clBlack, clBlue);
    EXPECT_EQ(RowOf(image.Picture()->Graphic()->ToImage()),
              (std::vector<QRgb>{0xFFFF0000, 0xFF0000FF}));
}

// The top left pixel names the colour to replace, and all its occurrences change, not just those
// touching it: the white at index 2 turns blue although black lies between.
TEST(KvxBitmapColors, BackColourFromTheTopLeftPixel)
{
    auto bitmap = RowBitmap({0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF123456});
    SetBitmapBackColor(bitmap.get(), 0x00FF0000 /* blue */);
    EXPECT_EQ(RowOf(bitmap->Image()),
              (std::vector<QRgb>{0xFF0000FF, 0xFF000000, 0xFF0000FF, 0xFF123456}));
    TBitmap empty;
    SetBitmapBackColor(&empty, clRed); // nothing to take the background from
    EXPECT_TRUE(empty.Empty());
}

// A control of the owner placed on parent.
template<class T>
T *Make(TComponent &owner, TWinControl *parent)
{
    // The owner frees the control, so callers keep a plain pointer and must not delete it. A null
    // parent makes a top-level control.
    auto *control = new T(&owner);
    control->SetParent(parent);
    return control;
}

TEST(KvxPanels, ButtonPanelsTakeTheirParentsColour)
{
    // The owner frees the controls last made first, so children go before their parents.
    TComponent owner(nullptr);
    auto *form = Make<TPanel>(owner, nullptr);
    auto *outer = Make<TPanel>(owner, form);
    auto *inner = Make<TPanel>(owner, outer);
    // The control passed in stands for the button. Its parent, inner, is the first level and outer
    // the second; form would be the third.
    SetButtonPanelsParentColor(Make<TPanel>(owner, inner));
    EXPECT_TRUE(inner->ParentColor());
    EXPECT_TRUE(outer->ParentColor());
    EXPECT_FALSE(form->ParentColor()); // two levels only

    // A panel in a group box: that panel only; a button not on a panel: nothing.
    auto *box = Make<TGroupBox>(owner, nullptr);
    auto *lone = Make<TPanel>(owner, box);
    SetButtonPanelsParentColor(Make<TPanel>(owner, lone));
    EXPECT_TRUE(lone->ParentColor());
    EXPECT_FALSE(box->ParentColor());
    SetButtonPanelsParentColor(Make<TPanel>(owner, box));
    EXPECT_FALSE(box->ParentColor());
    // A null button is accepted and ignored.
    SetButtonPanelsParentColor(nullptr);
}

// --- Text painters ---------------------------------------------------------------------------

struct TextSurface
{
    TBitmap Bitmap{160, 30};
    // Must be declared after Bitmap, because members are initialised in order of declaration and
    // the reference is taken from it.
    TCanvas &Canvas = *Bitmap.Canvas();
    TextSurface()
    {
        Canvas.Brush()->SetColor(clWhite);
        Canvas.FillRect(QRect(0, 0, 160, 30));
        // Set after the fill, which needs the solid brush; from here on text is drawn without
        // painting its own background.
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Font()->SetColor(clBlack);
    }
    // Converted to a format without alpha, so that comparisons see colour alone and white reads as
    // 0xFFFFFFFF.
    QImage Pixels() const { return Bitmap.Image().convertToFormat(QImage::Format_RGB32); }
};

// Inked columns: those holding a pixel that is not white.
std::pair<int, int> InkedColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != 0xFFFFFFFF) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// The "&" is dropped, not drawn or turned into an underline, so the result must equal plain "Abc"
// pixel for pixel. The canvas font is left in the given colour, whereas DrawAccelText restores it.
TEST(KvxTextPainters, ColoredTextShowsNoAccelerator)
{
    TextSurface coloured, plain;
    DrawColoredText(coloured.Canvas, QRect(4, 2, 150, 26), QStringLiteral("&Abc"),
                    DT_SINGLELINE | DT_VCENTER, clRed);
    plain.Canvas.Font()->SetColor(clRed);
    QRect r(4, 2, 150, 26);
    plain.Canvas.DrawText(QStringLiteral("Abc"), r, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(coloured.Pixels(), plain.Pixels());
    EXPECT_EQ(coloured.Canvas.Font()->Color(), clRed);
}

TEST(KvxTextPainters, AccelCharacterInItsOwnColour)
{
    // Where the accelerator's columns are, by the widths of what comes before it.
    struct Case
    {
        const char *Caption;
        const char *Before;
        const char *Accel;
    };
    // In "A&&B" the second "&" is itself the marked character, so it is expected in blue, with "A"
    // before it.
    const Case cases[] = {
        {"&Da", "", "D"}, {"Ab&cd", "Ab", "c"}, {"A&&B", "A", "&"}, {"Salve&z", "Salve", "z"}};
    const QRect rect(10, 2, 140, 26);
    // Ink is a pixel clearly darker than the white ground (smoothing leaves fainter ones); blue
    // ink keeps its blue channel well above its red one, black ink is grey.
    const auto inked = [](QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 200; };
    const auto isBlue = [](QRgb p) { return qBlue(p) > qRed(p) + 40; };
    for (const Case &c : cases) {
        TextSurface s;
        DrawAccelText(s.Canvas, QString::fromUtf8(c.Caption), rect, DT_SINGLELINE | DT_VCENTER,
                      clBlue);
        EXPECT_EQ(s.Canvas.Font()->Color(), clBlack) << c.Caption;
        const QImage image = s.Pixels();
        // The caption is left-aligned, so the accelerator starts at the rectangle's left edge, 10,
        // plus the width of the text before it.
        const int from = rect.left() + s.Canvas.TextWidth(QString::fromUtf8(c.Before));
        const int to = from + s.Canvas.TextWidth(QString::fromUtf8(c.Accel));
        bool accelInked = false;
        for (int x = rect.left(); x < RectRight(rect); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QRgb p = image.pixel(x, y);
                // A pixel's width of leeway at each end of the accelerator, for smoothing.
                if (x > from && x < to - 1) {
                    ASSERT_TRUE(!inked(p) || isBlue(p))
                        << c.Caption << " at " << x << "," << y << ": " << std::hex << p;
                    accelInked = accelInked || inked(p);
                } else if (x < from - 1 || x > to) {
                    ASSERT_FALSE(inked(p) && isBlue(p)) << c.Caption << " at " << x << "," << y;
                }
            }
        }
        // The loop would also pass over a blank image; this makes sure the accelerator was drawn
        // at all.
        EXPECT_TRUE(accelInked) << c.Caption;
    }
}

// The painter draws the caption in pieces of different colour, so its outer inked columns are
// compared with those of the same caption drawn in a single call, for all three alignments.
TEST(KvxTextPainters, AccelTextPlacedAsTheWholeCaption)
{
    const QRect rect(10, 2, 140, 26);
    for (unsigned align : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
        TextSurface accel, whole;
        DrawAccelText(accel.Canvas, QStringLiteral("&Renunt"), rect,
                      static_cast<quint16>(DT_SINGLELINE | DT_VCENTER | align), clBlue);
        QRect r = rect;
        whole.Canvas.DrawText(QStringLiteral("&Renunt"), r, DT_SINGLELINE | DT_VCENTER | align);
        const auto [first, last] = InkedColumns(accel.Pixels());
        const auto [wholeFirst, wholeLast] = InkedColumns(whole.Pixels());
        // Within the two pixels the measured caption is widened by.
        EXPECT_NEAR(first, wholeFirst, 2) << align;
        EXPECT_NEAR(last, wholeLast, 2) << align;
    }
    // Without "&" the caption is drawn as it is.
    TextSurface plain, reference;
    // With no accelerator to colour, blue must not appear anywhere: the pixels have to equal those
    // of an ordinary black DrawText with the same flags.
    DrawAccelText(plain.Canvas, QStringLiteral("Toate=DA"), rect, DT_CENTER, clBlue);
    QRect r = rect;
    reference.Canvas.DrawText(QStringLiteral("Toate=DA"), r, DT_CENTER);
    EXPECT_EQ(plain.Pixels(), reference.Pixels());
}

} // namespace
