// The colour picker: how pasted text becomes colours, where the picker starts and what it
// returns, its editing commands, the palette's files between runs, the guarded variant, the
// hooks the controls and forms reach it by, and the chosen colour on the form, its title bar and
// its OK button.

#include "ControlShot.h"
#include "KvxScriptedBoxes.h"
#include "SelColorPicker.h"
#include "framework/base/KvxHooks.h"

#include "framework/controls/KvxActiveInputs.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/SelColorPaste.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Dialogs.h"
#include "tests/framework/StartupModules.h"

#include <QBuffer>
#include <QFile>

using SelColorPaste::PlaceColors;
using SelColorPaste::ReadColorLine;

TEST(SelColorPaste, ReadsColourLines)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"#FF0000", 0x0000FF}, // RRGGBB becomes $BBGGRR
        {"#12", 0x120000},     // padded on the left
        {"#", 0},              // all padding: black
        {"  255  ", 255},      // decimal, trimmed
        {"$00FF00", 0x00FF00}, // hexadecimal
        {"#GGHHII", std::nullopt},
        {"#1234567", std::nullopt},
        {"$", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-1", std::nullopt},       // no RGB colour
        {"16777216", std::nullopt}, // beyond $FFFFFF
        {"4294967296", std::nullopt},
        {"$1FFFFFFFF", std::nullopt},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(ReadColorLine(QString::fromLatin1(line)), expected) << line;
}

TEST(SelColorPaste, PlacesColoursDownTheColumnsAndStopsAtTheLast)
{
    const auto cells = [](const QString &text, int column, int row) {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto &p : PlaceColors(text, column, row, 20, 12))
            out.emplace_back(p.Column, p.Row, p.Value);
        return out;
    };
    using Cells = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(cells(QStringLiteral("#FF0000\r\n255"), 0, 0), (Cells{{0, 0, 255}, {0, 1, 255}}));
    EXPECT_EQ(cells(QStringLiteral("1\n2"), 0, 11), (Cells{{0, 11, 1}, {1, 0, 2}}));
    EXPECT_EQ(cells(QStringLiteral("1\n2\n3"), 19, 11), (Cells{{19, 11, 1}}));
    EXPECT_EQ(cells(QStringLiteral("1\n\n  \nx\n2"), 3, 4), (Cells{{3, 4, 1}, {3, 5, 2}}))
        << "empty and unreadable lines take no cell";
    EXPECT_TRUE(cells(QString(), 0, 0).empty());
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QString::number(i + 1);
    EXPECT_EQ(PlaceColors(many.join(u'\n'), 0, 0, 20, 12).size(), 240u);
}

namespace {

// Answers the colour dialog: cancelled unless an answer is set.
class PickerDialogs : public TDialogProvider
{
public:
    std::optional<TColor> *Answer;
    explicit PickerDialogs(std::optional<TColor> *answer)
        : Answer(answer)
    {}
    TModalResult MessageDlg(const TMessageRequest &) override { return mrCancel; }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &request) override
    {
        if (!*Answer)
            return false;
        request.Color = **Answer;
        return true;
    }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

class SelColorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartModule(QStringLiteral("SelColor"));
        SetDialogProvider(std::make_unique<PickerDialogs>(&DialogAnswer));
    }
    void TearDown() override { SetDialogProvider(nullptr); }

    // Shows the picker on `color`; `answer` acts on it while it is up (closed with Close when
    // it leaves the picker open).
    TColor Run(TColor color, const std::function<void(TESelColor &)> &answer,
               const QString &title = QString())
    {
        Picker.Runner->Answer([answer](TCustomForm &form) {
            auto &picker = static_cast<TESelColor &>(form);
            EXPECT_EQ(ESelColor(), &picker);
            answer(picker);
            if (form.ModalResult() == mrNone)
                form.SetModalResult(mrClose);
        });
        const TColor chosen = ChooseColor(color, title);
        EXPECT_EQ(ESelColor(), nullptr);
        return chosen;
    }
    static int Cell(TESelColor &picker, int column, int row)
    {
        picker.GoToCell(column, row);
        return picker.CurrentCell();
    }
    static int CurrentRow(TESelColor &picker)
    {
        return picker.CDCulori->FieldByName(QStringLiteral("Cod"))->AsInteger();
    }
    QString File(const QString &name) const { return Picker.Folder.filePath(name); }

    TKvxScriptedBoxes Boxes;
    TPickerSession Picker{Boxes.Runner};
    std::optional<TColor> DialogAnswer;
};

} // namespace

TEST_F(SelColorTest, StartsOnTheGivenColourAndAnswersByHowItCloses)
{
    struct TCase
    {
        const char *What;
        TColor Given;
        int Column;
        int Row;
        std::function<void(TESelColor &)> Close;
        TColor Expected;
    };
    const auto ok = [](TESelColor &p) { p.BColor->Click(); };
    const TCase cases[] = {
        {"black is looked up as 1, and OK answers black", clBlack, 18, 10, ok, clBlack},
        {"a palette colour", 0x6D71FD, 10, 0, ok, 0x6D71FD},
        {"a colour not in the palette: the last row's first cell", 0x010203, 0, 11, ok, 0x010203},
        {"Close answers the given colour", 0x6D71FD, 10, 0,
         [](TESelColor &p) {
             p.ShowColor(clRed);
             p.BClose->Click();
         },
         0x6D71FD},
        {"the cell chosen in the grid", 0x6D71FD, 10, 0,
         [](TESelColor &p) {
             p.GoToCell(3, 2);
             p.ShowCurrentCell();
             p.BColor->Click();
         },
         0x6FCCDC},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const TColor chosen = Run(c.Given, [&](TESelColor &p) {
            EXPECT_EQ(p.GCulori->SelectedIndex(), c.Column);
            EXPECT_EQ(CurrentRow(p), c.Row);
            EXPECT_EQ(p.Color(), c.Given == clBlack ? 1 : c.Given);
            c.Close(p);
        });
        EXPECT_EQ(chosen, c.Expected);
    }
    Run(
        clWhite,
        [](TESelColor &p) {
            EXPECT_EQ(p.Caption(),
                      QStringLiteral("Fundal - Alege culoare din paleta cu dublu click de mouse:"));
        },
        QStringLiteral("Fundal"));
}

TEST_F(SelColorTest, EditingCommandsKeepEveryCellAColour)
{
    Run(clWhite, [&](TESelColor &p) {
        // Paste: an HTML colour and a number from (0, 0) down the column.
        Clipboard()->SetAsText(QStringLiteral("#FF0000\n255\n"));
        p.GoToCell(0, 0);
        p.Paste1Click(nullptr);
        EXPECT_EQ(Cell(p, 0, 0), 0x0000FF);
        EXPECT_EQ(Cell(p, 0, 1), 0x0000FF);
        // Undo puts back the last cell pasted.
        p.GoToCell(0, 1);
        p.Undo1Click(nullptr);
        EXPECT_EQ(Cell(p, 0, 1), 0x343934);
        p.Copy1Click(nullptr);
        EXPECT_EQ(Clipboard()->AsText(), QString::number(0x343934));

        // The hexadecimal edit writes the cell; black is kept as 1; unreadable text is no change.
        p.GoToCell(2, 0);
        p.Hex->SetText(QStringLiteral("ABCDEF"));
        EXPECT_EQ(Cell(p, 2, 0), 0xABCDEF);
        EXPECT_FALSE(p.SkipDataCh);
        p.Hex->SetText(QStringLiteral("000000"));
        EXPECT_EQ(Cell(p, 2, 0), 1);
        p.Hex->SetText(QStringLiteral("xyz"));
        EXPECT_EQ(Cell(p, 2, 0), 1);

        // "Culoare" through the colour dialog: a cancel leaves the cell and the shown colour.
        p.GoToCell(4, 0);
        p.ShowCurrentCell();
        DialogAnswer.reset();
        p.Culoarefixa1Click(nullptr);
        EXPECT_EQ(Cell(p, 4, 0), 0xF7FBF8);
        EXPECT_EQ(p.Color(), 0xF7FBF8);
        DialogAnswer = clBlack;
        p.Culoarefixa1Click(nullptr);
        EXPECT_EQ(Cell(p, 4, 0), 1);
        EXPECT_EQ(p.Color(), 1);
        // The edit button shows another colour without touching the grid; a cancel changes
        // nothing.
        DialogAnswer = 0x00AA00;
        p.BEditClick(nullptr);
        EXPECT_EQ(p.Color(), 0x00AA00);
        DialogAnswer.reset();
        p.BEditClick(nullptr);
        EXPECT_EQ(p.Color(), 0x00AA00);
        EXPECT_EQ(Cell(p, 4, 0), 1);

        // Reset after Yes keeps the table for "Undo reset"; No keeps everything.
        Boxes.Answer(mrNo);
        p.BresetClick(nullptr);
        EXPECT_EQ(Cell(p, 2, 0), 1);
        Boxes.Answer(mrYes);
        p.BresetClick(nullptr);
        EXPECT_EQ(Boxes.Texts().last(), QStringLiteral("Resetez paleta?"));
        EXPECT_EQ(Cell(p, 2, 0), 0x2C2828);
        EXPECT_EQ(Cell(p, 0, 0), 0x282C28);
        p.Undoreset1Click(nullptr);
        EXPECT_EQ(Cell(p, 2, 0), 1);
        EXPECT_EQ(Cell(p, 0, 0), 0x0000FF);

        // The text export: twenty values a row, each followed by ",", CR LF and an empty line.
        p.PButtDblClick(nullptr);
    });
    QFile exported(File(QStringLiteral("DefaultColors.dat")));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    EXPECT_TRUE(text.startsWith("255,2829103,1,6117259,")) << text.left(60).toStdString();
    EXPECT_EQ(text.count("\r\n\r\n"), 12);
    EXPECT_EQ(text.count(','), 240);
}

TEST_F(SelColorTest, PaletteIsKeptBetweenRunsAndBadFilesGiveTheDefaults)
{
    const QString colors = File(QStringLiteral("Colors.dat"));
    const QString backup = colors + QStringLiteral("$$");
    Run(clWhite, [](TESelColor &p) {
        p.GoToCell(5, 3);
        p.Hex->SetText(QStringLiteral("123456"));
    });
    ASSERT_TRUE(QFile::exists(colors));
    EXPECT_FALSE(QFile::exists(backup));
    TMemTable palette(nullptr);
    palette.LoadFromFile(File(QStringLiteral("Palette.dat")));
    EXPECT_EQ(palette.FieldCount(), 0) << "the hidden grid's table has no fields";
    EXPECT_EQ(palette.RecordCount(), 0);

    Run(clWhite, [](TESelColor &p) { EXPECT_EQ(Cell(p, 5, 3), 0x123456); });
    EXPECT_TRUE(QFile::exists(backup)) << "the file before the save";

    // A file with a black cell shows it as 1.
    {
        TMemTable table(nullptr);
        table.LoadFromFile(colors);
        table.First();
        table.Edit();
        table.FieldByName(QStringLiteral("C7"))->SetAsInteger(0);
        table.Post();
        table.SaveToFile(colors);
    }
    Run(clWhite, [](TESelColor &p) { EXPECT_EQ(Cell(p, 6, 0), 1); });

    // Damaged, foreign or without "Cod": the defaults, saved over it at close; the damaged
    // file becomes the backup.
    TMemTable noCod(nullptr);
    noCod.FieldDefs().Add(QStringLiteral("C1"), ftInteger);
    noCod.CreateDataSet();
    QByteArray noCodBytes;
    {
        QBuffer buffer(&noCodBytes);
        buffer.open(QIODevice::WriteOnly);
        noCod.SaveToStream(buffer);
    }
    for (const QByteArray &bytes : {QByteArray("garbage"), QByteArray(), noCodBytes}) {
        AtomicWriteFile(colors, bytes);
        Run(clWhite, [](TESelColor &p) {
            EXPECT_EQ(Cell(p, 5, 3), 0x73553B);
            EXPECT_EQ(Cell(p, 18, 10), 1);
        });
        QFile kept(backup);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        TMemTable saved(nullptr);
        saved.LoadFromFile(colors);
        EXPECT_EQ(saved.RecordCount(), 12);
    }
}

TEST_F(SelColorTest, GuardedPickerStaysShutWhileRightClicksAnswer)
{
    RightClickAnswers = true;
    EXPECT_EQ(ChooseColorGuarded(0x6D71FD), 0x6D71FD);
    EXPECT_EQ(Picker.Runner->Pending(), 0u);
    EXPECT_TRUE(Picker.Runner->Unanswered().isEmpty()) << "no window";

    RightClickAnswers = false;
    Picker.Runner->Answer(PickInPicker(0x00C000));
    EXPECT_EQ(ChooseColorGuarded(0x6D71FD), 0x00C000);
    EXPECT_FALSE(RightClickAnswers);
}

// The controls reach the guarded picker and the forms (a message box's and a title bar's
// colours) the plain one, which shows whatever the switch says and leaves it as it was; after the
// shut-down neither shows a window and the colour given stays.
TEST_F(SelColorTest, ControlsGetTheGuardedPickerAndFormsThePlainOneUntilShutDown)
{
    RightClickAnswers = true;
    EXPECT_EQ(KvxHooks::ChooseControlColor(0x6D71FD), 0x6D71FD);
    EXPECT_EQ(Picker.Runner->Pending(), 0u);
    Picker.Runner->Answer(PickInPicker(0x00C000));
    EXPECT_EQ(KvxHooks::ChooseColor(0x6D71FD), 0x00C000);
    EXPECT_TRUE(RightClickAnswers);

    StopModule(QStringLiteral("SelColor"));
    RightClickAnswers = false;
    EXPECT_EQ(KvxHooks::ChooseControlColor(0x6D71FD), 0x6D71FD);
    EXPECT_EQ(KvxHooks::ChooseColor(0x6D71FD), 0x6D71FD);
    EXPECT_EQ(Picker.Runner->Pending(), 0u);
    EXPECT_TRUE(Picker.Runner->Unanswered().isEmpty()) << "no window";
}

TEST_F(SelColorTest, ChosenColourShowsOnTheFormTitleAndOkButton)
{
    Run(clWhite, [](TESelColor &p) {
        p.ShowColor(0x3366CC);
        const QImage shot = Shot(&p);
        const QColor expected(0xCC, 0x66, 0x33);
        const QPoint buttonBar = p.PButt->ClientToParent(QPoint(0, 0), &p);
        EXPECT_EQ(shot.pixelColor(buttonBar + QPoint(p.BPick->BoundsRect().right() + 4, 2)),
                  expected)
            << "the form's colour around the buttons";
        TKvxTitleBar *bar = p.TitleBar();
        ASSERT_NE(bar, nullptr);
        {
            const QRect r = bar->BoundsRect();
            EXPECT_EQ(shot.pixelColor(r.right() - 40, r.center().y()), expected) << "the title bar";
            EXPECT_EQ(bar->TitleColor(), TextColorOnBackground(0x3366CC));
        }
        const QImage face = Shot(p.PButt);
        const QRect ok = p.BColor->BoundsRect();
        int hits = 0;
        for (int x = ok.left(); x <= ok.right(); ++x)
            hits += face.pixelColor(x, ok.center().y()) == expected;
        EXPECT_GT(hits, 0) << "the OK button's face";
    });
}
