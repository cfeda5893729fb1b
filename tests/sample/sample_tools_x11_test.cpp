// The sample's tools as a new user meets them on a real display: the macro player's step window,
// the object inspector's data binding, the view-columns designer and a form action run from a
// designed button. The program runs as a process on this test's X display (Xvfb with a window
// manager) against its own copy of the PostgreSQL test database and is driven only with
// xdotool's pointer and keys; it tells where its controls stand through the layout file
// (KX_SAMPLE_LAYOUT), and the window manager tells which windows it shows.

#include "sample/SampleLayoutDriver.h"

#include <gtest/gtest.h>

using namespace SampleDriver;

namespace {

using SampleTools = SampleLayoutTest;

// The inspector's property row of the caption, its grid scrolled down until it shows.
std::optional<TPropertyRow> InspectorRow(const SampleLayoutTest &test, const QString &caption)
{
    const auto row = [&](int timeoutMs) {
        return test.WaitForRow(
            QStringLiteral("TFrmObjInspector"),
            [&](const TPropertyRow &r) { return r.Caption == caption; }, timeoutMs);
    };
    const std::optional<TPlacedControl> grid =
        test.WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("ObjectInspector"));
    for (int i = 0; grid && i < 30; ++i) {
        if (std::optional<TPropertyRow> found = row(0))
            return found;
        // The grid's scroll bar, its arrow down.
        ClickAndWait(grid->Rect.bottomRight() - QPoint(8, 8));
    }
    return row(0);
}

bool KeysAndWait(const QStringList &keys)
{
    const QImage before = ScreenPicture();
    Keys(keys);
    return WaitForAnswer(before);
}

// The view-columns designer's form class.
const QString ViewColumnsForm = QStringLiteral("TFrmViewCols");

// The view-columns designer opened from the customers' search form that shows, with a join row
// added and "COMENZI" typed into its table cell: the designer's join grid, none (the failure
// told) when a step failed.
std::optional<TPlacedControl> DesignerWithAnOrdersJoin(const SampleLayoutTest &test)
{
    if (!test.Press(QString(), {QStringLiteral("btnColoaneSuplimentareView")}))
        return std::nullopt;
    const std::optional<TPlacedControl> joins =
        test.WaitForNamed(ViewColumnsForm, QStringLiteral("GJoin"));
    if (!joins) {
        ADD_FAILURE() << "the designer did not show";
        return std::nullopt;
    }
    WaitForStill();
    if (!test.Press(ViewColumnsForm, {QStringLiteral("joinTableAddBtn")}))
        return std::nullopt;
    // The new row's table cell.
    Click(joins->Rect.topLeft() + QPoint(60, 27));
    Type(QStringLiteral("COMENZI"));
    return joins;
}

} // namespace

// A macro step that hands a field to the user, played on a form made after the recording (an
// edit form is made per record, so this is the usual first play): the field stands inside the
// "Wizzard" window's data panel, and no window of its own shows anywhere.
TEST_F(SampleTools, AStepsFieldPlaysInsideTheWizzardWindowOfAFreshForm)
{
    // Recording: F7, "Start#RECORD", the name field, F8 and "Editare" chosen with the arrow key.
    std::optional<TPlacedControl> fields = NewCustomer();
    ASSERT_TRUE(fields);
    std::optional<TPlacedControl> name =
        WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("EDENUMIRE"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(ClickAndWait(name->Rect.center()));
    Keys({QStringLiteral("F7")});
    ASSERT_TRUE(Press(QStringLiteral("TKvxMemoEditFrm"), {QStringLiteral("BStart")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxMemoEditFrm")));
    // The record banner's text stands clear of its white stop button, all of it in sight.
    const std::optional<TPlacedControl> banner =
        WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("RecText"));
    ASSERT_TRUE(banner) << "no record banner";
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-record-banner.png"));
    const QImage shown = ScreenPicture();
    int white = 0;
    for (int x = banner->Rect.left(); x <= banner->Rect.right(); ++x)
        white += shown.pixelColor(x, banner->Rect.center().y()) == QColor(Qt::white);
    EXPECT_EQ(white, 0) << "the stop button covers the banner's text";
    EXPECT_EQ(shown.pixelColor(banner->Rect.right() + 3, banner->Rect.center().y()),
              QColor(Qt::white))
        << "the stop button does not follow the text";
    ASSERT_TRUE(ClickAndWait(name->Rect.center()));
    Keys({QStringLiteral("F8")});
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TKvxListDialogFrm"), QStringLiteral("Grid")))
        << "F8 offered no choice";
    WaitForStill();
    // "...cancel..." is selected first; the arrow moves to "Editare".
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Down")})) << "Down did not move the selection";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxListDialogFrm")));
    // "Inregistrat!" closes by itself; Enter only hurries it.
    const WId recorded = WaitForMessageBox(Program.Pid());
    ASSERT_NE(recorded, 0u) << "the step was not recorded";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone(recorded));
    Keys({QStringLiteral("F7")});
    ASSERT_TRUE(Press(QStringLiteral("TKvxMemoEditFrm"), {QStringLiteral("BSave")}));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxMemoEditFrm")));

    // The record given up (Escape asks, its default answer gives up), and a new one: a form
    // made after the recording.
    Keys({QStringLiteral("Escape")});
    TakeMessage(Program.Pid(), QStringLiteral("sample-tools-leave.png"));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient"))) << "Escape kept the customer form";
    fields = NewCustomer();
    ASSERT_TRUE(fields);
    const QList<WId> before = ShownWindows(Program.Pid());
    Keys({QStringLiteral("F8")});
    const std::optional<TPlacedControl> data =
        WaitForNamed(QStringLiteral("TKvxAccelPanelFrm"), QStringLiteral("PData"));
    ASSERT_TRUE(data) << "F8 showed no step window";
    name = WaitForControl(QStringLiteral("TKvxAccelPanelFrm"), [](const TPlacedControl &c) {
        return c.Name == QStringLiteral("EDENUMIRE");
    });
    ASSERT_TRUE(name) << "the step window does not hold the field";
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-step.png"));
    EXPECT_TRUE(data->Rect.contains(name->Rect)) << "the field lies outside the data panel";
    // Only the step window came: the field has no window of its own.
    QList<WId> added = ShownWindows(Program.Pid());
    for (WId window : before)
        added.removeAll(window);
    EXPECT_EQ(added.size(), 1) << "windows shown besides the step window";
    // What shows at the field's place is the field (a white box), not the panel's colour.
    const QImage screen = ScreenPicture();
    EXPECT_EQ(screen.pixelColor(name->Rect.center() + QPoint(name->Rect.width() / 3, 0)),
              QColor(Qt::white));
    Keys({QStringLiteral("Escape")});
    EXPECT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxAccelPanelFrm")));
}

namespace {

// The program's framework message box when one shows now (the step that opens one has been
// answered on the screen); 0 for none.
WId MessageBoxNow(qint64 pid)
{
    WaitForStill();
    return WaitForMessageBox(pid, 0);
}

} // namespace

// The inspector binds a data-aware button to the form's source and unbinds it with "..."
// (none); on a form without design data sources an edit's DataSource cell changes nothing.
// Neither raises an error, and the "DS" list opens in front of the inspector.
TEST_F(SampleTools, TheInspectorBindsAndUnbindsADataSource)
{
    const std::optional<TPlacedControl> fields = NewCustomer();
    ASSERT_TRUE(fields);
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BDesign")}));
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("ToLeft")}));
    const std::optional<TPlacedControl> surface =
        WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields"));
    ASSERT_TRUE(surface);
    const auto palette = [&](const QString &caption) {
        return WaitForControl(QStringLiteral("TFrmObjInspector"),
                              [&](const TPlacedControl &c) { return c.Caption == caption; });
    };
    // Dropped at the field panel's right, clear of the form's own fields.
    const auto drop = [&](const QString &caption, const QString &cls, int y) {
        const std::optional<TPlacedControl> button = palette(caption);
        EXPECT_TRUE(button) << "the palette has no " << caption.toStdString();
        if (!button)
            return std::optional<TPlacedControl>();
        ClickAndWait(button->Rect.center());
        ClickAndWait(QPoint(surface->Rect.right() - 60, surface->Rect.top() + y));
        return WaitForControl(QStringLiteral("TDesignForm"), [&](const TPlacedControl &c) {
            return c.Class == cls && c.Name.startsWith(QStringLiteral("KXQ_"));
        });
    };
    const auto dataSource = [&] { return InspectorRow(*this, QStringLiteral("DataSource")); };
    // The value cell's button is its left end.
    const auto edit = [](const TPropertyRow &row) {
        ClickAndWait(QPoint(row.Rect.left() + 7, row.Rect.center().y()));
    };

    ASSERT_TRUE(drop(QStringLiteral("Edit"), QStringLiteral("TKvxDBActiveEdit"), 20));
    std::optional<TPropertyRow> source = dataSource();
    ASSERT_TRUE(source) << "the edit has no DataSource item";
    edit(*source);
    EXPECT_EQ(MessageBoxNow(Program.Pid()), 0u) << "the DataSource cell raised an error";

    ASSERT_TRUE(drop(QStringLiteral("Button"), QStringLiteral("TKvxDBGlassButton"), 60));
    const std::optional<TPlacedControl> inspector =
        WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("FrmObjInspector"));
    ASSERT_TRUE(inspector);
    // "BaseDS", the list's second entry, then "...", its first.
    for (const QString &key : {QStringLiteral("Down"), QStringLiteral("Up")}) {
        SCOPED_TRACE(key.toStdString());
        source = dataSource();
        ASSERT_TRUE(source);
        edit(*source);
        const std::optional<TPlacedControl> list =
            WaitForNamed(QStringLiteral("TKvxListDialogFrm"), QStringLiteral("Grid"));
        ASSERT_TRUE(list) << "no DS list";
        const WId listWindow = X11::ActiveWindow();
        const QList<WId> stacking = Stacking();
        for (const X11::TClientWindow &client : X11::ClientWindows()) {
            if (client.Pid == Program.Pid() && Geometry(client.Window).contains(inspector->Rect)) {
                EXPECT_GT(stacking.indexOf(listWindow), stacking.indexOf(client.Window))
                    << "the list opened behind the inspector";
            }
        }
        Keys({key, QStringLiteral("Return")});
        ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TKvxListDialogFrm")));
        EXPECT_EQ(MessageBoxNow(Program.Pid()), 0u) << "choosing raised an error";
    }
    source = dataSource();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Value, QString()) << "none left the binding";
}

// The customers' view-columns designer: a join under an alias the view already uses ("M", the
// orders) is refused in the designer's words and the designer stays; a column of the view's
// own join, added and kept instead, shows the order's value for a customer with an order and
// nothing (not a zero) for one without.
TEST_F(SampleTools, TheViewColumnsDesignerRefusesAViewsAliasAndShowsNoValueEmpty)
{
    ASSERT_TRUE(OpenCustomers());
    const QString &designerForm = ViewColumnsForm;
    const std::optional<TPlacedControl> joins = DesignerWithAnOrdersJoin(*this);
    ASSERT_TRUE(joins);
    // The new row's alias cell.
    Click(joins->Rect.topLeft() + QPoint(240, 27));
    Type(QStringLiteral("M"));
    WaitForStill();
    ASSERT_TRUE(Press(designerForm, {QStringLiteral("BtnOK")}));
    const WId question = WaitForMessageBox(Program.Pid());
    ASSERT_NE(question, 0u) << "OK asked nothing";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilGone(question));
    const QString refusal =
        TakeMessage(Program.Pid(), QStringLiteral("sample-tools-alias-refused.png"));
    EXPECT_EQ(refusal.trimmed(),
              QStringLiteral("Aliasul de JOIN M este folosit deja de VIEW. Gaseste alt alias!"));
    ASSERT_TRUE(WaitForNamed(designerForm, QStringLiteral("GJoin"), 0)) << "the designer closed";

    // The join goes; the order's value, a column of the view's own join M, is added instead.
    ASSERT_TRUE(Press(designerForm, {QStringLiteral("joinTableDelBtn")}));
    const std::optional<TPlacedControl> tree = WaitForNamed(designerForm, QStringLiteral("tree"));
    ASSERT_TRUE(tree);
    // The tables' nodes, sorted: "CLIENTI", then "COMENZI", whose last column is M.VALOARE.
    ASSERT_TRUE(ClickAndWait(tree->Rect.topLeft() + QPoint(9, 25)));
    const QPoint valoare = tree->Rect.topLeft() + QPoint(69, 144);
    Xdo({QStringLiteral("mousemove"), QString::number(valoare.x()), QString::number(valoare.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("1")});
    WaitForStill();
    ASSERT_TRUE(Press(designerForm, {QStringLiteral("BtnOK")}));
    const WId keep = WaitForMessageBox(Program.Pid());
    ASSERT_NE(keep, 0u) << "OK asked nothing";
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitUntilNoForm(designerForm)) << "the designer stayed";
    std::optional<TPlacedControl> filter;
    ASSERT_TRUE(WaitFor(
        [&] {
            filter = WaitForNamed(QStringLiteral("TKvxSForm"), QStringLiteral("GFilter"), 0);
            return filter.has_value();
        },
        WindowWaitMs))
        << "the search form did not open again";
    const std::optional<TPlacedControl> grid =
        WaitForNamed(QStringLiteral("TKvxSForm"), QStringLiteral("Grid"));
    ASSERT_TRUE(grid);
    WaitForStill();
    // The added column comes last; the first row's cell of it, under the title row.
    const QRect cell(grid->Rect.topLeft() + QPoint(645, 22), QSize(38, 10));
    const auto valueShown = [&](const QString &code) {
        Click(filter->Rect.topLeft() + QPoint(40, 8));
        Keys({QStringLiteral("ctrl+a")});
        Type(code);
        KeysAndWait({QStringLiteral("Return")});
        WaitForStill();
        return DarkPixels(ScreenPicture(), cell);
    };
    EXPECT_GT(valueShown(QStringLiteral("1001")), 10) << "a customer's order value is missing";
    EXPECT_EQ(valueShown(QStringLiteral("1003")), 0) << "no order shows as a value";
    SavePicture(QStringLiteral("sample-tools-null-column.png"));
}

// The view-columns designer's tree of columns is the framework's tree view: F4 there opens the
// find dialog "Cauta text" over its node texts, as in every tree of the framework.
TEST_F(SampleTools, F4InTheViewColumnsTreeOpensTheFindDialog)
{
    ASSERT_TRUE(OpenCustomers());
    ASSERT_TRUE(Press(QString(), {QStringLiteral("btnColoaneSuplimentareView")}));
    const std::optional<TPlacedControl> tree =
        WaitForNamed(ViewColumnsForm, QStringLiteral("tree"));
    ASSERT_TRUE(tree) << "the designer did not show";
    WaitForStill();
    // The first table's node takes the focus.
    ASSERT_TRUE(ClickAndWait(tree->Rect.topLeft() + QPoint(40, 9)));
    Keys({QStringLiteral("F4")});
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmFindText"), QStringLiteral("Combo")))
        << "F4 opened no find dialog";
    SavePicture(QStringLiteral("sample-tools-tree-find.png"));
    Keys({QStringLiteral("Escape")});
    EXPECT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmFindText"))) << "the find dialog stayed";
    EXPECT_TRUE(WaitForNamed(ViewColumnsForm, QStringLiteral("tree"), 0)) << "the designer closed";
}

// The view-columns designer's join grid keeps every character typed after Tab, in a cell it
// opens by moving there; "Renunt" then closes the designer alone, and the search form it was
// opened from stays as it was. The alias starts with a capital C, typed with Shift on the
// grid itself; the search form is the sample's modal one.
TEST_F(SampleTools, TheViewColumnsGridKeepsWhatIsTypedAfterTabAndRenuntClosesOnlyTheDesigner)
{
    ASSERT_TRUE(OpenCustomers());
    const std::optional<TPlacedControl> filter =
        WaitForNamed(QStringLiteral("TKvxSForm"), QStringLiteral("GFilter"));
    ASSERT_TRUE(filter);
    const QString &designerForm = ViewColumnsForm;
    ASSERT_TRUE(DesignerWithAnOrdersJoin(*this));
    Keys({QStringLiteral("Tab")});
    Type(QStringLiteral("CM"));
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-join-typed.png"));
    const auto cellText = [] {
        return CopiedText([] { Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}); });
    };
    EXPECT_EQ(cellText(), QStringLiteral("CM")) << "the alias lost what was typed";
    Keys({QStringLiteral("shift+Tab")});
    Type(QStringLiteral("X"));
    WaitForStill();
    EXPECT_EQ(cellText(), QStringLiteral("X")) << "the table cell lost what was typed";

    ASSERT_TRUE(Press(designerForm, {QStringLiteral("BClose")}));
    ASSERT_TRUE(WaitUntilNoForm(designerForm)) << "Renunt kept the designer";
    WaitForStill();
    EXPECT_EQ(MessageBoxNow(Program.Pid()), 0u);
    const std::optional<TPlacedControl> after =
        WaitForNamed(QStringLiteral("TKvxSForm"), QStringLiteral("GFilter"), 0);
    ASSERT_TRUE(after) << "Renunt closed the search form";
    EXPECT_EQ(after->FormName, filter->FormName);
    EXPECT_EQ(after->Rect, filter->Rect);
}

// The view-columns designer's join grid keeps what was typed into its cells when a click moves
// the focus to the join condition's memo below it, with the cell's editor still open; the
// memo's own text goes into the same join row.
TEST_F(SampleTools, TheViewColumnsGridKeepsAnEditedCellWhenTheMemoTakesTheFocus)
{
    ASSERT_TRUE(OpenCustomers());
    const std::optional<TPlacedControl> joins = DesignerWithAnOrdersJoin(*this);
    ASSERT_TRUE(joins);
    Keys({QStringLiteral("Tab")});
    Type(QStringLiteral("CM"));
    const std::optional<TPlacedControl> memo =
        WaitForNamed(ViewColumnsForm, QStringLiteral("MemoS"));
    ASSERT_TRUE(memo);
    Click(memo->Rect.center());
    Type(QStringLiteral("CM.CODCLIENT = C.CODCLIENT"));
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-join-memo.png"));
    const auto cellText = [&](int x) {
        return CopiedText([&] {
            Click(joins->Rect.topLeft() + QPoint(x, 27));
            Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        });
    };
    EXPECT_EQ(cellText(60), QStringLiteral("COMENZI")) << "the table cell reverted";
    EXPECT_EQ(cellText(240), QStringLiteral("CM")) << "the alias cell reverted";
    const QString memoText = CopiedText([&] {
        Click(memo->Rect.center());
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    });
    EXPECT_EQ(memoText.trimmed(), QStringLiteral("CM.CODCLIENT = C.CODCLIENT"));
}

// A join's table and alias stay as typed when the focus goes to the join condition's memo and
// comes back by a click on the table cell, which is then left for another control: the alias
// typed last does not land in the table cell.
TEST_F(SampleTools, TheViewColumnsGridKeepsAJoinsTableAndAliasAfterTheMemo)
{
    ASSERT_TRUE(OpenCustomers());
    const std::optional<TPlacedControl> joins = DesignerWithAnOrdersJoin(*this);
    ASSERT_TRUE(joins);
    Keys({QStringLiteral("Tab")});
    Type(QStringLiteral("Y"));
    const std::optional<TPlacedControl> memo =
        WaitForNamed(ViewColumnsForm, QStringLiteral("MemoS"));
    ASSERT_TRUE(memo);
    Click(memo->Rect.center());
    Type(QStringLiteral("Y.CODCLIENT = C.CODCLIENT"));
    WaitForStill();
    ASSERT_TRUE(ClickAndWait(joins->Rect.topLeft() + QPoint(60, 27)));
    Click(memo->Rect.center());
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-join-table-kept.png"));
    const auto cellText = [&](int x) {
        return CopiedText([&] {
            Click(joins->Rect.topLeft() + QPoint(x, 27));
            Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        });
    };
    EXPECT_EQ(cellText(60), QStringLiteral("COMENZI")) << "the table cell took the alias";
    EXPECT_EQ(cellText(240), QStringLiteral("Y")) << "the alias cell lost what was typed";
}

// The customers' form action, from the designer to the grid: the actions page lists the
// fixture's query under its kind's name, its SQL is edited with completion and passes "Test
// SQL"; a button dropped on the form and given the action's number, saved, shows the
// customer's orders on a grid when pressed on the form opened again.
TEST_F(SampleTools, AFormActionRunsFromADesignedButtonOnAGrid)
{
    // The designer opens over a new customer.
    ASSERT_TRUE(NewCustomer());
    ASSERT_TRUE(Press(QStringLiteral("TFrmClient"), {QStringLiteral("BDesign")}));
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("ToLeft")}));
    const std::optional<TPlacedControl> surface =
        WaitForNamed(QStringLiteral("TDesignForm"), QStringLiteral("PFields"));
    ASSERT_TRUE(surface);

    // The actions page: its tab is the second of the inspector's tabs.
    const std::optional<TPlacedControl> tabs =
        WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("Tab"));
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(ClickAndWait(tabs->Rect.topLeft() + QPoint(285, 17)));
    EXPECT_EQ(MessageBoxNow(Program.Pid()), 0u) << "the form refused its actions";
    const std::optional<TPlacedControl> sql =
        WaitForNamed(QStringLiteral("TFrmObjInspector"), QStringLiteral("MemoS"));
    ASSERT_TRUE(sql) << "no SQL editor";
    SavePicture(QStringLiteral("sample-tools-actions.png"));
    const QString text = CopiedText([&] {
        Click(sql->Rect.center());
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    });
    EXPECT_TRUE(text.contains(QStringLiteral("<CLIENTI.CODCLIENT>"))) << text.toStdString();
    // Completion: the start of a keyword and Ctrl+Space.
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")});
    Type(QStringLiteral("Group"));
    Keys({QStringLiteral("ctrl+space")});
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-completion.png"));
    Keys({QStringLiteral("Return")});
    WaitForStill();
    const QString completed = CopiedText([&] {
        Click(sql->Rect.center());
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    });
    EXPECT_TRUE(completed.contains(QStringLiteral("Group by"), Qt::CaseInsensitive))
        << completed.toStdString();
    // The completed word is no SQL of its own: it goes before the test.
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("shift+Home"), QStringLiteral("Delete"),
          QStringLiteral("BackSpace")});
    // After the alias's dot on a line of its own, the list offers the orders' columns: the
    // second is picked (the SQL's alias m names firma1.comenzi on the first line).
    Keys({QStringLiteral("Return")});
    Type(QStringLiteral(", m."));
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-alias-completion.png"));
    Keys({QStringLiteral("Down"), QStringLiteral("Return")});
    WaitForStill();
    const QString aliased = CopiedText([&] {
        Click(sql->Rect.center());
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    });
    EXPECT_TRUE(aliased.endsWith(QStringLiteral(", m.nrdoc"))) << aliased.toStdString();
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("shift+Home"), QStringLiteral("Delete"),
          QStringLiteral("BackSpace")});
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BTestSQL")}));
    // Its answer, " SQL OK!", closes by itself (on a busy machine before it is seen); an error
    // would stay until answered.
    const WId tested = WaitForMessageBox(Program.Pid(), 5000);
    SavePicture(QStringLiteral("sample-tools-test-sql.png"));
    EXPECT_TRUE(tested == 0 || WaitUntilGone(tested, 15000)) << "Test SQL reported an error";
    if (WaitForMessageBox(Program.Pid(), 0))
        Keys({QStringLiteral("Return")});

    // A button for the action on the form: the controls' page, the palette, the number.
    ASSERT_TRUE(ClickAndWait(tabs->Rect.topLeft() + QPoint(95, 17)));
    const std::optional<TPlacedControl> palette =
        WaitForControl(QStringLiteral("TFrmObjInspector"), [](const TPlacedControl &c) {
            return c.Caption == QStringLiteral("Button");
        });
    ASSERT_TRUE(palette);
    ASSERT_TRUE(ClickAndWait(palette->Rect.center()));
    ASSERT_TRUE(ClickAndWait(QPoint(surface->Rect.right() - 60, surface->Rect.top() + 40)));
    const std::optional<TPlacedControl> button =
        WaitForControl(QStringLiteral("TDesignForm"), [](const TPlacedControl &c) {
            return c.Class == QStringLiteral("TKvxDBGlassButton");
        });
    ASSERT_TRUE(button) << "no button was put on the form";
    const std::optional<TPropertyRow> action = InspectorRow(*this, QStringLiteral("ActionID"));
    ASSERT_TRUE(action) << "the button has no ActionID";
    ASSERT_TRUE(ClickAndWait(QPoint(action->Rect.left() + 7, action->Rect.center().y())));
    Keys({QStringLiteral("ctrl+a")});
    Type(QStringLiteral("1"));
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForRow(QStringLiteral("TFrmObjInspector"), [](const TPropertyRow &row) {
        return row.Caption == QStringLiteral("ActionID") && row.Value == QStringLiteral("1");
    })) << "the number did not reach the button";
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BSave")}));
    ASSERT_TRUE(Press(QStringLiteral("TFrmObjInspector"), {QStringLiteral("BClose")}));
    TakeMessage(Program.Pid(), QStringLiteral("sample-tools-reminder.png"));
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TDesignForm")));
    // The designer gives the new record up, which closes its form.
    ASSERT_TRUE(WaitUntilNoForm(QStringLiteral("TFrmClient")));

    // A customer with an order, 1001, found in the search form: its form shows the new button,
    // which shows the customer's orders.
    const std::optional<TPlacedControl> filter =
        WaitForNamed(QStringLiteral("TKvxSForm"), QStringLiteral("GFilter"));
    ASSERT_TRUE(filter);
    Click(filter->Rect.topLeft() + QPoint(40, 8));
    Type(QStringLiteral("1001"));
    ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")}));
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("PFields")))
        << "the customer form did not show";
    const std::optional<TPlacedControl> designed =
        WaitForNamed(QStringLiteral("TFrmClient"), button->Name);
    ASSERT_TRUE(designed) << "the button is not on the form";
    WaitForStill();
    ASSERT_TRUE(ClickAndWait(designed->Rect.center()));
    const std::optional<TPlacedControl> rows =
        WaitForNamed(QStringLiteral("TFrmSQLOnGrid"), QStringLiteral("Grid"));
    ASSERT_TRUE(rows) << "the button showed no grid";
    WaitForStill();
    SavePicture(QStringLiteral("sample-tools-action-grid.png"));
    const QString first = CopiedText([&] {
        Click(rows->Rect.topLeft() + QPoint(40, 30));
        Keys({QStringLiteral("ctrl+c")});
    });
    EXPECT_EQ(first, QStringLiteral("CMD-001"));
}

// "Cautare complexa" switches the filter row between the server's filter and a search through
// the rows already read, by its button and by Alt C alike, and the line above the filter row
// says which mode is on and over how many rows it looks: started before anything was read it
// says that it has nothing to look through; switched back, the server's filter finds again.
TEST_F(SampleTools, TheComplexSearchLooksThroughTheRowsReadAndSwitchesBack)
{
    ASSERT_TRUE(OpenCustomers());
    const QString form = QStringLiteral("TKvxSForm");
    const auto line = [&] {
        return WaitForNamed(form, QStringLiteral("LAll")).value_or(TPlacedControl{}).Caption;
    };
    const auto lineSays = [&](const QStringList &parts) {
        const bool said = WaitFor(
            [&] {
                const QString now = line();
                return std::all_of(parts.begin(), parts.end(),
                                   [&](const QString &part) { return now.contains(part); });
            },
            15000);
        if (!said)
            ADD_FAILURE() << "the line reads \"" << line().toStdString() << "\", not "
                          << parts.join(QStringLiteral(" ... ")).toStdString();
        return said;
    };
    // The code's filter cell, typed into and applied with Enter.
    const auto filterByCode = [&](const QString &text) {
        const std::optional<TPlacedControl> cells = WaitForNamed(form, QStringLiteral("GFilter"));
        ASSERT_TRUE(cells);
        Click(QPoint(cells->Rect.left() + 40, cells->Rect.center().y()));
        Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
        Type(text);
        ASSERT_TRUE(KeysAndWait({QStringLiteral("Return")}));
    };
    const QString prompt = QStringLiteral("Introdu conditia FILTRU pentru inregistrarile dorite !");
    ASSERT_TRUE(lineSays({prompt}));

    // Before anything was read: nothing to look through, and how to go back.
    ASSERT_TRUE(Press(form, {QStringLiteral("BSearch")}));
    EXPECT_TRUE(lineSays(
        {QStringLiteral("Cautare complexa"), QStringLiteral("0 linii"), QStringLiteral("Alt C")}));
    ASSERT_TRUE(Press(form, {QStringLiteral("BSearch")}));
    EXPECT_TRUE(lineSays({prompt}));

    // The server's filter reads the four customers whose code holds "100"; the complex search
    // looks through them alone.
    filterByCode(QStringLiteral("100"));
    EXPECT_TRUE(lineSays({QStringLiteral("4 linii")}));
    ASSERT_TRUE(KeysAndWait({QStringLiteral("alt+c")}));
    EXPECT_TRUE(lineSays({QStringLiteral("Cautare complexa"), QStringLiteral("4 linii")}));
    filterByCode(QStringLiteral("1003"));
    EXPECT_TRUE(lineSays(
        {QStringLiteral("Cautare complexa in liniile citite"), QStringLiteral("o linie")}));
    WaitForStill();
    SavePicture(QStringLiteral("sample-complex-search.png"));

    // Alt C again: the server's filter, over the rows it read, and it finds again.
    ASSERT_TRUE(KeysAndWait({QStringLiteral("alt+c")}));
    EXPECT_TRUE(lineSays({QStringLiteral("Filtrare pe server"), QStringLiteral("4 linii")}));
    filterByCode(QStringLiteral("1002"));
    EXPECT_TRUE(lineSays({QStringLiteral("o linie")}));
    EXPECT_FALSE(line().contains(QStringLiteral("Cautare complexa"))) << line().toStdString();
}

namespace {

// The complex search shows the rows its filter keeps as soon as Enter applies it, and a double
// click on a row opens the record that row shows: the server's filter reads the four customers
// whose code holds "100", the complex search keeps 1003 alone; the grid's other rows go at once,
// and the row left opens customer 1003.
TEST_F(SampleTools, TheComplexSearchShowsTheRowsItKeepsAndOpensTheRecordShown)
{
    ASSERT_TRUE(OpenCustomers());
    const QString form = QStringLiteral("TKvxSForm");
    const std::optional<TPlacedControl> cells = WaitForNamed(form, QStringLiteral("GFilter"));
    const std::optional<TPlacedControl> grid = WaitForNamed(form, QStringLiteral("Grid"));
    ASSERT_TRUE(cells && grid);
    const auto filterByCode = [&](const QString &text) {
        Click(QPoint(cells->Rect.left() + 40, cells->Rect.center().y()));
        Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
        Type(text);
        KeysAndWait({QStringLiteral("Return")});
        WaitForStill();
    };
    // The rows under the first one, over the first columns' text.
    const QRect laterRows(grid->Rect.topLeft() + QPoint(20, 44), QSize(240, 50));
    filterByCode(QStringLiteral("100"));
    ASSERT_GT(DarkPixels(ScreenPicture(), laterRows), 50) << "the server's filter read no rows";
    ASSERT_TRUE(KeysAndWait({QStringLiteral("alt+c")}));
    filterByCode(QStringLiteral("1003"));
    SavePicture(QStringLiteral("sample-complex-search-kept.png"));
    EXPECT_TRUE(WaitForNamed(form, QStringLiteral("LAll"))
                    .value_or(TPlacedControl{})
                    .Caption.contains(QStringLiteral("o linie")));
    EXPECT_EQ(DarkPixels(ScreenPicture(), laterRows), 0) << "the grid shows rows it dropped";

    const QPoint firstRow = grid->Rect.topLeft() + QPoint(120, 29);
    Xdo({QStringLiteral("mousemove"), QString::number(firstRow.x()),
         QString::number(firstRow.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("1")});
    ASSERT_TRUE(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("ECODCLIENT")))
        << "the double click opened no customer";
    WaitForStill();
    EXPECT_EQ(WaitForNamed(QStringLiteral("TFrmClient"), QStringLiteral("ECODCLIENT"))
                  .value_or(TPlacedControl{})
                  .Caption,
              QStringLiteral("1003"));
}

} // namespace
