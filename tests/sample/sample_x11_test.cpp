// The sample database application as a black box: the program runs as a process on this test's
// X display (Xvfb with a window manager) against a copy of the PostgreSQL test database, and is
// driven only from outside, with xdotool's pointer and keys: open a browse form from the menu,
// filter, open a record, change it and save it with the navigator; a save the server refuses,
// a save with the database gone and a record another copy of the program holds each end in
// the framework's message box, whose text the test takes as the box offers it (a right click
// copies it). The rows are read back from the database through libpq, and pictures of the
// screen are written to the build folder. The programs are killed when the test ends, whatever
// happened.

#include "sample/SampleDriver.h"
#include "sample/SampleLayoutDriver.h"

#include <QClipboard>
#include <gtest/gtest.h>
#include <memory>

using namespace SampleDriver;

namespace {

// Places in the program's windows, from their top-left corners (the sample lays its windows
// out in code, so they stay put): the menu bar's "Date"; for each view, the title of its form's
// window (none for the orders' browse form: the wait is for the menu to close), its item below
// "Date" and the first filter cell of its form (the orders' browse form opens at the first place of
// the main window's cascade, the customers' search below the menu), both from the main
// window's corner; an edit form's second field (the order's number, the customer's name) and
// its navigator's buttons.
struct TViewPlaces
{
    QString Title;
    int MenuItemDy;
    QPoint FirstFilterCell;
};
const TViewPlaces Clienti{QStringLiteral("Clienti"), 17, QPoint(FirstColumnX, 140)};
const TViewPlaces Comenzi{QString(), 37, FirstFilterCell};
const QPoint NameField = NumberField;

int DbCount(const QString &sql)
{
    return DbValue(sql).toInt();
}

// The name and the session of the holder of a customer's lock: empty when none holds it.
QString LockHolder(const QString &code)
{
    return DbValue(QStringLiteral("SELECT username || ' ' || pid FROM firma1.kx_doclocks WHERE "
                                  "lockname = 'CLIENTI' AND cod = ") +
                   code);
}

QString CustomerName(const QString &code)
{
    return DbValue(QStringLiteral("SELECT denumire FROM firma1.clienti WHERE codclient = ") + code);
}

// The database of this test process refuses new sessions and its sessions are ended, as when
// its server stops; the database takes sessions again when this object goes. Only this
// process's own copy of the test database is cut off, so tests beside it go on.
class TDatabaseCut
{
public:
    TDatabaseCut()
    {
        Cut = Admin(QStringLiteral("ALTER DATABASE ") + PgFixture::DatabaseName() +
                    QStringLiteral(" ALLOW_CONNECTIONS false")) &&
              Admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE backend_type = 'client backend' AND datname = '") +
                    PgFixture::DatabaseName() + u'\'') &&
              WaitFor(
                  [] {
                      return AdminValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                       "WHERE backend_type = 'client backend' "
                                                       "AND datname = '") +
                                        PgFixture::DatabaseName() + u'\'') == QStringLiteral("0");
                  },
                  15000);
    }
    ~TDatabaseCut()
    {
        Admin(QStringLiteral("ALTER DATABASE ") + PgFixture::DatabaseName() +
              QStringLiteral(" ALLOW_CONNECTIONS true"));
    }
    TDatabaseCut(const TDatabaseCut &) = delete;
    TDatabaseCut &operator=(const TDatabaseCut &) = delete;

    bool Cut = false;

private:
    // A statement on the server's own database, which stays reachable.
    static QString AdminValue(const QString &sql)
    {
        return QueryValue(PgFixture::ServerDsn(), sql);
    }
    static bool Admin(const QString &sql)
    {
        bool ok = false;
        QueryValue(PgFixture::ServerDsn(), sql, &ok);
        return ok;
    }
};

// Starts the program and waits for its main window; the window's place, empty when it did not
// show.
QRect StartProgram(TSampleProgram &program)
{
    const WId main = StartMainWindow(program);
    return main == 0 ? QRect() : Geometry(main);
}

// Opens a record's edit form as a user does: the view's item under "Date", the record's code in
// the browse form's filter row and Enter, down to the grid and Enter. The form's place, empty
// when a step failed (the step is reported). With pictures, the browse form is pictured before
// and after the filter.
QRect OpenRecord(const TSampleProgram &program, const QRect &mainRect, const TViewPlaces &view,
                 const QString &code, const QString &formTitle, bool pictures = false)
{
    if (view.Title.isEmpty() ? !ChooseMenuItem(program.Pid(), mainRect, view.MenuItemDy)
                             : OpenView(program.Pid(), mainRect, view.MenuItemDy, view.Title) == 0)
        return {};
    if (pictures)
        SavePicture(QStringLiteral("sample-browse.png"));

    Click(mainRect.topLeft() + view.FirstFilterCell);
    Type(code);
    const QImage before = ScreenPicture();
    Keys({QStringLiteral("Return")});
    if (!WaitForAnswer(before)) {
        ADD_FAILURE() << "the filter changed nothing";
        return {};
    }
    if (pictures)
        SavePicture(QStringLiteral("sample-filtered.png"));

    Keys({QStringLiteral("Down"), QStringLiteral("Return")});
    const WId edit = WaitForWindow(program.Pid(), formTitle, WindowWaitMs, true);
    if (edit == 0) {
        ADD_FAILURE() << "the edit form did not show";
        return {};
    }
    WaitForStill();
    return Geometry(edit);
}

// Clicks a navigator button and waits until the form has answered.
bool Press(const QRect &editRect, const QPoint &button)
{
    const QImage before = ScreenPicture();
    Click(editRect.topLeft() + button);
    return WaitForAnswer(before);
}

// Replaces the text of a field: select all, type (nothing types an empty field), leave it.
void Retype(const QRect &editRect, const QPoint &field, const QString &text)
{
    Click(editRect.topLeft() + field);
    Keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    if (!text.isEmpty())
        Type(text);
    Keys({QStringLiteral("Tab")});
    WaitForStill();
}

} // namespace

TEST(SampleX11, AnOrderFoundThroughTheBrowseFormIsEditedAndSavedWithTheNavigator)
{
    KX_REQUIRE_PG();
    ASSERT_TRUE(X11::Available());
    ASSERT_EQ(DbValue(QStringLiteral("SELECT nrdoc FROM firma1.comenzi WHERE codcomanda = 4003")),
              QStringLiteral("CMD-003"));

    TSampleProgram program;
    const QRect mainRect = StartProgram(program);
    ASSERT_FALSE(mainRect.isEmpty()) << "the main window did not show";

    // Date > Comenzi, the order's code in the filter row: the order opens in its edit form.
    const QRect editRect = OpenRecord(program, mainRect, Comenzi, QStringLiteral("4003"),
                                      QStringLiteral("Comanda"), true);
    ASSERT_FALSE(editRect.isEmpty());

    // "Modific" puts the record in the edit state; the number field takes a new text; the
    // navigator's save button writes the record.
    ASSERT_TRUE(Press(editRect, ModifyButton)) << "the navigator did not enter the edit state";
    Retype(editRect, NumberField, QStringLiteral("CMD-003-X"));
    SavePicture(QStringLiteral("sample.png"));

    // The customer's picker opens the customers' search on its customer; Escape leaves the
    // customer as it was.
    Click(editRect.topLeft() + ClientPicker);
    const WId pick = WaitForWindow(program.Pid(), QStringLiteral("Clienti"));
    ASSERT_NE(pick, 0u) << "the picker's search did not show";
    const QImage before = ScreenPicture();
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
    WaitForStill();
    SavePicture(QStringLiteral("sample-saved.png"));
    EXPECT_TRUE(program.Running()) << "the program ended on the way";
}

// A save the server refuses and a save with the database gone each show their reason in the
// message box and leave the customer in the edit state with what the user typed, locked; the
// database keeps the saved row.
TEST(SampleX11, ARefusedSaveShowsTheReasonAndKeepsTheTypedValues)
{
    KX_REQUIRE_PG();
    ASSERT_TRUE(X11::Available());
    const QString code = QStringLiteral("1002");
    ASSERT_EQ(CustomerName(code), QStringLiteral("Popescu Maria"));

    TSampleProgram program;
    const QRect mainRect = StartProgram(program);
    ASSERT_FALSE(mainRect.isEmpty()) << "the main window did not show";
    const QRect editRect = OpenRecord(program, mainRect, Clienti, code, QStringLiteral("Client"));
    ASSERT_FALSE(editRect.isEmpty());
    ASSERT_TRUE(Press(editRect, ModifyButton)) << "the navigator did not enter the edit state";
    EXPECT_TRUE(WaitFor([&] { return LockHolder(code).startsWith(QStringLiteral("dan ")); }))
        << "the record being edited holds no lock on the server";

    // A customer without a name: the server's procedure refuses it.
    Retype(editRect, NameField, QString());
    Click(editRect.topLeft() + SaveButton);
    EXPECT_TRUE(TakeMessage(program.Pid(), QStringLiteral("sample-refused.png"))
                    .contains(QStringLiteral("Clientul trebuie sa aiba o denumire")))
        << "the server's refusal was not shown";
    EXPECT_EQ(CustomerName(code), QStringLiteral("Popescu Maria"));
    EXPECT_TRUE(LockHolder(code).startsWith(QStringLiteral("dan "))) << "the lock was let go";

    // Still editing, the user names the customer; the database goes away before the save: the
    // save shows why it failed, the typed name stays in the form, the database keeps its row.
    Retype(editRect, NameField, QStringLiteral("Ionescu Maria"));
    {
        TDatabaseCut cut;
        ASSERT_TRUE(cut.Cut) << "the test database could not be cut off";
        Click(editRect.topLeft() + SaveButton);
        const QString message = TakeMessage(program.Pid(), QStringLiteral("sample-lost.png"));
        EXPECT_FALSE(message.trimmed().isEmpty()) << "the failed save showed no message";
        EXPECT_EQ(FieldText(editRect.topLeft() + NameField), QStringLiteral("Ionescu Maria"))
            << "the typed name is gone";
        SavePicture(QStringLiteral("sample-lost-kept.png"));
    }
    EXPECT_EQ(CustomerName(code), QStringLiteral("Popescu Maria"));
    EXPECT_TRUE(program.Running()) << "the program ended on the way";
}

// A customer one copy of the program edits is refused to a second copy with the holder's name;
// once the holder's program is gone, its lock no longer holds and the second copy edits.
TEST(SampleX11, ARecordAnotherCopyEditsIsRefusedWithTheHoldersName)
{
    KX_REQUIRE_PG();
    ASSERT_TRUE(X11::Available());
    const QString code = QStringLiteral("1003");

    TSampleProgram holder;
    const QRect holderMain = StartProgram(holder);
    ASSERT_FALSE(holderMain.isEmpty()) << "the first copy's main window did not show";
    const QRect holderEdit =
        OpenRecord(holder, holderMain, Clienti, code, QStringLiteral("Client"));
    ASSERT_FALSE(holderEdit.isEmpty());
    ASSERT_TRUE(Press(holderEdit, ModifyButton)) << "the first copy did not enter the edit state";
    ASSERT_TRUE(WaitFor([&] { return !LockHolder(code).isEmpty(); }))
        << "the first copy's edit holds no lock on the server";
    const QString held = LockHolder(code);

    TSampleProgram second;
    const QRect secondMain = StartProgram(second);
    ASSERT_FALSE(secondMain.isEmpty()) << "the second copy's main window did not show";
    const QRect secondEdit =
        OpenRecord(second, secondMain, Clienti, code, QStringLiteral("Client"));
    ASSERT_FALSE(secondEdit.isEmpty());
    Click(secondEdit.topLeft() + ModifyButton);
    const QString refusal = TakeMessage(second.Pid(), QStringLiteral("sample-locked.png"));
    EXPECT_TRUE(
        refusal.contains(QStringLiteral("Inregistrarea este editata de un alt utilizator dan")))
        << "the second copy was not told who holds the record: " << refusal.toStdString();
    EXPECT_EQ(LockHolder(code), held) << "the lock changed hands";

    // The holder's program dies: its session ends on the server, and the lock with it.
    holder.Process.kill();
    holder.Process.waitForFinished(5000);
    const QString heldPid = held.section(u' ', 1);
    ASSERT_TRUE(WaitFor(
        [&] {
            return DbCount(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ") +
                           heldPid) == 0;
        },
        15000));
    ASSERT_TRUE(Press(secondEdit, ModifyButton));
    EXPECT_TRUE(WaitFor([&] {
        const QString now = LockHolder(code);
        return !now.isEmpty() && now != held;
    })) << "the second copy did not take the lock over; windows: "
        << WindowsNow().toStdString();
    EXPECT_EQ(WaitForMessageBox(second.Pid(), 0), 0u) << "the second copy was refused again";
    EXPECT_TRUE(second.Running()) << "the program ended on the way";
}

namespace {

// An order's lines as the database holds them: "nr product quantity price" in their order.
QString OrderLines(const QString &order)
{
    return DbValue(QStringLiteral("SELECT string_agg(nrcrt || ' ' || produs || ' ' || "
                                  "cantitate::float8 || ' ' || pret::float8, '; ' ORDER BY nrcrt) "
                                  "FROM firma1.comenzi_linii WHERE codcomanda = ") +
                   order);
}

class SampleLines : public SampleLayoutTest
{
protected:
    // Keys to the lines' grid, then waits until the screen has answered them.
    static void GridKeys(const QStringList &keys)
    {
        Keys(keys);
        WaitForStill();
    }
    // Types a cell's new text and leaves it for the next cell.
    static void Cell(const QString &text)
    {
        Type(text);
        GridKeys({QStringLiteral("Tab")});
    }
    // The text of the grid's current cell, copied as a user copies it.
    static QString CurrentCell()
    {
        return CopiedText([] { Keys({QStringLiteral("ctrl+c")}); });
    }
};

} // namespace

// An order is a document with lines: in its form's grid a user changes a line, deletes one and
// adds one, and "Salvez" writes them with the head through the server's procedures, numbered
// in their order; "Renunt" then drops changed and added lines and shows the database's lines
// again; a line without a product is refused with the server's words and the typed lines stay.
TEST_F(SampleLines, AnOrdersLinesAreChangedDeletedAddedSavedAndCancelled)
{
    const QString order = QStringLiteral("4001");
    ASSERT_EQ(OrderLines(order), QStringLiteral("1 Ciment 40 kg 20 32.5; 2 Caramida 300 1.99"));
    const QRect editRect = OpenRecord(Program, MainRect, Comenzi, order, QStringLiteral("Comanda"));
    ASSERT_FALSE(editRect.isEmpty());
    const std::optional<TPlacedControl> grid =
        WaitForNamed(QStringLiteral("TFrmComanda"), QStringLiteral("GLinii"));
    ASSERT_TRUE(grid) << "the order's form shows no lines";
    ASSERT_GE(grid->Rect.height(), 120) << "the lines' grid has no room";
    // Below the lines, inside the grid: a click there gives it the keyboard.
    const QPoint inGrid = grid->Rect.bottomLeft() + QPoint(grid->Rect.width() / 2, -10);
    SavePicture(QStringLiteral("sample-lines.png"));

    ASSERT_TRUE(::Press(editRect, ModifyButton)) << "the navigator did not enter the edit state";
    Click(inGrid);
    WaitForStill();
    // The first line's quantity: first line, its third cell (Nr., Produs, Cantitate); the
    // keys select a cell's text, which the typing replaces.
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Home"), QStringLiteral("Right"),
              QStringLiteral("Right")});
    Cell(QStringLiteral("25"));
    // The second line goes.
    GridKeys({QStringLiteral("Down"), QStringLiteral("ctrl+Delete")});
    // A new line: its product, quantity and price; Up leaves it written.
    GridKeys({QStringLiteral("Insert"), QStringLiteral("Home"), QStringLiteral("Right")});
    Cell(QStringLiteral("Nisip"));
    Cell(QStringLiteral("3"));
    Type(QStringLiteral("12,5"));
    GridKeys({QStringLiteral("Up")});
    SavePicture(QStringLiteral("sample-lines-typed.png"));
    Click(editRect.topLeft() + SaveButton);
    const QString saved = QStringLiteral("1 Ciment 40 kg 25 32.5; 2 Nisip 3 12.5");
    EXPECT_TRUE(WaitFor([&] { return OrderLines(order) == saved; }, 15000))
        << "the lines were not saved: " << OrderLines(order).toStdString();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM firma1.comenzi_linii WHERE codlinie "
                                     "< 1 OR codlinie = 6002")),
              QStringLiteral("0"));
    WaitForStill();
    SavePicture(QStringLiteral("sample-lines-saved.png"));

    // Changed again, a line added, and "Renunt": the database keeps its lines, the grid shows
    // them again.
    ASSERT_TRUE(::Press(editRect, ModifyButton));
    Click(inGrid);
    WaitForStill();
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Home"), QStringLiteral("Right"),
              QStringLiteral("Right")});
    Cell(QStringLiteral("99"));
    GridKeys({QStringLiteral("Insert"), QStringLiteral("Home"), QStringLiteral("Right")});
    Cell(QStringLiteral("Var"));
    Click(editRect.topLeft() + ModifyButton);
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-lines-cancel.png"))
                    .contains(QStringLiteral("Renunti")))
        << "Renunt asked nothing about the typed lines";
    EXPECT_EQ(OrderLines(order), saved);
    // The grid shows the database's lines again (read from its cells' editor, which shows
    // while the order is edited).
    ASSERT_TRUE(::Press(editRect, ModifyButton));
    Click(inGrid);
    WaitForStill();
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Home"), QStringLiteral("Right")});
    EXPECT_EQ(CurrentCell(), QStringLiteral("Ciment 40 kg")) << "the cancelled line still shows";
    GridKeys({QStringLiteral("Right")});
    EXPECT_EQ(CurrentCell(), QStringLiteral("25,000")) << "the cancelled quantity still shows";
    GridKeys({QStringLiteral("ctrl+End")});
    EXPECT_EQ(CurrentCell(), QStringLiteral("3,000")) << "the cancelled line still shows";

    // A line without a product: the server refuses the save with its reason, the line typed
    // stays for the user to mend.
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Insert"), QStringLiteral("Home"),
              QStringLiteral("Right"), QStringLiteral("Right")});
    Type(QStringLiteral("7"));
    GridKeys({QStringLiteral("Down")});
    Click(editRect.topLeft() + SaveButton);
    EXPECT_TRUE(TakeMessage(Program.Pid(), QStringLiteral("sample-lines-refused.png"))
                    .contains(QStringLiteral("Fiecare linie a comenzii trebuie sa aiba un produs")))
        << "the server's refusal was not shown";
    EXPECT_EQ(OrderLines(order), saved);
    Click(inGrid);
    WaitForStill();
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Home"), QStringLiteral("Right"),
              QStringLiteral("Right")});
    EXPECT_EQ(CurrentCell(), QStringLiteral("7,000")) << "the typed line is gone";
}

// A Tab past the last cell of the last line adds a line, as a user adding lines expects; one
// left without anything typed in it is no line: "Salvez" saves the rest without the server's
// "every line needs a product", and Up leaves it gone, "Renunt" then asking nothing.
TEST_F(SampleLines, ALineAddedByTabAndLeftEmptyGoesWithoutARefusal)
{
    const QString order = QStringLiteral("4001");
    const QRect editRect = OpenRecord(Program, MainRect, Comenzi, order, QStringLiteral("Comanda"));
    ASSERT_FALSE(editRect.isEmpty());
    const std::optional<TPlacedControl> grid =
        WaitForNamed(QStringLiteral("TFrmComanda"), QStringLiteral("GLinii"));
    ASSERT_TRUE(grid) << "the order's form shows no lines";
    const QPoint inGrid = grid->Rect.bottomLeft() + QPoint(grid->Rect.width() / 2, -10);

    ASSERT_TRUE(::Press(editRect, ModifyButton)) << "the navigator did not enter the edit state";
    Click(inGrid);
    WaitForStill();
    // The first line's quantity changes; then Tab past the last line's last cell, and on
    // through the new line's cells and past its last one.
    GridKeys({QStringLiteral("ctrl+Home"), QStringLiteral("Home"), QStringLiteral("Right"),
              QStringLiteral("Right")});
    Cell(QStringLiteral("21"));
    GridKeys({QStringLiteral("ctrl+End"), QStringLiteral("End"), QStringLiteral("Tab"),
              QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Tab")});
    SavePicture(QStringLiteral("sample-lines-tab-empty.png"));
    Click(editRect.topLeft() + SaveButton);
    const QString saved = QStringLiteral("1 Ciment 40 kg 21 32.5; 2 Caramida 300 1.99");
    EXPECT_TRUE(WaitFor([&] { return OrderLines(order) == saved; }, 15000))
        << "the order was not saved: " << OrderLines(order).toStdString();
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 0), 0u)
        << "the save was refused: "
        << TakeMessage(Program.Pid(), QStringLiteral("sample-lines-tab-refused.png")).toStdString();
    SavePicture(QStringLiteral("sample-lines-tab-saved.png"));

    // Again, the empty line left upwards: it is gone, and "Renunt" has nothing to ask.
    ASSERT_TRUE(::Press(editRect, ModifyButton));
    Click(inGrid);
    WaitForStill();
    GridKeys({QStringLiteral("ctrl+End"), QStringLiteral("End"), QStringLiteral("Tab"),
              QStringLiteral("Up")});
    GridKeys({QStringLiteral("ctrl+End"), QStringLiteral("Home"), QStringLiteral("Right")});
    EXPECT_EQ(CurrentCell(), QStringLiteral("Caramida")) << "the empty line stayed";
    Click(editRect.topLeft() + ModifyButton);
    WaitForStill();
    EXPECT_EQ(WaitForMessageBox(Program.Pid(), 2000), 0u) << "Renunt asked about an empty line";
    EXPECT_EQ(OrderLines(order), saved);
    EXPECT_EQ(
        DbValue(QStringLiteral("SELECT count(*) FROM firma1.kx_doclocks WHERE cod = ") + order),
        QStringLiteral("0"));
}
