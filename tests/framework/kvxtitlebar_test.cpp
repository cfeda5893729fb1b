// The painted title bar: its looks by pixels, the caption colours, the palette corner and what
// the palette keeps on disk.

#include "SelColorPicker.h"
#include "TranslationEditorLog.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/PropertyAccess.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/ToolkitClasses.h"
#include "tests/support/PublishedWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts its paints, to tell an immediate repaint from none.
class CountingTitleBar : public TKvxTitleBar
{
public:
    using TKvxTitleBar::TKvxTitleBar;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TKvxTitleBar::Paint();
    }
};

QRgb Grey(int level)
{
    return qRgb(level, level, level);
}

struct TitleBarForm
{
    TForm form{nullptr};
    CountingTitleBar *bar = new CountingTitleBar(&form);
    TForm editForm{nullptr};
    bool gradientsBefore = GradientTitleBars;

    explicit TitleBarForm(int width = 255)
    {
        GradientTitleBars = true;
        form.SetColor(clWhite);
        form.SetClientWidth(width);
        form.SetClientHeight(60);
        bar->SetParent(&form);
        form.Show();
    }
    ~TitleBarForm() { GradientTitleBars = gradientsBefore; }

    // The bar's pixels, (0, 0) being its top-left corner.
    QImage Shot()
    {
        const QPoint at(form.ClientInset().left(), form.ClientInset().top());
        return form.Handle()
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(at, QSize(bar->Width(), bar->Height())));
    }
    // A press and release of button at (x, y) of the bar, as the window system gives it.
    void Click(Qt::MouseButton button, int x, int y)
    {
        QWidget *widget = form.Handle();
        const QPointF local(form.ClientInset().left() + bar->Left() + x,
                            form.ClientInset().top() + bar->Top() + y);
        const QPointF global = widget->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
};

// The smallest rectangle of the pixels that are exactly color; empty when there are none.
QRect Ink(const QImage &shot, QRgb color)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The palette kept in a folder of its own, with the built-in cells restored afterwards.
class TitleBarPalette : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        SetProgramFolder(Folder.path());
        FormsPalette = kDefaultFormsPalette;
    }
    void TearDown() override
    {
        FormsPalette = kDefaultFormsPalette;
        SetProgramFolder(QString());
    }
    QTemporaryDir Folder;
};

} // namespace

TEST(KvxTitleBar, StartsWithItsPublishedDefaults)
{
    TitleBarForm f;
    EXPECT_EQ(f.bar->Height(), 25);
    EXPECT_EQ(f.bar->Align(), alTop);
    EXPECT_EQ(f.bar->Width(), 255);
    EXPECT_EQ(f.bar->StartColor(), clOther);
    EXPECT_EQ(f.bar->EndColor(), clActiveTitleBar);
    EXPECT_EQ(f.bar->TitleColor(), clWhite);
    EXPECT_EQ(f.bar->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(f.bar->Font()->Style().testFlag(fsBold));
}

TEST(KvxTitleBar, IsMadeByNameWithItsPropertiesReadAndWrittenAsText)
{
    RegisterToolkitClasses();
    KvxTitleBarInit();
    std::unique_ptr<TComponent> made(FindClass(QStringLiteral("TKvxTitleBar")).Create(nullptr));
    ASSERT_EQ(made->ClassName(), QStringLiteral("TKvxTitleBar"));
    QStringList failures;
    published_walk::WalkProperties(made.get(), made.get(), {}, failures);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();

    // The look and the colours by name, as a form description gives them.
    auto *bar = static_cast<TKvxTitleBar *>(made.get());
    SetPropAsString(bar, QStringLiteral("IconStyle"), QStringLiteral("isVert"));
    SetPropAsString(bar, QStringLiteral("StartColor"), QStringLiteral("clYellow"));
    SetPropAsString(bar, QStringLiteral("EndColor"), QStringLiteral("clNavy"));
    SetPropAsString(bar, QStringLiteral("TitleColor"), QStringLiteral("clRed"));
    SetPropAsString(bar, QStringLiteral("Grayed"), QStringLiteral("True"));
    EXPECT_EQ(bar->IconStyle(), isVert);
    EXPECT_EQ(bar->StartColor(), clYellow);
    EXPECT_EQ(bar->EndColor(), clNavy);
    EXPECT_EQ(bar->TitleColor(), clRed);
    EXPECT_TRUE(bar->Grayed());
}

TEST(KvxTitleBar, HorizontalGradientStepsOneLevelPerColumnUpToTheEdge)
{
    // Over 255 columns white to black falls one level per column; over 510 each level is two
    // columns wide (the share truncated), and the last run still reaches the right edge.
    struct Case
    {
        int width;
        int (*level)(int x);
    };
    const Case cases[] = {
        {255, [](int x) { return 255 - x; }},
        {510, [](int x) { return 255 - (x + 1) / 2; }},
    };
    for (const Case &c : cases) {
        TitleBarForm f(c.width);
        f.bar->SetStartColor(clWhite);
        f.bar->SetEndColor(clBlack);
        f.bar->SetIconStyle(isHoriz);
        const QImage shot = f.Shot();
        ASSERT_EQ(shot.width(), c.width);
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(shot.pixel(x, 2), Grey(c.level(x))) << c.width << " column " << x;
        // A top bar ends in a white line along its bottom.
        EXPECT_EQ(shot.pixel(c.width / 2, shot.height() - 1), Grey(255));
        EXPECT_EQ(shot.pixel(c.width - 1, shot.height() - 3), Grey(c.level(c.width - 1)));
    }

    // With gradients off the bar is one fill of its colour.
    TitleBarForm f;
    f.bar->SetColor(clRed);
    f.bar->SetIconStyle(isHoriz);
    GradientTitleBars = false;
    f.bar->Invalidate();
    EXPECT_EQ(f.Shot().pixel(100, 2), qRgb(255, 0, 0));
}

TEST(KvxTitleBar, VerticalGradientDrawsTheBottomLineForTagBitTwo)
{
    struct Case
    {
        int tag;
        bool line;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {6, true}};
    for (const Case &c : cases) {
        TitleBarForm f;
        f.bar->SetStartColor(clWhite);
        f.bar->SetEndColor(clBlack);
        f.bar->SetIconStyle(isVert);
        f.bar->SetTag(c.tag);
        const QImage shot = f.Shot();
        // 25 rows: 255 - 10.2 per row, truncated.
        EXPECT_EQ(shot.pixel(100, 0), Grey(255)) << c.tag;
        EXPECT_EQ(shot.pixel(100, 10), Grey(153)) << c.tag;
        EXPECT_EQ(shot.pixel(100, 24), Grey(c.line ? 255 : 10)) << c.tag;
    }
}

TEST(KvxTitleBar, CaptionTakesTheColourOfTheFirstRuleThatMatches)
{
    const TColor title = 0x0000C0, font = 0xC00000, grayedFont = 0x00A000;
    const TColor end = 0x404040;
    const TColor grayedTitle = EmphasizeColor(end, 20, 2);
    struct Case
    {
        const char *name;
        bool special;
        int tag;
        bool grayed;
        TKvxIconStyle style;
        TColor expected;
    };
    const Case cases[] = {
        {"special", true, 0, false, isNone, font},
        {"special, grey", true, 0, true, isNone, grayedFont},
        {"special comes before Tag 999", true, 999, false, isNone, font},
        {"Tag 999, though odd", false, 999, false, isNone, title},
        {"Tag 999, grey", false, 999, true, isNone, ColorToRGB(clPaper)},
        {"odd Tag", false, 3, false, isNone, clBlack},
        {"odd Tag, grey", false, 3, true, isNone, grayedTitle},
        {"plain", false, 0, false, isNone, title},
        {"plain, grey", false, 0, true, isNone, grayedTitle},
        {"main logo", false, 0, false, isMain, 0xEFA33A},
        {"main logo, grey", false, 0, true, isMain, 0xEFA33A},
    };
    for (const Case &c : cases) {
        TitleBarForm f;
        f.bar->Special = c.special;
        f.bar->FontColor = font;
        f.bar->GrayedFontColor = grayedFont;
        f.bar->SetTitleColor(title);
        f.bar->SetEndColor(end);
        f.bar->SetTag(c.tag);
        f.bar->SetIconStyle(c.style);
        f.bar->SetGrayed(c.grayed);
        f.bar->SetHeight(50);
        f.bar->SetCaption(QStringLiteral("HHHH"));
        const QImage shot = f.Shot();
        const QRgb expected = ColorToQColor(c.expected).rgb();
        EXPECT_FALSE(Ink(shot, expected).isEmpty()) << c.name;
    }
}

TEST(KvxTitleBar, SpecialAndTag999CaptionsSitTwoPixelsLowerAndRight)
{
    auto captionBox = [](bool special, int tag) {
        TitleBarForm f;
        f.bar->Special = special;
        f.bar->FontColor = clBlue;
        f.bar->SetTitleColor(clBlue);
        f.bar->SetTag(tag);
        f.bar->SetCaption(QStringLiteral("HHHH"));
        return Ink(f.Shot(), qRgb(0, 0, 255));
    };
    const QRect plain = captionBox(false, 0);
    ASSERT_FALSE(plain.isEmpty());
    // The caption starts at IconSpace, give or take the glyph's side bearing.
    EXPECT_GE(plain.left(), 20);
    EXPECT_LE(plain.left(), 22);
    EXPECT_EQ(captionBox(true, 0).topLeft(), plain.topLeft() + QPoint(2, 2));
    EXPECT_EQ(captionBox(false, 999).topLeft(), plain.topLeft() + QPoint(2, 2));
}

TEST(KvxTitleBar, GrayedRepaintsAtOnceUnlessGreyingIsRefused)
{
    TitleBarForm f;
    QCoreApplication::processEvents();
    const int before = f.bar->Paints;
    f.bar->SetGrayed(true);
    EXPECT_TRUE(f.bar->Grayed());
    EXPECT_GT(f.bar->Paints, before);

    f.bar->SetGrayed(false);
    f.bar->AllowGrayed = false;
    const int refused = f.bar->Paints;
    f.bar->SetGrayed(true);
    EXPECT_FALSE(f.bar->Grayed());
    EXPECT_EQ(f.bar->Paints, refused);
}

TEST(KvxTitleBar, IconSpaceFollowsTheLookAndTheWidth)
{
    TitleBarForm f(300);
    struct Case
    {
        TKvxIconStyle style;
        bool editForm;
        int iconSpace;
    };
    const Case cases[] = {
        {isNone, false, 20}, {isNone, true, 50}, {isHoriz, false, 10}, {isVert, true, 10}};
    for (const Case &c : cases) {
        f.bar->SetEditForm(c.editForm ? &f.editForm : nullptr);
        f.bar->SetIconStyle(c.style);
        EXPECT_EQ(f.bar->IconSpace, c.iconSpace) << c.style;
        EXPECT_EQ(f.bar->CaptionWidth(), 300 - c.iconSpace - 15) << c.style;
    }
    // A resize of the form relays the bar out and its caption width follows.
    f.form.SetClientWidth(400);
    EXPECT_EQ(f.bar->Width(), 400);
    EXPECT_EQ(f.bar->CaptionWidth(), 400 - 10 - 15);
}

TEST_F(TitleBarPalette, PickColorFindsTheCellUnderThePoint)
{
    TitleBarForm f;
    f.bar->SetEditForm(&f.editForm);
    FormsPalette[2][0] = 0;  // cell (3, 1)
    FormsPalette[2][1] = -5; // cell (3, 2)
    struct Case
    {
        int x, y;
        TColor expected;
    };
    const Case cases[] = {
        {0, 0, 0},                          // the frame
        {1, 1, kDefaultFormsPalette[0][0]}, // first pixel of cell (1, 1)
        {8, 8, kDefaultFormsPalette[0][0]}, // its last pixel
        {9, 8, kDefaultFormsPalette[1][0]}, // next column
        {8, 9, kDefaultFormsPalette[0][1]}, // next row
        {24, 24, kDefaultFormsPalette[2][2]},
        {25, 12, 0}, // the frame's right side
        {26, 5, 0},  // outside the corner
        {5, 30, 0},  // below it
        {20, 4, 0},  // a cell of 0
        {20, 12, 0}, // a cell below 0
        {-1, -1, 0}, // before it
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.bar->PickColor(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Only a plain bar with an edit form has the palette.
    f.bar->SetIconStyle(isHoriz);
    EXPECT_EQ(f.bar->PickColor(4, 4), 0);
    f.bar->SetIconStyle(isNone);
    f.bar->SetEditForm(nullptr);
    EXPECT_EQ(f.bar->PickColor(4, 4), 0);
}

TEST_F(TitleBarPalette, CornerShowsTheCellsOnlyWithAnEditForm)
{
    TitleBarForm f;
    FormsPalette[2][0] = 0;
    EXPECT_EQ(f.Shot().pixel(4, 4), qRgb(255, 255, 255)); // no edit form: no corner

    f.bar->SetEditForm(&f.editForm);
    const QImage shot = f.Shot();
    EXPECT_EQ(f.bar->IconSpace, 50);
    EXPECT_EQ(shot.pixel(0, 0), ColorToQColor(0xAEAEAE).rgb());
    EXPECT_EQ(shot.pixel(25, 12), ColorToQColor(0xAEAEAE).rgb());
    EXPECT_EQ(shot.pixel(4, 4), ColorToQColor(kDefaultFormsPalette[0][0]).rgb());
    EXPECT_EQ(shot.pixel(12, 20), ColorToQColor(kDefaultFormsPalette[1][2]).rgb());
    // A cell of no colour shows what lies behind.
    EXPECT_EQ(shot.pixel(20, 4), qRgb(255, 255, 255));

    // In translation mode the corner marks the bar as translatable instead.
    TranslationMode = true;
    f.bar->Invalidate();
    EXPECT_EQ(f.Shot().pixel(12, 12), ColorToQColor(0x8080FF).rgb());
    TranslationMode = false;
}

TEST_F(TitleBarPalette, ClicksSetTheEditFormsColourAndSaveThePickedOne)
{
    TitleBarForm f;
    f.editForm.SetBounds(0, 0, 200, 100);
    f.editForm.SetColor(clWhite);
    f.bar->SetEditForm(&f.editForm);
    TComponent *paintedBy = nullptr;
    f.editForm.OnPaint = [&](QObject *sender) { paintedBy = qobject_cast<TComponent *>(sender); };

    // Left on cell (1, 1) takes its colour; the form relays out one pixel wider.
    f.Click(Qt::LeftButton, 4, 4);
    EXPECT_EQ(f.editForm.Color(), kDefaultFormsPalette[0][0]);
    EXPECT_EQ(paintedBy, f.bar);
    EXPECT_EQ(f.editForm.Width(), 201);

    // Middle, and a left click outside the corner, change nothing; neither does a right click
    // whose picker is closed without a choice (nothing chosen, nothing saved).
    TPickerSession picker(nullptr, false);
    f.Click(Qt::MiddleButton, 12, 4);
    f.Click(Qt::LeftButton, 30, 4);
    picker.Runner->AnswerWith(mrClose);
    f.Click(Qt::RightButton, 12, 20);
    EXPECT_EQ(f.editForm.Color(), kDefaultFormsPalette[0][0]);
    EXPECT_EQ(f.editForm.Width(), 201);
    EXPECT_FALSE(QFile::exists(FormsPaletteFileName()));

    // Right on cell (2, 3) with a choice: the new colour goes into the cell, the file and the
    // form, and reads back from the file whatever the current folder is.
    TColor offered = 0;
    picker.Runner->Answer([&](TCustomForm &form) {
        offered = static_cast<TESelColor &>(form).Culoare;
        PickInPicker(0x123456)(form);
    });
    f.Click(Qt::RightButton, 12, 20);
    EXPECT_EQ(offered, kDefaultFormsPalette[1][2]);
    EXPECT_EQ(FormsPalette[1][2], 0x123456);
    EXPECT_EQ(f.editForm.Color(), 0x123456);
    EXPECT_EQ(TMemIniFile(FormsPaletteFileName())
                  .ReadString(QStringLiteral("KXQ_FORMS_PALETTE"), QStringLiteral("2.3"), {}),
              QString::number(0x123456));

    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    FormsPalette = kDefaultFormsPalette;
    ReadFormsPalette();
    QDir::setCurrent(before);
    EXPECT_EQ(FormsPalette[1][2], 0x123456);
    TFormsPalette others = FormsPalette;
    others[1][2] = kDefaultFormsPalette[1][2];
    EXPECT_EQ(others, kDefaultFormsPalette);
}

TEST_F(TitleBarPalette, UnwritablePaletteIsLostQuietlyAndTheCellKeepsTheColour)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("DESIGN.INI")));
    TitleBarForm f;
    f.bar->SetEditForm(&f.editForm);
    EXPECT_NO_THROW(f.bar->SaveColor(4, 12, 0x010203));
    EXPECT_EQ(FormsPalette[0][1], 0x010203);
    EXPECT_TRUE(QFileInfo(FormsPaletteFileName()).isDir());
}

TEST(KvxTitleBar, RightPressInTranslationModeOpensTheTranslator)
{
    TitleBarForm f;
    f.form.SetName(QStringLiteral("frmBar"));
    TTranslationEditorLog editors;
    f.Click(Qt::RightButton, 100, 10);
    EXPECT_TRUE(editors.Opened.isEmpty());
    TranslationMode = true;
    editors.Expect();
    f.Click(Qt::RightButton, 100, 10);
    TranslationMode = false;
    // Every text of the bar's form.
    EXPECT_EQ(editors.Opened, QStringList{"TKvxTradTextFrm frmBar"});
}

TEST(KvxTitleBar, DialogAndLogoLooksDrawTheirPictures)
{
    InitKvxImageSource();
    const TBitmap *picture = GlobalImageSource->DlgImg()->DlgGetImage(mtCustom);
    const TBitmap *logo = GlobalImageSource->FacesImg()->FacesGetImage(faceSiglaKorvex);
    ASSERT_TRUE(picture && !picture->Empty() && logo && !logo->Empty());
    {
        // The dialog picture on a ground of its own pixel (0, 0), that pixel's colour left out.
        TitleBarForm f(300);
        f.bar->SetHeight(picture->Height() + 6);
        f.bar->SetIconStyle(isDetail);
        EXPECT_EQ(f.bar->IconSpace, picture->Width() + 25);
        const QImage shot = f.Shot();
        const QImage image = picture->Image().convertToFormat(QImage::Format_RGB32);
        const QRgb key = image.pixel(0, 0);
        EXPECT_EQ(shot.pixel(0, 0), key);
        EXPECT_EQ(shot.pixel(5 + image.width(), 2), key);
        // What the picture looks like on its ground (it may carry alpha).
        QImage onGround(image.size(), QImage::Format_RGB32);
        onGround.fill(key);
        QPainter(&onGround).drawImage(0, 0, picture->Image());
        int drawn = 0, same = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == key)
                    continue;
                ++drawn;
                same += shot.pixel(5 + x, 3 + y) == onGround.pixel(x, y);
            }
        }
        EXPECT_GT(drawn, 0);
        EXPECT_GE(same * 10, drawn * 9);
    }
    {
        // The logo look: dark ground with the logo, plain dark while grey, and a wider bar
        // gets its ground rebuilt to the new width.
        TitleBarForm f(300);
        f.bar->SetIconStyle(isMain);
        EXPECT_EQ(f.bar->IconSpace, logo->Width() + 25);
        const QRgb dark = qRgb(0x1E, 0x1E, 0x1E);
        const QRect logoArea(6, 0, std::min(logo->Width(), 290), f.bar->Height());
        auto darkPixels = [&](const QImage &shot) {
            int count = 0;
            for (int y = logoArea.top(); y <= logoArea.bottom(); ++y)
                for (int x = logoArea.left(); x <= logoArea.right(); ++x)
                    count += shot.pixel(x, y) == dark;
            return count;
        };
        const int area = logoArea.width() * logoArea.height();
        EXPECT_LT(darkPixels(f.Shot()), area);
        f.bar->SetGrayed(true);
        EXPECT_EQ(darkPixels(f.Shot()), area);
        f.form.SetClientWidth(400);
        EXPECT_EQ(f.Shot().pixel(398, 2), dark);
    }
    DoneKvxImageSource();
}
