// The monitor's window under a real X server and window manager, driven by real pointer and key
// input through the X test extension (xdotool): its drawn title bar moves and maximises the
// window; its instance grid takes clicks and typing as the user sees it.
#include "../../toolkit/WaitFor.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "monitor/MainServiceMonitor.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FrameworkInit.h"
#include "platform/toolkit/Hints.h"
#include "platform/toolkit/Screen.h"

#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

void Xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

void MoveTo(const QPoint &at)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void Pause(int ms)
{
    WaitFor([] { return false; }, ms);
}

// As a hand does: the pointer comes to rest before it presses.
void ClickAt(const QPoint &at)
{
    MoveTo(at);
    Pause(150);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void TypeText(const QString &text)
{
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

class MonitorWindow : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AddKvxFrameworkModules();
        FrameworkInit();
    }
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // The grid's layout file lies in this test's folder, not beside the test program.
        SetProgramFolder(Folder.path() + QLatin1Char('/'));
        MainServiceMonitor::SetProgramFile(Folder.filePath(QStringLiteral("KXRestServiceMonitor")));
        Form.reset(TForm::Create<TfrmServiceMonitor>(nullptr));
        Form->SetPosition(poDesigned);
        Form->SetBounds(60, 50, Form->Width(), Form->Height());
        Form->Show();
        ASSERT_TRUE(WaitFor(
            [&] {
                QWindow *window = Form->Handle()->windowHandle();
                return window && window->isExposed() && Form->Active();
            },
            20000));
        // The window manager may place the window itself: read where it is.
        WaitFor([] { return false; }, 300);
    }
    void TearDown() override
    {
        Form.reset();
        EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(20000));
        MainServiceMonitor::SetProgramFile({});
        SetProgramFolder(QString());
    }
    QPoint Placed() const { return Form->Handle()->geometry().topLeft(); }
    // A point of the drawn bar away from the logo and the buttons.
    QPoint InBar() const { return Placed() + QPoint(Form->Width() / 2, 20); }

    // Instances as "Adauga instanta" leaves them, in the order given; the first is current.
    void AddInstances(const QStringList &suffixes, const QString &withAuth = {})
    {
        TKvxDBMemTable *table = Form->mtInstances.get();
        for (const QString &suffix : suffixes) {
            table->Append();
            Field("Sufix")->SetAsString(suffix);
            Field("Folder")->SetAsString(Folder.filePath(suffix));
            Field("Service")->SetAsString(QStringLiteral("KXQService_") + suffix);
            Field("Auth")->SetAsInteger(suffix == withAuth ? 1 : 0);
            Field("Stare")->SetAsString(QStringLiteral("?"));
            table->Post();
        }
        table->First();
        Pause(200);
    }
    TField *Field(const char *name) const
    {
        return Form->mtInstances->FieldByName(QLatin1String(name));
    }
    // A cell on the screen: the title row is 0, the first instance 1.
    QRect CellOnScreen(const char *field, int row) const
    {
        TKvxDBGrid *grid = Form->Grid;
        // The indicator column comes first.
        const int col = grid->GetColumnByFieldName(QLatin1String(field))->Index() + 1;
        const QRect cell = grid->CellRect(col, row);
        return {grid->Handle()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QPoint Cell(const char *field, int row) const { return CellOnScreen(field, row).center(); }
    // The suffixes in the grid's order; the current instance stays.
    QStringList Shown() const
    {
        TKvxDBMemTable *table = Form->mtInstances.get();
        const TBookmark current = table->GetBookmark();
        QStringList suffixes;
        for (table->First(); !table->Eof(); table->Next())
            suffixes << Field("Sufix")->AsString();
        table->GotoBookmark(current);
        return suffixes;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TfrmServiceMonitor> Form;
};

} // namespace

TEST_F(MonitorWindow, DraggingTheDrawnBarMovesTheWindow)
{
    const QPoint before = Placed();
    const QPoint from = InBar();
    MoveTo(from);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 8; ++step) {
        MoveTo(from + QPoint(10 * step, 5 * step));
        WaitFor([] { return false; }, 50);
    }
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The window manager takes the move over from the first motion on.
    EXPECT_TRUE(WaitFor(
        [&] {
            const QPoint moved = Placed() - before;
            return moved.x() >= 60 && moved.y() >= 30 && moved.x() <= 80 && moved.y() <= 40;
        },
        5000))
        << "moved by " << (Placed() - before).x() << "," << (Placed() - before).y();
}

TEST_F(MonitorWindow, DoubleClickMaximisesASecondRestores)
{
    const QRect before = Form->Handle()->geometry();
    const QRect area = Screen->WorkAreaOf(Form.get());
    MoveTo(InBar());
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return Form->Handle()->geometry() == area; }, 5000))
        << "maximised to " << Form->Handle()->geometry().width() << "x"
        << Form->Handle()->geometry().height();
    EXPECT_EQ(Form->WindowState(), wsMaximized);

    WaitFor([] { return false; }, 600);
    MoveTo(InBar() + QPoint(30, 0));
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    EXPECT_TRUE(WaitFor([&] { return Form->Handle()->geometry().size() == before.size(); }, 5000))
        << "restored to " << Form->Handle()->geometry().width() << "x"
        << Form->Handle()->geometry().height();
    EXPECT_EQ(Form->WindowState(), wsNormal);
}

TEST_F(MonitorWindow, TypingIntoTheAuthColumnsOfAnInstanceWithoutAuthSaysWhy)
{
    AddInstances({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b"));
    const auto hint = [] {
        const THintWindow *window = ActiveHintWindow();
        return window ? window->ShownHint() : QString();
    };

    ClickAt(Cell("AuthUser", 1));
    TypeText(QStringLiteral("ion"));
    ASSERT_TRUE(
        WaitFor([&] { return hint().contains(QLatin1String("nu cere autentificare")); }, 5000))
        << "shown: " << qPrintable(hint());
    // Under the cell typed into, where the user looks, and wholly on the screen.
    const QRect screen = Form->Handle()->screen()->availableGeometry();
    const auto under = [&](const char *field) {
        const QRect shownAt = ActiveHintWindow()->Handle()->geometry();
        const QRect cell = CellOnScreen(field, 1);
        EXPECT_TRUE(screen.contains(shownAt)) << shownAt.right() << " " << screen.right();
        EXPECT_EQ(shownAt.left(), std::min(cell.left(), screen.right() + 1 - shownAt.width()));
        EXPECT_LE(qAbs(shownAt.top() - cell.bottom()), 4) << shownAt.top() << " " << cell.bottom();
    };
    under("AuthUser");
    EXPECT_EQ(Field("AuthUser")->AsString().toStdString(), "");

    ClickAt(Cell("AuthPass", 1));
    TypeText(QStringLiteral("x"));
    EXPECT_TRUE(WaitFor([&] { return hint().contains(QLatin1String("PassAuth")); }, 5000));
    under("AuthPass");

    // The instance that demands authentication takes both, with no word of refusal; the click
    // lands on its cell, which the hint above covered until the pointer left the typed cell.
    Pause(300);
    ClickAt(Cell("AuthUser", 2));
    Pause(200);
    TypeText(QStringLiteral("ion"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    Pause(300);
    EXPECT_EQ(hint().toStdString(), "");
    Form->mtInstances->CheckBrowseMode();
    EXPECT_EQ(Field("Sufix")->AsString().toStdString(), "b");
    EXPECT_EQ(Field("AuthUser")->AsString().toStdString(), "ion");
}

TEST_F(MonitorWindow, AClickAfterAnEditInTheSortedGridMakesTheClickedInstanceCurrent)
{
    AddInstances(
        {QStringLiteral("bb"), QStringLiteral("b"), QStringLiteral("bc"), QStringLiteral("ba")});
    ClickAt(Cell("Sufix", 0));
    ASSERT_TRUE(WaitFor(
        [&] {
            return Shown() == QStringList({"b", "ba", "bb", "bc"});
        },
        5000))
        << qPrintable(Shown().join(QLatin1Char(',')));

    // "b" becomes "z" or "bz" (the click may select the text or leave the caret at its end):
    // last, either way, once saved.
    ClickAt(Cell("Sufix", 1));
    TypeText(QStringLiteral("z"));
    Pause(200);
    // The row that shows "bb" as the user clicks; leaving the edited row saves it.
    ClickAt(Cell("Folder", 3));
    Pause(300);
    EXPECT_EQ(Shown().mid(0, 3), QStringList({"ba", "bb", "bc"}))
        << qPrintable(Shown().join(QLatin1Char(',')));
    EXPECT_EQ(Field("Sufix")->AsString().toStdString(), "bb");
    EXPECT_TRUE(Form->PStare->Caption().startsWith(QLatin1String("KXQService_bb   |")))
        << qPrintable(Form->PStare->Caption());
    // The grid marks the row the instance now stands in.
    EXPECT_EQ(Form->Grid->Row(), 2);

    // The next click acts on the row it lands on.
    ClickAt(Cell("Folder", 1));
    Pause(300);
    EXPECT_EQ(Field("Sufix")->AsString().toStdString(), "ba");
}
