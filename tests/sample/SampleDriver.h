#pragma once
// Driving the sample database application from outside on this test's X display: the program
// as a process of its own, xdotool's pointer and keys, the windows the window manager lists,
// pictures of the screen, and the test database read back through libpq.

#include "platform/toolkit/X11Clients.h"
#include "support/PgFixture.h"
#include "toolkit/WaitFor.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace SampleDriver {

// Places in the program's windows, from their top-left corners (the sample lays its windows
// out in code, so they stay put): the menu bar's "Date" and the "Comenzi" item below it; the
// browse form's first filter cell (the form opens at the first place of the main window's
// cascade); the order form's number field and its navigator's save button.
inline constexpr int MenuDateX = 24;
inline constexpr int MenuBarY = 60;
inline constexpr int ComenziItemDy = 37;
// A filter cell stands over its column, so it is clicked at the x of the column's own cells:
// the first column (the code) starts right after the grid's indicator, at the forms' left.
inline constexpr int FirstColumnX = 50;
inline const QPoint FirstFilterCell(FirstColumnX, 175);
inline const QPoint NumberField(197, 168);
// The navigator's upper button saves in the edit state; the lower one ("Modific") enters it.
inline const QPoint SaveButton(392, 54);
inline const QPoint ModifyButton(392, 83);
inline const QPoint ClientPicker(250, 338);

inline QString BinFolder()
{
    return qEnvironmentVariable("KX_BIN_DIR");
}

// Runs xdotool on the test's display and answers what it printed.
inline QString Xdo(const QStringList &args)
{
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    xdo.waitForFinished(10000);
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

inline void Click(const QPoint &screen, int button = 1)
{
    Xdo({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())});
    Xdo({QStringLiteral("click"), QString::number(button)});
}

inline void Keys(const QStringList &keys)
{
    for (const QString &key : keys) {
        Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
        QCoreApplication::processEvents();
    }
}

inline void Type(const QString &text)
{
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

inline QRect Geometry(WId window)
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

inline QString WindowName(WId window)
{
    return Xdo({QStringLiteral("getwindowname"), QString::number(window)});
}

// How long the program may take from its start to its main window: it signs in and reads the
// database first, which under the sanitizers on a loaded machine took more than 20 s. The wait
// ends as soon as the window shows.
inline constexpr int MainWindowWaitMs = 120000;
// How long a window or message box may take to show after the step that opens it. Under the
// sanitizers with the machine's cores all taken, a message box that takes 2 s alone took more
// than 20 s; a wait ends as soon as the window shows, so only a failure waits it out.
inline constexpr int WindowWaitMs = 60000;

// The shown top-level window of the process whose title holds title (or is title, when exact:
// the window system's title ends with the program's name after a dash); 0 after timeoutMs.
inline WId WaitForWindow(qint64 pid, const QString &title, int timeoutMs = WindowWaitMs,
                         bool exact = false)
{
    WId found = 0;
    WaitFor(
        [&] {
            for (const X11::TClientWindow &client : X11::ClientWindows()) {
                const QString name =
                    client.Pid == pid && client.Viewable ? WindowName(client.Window) : QString();
                const QString own = name.section(QStringLiteral(" ") + QChar(0x2014), 0, 0);
                if (exact ? own == title : !name.isEmpty() && name.contains(title)) {
                    found = client.Window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// The active window and every managed window, oldest first, with its process, name and whether
// it shows: what a failed wait for a window reports.
inline QString WindowsNow()
{
    QString text = QStringLiteral("active 0x%1;").arg(X11::ActiveWindow(), 0, 16);
    for (const X11::TClientWindow &client : X11::ClientWindows())
        text += QStringLiteral(" 0x%1 process %2 \"%3\"%4;")
                    .arg(client.Window, 0, 16)
                    .arg(client.Pid)
                    .arg(WindowName(client.Window),
                         client.Viewable ? QString() : QStringLiteral(" not shown"));
    return text;
}

// The program's framework message box: it draws its title itself, so the window system knows it
// by the program's name alone; being modal, it is the active window. 0 after timeoutMs.
inline WId WaitForMessageBox(qint64 pid, int timeoutMs = WindowWaitMs)
{
    WId found = 0;
    WaitFor(
        [&] {
            const WId active = X11::ActiveWindow();
            for (const X11::TClientWindow &client : X11::ClientWindows()) {
                if (client.Window == active && client.Pid == pid && client.Viewable &&
                    WindowName(active) == QStringLiteral("Exemplu KX")) {
                    found = active;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

inline bool WaitUntilGone(WId window, int timeoutMs = 10000)
{
    return WaitFor(
        [window] {
            for (const X11::TClientWindow &client : X11::ClientWindows())
                if (client.Window == window && client.Viewable)
                    return false;
            return true;
        },
        timeoutMs);
}

// The first value of the first row of a statement on a database; ok tells whether it ran.
inline QString QueryValue(const QString &dsn, const QString &sql, bool *ok = nullptr)
{
    PGconn *connection = PQconnectdb(dsn.toUtf8().constData());
    QString value;
    bool done = false;
    if (PQstatus(connection) == CONNECTION_OK) {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        done = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(connection);
    if (ok)
        *ok = done;
    return value;
}

// The first value of the first row of a query on the test database.
// The managed windows from the lowest to the highest, as the window manager stacks them.
inline QList<WId> Stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(10000);
    QList<WId> order;
    const QString ids = QString::fromUtf8(xprop.readAllStandardOutput()).section(u'#', 1);
    for (const QString &id : ids.split(u',', Qt::SkipEmptyParts))
        order << id.trimmed().toULongLong(nullptr, 16);
    return order;
}

inline QString DbValue(const QString &sql)
{
    return QueryValue(PgFixture::DatabaseDsn(), sql);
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
        env.insert(QStringLiteral("KX_PG_DSN"), Dsn.isEmpty() ? PgFixture::DatabaseDsn() : Dsn);
        env.insert(QStringLiteral("XDG_DATA_HOME"), Folder.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Folder.filePath(QStringLiteral("config")));
        if (!LayoutFile.isEmpty())
            env.insert(QStringLiteral("KX_SAMPLE_LAYOUT"), LayoutFile);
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

    // The connection string the program gets; empty: the test database's.
    QString Dsn;
    QTemporaryDir Folder;
    QProcess Process;
    // Where the program keeps the places of its shown forms' controls (KX_SAMPLE_LAYOUT);
    // empty for none. Set before Start.
    QString LayoutFile;
};

// What the program puts on the clipboard when copy runs (a text: the clipboard reads empty while
// its owner changes); empty when nothing came.
template<class Copy>
QString CopiedText(Copy copy)
{
    const QString marker = QStringLiteral("-");
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(marker);
    copy();
    QString text;
    const bool came = WaitFor(
        [&] {
            text = clipboard->text();
            return !text.isEmpty() && text != marker;
        },
        10000);
    return came ? text : QString();
}

// The whole screen, as the person at it sees it.
inline QImage ScreenPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

inline void SavePicture(const QString &name)
{
    ScreenPicture().save(BinFolder() + u'/' + name);
}

// Waits, at most timeoutMs, until the screen differs from before (when given) and has then
// held still for 300 ms: the program has answered the last input and finished drawing. A caret
// blinks at longer intervals, so it does not keep the screen from settling.
inline bool WaitForScreen(const std::optional<QImage> &before, int timeoutMs)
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
            if (before && now == *before)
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

inline bool WaitForAnswer(const QImage &before, int timeoutMs = 15000)
{
    return WaitForScreen(before, timeoutMs);
}

// Waits until the program has finished drawing whatever it was doing.
inline bool WaitForStill(int timeoutMs = 15000)
{
    return WaitForScreen(std::nullopt, timeoutMs);
}

// Clicks and waits until the screen has answered.
inline bool ClickAndWait(const QPoint &at)
{
    const QImage before = ScreenPicture();
    Click(at);
    return WaitForAnswer(before);
}

// Starts the program and waits until its main window shows, active and drawn: the window, 0
// when it did not show.
inline WId StartMainWindow(TSampleProgram &program)
{
    if (!program.Start())
        return 0;
    const WId main = WaitForWindow(program.Pid(), QStringLiteral("Exemplu"), MainWindowWaitMs);
    if (main == 0 || !X11::ActivateWindow(main, 10000))
        return 0;
    WaitForStill();
    return main;
}

// What the person at the screen reads in the program's framework message box: the box copies
// its text on a right click and answers with its default button, so the text is
// taken from the clipboard and the box goes. Empty when no box showed; the screen is pictured
// under picture while the box shows; a box that stays is told in the text.
inline QString TakeMessage(qint64 pid, const QString &picture)
{
    const WId box = WaitForMessageBox(pid);
    if (box == 0) {
        // A box that never became the active window may still show, under another window or
        // without the focus: the screen and the window system's view of it tell which.
        SavePicture(QStringLiteral("missing-") + picture);
        fprintf(stderr, "No active message box of process %lld: %s\n", pid,
                qPrintable(WindowsNow()));
        return {};
    }
    WaitForStill();
    SavePicture(picture);
    const QString text = CopiedText([box] { Click(Geometry(box).center(), 3); });
    if (!WaitUntilGone(box, 3000)) {
        Keys({QStringLiteral("Return")});
        if (!WaitUntilGone(box))
            return QStringLiteral("(the message box stayed)");
    }
    WaitForStill();
    return text;
}

// The text a field shows, copied from it as a user would.
inline QString FieldText(const QPoint &field)
{
    return CopiedText([&] {
        Click(field);
        Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    });
}

// A new text in a field of the record being edited, left with Tab.
inline void Retype(const QPoint &field, const QString &text)
{
    Click(field);
    Keys({QStringLiteral("ctrl+a")});
    Type(text);
    Keys({QStringLiteral("Tab")});
    WaitForStill();
}

// The "Clienti" item below "Date", from the main window's corner; the customers' search form's
// filter cell of the code, from its corner.
inline constexpr int CustomersItemDy = 16;
inline const QPoint CustomersFilterCell(FirstColumnX, 66);

// The process's shown top-level windows.
inline QList<WId> ShownWindows(qint64 pid)
{
    QList<WId> shown;
    for (const X11::TClientWindow &client : X11::ClientWindows())
        if (client.Pid == pid && client.Viewable)
            shown << client.Window;
    return shown;
}

// A shown window of the process other than those named; 0 after timeoutMs.
inline WId WaitForOtherWindow(qint64 pid, const QList<WId> &known, int timeoutMs = WindowWaitMs)
{
    WId found = 0;
    WaitFor(
        [&] {
            for (const WId window : ShownWindows(pid))
                if (!known.contains(window)) {
                    found = window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// Date > the item itemDy below it, each step waiting for the window it opens or closes, not for
// a change of the screen: "Date" lights up before its menu shows, and on a loaded machine a
// click on the item's place then came before the menu, the next click went to the main window
// and the next Enter opened whatever record a grid stood on. False when a step failed (the
// step is reported).
inline bool ChooseMenuItem(qint64 pid, const QRect &mainRect, int itemDy)
{
    const QList<WId> shown = ShownWindows(pid);
    Click(mainRect.topLeft() + QPoint(MenuDateX, MenuBarY));
    const WId menu = WaitForOtherWindow(pid, shown);
    if (menu == 0) {
        ADD_FAILURE() << "the menu did not open";
        return false;
    }
    WaitForStill();
    Click(mainRect.topLeft() + QPoint(MenuDateX + 10, MenuBarY + itemDy));
    if (!WaitUntilGone(menu, WindowWaitMs)) {
        ADD_FAILURE() << "the menu stayed open";
        return false;
    }
    WaitForStill();
    return true;
}

// Date > the item itemDy below it: the view's form in a window of its own, known by its title;
// 0 when a step failed (the step is reported).
inline WId OpenView(qint64 pid, const QRect &mainRect, int itemDy, const QString &title)
{
    if (!ChooseMenuItem(pid, mainRect, itemDy))
        return 0;
    const WId view = WaitForWindow(pid, title, WindowWaitMs, true);
    if (view == 0) {
        ADD_FAILURE() << "the form " << title.toStdString() << " did not show";
        return 0;
    }
    WaitForStill();
    return view;
}

// Date > Clienti: the customers' search form, 0 when a step failed (the step is reported).
inline WId OpenCustomerSearch(qint64 pid, const QRect &mainRect)
{
    return OpenView(pid, mainRect, CustomersItemDy, QStringLiteral("Clienti"));
}

// A customer's code in the search form's filter row and Enter, then Enter on the row found: the
// customer's form, 0 when it did not show.
inline WId OpenFoundCustomer(qint64 pid, WId search, const QString &code)
{
    Click(Geometry(search).topLeft() + CustomersFilterCell);
    Keys({QStringLiteral("End"), QStringLiteral("shift+Home")});
    Type(code);
    const QImage before = ScreenPicture();
    Keys({QStringLiteral("Return")});
    WaitForAnswer(before);
    Keys({QStringLiteral("Return")});
    const WId edit = WaitForWindow(pid, QStringLiteral("Client"), WindowWaitMs, true);
    WaitForStill();
    return edit;
}

} // namespace SampleDriver
