// The designer's check-list chooser: where it opens, its sorted lines with their 64-bit codes,
// and a user ticking lines and "Toate" with the mouse.

#include "framework/designer/ChooseFrm.h"

#include "ChooserUser.h"
#include "KvxScriptedBoxes.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct TPlacementCase
{
    const char *Name;
    int Ppi;
    std::optional<QRect> Button;
    QSize Form;
    QRect Expected;
};

class ChooserPlacementTest : public testing::TestWithParam<TPlacementCase>
{
};

TEST_P(ChooserPlacementTest, Places)
{
    const TPlacementCase &c = GetParam();
    const QRect *button = c.Button ? &*c.Button : nullptr;
    EXPECT_EQ(ChooserPlacement(QSize(1920, 1080), c.Ppi, button, c.Form), c.Expected);
}

// The screen is 1920 x 1080: 1052 high and 1915 wide to place in, at 96 dots per inch.
INSTANTIATE_TEST_SUITE_P(
    Chooser, ChooserPlacementTest,
    testing::Values(
        TPlacementCase{"Centred", 96, std::nullopt, {357, 354}, {781, 363, 357, 354}},
        TPlacementCase{"Below", 96, QRect(100, 100, 80, 30), {357, 354}, {100, 130, 357, 354}},
        TPlacementCase{"Above", 96, QRect(100, 900, 80, 30), {357, 354}, {100, 546, 357, 354}},
        // At 144 dots per inch there is room below the same button.
        TPlacementCase{
            "BelowScaled", 144, QRect(100, 900, 80, 30), {357, 354}, {100, 930, 357, 354}},
        TPlacementCase{
            "ShrunkBelow", 96, QRect(100, 500, 80, 30), {357, 1000}, {100, 530, 357, 522}},
        TPlacementCase{"ShrunkAbove", 96, QRect(100, 700, 80, 30), {357, 1000}, {100, 0, 357, 700}},
        TPlacementCase{
            "RightAligned", 96, QRect(1800, 100, 80, 30), {357, 354}, {1523, 130, 357, 354}},
        TPlacementCase{
            "NarrowedRight", 96, QRect(800, 100, 80, 30), {2000, 354}, {800, 130, 1115, 354}},
        TPlacementCase{
            "NarrowedLeft", 96, QRect(1200, 100, 80, 30), {2000, 354}, {0, 130, 1280, 354}}),
    [](const testing::TestParamInfo<TPlacementCase> &info) {
        return std::string(info.param.Name);
    });

class ChooseFrmTest : public testing::Test
{
protected:
    void TearDown() override { CloseChooseForm(); }
};

TEST_F(ChooseFrmTest, LinesAreSortedAndKeepTheirCodes)
{
    EXPECT_FALSE(ShowChooseForm(nullptr, false)); // none open: nothing shows
    OpenChooseForm(QStringLiteral("Campuri"));
    QPointer<TChooseFrm> first = ChooserForm;
    OpenChooseForm(QString());
    EXPECT_TRUE(first.isNull()) << "a second open replaces the first chooser";
    EXPECT_EQ(ChooserForm->Caption(), QStringLiteral("Selecteaza inregistrarile dorite"));

    const qint64 wide = (qint64(1) << 32) + 7;
    for (int i = 0; i < 12; ++i)
        ChooserForm->NewLine(QStringLiteral("Linie %1").arg(QChar(u'L' - i)), false, i);
    ChooserForm->NewLine(QStringLiteral("Client"), false, wide, -wide, 3, 4, 5);
    ChooserForm->NewLine(QStringLiteral("Client"), false, 9);
    ChooserForm->NewLine(QStringLiteral("Zona"), true, 11);
    TChooseFrm &chooser = *ChooserForm;
    ASSERT_EQ(chooser.Count(), 15);
    EXPECT_EQ(chooser.Denumirea(0), QStringLiteral("Client"));
    EXPECT_EQ(chooser.Denumirea(2), QStringLiteral("Linie A"));
    EXPECT_EQ(chooser.Optiunea(2)->Cod1, 11);
    // A line of equal text goes before the earlier ones.
    const PChooseRec client = chooser.Optiunea(1);
    EXPECT_EQ(
        std::vector<qint64>({client->Cod1, client->Cod2, client->Cod3, client->Cod4, client->Cod5}),
        std::vector<qint64>({wide, -wide, 3, 4, 5}));
    EXPECT_EQ(chooser.Optiunea(0)->Cod1, 9);
    // The ticked line is the top line.
    EXPECT_EQ(chooser.Denumirea(14), QStringLiteral("Zona"));
    EXPECT_TRUE(chooser.Selectat(14));
    EXPECT_EQ(chooser.Optiuni->TopIndex(), 14);

    CloseChooseForm();
    EXPECT_TRUE(ChooserForm.isNull());
}

TEST_F(ChooseFrmTest, TheUserTicksLinesAndToate)
{
    TKvxScriptedBoxes boxes;
    OpenChooseForm(QStringLiteral("Campuri"));
    for (const char *line : {"Cod", "Den", "Pret"})
        AddChooseLine(QString::fromLatin1(line), true);

    // Unticking one line by its box; OK.
    TChooserUser user;
    user.Flip = {QStringLiteral("Den")};
    boxes.Runner->Answer(user.Turn());
    EXPECT_TRUE(ShowChooseForm(nullptr, false));
    EXPECT_EQ(ChosenLines(), QStringList({"Cod", "Pret"}));

    // Shown with none ticked, the lines follow "Toate"; the user ticks one back. Cancel keeps the
    // ticks but answers false.
    user.Flip = {QStringLiteral("Pret")};
    user.Ok = false;
    boxes.Runner->Answer(user.Turn());
    EXPECT_FALSE(ShowChooseForm(nullptr, true));
    EXPECT_EQ(user.ToateTicked.last(), false);
    EXPECT_EQ(ChosenLines(), QStringList({"Pret"}));

    // A click on "Toate" ticks every line, unless the box is the caller's own.
    const auto clickToate = [](TCustomForm &form) {
        auto &chooser = static_cast<TChooseFrm &>(form);
        UserClick(chooser.xToate);
        UserClick(chooser.KvxTouchButton3);
    };
    boxes.Runner->Answer(clickToate);
    EXPECT_TRUE(ShowChooseForm(nullptr, true));
    EXPECT_EQ(ChosenLines(), QStringList({"Cod", "Den", "Pret"}));
    ChooserForm->SetCustomCheckbox(true);
    ChooserForm->xToate->SetCaption(QStringLiteral(" Doar active"));
    boxes.Runner->Answer(clickToate);
    EXPECT_TRUE(ShowChooseForm(nullptr, false));
    EXPECT_FALSE(ChooserForm->xToate->Checked());
    EXPECT_EQ(ChosenLines(), QStringList({"Cod", "Den", "Pret"}));
    ChooserForm->SetCustomCheckbox(false);
    EXPECT_EQ(ChooserForm->xToate->Caption(), QStringLiteral(" Toate"));
}

TEST_F(ChooseFrmTest, UnderAButtonNearTheBottom)
{
    TKvxScriptedBoxes boxes;
    TForm host(nullptr);
    auto *button = new TButton(&host);
    button->SetParent(&host);
    host.SetBounds(0, 0, 400, Screen->Height());
    button->SetBounds(20, Screen->Height() - 80, 80, 30);
    host.Show();
    OpenChooseForm(QString());
    QRect shownAt;
    boxes.Runner->Answer([&](TCustomForm &form) {
        shownAt = form.BoundsRect();
        form.SetModalResult(mrOk);
    });
    ASSERT_TRUE(ShowChooseForm(button, false));
    const QPoint buttonTop = button->ClientToScreen(QPoint(0, 0));
    EXPECT_EQ(shownAt.left(), buttonTop.x());
    EXPECT_EQ(shownAt.top() + shownAt.height(), buttonTop.y());
}

} // namespace
