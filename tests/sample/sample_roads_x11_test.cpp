// The sample database application off its main road, as a new user walks it: the program runs
// as a process on this test's X display against its own copy of the PostgreSQL test database
// and is driven only with xdotool's pointer and keys. Each road checks what the screen shows
// (its windows, a picture of the picker, a grid cell copied as a user copies it) and what the
// database holds afterwards.

#include "sample/SampleDriver.h"

#include <gtest/gtest.h>

using namespace SampleDriver;

namespace {

// Further places, from the windows' top-left corners: the order form's date and amount fields
// (the fields stand one under another), the picker's
// first grid row and its filter row, whose cells stand over their columns.
const QPoint DateField(197, 202);
const QPoint AmountField(197, 236);
const QPoint PickerFirstRow(FirstColumnX, 103);
constexpr int PickerFilterRowY = 66;
const QPoint PickerFilterCell(PickerFirstRow.x(), PickerFilterRowY);
// The order picker's state column: its first row's cell and its filter cell.
const QPoint PickerFirstRowState(581, 103);
const QPoint PickerStateFilterCell(PickerFirstRowState.x(), PickerFilterRowY);
// The customers' search form is the picker's form: its first row's "Denumire" and "Plafon"
// cells; the order picker's first row's "Valoare" cell.
const QPoint SearchFirstRowName(200, 103);
const QPoint SearchFirstRowLimit(405, 103);
const QPoint PickerFirstRowValue(480, 103);
// The search form's "+" (a new customer) and the customer form's "Denumire" field.
const QPoint SearchAddButton(665, 21);
const QPoint CustomerNameField(307, 167);
// The search form's button of the view-columns designer (its title's left end); in the
// designer: the customers' table in the tree, its second column (the tree sorts by caption:
// "C.ACTIV", "C.CATEGORIE", ...) once opened, and OK. A column added to the customers comes
// last in the grid, where the first row's cell of the eighth column stands.
const QPoint DesignerButton(22, 21);
const QPoint DesignerCustomersNode(40, 140);
const QPoint DesignerCategoryColumn(60, 174);
const QPoint DesignerOK(844, 55);
const QPoint SearchFirstRowAddedColumn(665, 103);
// The main window's own close button, from the window's top-right corner.
const QPoint MainCloseFromRight(-25, 17);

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
        // Each road starts on the database as loaded: the sanitizer pass runs the roads one after
        // another in one process, and a road before this one may have saved.
        PgFixture::FreshDatabase();
        ASSERT_TRUE(X11::Available());
        ASSERT_EQ(OrderValue(QStringLiteral("nrdoc")), QStringLiteral("CMD-003"));
        Main = StartMainWindow(Program);
        ASSERT_NE(Main, 0u) << "the main window did not show";
        MainRect = Geometry(Main);
    }

    void TearDown() override
    {
        SavePicture(QStringLiteral("sample-road-%1.png")
                        .arg(QString::fromLatin1(
                            testing::UnitTest::GetInstance()->current_test_info()->name())));
        EXPECT_TRUE(!Main || Program.Running()) << "the program ended on the way";
    }

    static bool KeysAndWait(const QStringList &keys)
    {
        const QImage before = ScreenPicture();
        Keys(keys);
        return WaitForAnswer(before);
    }

    // Date > Comenzi: the orders' browse form.
    void OpenOrders() { ASSERT_TRUE(ChooseMenuItem(Program.Pid(), MainRect, ComenziItemDy)); }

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
        WaitForStill();
        return edit;
    }

    // A shown window of the program other than those named; 0 after timeoutMs.
    WId WaitForOtherWindow(const QList<WId> &known, int timeoutMs = 10000) const
    {
        return SampleDriver::WaitForOtherWindow(Program.Pid(), known, timeoutMs);
    }

    bool WindowShown(WId window) const
    {
        for (const X11::TClientWindow &client : X11::ClientWindows())
            if (client.Window == window)
                return client.Viewable;
        return false;
    }

    WId OpenCustomers() { return OpenCustomerSearch(Program.Pid(), MainRect); }

    // A customer's code in the search form's filter row (in place of what it held) and Enter;
    // false when nothing changed.
    static bool FilterCustomers(WId search, const QString &code)
    {
        Click(Geometry(search).topLeft() + PickerFilterCell);
        Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
        Type(code);
        if (!KeysAndWait({QStringLiteral("Return")})) {
            ADD_FAILURE() << "the filter changed nothing";
            return false;
        }
        return true;
    }

    // The search form's "+" and a name typed in the new customer's form: that form, 0 when it
    // did not show.
    WId NewCustomer(WId search, const QString &name) const
    {
        Click(Geometry(search).topLeft() + SearchAddButton);
        const WId edit = WaitForWindow(Program.Pid(), QStringLiteral("Client"), WindowWaitMs, true);
        if (edit == 0) {
            ADD_FAILURE() << "the customer form did not show";
            return 0;
        }
        WaitForStill();
        Click(Geometry(edit).topLeft() + CustomerNameField);
        Type(name);
        WaitForStill();
        return edit;
    }

    // Enter on the search form's current customer, "Modific" in its form and the form's order
    // picker: the picker, 0 when a step failed (the step is reported).
    WId OpenOrderPicker(WId search) const
    {
        Keys({QStringLiteral("Return")});
        const WId edit = WaitForOtherWindow({Main, search});
        if (edit == 0) {
            ADD_FAILURE() << "the edit form did not show";
            return 0;
        }
        WaitForStill();
        const QPoint at = Geometry(edit).topLeft();
        if (!ClickAndWait(at + ModifyButton)) {
            ADD_FAILURE() << "Modific did nothing";
            return 0;
        }
        Click(at + ClientPicker);
        const WId picker = WaitForWindow(Program.Pid(), QStringLiteral("Alegere comanda"));
        if (picker == 0) {
            ADD_FAILURE() << "the order picker did not show";
            return 0;
        }
        WaitForStill();
        return picker;
    }

    // Date > Clienti and a customer's code in the filter row: the search form, 0 when a step
    // failed.
    WId OpenSearch(const QString &code)
    {
        const WId search = OpenCustomers();
        return search != 0 && FilterCustomers(search, code) ? search : 0;
    }

    // The text of a grid cell, copied as a user copies it.
    static QString CellText(const QPoint &cell)
    {
        return CopiedText([&] {
            Click(cell);
            Keys({QStringLiteral("ctrl+c")});
        });
    }

    // The picture of a part of the screen.
    static QImage Part(const QRect &rect) { return ScreenPicture().copy(rect); }

    // The order's date as the database holds it, copied as a user copies it in the edit state:
    // "Modific", the copy, then "Renunt" with nothing changed.
    static void ExpectDatabaseDate(const QPoint &at)
    {
        ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the cancel";
        EXPECT_EQ(FieldText(at + DateField), QStringLiteral("17.02.2025"));
        EXPECT_TRUE(ClickAndWait(at + ModifyButton)) << "Renunt did nothing";
    }

    // Closes the program as a user does from where a road left it: each edit form given with
    // its navigator's upper button (out of the edit state it closes the form), then the main
    // window's close button. The program must end.
    void CloseProgram(const QList<WId> &forms)
    {
        for (const WId form : forms) {
            Click(Geometry(form).topLeft() + SaveButton);
            EXPECT_TRUE(WaitUntilGone(form)) << "an edit form did not close";
            WaitForStill();
        }
        // One click, also while a form inside the main window (the orders' browse form) is the
        // active one: the press does not activate the window, which already is.
        Click(QPoint(MainRect.right(), MainRect.top()) + MainCloseFromRight);
        EXPECT_TRUE(Program.Process.waitForFinished(WindowWaitMs)) << "the program did not end";
        Main = 0;
    }

    TSampleProgram Program;
    WId Main = 0;
    QRect MainRect;
};

} // namespace

TEST_F(SampleRoads, TheMainWindowsCloseUnderANewCustomerSaysWhyAndLeavesEveryFormInPlace)
{
    const WId search = OpenCustomers();
    ASSERT_NE(search, 0u);
    const WId edit = NewCustomer(search, QStringLiteral("Client Nou La Inchidere"));
    ASSERT_NE(edit, 0u);
    const QPoint at = Geometry(edit).topLeft();

    // The edit form is modal: the main window closes nothing, says why, and no form of the
    // road is left hidden behind it.
    Click(QPoint(MainRect.right(), MainRect.top()) + MainCloseFromRight);
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-road-close.png"))
                    .contains(QStringLiteral("Inchide mai intai fereastra \"Client\"")));
    EXPECT_TRUE(WindowShown(Main) && WindowShown(search) && WindowShown(edit));
    const QList<WId> stacking = Stacking();
    EXPECT_LT(stacking.indexOf(Main), stacking.indexOf(search))
        << "the search form went behind the main window";
    EXPECT_LT(stacking.indexOf(search), stacking.indexOf(edit));
    EXPECT_EQ(FieldText(at + CustomerNameField), QStringLiteral("Client Nou La Inchidere"));

    Click(at + SaveButton);
    EXPECT_TRUE(WaitFor(
        [] {
            return DbValue(QStringLiteral("SELECT count(*) FROM firma1.clienti WHERE denumire = "
                                          "'Client Nou La Inchidere'")) == QStringLiteral("1");
        },
        15000));
}

TEST_F(SampleRoads, AfterASaveModificEditsTheSameFormAgain)
{
    const WId edit = OpenOrder();
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    const QPoint at = Geometry(edit).topLeft();

    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "the navigator did not enter the edit state";
    Retype(at + NumberField, QStringLiteral("CMD-003-A"));
    Click(at + SaveButton);
    ASSERT_TRUE(WaitForOrderValue(QStringLiteral("nrdoc"), QStringLiteral("CMD-003-A")));
    WaitForStill();

    // The same form edits again and saves the next change, this time through the letters the
    // navigator marks: Alt+M for "Modific", Alt+Z for "Salvez".
    ASSERT_TRUE(KeysAndWait({QStringLiteral("alt+m")})) << "Modific did nothing after the save";
    Retype(at + NumberField, QStringLiteral("CMD-003-B"));
    Keys({QStringLiteral("alt+z")});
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
        WaitForStill();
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
        ASSERT_TRUE(WaitUntilGone(picker)) << "the picker stayed open";
        WaitForStill();
        EXPECT_NE(Part(QRect(at + ClientPicker - QPoint(90, 10), QSize(300, 20))), lookupBefore)
            << "the picker's text did not change";
    };

    pick(QStringLiteral("1002"), false);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForOrderValue(QStringLiteral("codclient"), QStringLiteral("1002")));
    WaitForStill();

    ASSERT_TRUE(ClickAndWait(at + ModifyButton));
    pick(QStringLiteral("1003"), true);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitForOrderValue(QStringLiteral("codclient"), QStringLiteral("1003")));
}

TEST_F(SampleRoads, TheMenuClosesOnceAnItemIsChosen)
{
    const QList<WId> shown = ShownWindows(Program.Pid());
    ASSERT_TRUE(ClickAndWait(MainRect.topLeft() + QPoint(MenuDateX, MenuBarY)));
    const WId popup = WaitForOtherWindow(shown);
    ASSERT_NE(popup, 0u) << "the menu did not open";
    Click(MainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + CustomersItemDy));
    const WId search = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(search, 0u) << "the customers' search did not show";
    EXPECT_TRUE(WaitUntilGone(popup)) << "the menu's pop-up stayed over the search";
    EXPECT_TRUE(WindowShown(Main));
}

TEST_F(SampleRoads, RefusedLettersAndDatesAreToldAndTheTypedTextStays)
{
    const WId edit = OpenOrder();
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    const QPoint at = Geometry(edit).topLeft();
    // The browse form lives inside the main window: the program's own windows are these two.
    const QList<WId> known{Main, edit};
    ASSERT_TRUE(ClickAndWait(at + ModifyButton));

    Click(at + AmountField);
    Keys({QStringLiteral("ctrl+a")});
    Type(QStringLiteral("abc"));
    const WId mark = WaitForOtherWindow(known);
    EXPECT_NE(mark, 0u) << "the refused letters were dropped unmarked";
    Keys({QStringLiteral("Tab")});
    EXPECT_EQ(OrderValue(QStringLiteral("valoare")), QStringLiteral("9800.00"));

    // An impossible date: the message says why, the typed date stays in the field to be
    // corrected, the database keeps its date.
    Click(at + DateField);
    Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
    Type(QStringLiteral("31.02.2025"));
    Keys({QStringLiteral("Tab")});
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-road-date.png"))
                    .contains(QStringLiteral("Data este eronata")))
        << "the refused date was not told";
    EXPECT_EQ(FieldText(at + DateField), QStringLiteral("31.02.2025")) << "the typed date is gone";
    EXPECT_EQ(OrderValue(QStringLiteral("datadoc")), QStringLiteral("2025-02-17"));

    // "Renunt" throws the impossible date away with the rest of what was typed: after "Da" the
    // form shows the database's values.
    Click(at + ModifyButton);
    const QString question =
        TakeMessage(Program.Pid(), QStringLiteral("sample-road-date-cancel.png"));
    EXPECT_TRUE(question.contains(QStringLiteral("Renunti"))) << question.toStdString();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u) << "a message followed the cancel";
    ExpectDatabaseDate(at);

    // Escape does the same from the field that holds the impossible date; then the form and the
    // program close.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing";
    Click(at + DateField);
    Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
    Type(QStringLiteral("31.02.2025"));
    Keys({QStringLiteral("Tab")});
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-road-date-again.png"))
                    .contains(QStringLiteral("Data este eronata")));
    Keys({QStringLiteral("Escape")});
    WaitForStill();
    if (WaitForMessageBox(Program.Pid(), 0)) {
        EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-road-date-escape.png"))
                        .contains(QStringLiteral("Renunti")));
    }
    ExpectDatabaseDate(at);
    CloseProgram({edit});
}

TEST_F(SampleRoads, ASavedCustomerShowsInTheGridAndRenuntAfterTheSaveCancels)
{
    const QString code = QStringLiteral("1001");
    const QString saved = QStringLiteral("Alfa Construct Nou");
    const WId search = OpenSearch(code);
    ASSERT_NE(search, 0u);
    const QPoint searchAt = Geometry(search).topLeft();
    const auto gridName = [&] { return CellText(searchAt + SearchFirstRowName); };
    ASSERT_EQ(gridName(), QStringLiteral("Alfa Construct SRL"));

    Keys({QStringLiteral("Return")});
    const WId edit = WaitForOtherWindow({Main, search});
    ASSERT_NE(edit, 0u) << "the edit form did not show";
    WaitForStill();
    const QPoint at = Geometry(edit).topLeft();
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "the navigator did not enter the edit state";
    Retype(at + NumberField, saved);
    Click(at + SaveButton);
    ASSERT_TRUE(WaitFor([&] { return CustomerName(code) == saved; }, 15000));
    WaitForStill();
    EXPECT_EQ(WaitForOtherWindow({Main, search, edit}, 0), 0u) << "a message followed the save";

    // Changed again and thrown away: in the edit state the lower button is "Renunt", which asks
    // first (Enter answers "Da"); out of the edit state the upper button closes the form, where
    // a form still editing would save.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the save";
    Retype(at + NumberField, QStringLiteral("De aruncat"));
    Click(at + ModifyButton);
    const WId question = WaitForOtherWindow({Main, search, edit});
    ASSERT_NE(question, 0u) << "Renunt did nothing";
    WaitForStill();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone(question));
    WaitForStill();
    Click(at + SaveButton);
    EXPECT_TRUE(WaitUntilGone(edit)) << "Renunt left the form in the edit state";
    EXPECT_EQ(CustomerName(code), saved);

    EXPECT_EQ(gridName(), saved) << "the grid kept the old values";
}

TEST_F(SampleRoads, TheOrderPickerFiltersTheStateByItsTextAndAnEmptyFilterShowsNoRows)
{
    const WId search = OpenSearch(QStringLiteral("1001"));
    ASSERT_NE(search, 0u);
    // The order picker reads the orders' table; its state column shows the state's text and
    // its filter takes that text.
    const WId picker = OpenOrderPicker(search);
    ASSERT_NE(picker, 0u);
    const QPoint pickerAt = Geometry(picker).topLeft();
    const QRect firstRow(pickerAt + PickerFirstRow - QPoint(30, 8), QSize(460, 16));
    Click(pickerAt + PickerStateFilterCell);
    Type(QStringLiteral("noua"));
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")})) << "the state's filter changed nothing";
    EXPECT_EQ(CellText(pickerAt + PickerFirstRow), QStringLiteral("4003"));
    EXPECT_EQ(CellText(pickerAt + PickerFirstRowState), QStringLiteral("Noua"));
    const QImage foundRow = Part(firstRow);

    // A filter that finds nothing leaves no row of the one before.
    Click(pickerAt + PickerFilterCell);
    Type(QStringLiteral("9999"));
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")})) << "the empty filter changed nothing";
    EXPECT_NE(Part(firstRow), foundRow) << "the grid kept the row of the previous filter";
}

// Both views' amounts show in the one format the search form gives decimal numbers ("#,##0.###":
// thousands grouped, no trailing zeros): the customers' limit after each filter, which reads the
// view anew, and the orders' value in the picker, which reads its view once.
TEST_F(SampleRoads, AmountsShowInTheSearchFormsFormatInTheCustomersGridAndThePickers)
{
    const WId search = OpenSearch(QStringLiteral("100"));
    ASSERT_NE(search, 0u);
    const QPoint searchAt = Geometry(search).topLeft();
    EXPECT_EQ(CellText(searchAt + SearchFirstRowLimit), QStringLiteral("15.000"));
    ASSERT_TRUE(FilterCustomers(search, QStringLiteral("1004")));
    EXPECT_EQ(CellText(searchAt + SearchFirstRowLimit), QStringLiteral("25.000"));
    SavePicture(QStringLiteral("sample-road-customers-limit.png"));

    ASSERT_TRUE(FilterCustomers(search, QStringLiteral("1001")));
    const WId picker = OpenOrderPicker(search);
    ASSERT_NE(picker, 0u);
    EXPECT_EQ(CellText(Geometry(picker).topLeft() + PickerFirstRowValue),
              QStringLiteral("1.250,5"));
}

// A new customer saved from the search form's "+": the form goes on showing the saved record
// under the code the server gave it, not empty fields, and edits it.
TEST_F(SampleRoads, ASavedNewCustomerStaysInItsFormWithTheCodeTheServerGave)
{
    const QString name = QStringLiteral("Client Salvat Acum");
    const WId search = OpenCustomers();
    ASSERT_NE(search, 0u);
    const WId edit = NewCustomer(search, name);
    ASSERT_NE(edit, 0u);
    const QPoint at = Geometry(edit).topLeft();
    Click(at + SaveButton);
    QString code;
    ASSERT_TRUE(WaitFor(
        [&] {
            code =
                DbValue(QStringLiteral("SELECT codclient FROM firma1.clienti WHERE denumire = '") +
                        name + u'\'');
            return !code.isEmpty();
        },
        15000));
    WaitForStill();
    // "Modific" edits that record: its name shows (copied as a user copies it while editing)
    // and a change saved reaches the row of the server's code.
    ASSERT_TRUE(ClickAndWait(at + ModifyButton)) << "Modific did nothing after the save";
    EXPECT_EQ(FieldText(at + CustomerNameField), name);
    const QString renamed = name + QStringLiteral(" B");
    Retype(at + CustomerNameField, renamed);
    Click(at + SaveButton);
    EXPECT_TRUE(WaitFor([&] { return CustomerName(code) == renamed; }, 15000));
}

// The customers' view gains a column in the view-columns designer: after OK and "Da" the search
// form opens again in place of the old one (which is gone, not hidden) and shows the column
// filled from the server.
TEST_F(SampleRoads, AColumnDesignedOnTheCustomersShowsWhenTheViewOpensAgain)
{
    const WId search = OpenCustomers();
    ASSERT_NE(search, 0u);
    Click(Geometry(search).topLeft() + DesignerButton);
    const WId designer = WaitForWindow(Program.Pid(), QStringLiteral("Coloane suplimentare VIEW"));
    ASSERT_NE(designer, 0u) << "the designer did not show";
    WaitForStill();
    const QPoint at = Geometry(designer).topLeft();
    // The customers' node chosen, the right arrow opens its columns.
    Click(at + DesignerCustomersNode);
    WaitForStill();
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Right")})) << "the customers' columns did not open";
    Xdo({QStringLiteral("mousemove"), QString::number(at.x() + DesignerCategoryColumn.x()),
         QString::number(at.y() + DesignerCategoryColumn.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("1")});
    WaitForStill();
    Click(at + DesignerOK);
    const WId question = WaitForOtherWindow({Main, search, designer});
    ASSERT_NE(question, 0u) << "OK asked nothing";
    WaitForStill();
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone(designer)) << "the designer stayed";
    ASSERT_TRUE(WaitUntilGone(search)) << "the old search form stayed";
    const WId again = WaitForWindow(Program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(again, 0u) << "the search form did not open again";
    WaitForStill();

    int searchForms = 0;
    for (const X11::TClientWindow &client : X11::ClientWindows())
        if (client.Pid == Program.Pid() &&
            WindowName(client.Window).startsWith(QStringLiteral("Clienti")))
            ++searchForms;
    EXPECT_EQ(searchForms, 1) << "a forgotten search form stayed";

    ASSERT_TRUE(FilterCustomers(again, QStringLiteral("1001")));
    // Under load the grid may still be taking the filtered rows when the first copy comes: the
    // cell is copied again until it gives a text or the time is up.
    QString added;
    WaitFor(
        [&] {
            added = CellText(Geometry(again).topLeft() + SearchFirstRowAddedColumn);
            return !added.isEmpty();
        },
        WindowWaitMs);
    EXPECT_EQ(added, QStringLiteral("2"));
}
