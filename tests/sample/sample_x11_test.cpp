// The sample database application as a black box: the program runs as a process on this test's
// X display (Xvfb with a window manager) against a copy of the PostgreSQL test database, and is
// driven only from outside, with xdotool's pointer and keys: open the orders' browse form from
// the menu, filter, open a record, change a field, open and leave the customer's picker, and save
// it with the navigator. The row is then read back from the database through libpq, and a picture
// of the screen is written to the build folder. The program is killed when the test ends, whatever
// happened.

#include "platform/toolkit/X11Clients.h"
#include "support/PgFixture.h"
#include "toolkit/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Places in the program's windows, from their top-left corners (the sample lays its windows
// out in code, so they stay put): the menu bar's "Date" and the "Comenzi" item below it; the
// browse form's first filter cell (the form opens at the first place of the main window's
// cascade); the order form's number field and its navigator's save button.
constexpr int MenuDateX = 24;
constexpr int MenuBarY = 60;
constexpr int ComenziItemDy = 37;
const QPoint FirstFilterCell(130, 175);
const QPoint NumberField(197, 168);
// The navigator's upper button saves in the edit state; the lower one ("Modific") enters it.
const QPoint SaveButton(392, 54);
const QPoint ModifyButton(392, 83);
const QPoint ClientPicker(250, 338);

QString BinFolder()
{
    const QString folder = qEnvironmentVariable("KX_BIN_DIR");
    return folder.isEmpty() ? QStringLiteral(KX_DEFAULT_BIN_DIR) : folder;
}

// Runs xdotool on the test's display and answers what it printed.
QString Xdo(const QStringList &args)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    xdo.waitForFinished(10000);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

void Click(const QPoint &screen)
{
    Xdo({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}

void Keys(const QStringList &keys)
{
    for (const QString &key : keys) {
        Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
        QCoreApplication::processEvents();
    }
}

void Type(const QString &text)
{
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

// A pause of real time for the program, which runs beside this process.
void Settle(int ms = 400)
{
    WaitFor([] { return false; }, ms);
}

QRect Geometry(WId window)
{
    QRect rect;
    const QString shell = Xdo(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    for (const QString &line : shell.split(u'\n')) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QStringLiteral("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QStringLiteral("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

QString WindowName(WId window)
{
    return Xdo({QStringLiteral("getwindowname"), QString::number(window)});
}

// The shown top-level window of the process whose title holds title; 0 after timeoutMs.
WId WaitForWindow(qint64 pid, const QString &title, int timeoutMs = 20000)
{
    WId found = 0;
    WaitFor(
        [&] {
            for (const X11::TClientWindow &client : X11::ClientWindows()) {
                if (client.Pid == pid && client.Viewable &&
                    WindowName(client.Window).contains(title)) {
                    found = client.Window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// The first value of the first row of a query on the test database.
QString DbValue(const QString &sql)
{
    PGconn *connection = PQconnectdb(PgFixture::DatabaseDsn().toUtf8().constData());
    QString value;
    if (PQstatus(connection) == CONNECTION_OK) {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(connection);
    return value;
}

// The program, copied into a folder of its own so that the settings it keeps beside itself go
// there; killed when this object goes and, through the parent-death signal, when the test
// process dies.
class TSampleProgram
{
public:
    bool Start()
    {
        if (!Folder.isValid())
            return false;
        const QString program = Folder.filePath(QStringLiteral("KXSampleDB"));
        if (!QFile::copy(BinFolder() + QStringLiteral("/KXSampleDB"), program))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KX_PG_DSN"), PgFixture::DatabaseDsn());
        env.insert(QStringLiteral("XDG_DATA_HOME"), Folder.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Folder.filePath(QStringLiteral("config")));
        Process.setProcessEnvironment(env);
        Process.setWorkingDirectory(Folder.path());
        Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        Process.start(program, {});
        return Process.waitForStarted(10000);
    }
    ~TSampleProgram()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    qint64 Pid() const { return Process.processId(); }
    bool Running() const { return Process.state() == QProcess::Running; }

    QTemporaryDir Folder;
    QProcess Process;
};

// The whole screen, as the person at it sees it.
QImage ScreenPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void SavePicture(const QString &name)
{
    ScreenPicture().save(BinFolder() + u'/' + name);
}

// Waits, at most timeoutMs, until the screen differs from before and has then held still for
// 300 ms: the program has answered the last input and finished drawing. A caret blinks at
// longer intervals, so it does not keep the screen from settling.
bool WaitForAnswer(const QImage &before, int timeoutMs = 15000)
{
    QImage last;
    QElapsedTimer sinceChange;
    QElapsedTimer sinceLook;
    sinceLook.start();
    return WaitFor(
        [&] {
            if (sinceLook.elapsed() < 100)
                return false;
            sinceLook.restart();
            const QImage now = ScreenPicture();
            if (now == before)
                return false;
            if (now != last) {
                last = now;
                sinceChange.start();
                return false;
            }
            return sinceChange.elapsed() >= 300;
        },
        timeoutMs);
}

} // namespace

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
