// The sample database application as a black box: the program runs as a process on this test's
// X display (Xvfb with a window manager) against a copy of the PostgreSQL test database, and is
// driven only from outside, with xdotool's pointer and keys: open the orders' browse form from
// the menu, filter, open a record, change a field, open and leave the customer's picker, and save
// it with the navigator. The row is then read back from the database through libpq, and a picture
// of the screen is written to the build folder. The program is killed when the test ends, whatever
// happened.

#include "sample/SampleDriver.h"

#include <gtest/gtest.h>

using namespace SampleDriver;

TEST(SampleX11, AnOrderFoundThroughTheBrowseFormIsEditedAndSavedWithTheNavigator)
{
    KX_REQUIRE_PG();
    ASSERT_TRUE(X11::Available());
    if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
        qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
    ASSERT_EQ(DbValue(QStringLiteral("SELECT nrdoc FROM firma1.comenzi WHERE codcomanda = 4003")),
              QStringLiteral("CMD-003"));

    TSampleProgram program;
    ASSERT_TRUE(program.Start());
    const WId main = WaitForWindow(program.Pid(), QStringLiteral("Exemplu"));
    ASSERT_NE(main, 0u) << "the main window did not show";
    ASSERT_TRUE(X11::ActivateWindow(main, 10000));
    Settle(800);
    const QRect mainRect = Geometry(main);

    // Date > Comenzi: the browse form opens inside the main window.
    QImage before = ScreenPicture();
    Click(mainRect.topLeft() + QPoint(MenuDateX, MenuBarY));
    ASSERT_TRUE(WaitForAnswer(before)) << "the menu did not open";
    before = ScreenPicture();
    Click(mainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + ComenziItemDy));
    ASSERT_TRUE(WaitForAnswer(before)) << "the browse form did not open";
    SavePicture(QStringLiteral("sample-browse.png"));

    // The order's code in the filter row, Enter: the view shows that order only.
    Click(mainRect.topLeft() + FirstFilterCell);
    Type(QStringLiteral("4003"));
    before = ScreenPicture();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForAnswer(before)) << "the filter changed nothing";
    SavePicture(QStringLiteral("sample-filtered.png"));

    // Down to the grid and Enter: the order opens in its edit form.
    Keys({QStringLiteral("Down"), QStringLiteral("Return")});
    const WId edit = WaitForWindow(program.Pid(), QStringLiteral("Comanda"));
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    Settle(800);
    const QRect editRect = Geometry(edit);

    // "Modific" puts the record in the edit state; the number field takes a new text; the
    // navigator's save button writes the record.
    before = ScreenPicture();
    Click(editRect.topLeft() + ModifyButton);
    ASSERT_TRUE(WaitForAnswer(before)) << "the navigator did not enter the edit state";
    Click(editRect.topLeft() + NumberField);
    Keys({QStringLiteral("ctrl+a")});
    Type(QStringLiteral("CMD-003-X"));
    Keys({QStringLiteral("Tab")});
    Settle();
    SavePicture(QStringLiteral("sample.png"));

    // The customer's picker opens the customers' search on its customer; Escape leaves the
    // customer as it was.
    Click(editRect.topLeft() + ClientPicker);
    const WId pick = WaitForWindow(program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(pick, 0u) << "the picker's search did not show";
    before = ScreenPicture();
    Keys({QStringLiteral("Escape")});
    ASSERT_TRUE(WaitForAnswer(before)) << "the picker's search did not close";
    SavePicture(QStringLiteral("sample-picker.png"));

    Click(editRect.topLeft() + SaveButton);

    EXPECT_TRUE(WaitFor(
        [] {
            return DbValue(QStringLiteral(
                       "SELECT nrdoc FROM firma1.comenzi WHERE codcomanda = 4003")) ==
                   QStringLiteral("CMD-003-X");
        },
        15000))
        << "the record was not saved";
    EXPECT_EQ(
        DbValue(QStringLiteral("SELECT codclient FROM firma1.comenzi WHERE codcomanda = 4003")),
        QStringLiteral("1004"));
    // Nothing else changed.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT nrdoc FROM firma1.comenzi WHERE codcomanda = 4004")),
              QStringLiteral("CMD-004"));
    Settle(800);
    SavePicture(QStringLiteral("sample-saved.png"));
    EXPECT_TRUE(program.Running()) << "the program ended on the way";
}
