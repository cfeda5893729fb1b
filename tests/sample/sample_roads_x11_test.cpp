// The sample database application off its main road, as a new user walks it: the program runs
// as a process on this test's X display against its own copy of the PostgreSQL test database
// and is driven only with xdotool's pointer and keys. Each road checks what the screen shows
// (its windows, a picture of the picker, a grid cell copied as a user copies it) and what the
// database holds afterwards.

#include "sample/SampleDriver.h"

#include <gtest/gtest.h>

using namespace SampleDriver;

namespace {

// Further places, from the windows' top-left corners: the order form's amount field (the fields
// stand one under another), the "Clienti" item of the "Date" menu, the picker's first filter
// cell and its first grid row.
const QPoint AmountField(197, 236);
constexpr int ClientiItemDy = 16;
const QPoint PickerFilterCell(115, 66);
const QPoint PickerFirstRow(50, 103);
// The customers' search form is the picker's form: its first row's "Denumire" cell.
const QPoint SearchFirstRowName(200, 103);

const QString CodeOfOrder = QStringLiteral("SELECT %1 FROM firma1.comenzi WHERE codcomanda = 4003");

QString OrderValue(const QString &column)
{
    return DbValue(CodeOfOrder.arg(column));
}

QString CustomerName(const QString &code)
{
    return DbValue(QStringLiteral("SELECT denumire FROM firma1.clienti WHERE codclient = ") + code);
}

bool WaitForOrderValue(const QString &column, const QString &value)
{
    return WaitFor([&] { return OrderValue(column) == value; }, 15000);
}

class SampleRoads : public testing::Test
{
protected:
    void SetUp() override
    {
        KX_REQUIRE_PG();
        ASSERT_TRUE(X11::Available());
        if (qEnvironmentVariableIsEmpty("KX_SOURCE_DIR"))
            qputenv("KX_SOURCE_DIR", KX_DEFAULT_SOURCE_DIR);
        ASSERT_EQ(OrderValue(QStringLiteral("nrdoc")), QStringLiteral("CMD-003"));
        ASSERT_TRUE(Program.Start());
        Main = WaitForWindow(Program.Pid(), QStringLiteral("Exemplu"));
        ASSERT_NE(Main, 0u) << "the main window did not show";
        ASSERT_TRUE(X11::ActivateWindow(Main, 10000));
        Settle(800);
        MainRect = Geometry(Main);
    }

    void TearDown() override
    {
        SavePicture(QStringLiteral("sample-road-%1.png")
                        .arg(QString::fromLatin1(
                            testing::UnitTest::GetInstance()->current_test_info()->name())));
        EXPECT_TRUE(!Main || Program.Running()) << "the program ended on the way";
    }

    // Clicks and waits until the screen has answered.
    static bool ClickAndWait(const QPoint &at)
    {
        const QImage before = ScreenPicture();
        Click(at);
        return WaitForAnswer(before);
    }

    static bool KeysAndWait(const QStringList &keys)
    {
        const QImage before = ScreenPicture();
        Keys(keys);
        return WaitForAnswer(before);
    }

    // Date > Comenzi: the orders' browse form.
    void OpenOrders()
    {
        ASSERT_TRUE(ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY)))
            << "the menu did not open";
        ASSERT_TRUE(
            ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + ComenziItemDy)))
            << "the browse form did not open";
    }

    // A condition in the browse form's first filter cell, applied with Enter.
    void FilterOrders(const QString &text)
    {
        Click(MainRect.topLeft() + FirstFilterCell);
        Keys({QStringLiteral("ctrl+a")});
        Type(text);
        ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")})) << "the filter changed nothing";
    }

    // The order 4003 in its edit form, found through the browse form.
    WId OpenOrder()
    {
        OpenOrders();
        FilterOrders(QStringLiteral("4003"));
        Keys({QStringLiteral("Down"), QStringLiteral("Return")});
        const WId edit = WaitForWindow(Program.Pid(), QStringLiteral("Comanda"));
        Settle(800);
        return edit;
    }

    // A new text in a field of the record being edited, left with Tab.
    static void Retype(const QPoint &field, const QString &text)
    {
        Click(field);
        Keys({QStringLiteral("ctrl+a")});
        Type(text);
        Keys({QStringLiteral("Tab")});
        Settle();
    }

    // A shown window of the program other than those named; 0 after timeoutMs.
    WId WaitForOtherWindow(const QList<WId> &known, int timeoutMs = 10000) const
    {
        WId found = 0;
        WaitFor(
            [&] {
                for (const X11::TClientWindow &client : X11::ClientWindows())
                    if (client.Pid == Program.Pid() && client.Viewable &&
                        !known.contains(client.Window)) {
                        found = client.Window;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }

    bool WindowShown(WId window) const
    {
        for (const X11::TClientWindow &client : X11::ClientWindows())
            if (client.Window == window)
                return client.Viewable;
        return false;
    }

    bool WaitForGone(WId window, int timeoutMs = 10000) const
    {
        return WaitFor([&] { return !WindowShown(window); }, timeoutMs);
    }

    // The picture of a part of the screen.
    static QImage Part(const QRect &rect) { return ScreenPicture().copy(rect); }

    TSampleProgram Program;
    WId Main = 0;
    QRect MainRect;
};

} // namespace

TEST_F(SampleRoads, AfterASaveModificEditsTheSameFormAgain)
{
    const WId edit = OpenOrder();
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    const QPoint at = Geometry(edit).topLeft();

    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "the navigator did not enter the edit state";
    Retype(at + NumberField, QStringLiteral("CMD-003-A"));
    Click(at + SaveButton);
    ASSERT_TRUE(WaitForOrderValue(QStringLiteral("nrdoc"), QStringLiteral("CMD-003-A")));
    Settle(800);

    // The same form edits again and saves the next change.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the save";
    Retype(at + NumberField, QStringLiteral("CMD-003-B"));
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForOrderValue(QStringLiteral("nrdoc"), QStringLiteral("CMD-003-B")));
}

TEST_F(SampleRoads, ThePickerChoosesAnotherCustomerWithEnterAndWithADoubleClick)
{
    const WId edit = OpenOrder();
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    const QPoint at = Geometry(edit).topLeft();
    ASSERT_TRUE(ClickAndWait(at + ModifyButton));

    const auto pick = [&](const QString &code, bool doubleClick) {
        const QImage lookupBefore = Part(QRect(at + ClientPicker - QPoint(90, 10), QSize(300, 20)));
        Click(at + ClientPicker);
        const WId picker = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
        ASSERT_NE(picker, 0u) << "the picker did not show";
        Settle(800);
        const QRect pickerRect = Geometry(picker);
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(pickerRect))
            << "the picker opened outside the work area";
        Click(pickerRect.topLeft() + PickerFilterCell);
        Type(code);
        ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")}))
            << "the picker's filter changed nothing";
        if (doubleClick) {
            Xdo({QStringLiteral("mousemove"), QString::number(pickerRect.x() + PickerFirstRow.x()),
                 QString::number(pickerRect.y() + PickerFirstRow.y())});
            Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("1")});
        } else {
            Keys({QStringLiteral("Down"), QStringLiteral("Return")});
        }
        ASSERT_TRUE(WaitForGone(picker)) << "the picker stayed open";
        Settle(800);
        EXPECT_NE(Part(QRect(at + ClientPicker - QPoint(90, 10), QSize(300, 20))), lookupBefore)
            << "the picker's text did not change";
    };

    pick(QStringLiteral("1002"), false);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForOrderValue(QStringLiteral("codclient"), QStringLiteral("1002")));
    Settle(800);

    ASSERT_TRUE(ClickAndWait(at + ModifyButton));
    pick(QStringLiteral("1003"), true);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForOrderValue(QStringLiteral("codclient"), QStringLiteral("1003")));
}

TEST_F(SampleRoads, TheMenuClosesOnceAnItemIsChosen)
{
    QList<WId> shown;
    for (const X11::TClientWindow &client : X11::ClientWindows())
        if (client.Pid == Program.Pid() && client.Viewable)
            shown << client.Window;
    ASSERT_TRUE(ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY)));
    const WId popup = WaitForOtherWindow(shown);
    ASSERT_NE(popup, 0u) << "the menu did not open";
    Click(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + ClientiItemDy));
    const WId search = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(search, 0u) << "the customers' search did not show";
    Settle(800);
    EXPECT_FALSE(WindowShown(popup)) << "the menu's pop-up stayed over the search";
    EXPECT_TRUE(WindowShown(Main));
}

TEST_F(SampleRoads, LettersRefusedByTheAmountAreMarked)
{
    const WId edit = OpenOrder();
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    const QPoint at = Geometry(edit).topLeft();
    const QList<WId> known{Main, edit, WaitForWindow(Program.Pid(), QStringLiteral("Comenzi"))};
    ASSERT_TRUE(ClickAndWait(at + ModifyButton));

    Click(at + AmountField);
    Keys({QStringLiteral("ctrl+a")});
    Type(QStringLiteral("abc"));
    EXPECT_NE(WaitForOtherWindow(known), 0u) << "the refused letters were dropped unmarked";
    Keys({QStringLiteral("Tab")});
    Settle();
    EXPECT_EQ(OrderValue(QStringLiteral("valoare")), QStringLiteral("9800.00"));
}

TEST_F(SampleRoads, ASavedCustomerShowsInTheGridAndRenuntAfterTheSaveCancels)
{
    const QString code = QStringLiteral("1001");
    const QString saved = QStringLiteral("Alfa Construct Nou");
    ASSERT_TRUE(ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY)));
    Click(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + ClientiItemDy));
    const WId search = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(search, 0u) << "the customers' search did not show";
    Settle(800);
    const QPoint searchAt = Geometry(search).topLeft();
    Click(searchAt + PickerFilterCell);
    Type(code);
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")})) << "the filter changed nothing";
    const auto gridName = [&] {
        return CopiedText([&] {
            Click(searchAt + SearchFirstRowName);
            Keys({QStringLiteral("ctrl+c")});
        });
    };
    ASSERT_EQ(gridName(), QStringLiteral("Alfa Construct SRL"));

    Keys({QStringLiteral("Return")});
    const WId edit = WaitForOtherWindow({Main, search});
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    Settle(800);
    const QPoint at = Geometry(edit).topLeft();
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "the navigator did not enter the edit state";
    Retype(at + NumberField, saved);
    Click(at + SaveButton);
    ASSERT_TRUE(WaitFor([&] { return CustomerName(code) == saved; }, 15000));
    Settle(800);
    EXPECT_EQ(WaitForOtherWindow({Main, search, edit}, 0), 0u) << "a message followed the save";

    // Changed again and thrown away: in the edit state the lower button is "Renunt", which asks
    // first (Enter answers "Da"); out of the edit state the upper button closes the form, where
    // a form still editing would save.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the save";
    Retype(at + NumberField, QStringLiteral("De aruncat"));
    Click(at + ModifyButton);
    const WId question = WaitForOtherWindow({Main, search, edit});
    ASSERT_NE(question, 0u) << "Renunt did nothing";
    Settle();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForGone(question));
    Settle(800);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForGone(edit)) << "Renunt left the form in the edit state";
    EXPECT_EQ(CustomerName(code), saved);

    EXPECT_EQ(gridName(), saved) << "the grid kept the old values";
}
