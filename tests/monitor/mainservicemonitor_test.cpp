// The monitor's window driven through its handlers offscreen: message boxes and the version list
// are answered by the scripted modal runner, the folder picker through the dialog seam, against
// testbed services, the PowerShell stand-in and a loopback FTP server.

#include "LoopbackFtpServer.h"
#include "MonitorFixture.h"

#include "framework/controls/KvxActives.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPanels.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBTables.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxListDlg.h"
#include "framework/startup/KvxFrameworkModules.h"
#include "monitor/MainServiceMonitor.h"
#include "monitor/RestInstances.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/rtl/StopFlag.h"
#include "platform/system/EventLog.h"
#include "platform/system/Services.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/FormEnd.h"
#include "platform/toolkit/FrameworkInit.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/StdEdits.h"
#include "tests/support/MouseInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWidget>

#include <memory>
#include <thread>

namespace {

// The fixture frees its window as the program does, with its step before destruction: the
// settings and the list are saved there.
struct TFreeForm
{
    // A unique_ptr calls this for a form that is not null, so Form.reset() in a test plays the end
    // of the program. The message has to come before the delete, while the form and its controls
    // are still whole. The settings and the list file can be read back once reset returns.
    void operator()(TForm *form) const
    {
        form->Perform(CM_TEARDOWN);
        delete form;
    }
};

// Stands in for the system's folder picker, which cannot be shown here: answers with Folder,
// or cancels when it is empty.
class FakeFolderPicker : public TDialogProvider
{
public:
    QString Folder;
    TModalResult MessageDlg(const TMessageRequest &) override { return mrCancel; }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &request) override
    {
        // The directory is written on a cancel too; the false result is what tells the caller to
        // ignore it.
        request.Directory = Folder;
        return !Folder.isEmpty();
    }
    bool ColorDialog(TColorRequest &) override { return false; }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

// What AnswerMessage keeps of a box. Tests index these in the order the boxes appeared,
// confirmations included, so an error that follows a question stands at the next index.
struct TShownMessage
{
    TMsgDlgType Type;
    QString Text;
};

// Runs the window against a program folder below Root(). A test writes its settings before
// CreateForm, because the window reads them while it is created, and queues its answers before
// calling a handler, because the box opens and is answered inside that call. Form.reset() then
// saves the settings and the list.
class MainFormTest : public MonitorFixture
{
protected:
    // The base comes first, since the program folder lies below its Root(). The hooks must be in
    // place before a window exists: a damaged settings or list file makes the window show a box
    // while it is being created.
    void SetUp() override
    {
        MonitorFixture::SetUp();
        QDir().mkpath(ProgramFolder());
        // The settings and the list lie beside this file under its name, with .ini and .fds added,
        // as SettingsFile and ListFile expect.
        MainServiceMonitor::SetProgramFile(ProgramFolder() +
                                           QStringLiteral("KXRestServiceMonitor"));
        auto runner = std::make_unique<TScriptedModalRunner>();
        // The plain pointer is taken before the move hands the object over; afterwards the
        // unique_ptr here is null. The same holds for Picker below.
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        auto picker = std::make_unique<FakeFolderPicker>();
        Picker = picker.get();
        SetDialogProvider(std::move(picker));
        Screen->SetMetrics(TScreenMetrics{});
    }

    // The window goes first, because closing it saves into the program folder. Its workers may
    // outlive it, so they are waited for before the hooks they were started under are removed.
    // Runner is read before SetModalRunner(nullptr), after which the pointer must not be used. The
    // base comes last.
    void TearDown() override
    {
        Form.reset();
        EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(60000));
        // An answer left in the queue means that a box the test expected did not appear.
        EXPECT_TRUE(Runner->Unanswered().isEmpty())
            << qPrintable(Runner->Unanswered().join(QLatin1Char(',')));
        SetModalRunner(nullptr);
        SetDialogProvider(nullptr);
        Screen->SetMetrics(std::nullopt);
        MainServiceMonitor::SetProgramFile({});
        KvxDBCtrl32Global::g_Interactive = false;
        MonitorFixture::TearDown();
    }

    // The trailing slash is part of the result, so file names are appended to it directly.
    QString ProgramFolder() const { return Root() + QStringLiteral("/program/"); }
    QString SettingsFile() const
    {
        return ProgramFolder() + QStringLiteral("KXRestServiceMonitor.ini");
    }
    QString ListFile() const
    {
        return ProgramFolder() + QStringLiteral("KXRestServiceMonitor.fds");
    }

    // Replaces the whole file, so a key not given here is absent and falls back to its default.
    // The section line is supplied; the caller gives only the key lines.
    void WriteSettings(const QString &lines)
    {
        WriteTestFile(SettingsFile(), (QStringLiteral("[Monitor]\n") + lines).toUtf8());
    }
    // Opens the file afresh, so it sees what has been written by now and not what the window
    // holds. A missing key reads as "-", which differs from every value the tests expect.
    QString Setting(const char *key)
    {
        TMemIniFile ini(SettingsFile());
        return ini.ReadString(QStringLiteral("Monitor"), QLatin1String(key), QStringLiteral("-"));
    }

    // To start a second window, call Form.reset() first. The argument here is evaluated before the
    // old pointer is released, so otherwise the new window would read the files before the old one
    // had saved them.
    TfrmServiceMonitor *CreateForm()
    {
        Form.reset(TForm::Create<TfrmServiceMonitor>(nullptr));
        Form->Show();
        return Form.get();
    }

    // The next message box gets this answer; its type and text are kept in Messages.
    void AnswerMessage(TModalResult result = mrOk)
    {
        // Queues one answer. Calls made in a row serve the boxes in the order they open: mrYes,
        // then mrOk, answers a question and the error box after it. A window of another kind is
        // recorded as mtCustom with its name, so that it fails the comparison instead of being
        // read as a message box.
        Runner->Answer([this, result](TCustomForm &form) {
            const auto *box = qobject_cast<TMessageForm *>(&form);
            Messages.append({box ? box->Tip : mtCustom, box ? box->CurrentMess : form.Name()});
            form.SetModalResult(result);
        });
    }

    void AddFolder(const QString &folder)
    {
        // The picker must hold the folder before the click, since the handler asks for it at once.
        // A box the window shows about the folder needs its answer queued before this call.
        Picker->Folder = folder;
        Form->BAdaugaClick(nullptr);
    }
    // The form over one instance with the testbed's behaviour, its service (without a suffix)
    // installed and stopped.
    void CreateFormOverInstalled(const QString &name, const QString &testbed)
    {
        const QString folder = MakeInstance(name, FreePort(), testbed);
        QString error;
        // The empty suffix gives the plain service name KXQService. Installing goes straight to
        // SvcCtrl, so it neither asks a question nor needs an answer queued.
        EXPECT_TRUE(SvcCtrl::InstallService(folder, {}, error)) << qPrintable(error);
        CreateForm();
        AddFolder(folder);
    }
    QString Log() const { return Form->Memo1->Text(); }
    // The rows of the list file as the last save left it.
    int SavedRows() const
    {
        TKvxDBMemTable saved(nullptr);
        // The table needs its columns before the load, which fills the fields it finds there by
        // name.
        RestInstances::DefineInstanceFields(&saved);
        RestInstances::LoadInstances(&saved, ListFile());
        return saved.RecordCount();
    }
    int RowCount() const { return Form->mtInstances->RecordCount(); }
    bool WaitForSweepEnd()
    {
        // Events are handled during the wait, so the window can take in the results of the sweep.
        // False means that the sweep had not ended in time.
        return WaitWithEvents([this] { return !Form->FSweeping; });
    }

    // The colour in the middle-left of the current row's state cell as painted.
    QColor StateCellColor()
    {
        TKvxDBGrid *grid = Form->Grid;
        const int stateCol = grid->Columns()->Count(); // the last column, after the indicator
        grid->Repaint();
        const QImage image = grid->Handle()->grab().toImage();
        const QRect cell = grid->CellRect(stateCol, grid->Row());
        // A point three pixels from the left edge, meant to meet the cell's background. The centre
        // of the cell could fall on a letter and give the font colour.
        return image.pixelColor(cell.left() + 3, cell.center().y());
    }

    std::unique_ptr<TfrmServiceMonitor, TFreeForm> Form;
    // Borrowed, like Picker: the hooks own both objects from SetUp until TearDown clears the
    // hooks.
    TScriptedModalRunner *Runner = nullptr;
    FakeFolderPicker *Picker = nullptr;
    QList<TShownMessage> Messages;
};

QColor ColorOf(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

TEST(MainServiceMonitorColours, StateTextsChooseTheirColours)
{
    // The blanks around "Nu asculta" show that the text is trimmed. The four texts that begin with
    // "Pornit" share the green whatever stands in the brackets, even HTTP 503, since an error
    // status is still an answer. A text without a rule of its own, such as an error from
    // OpenService, falls to grey.
    const struct
    {
        const char *State;
        TColor Background;
        TColor Font;
    } cases[] = {
        {"NERESPONSIV", RGB(255, 128, 0), clBlack},
        {" Nu asculta ", RGB(128, 0, 128), clWhite},
        {"Pornit (OK)", RGB(0, 128, 0), clWhite},
        {"Pornit (HTTP 503)", RGB(0, 128, 0), clWhite},
        {"Pornit (restartat)", RGB(0, 128, 0), clWhite},
        {"Oprit", RGB(255, 0, 0), clWhite},
        {"Oprire in curs", RGB(255, 165, 0), clBlack},
        {"Pauzat", RGB(255, 255, 0), clBlack},
        {"Neinstalat / negasit", RGB(128, 128, 128), clWhite},
        {"?", RGB(128, 128, 128), clWhite},
        {"OpenService: eroare", RGB(128, 128, 128), clWhite},
    };
    for (const auto &c : cases) {
        const TStateColors colors = MainServiceMonitor::StateColors(QLatin1String(c.State));
        EXPECT_EQ(colors.Background, c.Background) << c.State;
        EXPECT_EQ(colors.FontColor, c.Font) << c.State;
    }
}

TEST_F(MainFormTest, StartsWithDefaultsAndWritesThemBackAtExit)
{
    // No settings file was written, so what shows here are the built-in defaults.
    CreateForm();
    EXPECT_FALSE(Form->ChkMonitor->Checked());
    EXPECT_TRUE(Form->chkAutoStart->Checked());
    EXPECT_FALSE(Form->chkKillIfStuck->Checked());
    EXPECT_FALSE(Form->Timer1->Enabled());
    EXPECT_FALSE(Form->FSweeping);
    EXPECT_EQ(Form->PStare->Caption(), "(nicio instanta selectata)");
    EXPECT_EQ(Form->PStare->Color(), RGB(128, 128, 128));
    EXPECT_TRUE(Form->BStart->Enabled());
    EXPECT_FALSE(Form->Grid->ReadOnly());
    // Closing is what writes the files read below. The list file appears even though the list is
    // empty.
    Form.reset();

    EXPECT_EQ(Setting("Enabled"), "0");
    EXPECT_EQ(Setting("AutoStart"), "1");
    EXPECT_EQ(Setting("KillIfStuck"), "0");
    EXPECT_EQ(Setting("Interval"), "10");
    EXPECT_EQ(Setting("HttpTimeout"), "5");
    EXPECT_TRUE(FileExists(ListFile()));
}

TEST_F(MainFormTest, IntervalsBelowOneSecondFallBackToTheDefaults)
{
    // The file holds seconds and the window works in milliseconds, so Interval=3 gives a timer of
    // 3000. A value below 1 is replaced by the default rather than raised to 1: HttpTimeout=-2
    // gives 5000. The last two columns hold what is written back at the close, where the replaced
    // value has become the default.
    const struct
    {
        const char *Settings;
        int TimerMs;
        int TimeoutMs;
        const char *Interval;
        const char *Timeout;
    } cases[] = {
        {"Interval=0\nHttpTimeout=0\n", 10000, 5000, "10", "5"},
        {"Interval=3\nHttpTimeout=-2\nKillIfStuck=1\nAutoStart=0\n", 3000, 5000, "3", "5"},
        {"Interval=25\nHttpTimeout=2\n", 25000, 2000, "25", "2"},
    };
    for (const auto &c : cases) {
        WriteSettings(QLatin1String(c.Settings));
        CreateForm();
        EXPECT_EQ(Form->Timer1->Interval(), c.TimerMs) << c.Settings;
        EXPECT_EQ(Form->FHttpTimeoutMs, c.TimeoutMs) << c.Settings;
        Form.reset();
        EXPECT_EQ(Setting("Interval"), QLatin1String(c.Interval)) << c.Settings;
        EXPECT_EQ(Setting("HttpTimeout"), QLatin1String(c.Timeout)) << c.Settings;
    }
    // The second case had set it to 1, but the third file does not name the key. WriteSettings
    // replaces the file, so the default returned with it.
    EXPECT_EQ(Setting("KillIfStuck"), "0") << "the last file set it back";
}

TEST_F(MainFormTest, AddsAFolderOnceAndRefusesOneWithoutSettings)
{
    // The two names differ in letter case alone, which matters for the last folder added below.
    const QString lower = MakeInstance(QStringLiteral("inst"), 8123);
    const QString upper = MakeInstance(QStringLiteral("INST"), 8124);
    const QString bare = Root() + QStringLiteral("/bare");
    QDir().mkpath(bare);
    CreateForm();

    AnswerMessage();
    AddFolder(bare);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(Messages[0].Text, "Lipseste KXRuviDudadu.ini in folder.");
    EXPECT_EQ(RowCount(), 0);

    AddFolder(lower);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Stare"))->AsString(), "?");
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Service"))->AsString(), "KXQService");
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Port"))->AsInteger(), 8123);
    EXPECT_TRUE(Log().contains(QStringLiteral("Adaugat: ") + lower +
                               QStringLiteral("  (port 8123, https=False, auth=False)")));
    EXPECT_EQ(StateCellColor(), ColorOf(128, 128, 128));

    AnswerMessage();
    // The same folder spelled differently: paths are compared after "/./" has been resolved, not
    // as text.
    AddFolder(lower + QStringLiteral("/./"));
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1].Type, mtWarning);
    EXPECT_EQ(Messages[1].Text, "Folderul este deja adaugat.");
    EXPECT_EQ(RowCount(), 1);
    // Letter case counts on this file system: another folder is another instance.
    AddFolder(upper);
    EXPECT_EQ(RowCount(), 2);

    // An empty folder makes the picker report a cancel. No answer is queued because no box should
    // follow.
    Picker->Folder.clear();
    Form->BAdaugaClick(nullptr);
    EXPECT_EQ(RowCount(), 2);
    Form.reset();
    EXPECT_EQ(SavedRows(), 2);
}

TEST_F(MainFormTest, AddingAFolderWhoseSettingsCannotBeReadSaysWhy)
{
    const QString folder = MakeInstance(QStringLiteral("unreadable"), 8123);
    const QString ini = folder + QStringLiteral("/KXRuviDudadu.ini");
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini)); // root reads every file: a folder is what cannot be read
    CreateForm();
    AnswerMessage();
    AddFolder(folder);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    // The reason comes from the same reader the window uses, so its wording may change freely. The
    // next check makes sure that the reason names the file and is not merely empty on both sides.
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Nu pot citi KXRuviDudadu.ini: ") +
                                    RestInstances::ReadRestCfg(folder).Err);
    EXPECT_TRUE(Messages[0].Text.contains(ini)) << qPrintable(Messages[0].Text);
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(MainFormTest, AnUnreadableSettingsFileIsSetAsideAndTheDefaultsHold)
{
    // The first round finds the name .bad free. The second finds it taken by the first round's
    // folder and must go on to .bad.1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString aside =
            SettingsFile() + (round == 0 ? QStringLiteral(".bad") : QStringLiteral(".bad.1"));
        // In the second round this removes the file that the first window wrote when it closed,
        // making room for the folder that cannot be read as settings.
        QFile::remove(SettingsFile());
        ASSERT_TRUE(QDir().mkdir(SettingsFile()));
        // Emptied so that index 0 is this round's box.
        Messages.clear();
        AnswerMessage();
        CreateForm();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0].Type, mtError);
        EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Setarile nu pot fi citite: ") +
                                                SettingsFile()))
            << qPrintable(Messages[0].Text);
        EXPECT_TRUE(Log().contains(QStringLiteral("Fisierul a fost mutat in ") + aside))
            << qPrintable(Log());
        EXPECT_TRUE(QFileInfo(aside).isDir());
        EXPECT_FALSE(Form->ChkMonitor->Checked());
        EXPECT_TRUE(Form->chkAutoStart->Checked());
        EXPECT_EQ(Form->Timer1->Interval(), 10000);
        EXPECT_EQ(Form->FHttpTimeoutMs, 5000);
        Form.reset();
        // With the unreadable entry moved away, the close could write a proper file under the old
        // name again.
        EXPECT_EQ(Setting("Interval"), "10");
    }
    EXPECT_TRUE(QFileInfo(SettingsFile() + QStringLiteral(".bad")).isDir()) << "never replaced";
}

TEST_F(MainFormTest, TheGridMakesAndDeletesNoRowsOfItsOwn)
{
    CreateForm();
    AddFolder(MakeInstance(QStringLiteral("one"), FreePort()));
    AddFolder(MakeInstance(QStringLiteral("two"), FreePort()));
    ASSERT_FALSE(Form->Grid->ReadOnly());
    Form->Grid->SetFocus();
    // The grid may pass the focus to a widget inside itself, such as a cell's editor. The key goes
    // to that widget, as a real key would, and to the grid itself when the focus lies elsewhere.
    const auto key = [this](int code, Qt::KeyboardModifiers modifiers = {}) {
        QWidget *target = QApplication::focusWidget();
        if (!target || !Form->Grid->Handle()->isAncestorOf(target))
            target = Form->Grid->Handle();
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(target, &release);
    };
    // Together with the selected column below, this puts the cursor in the last cell, the place
    // where Down or Tab could begin a new row.
    Form->mtInstances->Last();
    const struct
    {
        const char *Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
    } keys[] = {
        {"Down past the last row", Qt::Key_Down, {}},
        {"Insert", Qt::Key_Insert, {}},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
        {"Tab past the last cell", Qt::Key_Tab, {}},
    };
    Form->Grid->SetSelectedIndex(Form->Grid->Columns()->Count() - 1);
    for (const auto &k : keys) {
        key(k.Key, k.Modifiers);
        EXPECT_EQ(RowCount(), 2) << k.Name;
        // The state is checked besides the count: a row just begun but not yet posted would leave
        // the table inserting.
        EXPECT_EQ(Form->mtInstances->State(), dsBrowse) << k.Name;
    }
    Form.reset();
    EXPECT_EQ(SavedRows(), 2);
}

// The user arranges the grid between START and STOP; the next window shows it so, sorted.
TEST_F(MainFormTest, TheGridLayoutAndItsSortComeBackAtTheNextStart)
{
    // As the program starts, so that the grid sorts through the grid routines; the layout lies
    // in the writable program folder, this test's and not the build's.
    struct TStartedFramework
    {
        // A destructor, so that the folder is put back even when a failed ASSERT leaves the test
        // early.
        ~TStartedFramework() { SetProgramFolder(QString()); }
    } back;
    // Set before the framework starts and the window opens, since the grid's layout file is looked
    // for there.
    SetProgramFolder(ProgramFolder());
    AddKvxFrameworkModules();
    FrameworkInit();
    CreateForm();
    // Neither ascending nor descending, so a sort in either direction changes the order of the
    // rows.
    const char *const suffixes[] = {"b", "c", "a"};
    for (const char *suffix : suffixes) {
        AddFolder(MakeInstance(QLatin1String(suffix), FreePort()));
        Form->mtInstances->Edit();
        Form->mtInstances->FieldByName(QStringLiteral("Sufix"))->SetAsString(QLatin1String(suffix));
        Form->mtInstances->Post();
    }
    const auto column = [this](const char *field) {
        return Form->Grid->GetColumnByFieldName(QLatin1String(field));
    };
    // Sends a real press and release to the middle of the control. The release carries no held
    // button, as the state after a click has none.
    const auto click = [](TWinControl *control) {
        QWidget *widget = control->Handle();
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        TestMouse::Send(widget, QEvent::MouseButtonPress, global);
        TestMouse::Send(widget, QEvent::MouseButtonRelease, global, Qt::NoButton);
    };
    ASSERT_NE(Form->Grid->BConfig, nullptr);
    // The first click on this button begins the arranging and the second one ends it and writes
    // the layout file. The changes between the two are what must come back.
    click(Form->Grid->BConfig);
    ASSERT_TRUE(Form->Grid->ConfigState);
    column("Stare")->SetIndex(1);
    column("Folder")->SetWidth(211);
    Form->Grid->AscundeColoana(QStringLiteral("Port"));
    // Set twice on purpose: the second call on the same column reverses the sort. SortedWay is
    // therefore 2 and the rows come back as c, b, a.
    Form->Grid->SetSortedColumn(column("Sufix"));
    Form->Grid->SetSortedColumn(column("Sufix"));
    click(Form->Grid->BConfig);
    ASSERT_FALSE(Form->Grid->ConfigState);
    EXPECT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("frmServiceMonitor_Grid_0")));

    Form.reset();
    CreateForm();
    EXPECT_EQ(Form->Grid->Column(1)->FieldName(), QLatin1String("Stare"));
    EXPECT_EQ(column("Folder")->InvisibleWidth, 211); // the stored width, before fitting
    EXPECT_FALSE(column("Port")->Visible());
    EXPECT_EQ(Form->Grid->SortedColumn(), column("Sufix"));
    EXPECT_EQ(column("Sufix")->SortedWay(), 2);
    QStringList order;
    for (Form->mtInstances->First(); !Form->mtInstances->Eof(); Form->mtInstances->Next())
        order << Form->mtInstances->FieldByName(QStringLiteral("Sufix"))->AsString();
    EXPECT_EQ(order, QStringList({"c", "b", "a"}));

    // A window closed while its grid is being arranged keeps the arrangement.
    click(Form->Grid->BConfig);
    ASSERT_TRUE(Form->Grid->ConfigState);
    // This time the button is not clicked again. The close alone has to store the change, which
    // moves Folder to the place that Stare held.
    column("Folder")->SetIndex(1);
    Form.reset();
    CreateForm();
    EXPECT_EQ(Form->Grid->Column(1)->FieldName(), QLatin1String("Folder"));
    Form.reset();
    // The window and its workers have to be gone before the framework is shut down, hence the wait
    // here although TearDown waits as well.
    EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(60000));
    FrameworkDone();
}

TEST_F(MainFormTest, TwoInstancesWithEmptySuffixesNeverShareOneService)
{
    const QString first = MakeInstance(QStringLiteral("first"), FreePort());
    const QString second = MakeInstance(QStringLiteral("second"), FreePort());
    CreateForm();
    AddFolder(first);
    AddFolder(second);

    // Both rows derive "KXQService": neither installs it, each naming the other's folder.
    Form->mtInstances->First();
    // An install asks first and then reports its failure, so a click uses two answers. After both
    // rows, the questions stand at indexes 0 and 2 and the errors at 1 and 3.
    AnswerMessage(mrYes);
    AnswerMessage();
    Form->BInstallClick(nullptr);
    Form->mtInstances->Next();
    AnswerMessage(mrYes);
    AnswerMessage();
    Form->BInstallClick(nullptr);
    ASSERT_EQ(Messages.size(), 4);
    const QString shared = QStringLiteral("] Install: Serviciul KXQService este al instantei din ");
    EXPECT_EQ(Messages[1].Type, mtError);
    EXPECT_TRUE(Messages[1].Text.contains(shared + second)) << qPrintable(Messages[1].Text);
    EXPECT_TRUE(Messages[3].Text.contains(shared + first)) << qPrintable(Messages[3].Text);
    // Neither refused install left a service behind.
    EXPECT_FALSE(SvcCtrl::QueryService({}, QStringLiteral("KXQService")).Found);

    // The first folder's service from before the second row came: the second row's delete and
    // uninstall leave it alone.
    QString error;
    // Goes past the window, whose own check has just refused this. The service now belongs to the
    // first folder while the second row is still the current one.
    ASSERT_TRUE(SvcCtrl::InstallService(first, {}, error)) << qPrintable(error);
    const QString taken = QStringLiteral("Serviciul KXQService apartine altei instante: ") +
                          SvcCtrl::ServiceImageExe(QStringLiteral("KXQService"));
    AnswerMessage(mrYes);
    AnswerMessage();
    Form->BStergeClick(nullptr);
    ASSERT_EQ(Messages.size(), 6);
    EXPECT_TRUE(
        Messages[5].Text.startsWith(QStringLiteral("Dezinstalare esuata pentru [KXQService]:")));
    EXPECT_TRUE(Messages[5].Text.endsWith(taken)) << qPrintable(Messages[5].Text);
    AnswerMessage(mrYes);
    AnswerMessage();
    Form->BUninstallClick(nullptr);
    ASSERT_EQ(Messages.size(), 8);
    EXPECT_TRUE(Messages[7].Text.contains(taken)) << qPrintable(Messages[7].Text);
    // A delete whose uninstall failed keeps its row, so the instance does not drop out of the list
    // unnoticed.
    EXPECT_EQ(RowCount(), 2);
    // The service still runs the first folder's program: the comparison is with the resolved path,
    // in which symbolic links have been followed.
    EXPECT_EQ(SvcCtrl::ServiceImageExe(QStringLiteral("KXQService")),
              QFileInfo(SvcCtrl::ServiceExePath(first)).canonicalFilePath());

    // A suffix of its own gives the second instance its own service.
    Form->mtInstances->Edit();
    Form->mtInstances->FieldByName(QStringLiteral("Sufix"))->SetAsString(QStringLiteral("2"));
    Form->mtInstances->Post();
    AnswerMessage(mrYes);
    // Just one answer this time: a successful install asks but shows no error box.
    Form->BInstallClick(nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService_2] Install: OK"))) << qPrintable(Log());
    // Each delete removes the current row, so First finds the remaining one on the second pass.
    // Eight messages before, one for the install and one for each of the two deletes make the 11
    // counted below.
    for (int row = 0; row < 2; ++row) {
        Form->mtInstances->First();
        AnswerMessage(mrYes);
        Form->BStergeClick(nullptr);
    }
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Messages.size(), 11);
    EXPECT_FALSE(SvcCtrl::QueryService({}, QStringLiteral("KXQService")).Found);
    EXPECT_FALSE(SvcCtrl::QueryService({}, QStringLiteral("KXQService_2")).Found);
}

TEST(MonitorSettings, NumbersAreBoundedBeforeTheyBecomeMilliseconds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Monitor.ini"));
    // A value above the limit is cut to it: 86401 s gives 86,400,000 ms and 3601 s gives 3,600,000
    // ms. A value below 1, a text that is not a number, a number too large for 32 bits and a
    // missing key give the default instead, 10 s and 5 s.
    const struct
    {
        const char *Settings;
        qint32 IntervalMs;
        qint32 TimeoutMs;
    } cases[] = {
        // 4,295,000 s times 1000 wrapped to 32,704 ms in 32 bits.
        {"Interval=4295000\nHttpTimeout=4295000", 86400000, 3600000},
        {"Interval=2147483647\nHttpTimeout=2147483647", 86400000, 3600000},
        {"Interval=86400\nHttpTimeout=3600", 86400000, 3600000},
        {"Interval=86401\nHttpTimeout=3601", 86400000, 3600000},
        {"Interval=1\nHttpTimeout=1", 1000, 1000},
        {"Interval=0\nHttpTimeout=-2", 10000, 5000},
        {"Interval=-2147483648\nHttpTimeout=x", 10000, 5000},
        {"Interval=99999999999", 10000, 5000},
        {"", 10000, 5000},
    };
    for (const auto &c : cases) {
        WriteTestFile(file, QByteArray("[Monitor]\n") + c.Settings);
        const TMonitorSettings settings = MainServiceMonitor::ReadMonitorSettings(file);
        EXPECT_EQ(settings.IntervalMs, c.IntervalMs) << c.Settings;
        EXPECT_EQ(settings.HttpTimeoutMs, c.TimeoutMs) << c.Settings;
    }
    QFile::remove(file);
    // A folder under the file's name cannot be read as a file, whoever runs the test. The reader
    // lets the error out, and it is the window that turns it into a box and goes on with the
    // defaults.
    ASSERT_TRUE(QDir().mkdir(file));
    EXPECT_THROW(MainServiceMonitor::ReadMonitorSettings(file), EFileError);
}

TEST_F(MainFormTest, ServiceActionsOnTheCurrentInstance)
{
    const int port = FreePort();
    const QString folder = MakeInstance(QStringLiteral("one"), port);
    CreateForm();
    AddFolder(folder);

    // Install, kill, uninstall and delete ask first and need an answer each. Start and stop do not
    // ask, so nothing is queued for them.
    AnswerMessage(mrYes);
    Form->BInstallClick(nullptr);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtConfirmation);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] Install: OK"))) << qPrintable(Log());
    // The row shows the new state right after the click, without a refresh.
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Stare"))->AsString(), "Oprit");

    Form->BStartClick(nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] Start: OK"))) << qPrintable(Log());
    EXPECT_EQ(StateCellColor(), ColorOf(0, 128, 0));
    EXPECT_TRUE(
        Form->PStare->Caption().startsWith(QStringLiteral("KXQService   |   PORNIT   |   PID ")))
        << qPrintable(Form->PStare->Caption());
    // Asks the port itself, so that the start is confirmed by the server and not only by what the
    // window says.
    EXPECT_EQ(HttpGetStatus(port, false), 200);

    Form->BStopClick(nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] Stop: OK")));
    EXPECT_EQ(StateCellColor(), ColorOf(255, 0, 0));
    EXPECT_EQ(Form->PStare->Caption(), "KXQService   |   OPRIT") << "no PID 0";

    // Killing a stopped service fails and is reported once more in the error box.
    AnswerMessage(mrYes);
    AnswerMessage();
    Form->BKillClick(nullptr);
    // The install's question, the kill's question and then the error.
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_EQ(Messages[2].Type, mtError);
    EXPECT_TRUE(
        Messages[2].Text.startsWith(QStringLiteral("Au aparut erori:\r[KXQService] Kill: ")))
        << qPrintable(Messages[2].Text);
    EXPECT_TRUE(Log().contains(QStringLiteral("Serviciul nu ruleaza (fara PID)")));

    Form->BStartClick(nullptr);
    AnswerMessage(mrYes);
    Form->BKillClick(nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] Kill: OK")));
    // The end of the process is waited for rather than read once, and the uninstall below begins
    // from a stopped service.
    EXPECT_TRUE(WaitForState(QStringLiteral("KXQService"), Sys::SERVICE_STOPPED));

    // Uninstall keeps the row; delete removes it once the service is gone.
    AnswerMessage(mrYes);
    Form->BUninstallClick(nullptr);
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] Dezinstalat.")));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Stare"))->AsString(),
              "Neinstalat / negasit");

    // A refusal must leave the row in place; the same click answered with mrYes then removes it.
    AnswerMessage(mrNo);
    Form->BStergeClick(nullptr);
    EXPECT_EQ(RowCount(), 1);
    AnswerMessage(mrYes);
    Form->BStergeClick(nullptr);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Sters din lista: KXQService")));
    EXPECT_EQ(Form->PStare->Caption(), "(nicio instanta selectata)");
    // After this whole run of actions no hourglass is left behind.
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(MainFormTest, StartingAMissingServiceLogsAndReportsTheError)
{
    // As the program starts, so that the box shows its texts and pictures.
    AddKvxFrameworkModules();
    FrameworkInit();
    const QString folder = MakeInstance(QStringLiteral("missing"), FreePort());
    CreateForm();
    AddFolder(folder);
    QString title;
    QImage picture;
    // A handler of its own in place of AnswerMessage, because the title and the picture can only
    // be taken while the box is up. It closes the box through its OK button, so that the button is
    // tested too. The cast is unchecked and relies on the message box being what opens here.
    Runner->Answer([&](TCustomForm &form) {
        auto &box = static_cast<TMessageForm &>(form);
        Messages.append({box.Tip, box.CurrentMess});
        title = box.Titlu->Caption();
        picture = box.Handle()->grab().toImage();
        box.BtnOk->Click();
    });
    // The folder was added but its service was not installed, so the start fails when it opens the
    // service.
    Form->BStartClick(nullptr);
    EXPECT_EQ(title, QStringLiteral("Eroare !"));
    // The picture is kept for a person to look at, one level above the folder that KX_BIN_DIR
    // names. The test checks only that it could be written.
    const QString file =
        qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/../monitor-message-box.png");
    EXPECT_TRUE(picture.save(file)) << qPrintable(file);
    const QString line = QStringLiteral("[KXQService] Start: OpenService: ");
    EXPECT_TRUE(Log().contains(line)) << qPrintable(Log());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Au aparut erori:\r") + line))
        << qPrintable(Messages[0].Text);
    Form.reset();
    EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(60000));
    FrameworkDone();
}

TEST_F(MainFormTest, AnInstanceWithAnUnusablePortIsNotAdded)
{
    // A port one can write but not use, above 65535. The check belongs to reading the settings, so
    // the message comes with the same beginning as for a file that cannot be read.
    const QString folder = MakeInstance(QStringLiteral("port"), 70000);
    CreateForm();
    AnswerMessage();
    AddFolder(folder);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(Messages[0].Text, "Nu pot citi KXRuviDudadu.ini: Port invalid: 70000 (1-65535)");
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(MainFormTest, StartingAServiceThatCrashesSaysWhyAtOnce)
{
    // The service ends by itself during its start, so the wait can finish in two ways: by seeing
    // that end or by running out of time.
    CreateFormOverInstalled(QStringLiteral("crash"), QStringLiteral("Crash=1"));
    AnswerMessage();
    QElapsedTimer elapsed;
    elapsed.start();
    Form->BStartClick(nullptr);
    // Half the 30 s start limit; the log line below says the service's end was seen.
    EXPECT_LT(elapsed.elapsed(), 15000) << "no wait for the whole start limit";
    // The line joins the exit code with the service's own last words, so the user learns the
    // reason without opening another log.
    const QString line = QStringLiteral(
        "[KXQService] Start: Serviciul s-a oprit in timpul pornirii (cod de iesire 3): "
        "KXQService: crashing as asked (Crash=1)");
    EXPECT_TRUE(Log().contains(line)) << qPrintable(Log());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Au aparut erori:\r") + line))
        << qPrintable(Messages[0].Text);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// A termination signal while a start waits under the hourglass ends the wait at once, and no
// box holds the ending program open; the service is left as it was.
TEST_F(MainFormTest, AStopDuringAStartWaitEndsItWithoutABox)
{
    // The stop flag is shared by the whole process. A destructor clears it even if the test leaves
    // early; otherwise the tests that follow would find themselves being stopped.
    struct TStopCleared
    {
        ~TStopCleared() { StopFlag::ClearStop(); }
    } const cleared;
    CreateFormOverInstalled(QStringLiteral("slow"), QStringLiteral("NeverReportRunning=1"));
    const auto starting = [] {
        return SvcCtrl::QueryService({}, QStringLiteral("KXQService")).State ==
               Sys::SERVICE_START_PENDING;
    };
    // The click below blocks this thread until the wait ends, so the stop has to come from another
    // one. It holds back until the service is seen starting, so that it interrupts the wait and
    // not the steps before it.
    std::thread signal([&] {
        WaitUntil(starting);
        StopFlag::RequestStop();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // No answer is queued: no box is expected once the stop has been asked for.
    Form->BStartClick(nullptr);
    // Joined before the flag is cleared and before the locals that the thread uses go out of
    // scope.
    signal.join();
    // Half the 30 s start limit; the log line below says the stop was seen.
    EXPECT_LT(elapsed.elapsed(), 15000);
    EXPECT_TRUE(
        Log().contains(QStringLiteral("[KXQService] Start: Intrerupt: monitorul se inchide")))
        << qPrintable(Log());
    // Still pending: breaking off the wait neither stopped nor killed the service.
    EXPECT_TRUE(starting());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(MainFormTest, TheLogShowsItsNewestLine)
{
    CreateForm();
    for (int i = 1; i <= 200; ++i)
        Form->AddLog(QStringLiteral("line %1").arg(i));
    // Lets the editor do its pending layout and scrolling before positions are measured.
    QCoreApplication::processEvents();
    auto *editor = qobject_cast<QPlainTextEdit *>(Form->Memo1->Handle());
    ASSERT_NE(editor, nullptr);
    QTextBlock newest = editor->document()->lastBlock();
    // A log that ends with a line break has an empty last block. Stepping back finds the last one
    // with text.
    while (newest.isValid() && newest.text().isEmpty())
        newest = newest.previous();
    const QTextCursor last(newest);
    EXPECT_TRUE(last.block().text().endsWith("  line 200")) << qPrintable(last.block().text());
    // The rectangle is in the viewport's coordinates, so it can be compared with the viewport's
    // own rectangle: the whole line must be in sight, not just its top.
    const QRect lineRect = editor->cursorRect(last);
    EXPECT_TRUE(editor->viewport()->rect().contains(lineRect))
        << lineRect.top() << " " << lineRect.bottom() << " in " << editor->viewport()->height();
    EXPECT_GT(editor->verticalScrollBar()->value(), 0) << "the first lines are out of sight";
}

// A monitor left running for months: the log keeps its newest lines, the oldest go first, and
// nothing keeps the lines that went (a read-only memo has no undo history).
TEST_F(MainFormTest, TheLogKeepsItsNewestLinesOnly)
{
    CreateForm();
    const int max = TfrmServiceMonitor::MaxLogLines;
    for (int i = 1; i <= 2 * max + 7; ++i)
        Form->AddLog(QStringLiteral("line %1").arg(i));
    TStrings *lines = Form->Memo1->Lines();
    ASSERT_EQ(lines->Count(), max);
    EXPECT_TRUE(lines->Strings(0).endsWith(QStringLiteral("  line %1").arg(max + 8)))
        << qPrintable(lines->Strings(0));
    EXPECT_TRUE(lines->Strings(max - 1).endsWith(QStringLiteral("  line %1").arg(2 * max + 7)))
        << qPrintable(lines->Strings(max - 1));
    // The caret stands at the end, after the newest line, even though text was removed at the top.
    EXPECT_EQ(Form->Memo1->SelStart(), Form->Memo1->TextLength());
    auto *editor = qobject_cast<QPlainTextEdit *>(Form->Memo1->Handle());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->document()->isUndoRedoEnabled());
}

// At the smallest size the window takes, every button and switch lies whole inside its parent
// and the window, and none covers another.
TEST_F(MainFormTest, TheSmallestWindowKeepsEveryControlVisible)
{
    CreateForm();
    const QList<TWinControl *> controls = {
        Form->BUpgrade,   Form->BAdauga,      Form->BSterge,        Form->BStart,     Form->BStop,
        Form->BRefresh,   Form->BKill,        Form->BInstall,       Form->BUninstall, Form->BEvents,
        Form->ChkMonitor, Form->chkAutoStart, Form->chkKillIfStuck, Form->PStare};
    QWidget *window = Form->Handle();
    // The first size is the smallest allowed. The second lies below it in both directions and must
    // be refused, so both passes measure a window at least 913 wide.
    for (const QSize asked : {QSize(913, 582), QSize(200, 150)}) {
        Form->SetClientWidth(asked.width());
        Form->SetClientHeight(asked.height());
        window->resize(asked);
        QCoreApplication::processEvents();
        EXPECT_GE(Form->ClientWidth(), 913) << asked.width();
        QList<QRect> placed;
        for (TWinControl *control : controls) {
            QWidget *widget = control->Handle();
            // The controls lie in different parents, so their own positions cannot be compared.
            // Mapped to the window, they share one coordinate system for the overlap check.
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            const QRect inParent = widget->geometry();
            EXPECT_TRUE(widget->parentWidget()->rect().contains(inParent))
                << qPrintable(control->Name()) << " at " << asked.width();
            EXPECT_TRUE(window->rect().contains(inWindow))
                << qPrintable(control->Name()) << " at " << asked.width();
            EXPECT_TRUE(widget->isVisible()) << qPrintable(control->Name());
            // PStare has to lie whole inside the window like the others but takes no part in the
            // overlap check.
            if (control != Form->PStare) {
                for (const QRect &other : placed)
                    EXPECT_FALSE(other.intersects(inWindow)) << qPrintable(control->Name());
                placed << inWindow;
            }
        }
        // A few lines of the log stay in sight below the action panel.
        EXPECT_GE(Form->Memo1->Height(), 60) << asked.width();
    }
}

TEST_F(MainFormTest, MonitoringSwitchesTheButtonsAndSweeps)
{
    const QString folder = MakeInstance(QStringLiteral("mon"), FreePort());
    CreateForm();
    AddFolder(folder);
    // Opens the event view first, so that the switch back to the log below has something to
    // change.
    Form->BEventsClick(nullptr);

    // Setting the box from code runs the same handler as a click. It starts the timer and a first
    // sweep without waiting for the interval.
    Form->ChkMonitor->SetChecked(true);
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_TRUE(Form->FSweeping) << "a sweep starts at once";
    EXPECT_FALSE(Form->FEventsShown) << "monitoring shows the log";
    EXPECT_TRUE(Form->Memo1->Visible());
    EXPECT_EQ(Form->BEvents->Caption(), "ShowEvents");
    EXPECT_TRUE(
        Log().contains(QStringLiteral("Monitorizare PORNITA (interval 10 s, timeout HTTP 5 s).")));
    // Written at the switch itself and not just at the close, so a program that is ended abruptly
    // keeps the choice.
    EXPECT_EQ(Setting("Enabled"), "1");
    ASSERT_TRUE(WaitForSweepEnd());
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Stare"))->AsString(),
              "Neinstalat / negasit");
    // Checked after the sweep has ended: it is monitoring that locks these buttons, not the sweep.
    // The upgrade stays available.
    for (TKvxGlassButton *button :
         {Form->BStart, Form->BStop, Form->BKill, Form->BInstall, Form->BUninstall, Form->BRefresh,
          Form->BAdauga, Form->BSterge, Form->BEvents})
        EXPECT_FALSE(button->Enabled()) << qPrintable(button->Name());
    EXPECT_TRUE(Form->BUpgrade->Enabled());
    EXPECT_TRUE(Form->Grid->ReadOnly());

    Form->ChkMonitor->SetChecked(false);
    EXPECT_FALSE(Form->Timer1->Enabled());
    EXPECT_TRUE(Log().contains(QStringLiteral("Monitorizare OPRITA.")));
    EXPECT_TRUE(Form->BStart->Enabled());
    EXPECT_FALSE(Form->Grid->ReadOnly());
    EXPECT_EQ(Setting("Enabled"), "0");
}

// The part of image that differs from its top-left pixel, and whether any of it is white.
struct TCaptionPixels
{
    QRect Box;
    bool White = false;
};

// Takes the top-left pixel as the background, so the image must not have content there. Box grows
// from an empty rectangle to enclose each differing pixel, and stays empty when the image is of
// one colour.
TCaptionPixels CaptionPixels(const QImage &image)
{
    TCaptionPixels found;
    const QColor back = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != back) {
                found.Box |= QRect(x, y, 1, 1);
                found.White = found.White || image.pixelColor(x, y) == QColor(Qt::white);
            }
    return found;
}

TEST_F(MainFormTest, GlassButtonsDrawTheirCaptionOnThePanelColour)
{
    CreateForm();
    TKvxGlassButton *button = Form->BAdauga;
    // Painted afresh before the grab, so that the picture shows the state just set.
    const auto grab = [button] {
        button->Repaint();
        return button->Handle()->grab().toImage();
    };
    const QImage normal = grab();
    EXPECT_EQ(normal.pixelColor(0, 0), ColorToQColor(Form->pnlTop->Color()));
    const TCaptionPixels caption = CaptionPixels(normal);
    // An ASSERT, since the comparisons below mean nothing if no caption was found.
    ASSERT_TRUE(caption.White) << "the caption in its own white";

    // Lit and pressed: the caption moves by one pixel.
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    button->SetLighted(true);
    // The whole box moves one pixel right and one down; the size must stay the same, or the
    // caption would have been cut or redrawn differently.
    EXPECT_EQ(CaptionPixels(grab()).Box, caption.Box.translated(1, 1));
    // The release lies far outside the button, so it ends the press without counting as a click,
    // which would open the folder picker.
    button->Perform(WM_LBUTTONUP, 0, MakeLParam(500, 500));
    button->SetLighted(false);

    button->SetEnabled(false);
    const TCaptionPixels disabled = CaptionPixels(grab());
    EXPECT_FALSE(disabled.Box.isEmpty());
    EXPECT_FALSE(disabled.White) << "a disabled caption is darkened";
}

TEST_F(MainFormTest, AClickOrTheSpaceKeySwitchesMonitoringOnce)
{
    // The saved choice is on. Loading it must tick the box without running the handler, or the log
    // would already hold a line about monitoring.
    WriteSettings(QStringLiteral("Enabled=1\n"));
    CreateForm();
    // Loading the settings ticked the box without switching anything on its own.
    EXPECT_TRUE(Form->ChkMonitor->Checked());
    EXPECT_FALSE(Log().contains(QStringLiteral("Monitorizare")));
    const auto count = [this](const char *line) { return Log().count(QLatin1String(line)); };

    // A press and a release inside the box make one click. The count of log lines shows that the
    // handler ran once and not for each of the two messages.
    Form->ChkMonitor->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
    Form->ChkMonitor->Perform(WM_LBUTTONUP, 0, MakeLParam(2, 2));
    EXPECT_FALSE(Form->ChkMonitor->Checked());
    EXPECT_EQ(count("Monitorizare OPRITA."), 1);
    EXPECT_EQ(Setting("Enabled"), "0");

    // One stroke of the space key arrives as three messages. If two of them switched the box, it
    // would end up where it began.
    Form->ChkMonitor->Perform(WM_KEYDOWN, VK_SPACE);
    Form->ChkMonitor->Perform(WM_CHAR, ' ');
    Form->ChkMonitor->Perform(WM_KEYUP, VK_SPACE);
    EXPECT_TRUE(Form->ChkMonitor->Checked());
    EXPECT_EQ(count("Monitorizare PORNITA"), 1);
    EXPECT_EQ(Setting("Enabled"), "1");
    EXPECT_TRUE(Form->Timer1->Enabled());
    // Switching on started a sweep; the test lets it end before the window closes.
    ASSERT_TRUE(WaitForSweepEnd());
}

TEST_F(MainFormTest, MonitoringKillsAndRestartsAServerStuckThreeTimes)
{
    // The shortest interval and time-out the settings accept, so that three failed probes in a row
    // come quickly. Killing is off by default and has to be switched on.
    WriteSettings(QStringLiteral("Interval=1\nHttpTimeout=1\nKillIfStuck=1\n"));
    const QString folder =
        MakeInstance(QStringLiteral("hung"), FreePort(), QStringLiteral("Hang=1"));
    // The service runs and accepts requests but does not answer them, so the probe times out while
    // the service still counts as started.
    InstallAndStart(folder, QString());
    CreateForm();
    AddFolder(folder);

    Form->ChkMonitor->SetChecked(true);
    // The restart's line comes last in the chain of three failures, kill and start, so waiting for
    // it covers the earlier steps. The limit is generous because each of them takes its own time.
    EXPECT_TRUE(WaitWithEvents(
        [this] { return Log().contains(QStringLiteral("[KXQService] restart dupa kill: OK")); },
        90000))
        << qPrintable(Log());
    EXPECT_TRUE(Log().contains(QStringLiteral("(esec 3/3)")));
    EXPECT_TRUE(Log().contains(QStringLiteral("[KXQService] NERESPONSIV -> kill PID ")));
    Form->ChkMonitor->SetChecked(false);
}

TEST_F(MainFormTest, EventViewShowsTheCurrentInstanceOnly)
{
    const auto report = [](const QString &source, const QString &text) {
        const Sys::HANDLE log = Sys::RegisterEventSource(source);
        // An ASSERT inside a lambda returns from the lambda alone; the test itself goes on.
        ASSERT_NE(log, 0u);
        EXPECT_TRUE(Sys::ReportEvent(log, Sys::EVENTLOG_INFORMATION_TYPE, 7, {text}, {}));
        Sys::DeregisterEventSource(log);
    };
    // The apostrophe in the name has to survive the query that picks the events by their source. A
    // name put into a quoted text as it stands would end that text too early.
    report(QStringLiteral("KXQService_o'k"), QStringLiteral("event of the quoted one"));
    report(QStringLiteral("KXQService_b"), QStringLiteral("event of b"));
    CreateForm();
    for (const char *suffix : {"o'k", "b"}) {
        // The rows are put straight into the table, since the add button would refuse a folder
        // without settings. Their service names follow from the suffixes.
        Form->mtInstances->Append();
        Form->mtInstances->FieldByName(QStringLiteral("Sufix"))->SetAsString(QLatin1String(suffix));
        Form->mtInstances->FieldByName(QStringLiteral("Folder"))->SetAsString(Root());
        Form->mtInstances->Post();
    }
    Form->mtInstances->First();
    // Counts the loads still under way, including those whose result the window will drop, so the
    // checks below run when nothing more can arrive.
    const auto loaded = [] { return EventLogReader::LoadsPending() == 0; };

    Form->BEventsClick(nullptr);
    EXPECT_TRUE(Form->MemoEvents->Visible());
    EXPECT_FALSE(Form->Memo1->Visible());
    EXPECT_EQ(Form->BEvents->Caption(), "HideEvents");
    ASSERT_TRUE(WaitWithEvents(loaded));
    EXPECT_TRUE(Form->MemoEvents->Text().contains(QStringLiteral("event of the quoted one")))
        << qPrintable(Form->MemoEvents->Text());

    // A move while the first load runs: only the new row's events show.
    Form->mtInstances->Prior();
    // Two clicks hide the events and show them again, which starts a load for the first row. The
    // move to the last row follows before events are handled, so two loads overlap and the older
    // one must not win.
    Form->BEventsClick(nullptr);
    Form->BEventsClick(nullptr);
    Form->mtInstances->Last();
    ASSERT_TRUE(WaitWithEvents(loaded));
    EXPECT_TRUE(Form->MemoEvents->Text().contains(QStringLiteral("event of b")))
        << qPrintable(Form->MemoEvents->Text());
    EXPECT_FALSE(Form->MemoEvents->Text().contains(QStringLiteral("quoted")));

    // Switched off while loading: the result is dropped.
    Form->BEventsClick(nullptr);
    // Hide, show, hide: the load begun by the middle click is still running when the view goes.
    // The memo keeps the placeholder that the load began with, which shows that its result was not
    // written.
    Form->BEventsClick(nullptr);
    Form->BEventsClick(nullptr);
    EXPECT_FALSE(Form->FEventsShown);
    ASSERT_TRUE(WaitWithEvents(loaded));
    EXPECT_EQ(Form->MemoEvents->Text(), "(se incarca evenimentele pentru KXQService_b ...)");
    EXPECT_TRUE(Form->Memo1->Visible());
}

TEST_F(MainFormTest, ClosingWhileASweepAndALoadRunTouchesNothingOfTheWindow)
{
    const QString folder =
        MakeInstance(QStringLiteral("hung"), FreePort(), QStringLiteral("Hang=1"));
    InstallAndStart(folder, QString());
    // The server does not answer, so the probe lasts about this long and is still running when the
    // window closes right after the click.
    WriteSettings(QStringLiteral("HttpTimeout=3\n"));
    CreateForm();
    AddFolder(folder);
    Form->BEventsClick(nullptr);
    Form->BRefreshClick(nullptr);
    ASSERT_TRUE(Form->FSweeping);
    EXPECT_EQ(MainServiceMonitor::SweepsRunning(), 1);
    // The sweep and the event load are both under way here. Their results arrive for a window that
    // no longer exists, and the wait gives them time to do so.
    Form.reset();
    EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(60000));
    EXPECT_EQ(MainServiceMonitor::SweepsRunning(), 0);
    EXPECT_EQ(Setting("HttpTimeout"), "3");
}

TEST_F(MainFormTest, AnUnreadableListIsSetAsideAndStartUpGoesOn)
{
    const QByteArray damaged = "not an instance list";
    WriteTestFile(ListFile(), damaged);
    // A setting other than the default. The timer of 7000 ms below proves that the damaged list
    // did not stop the settings from being applied.
    WriteSettings(QStringLiteral("Interval=7\n"));
    AnswerMessage();
    CreateForm();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_TRUE(
        Messages[0].Text.startsWith(QStringLiteral("Lista de instante nu poate fi citita")));
    EXPECT_TRUE(Log().contains(ListFile() + QStringLiteral(".bad")));
    EXPECT_EQ(ReadTestFile(ListFile() + QStringLiteral(".bad")), damaged);
    EXPECT_EQ(Form->Timer1->Interval(), 7000);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Form->PStare->Caption(), "(nicio instanta selectata)");

    const QString folder = MakeInstance(QStringLiteral("after"), FreePort());
    AddFolder(folder);
    // The close writes a new list under the old name, holding the one row added since; the copy
    // set aside is untouched.
    Form.reset();
    EXPECT_EQ(ReadTestFile(ListFile() + QStringLiteral(".bad")), damaged);
    TKvxDBMemTable saved(nullptr);
    RestInstances::DefineInstanceFields(&saved);
    RestInstances::LoadInstances(&saved, ListFile());
    EXPECT_EQ(saved.RecordCount(), 1);

    // A second damaged list goes beside the first one, never over it.
    const QByteArray damagedAgain = "damaged again";
    WriteTestFile(ListFile(), damagedAgain);
    AnswerMessage();
    CreateForm();
    EXPECT_TRUE(Log().contains(ListFile() + QStringLiteral(".bad.1")));
    EXPECT_EQ(ReadTestFile(ListFile() + QStringLiteral(".bad")), damaged);
    // Each damaged file keeps its own content under its own name.
    EXPECT_EQ(ReadTestFile(ListFile() + QStringLiteral(".bad.1")), damagedAgain);
}

// ---------------------------------------------------------------------------------------------
// The upgrade through the window

class MainFormUpgradeTest : public MainFormTest
{
protected:
    QString FtpRoot() const { return Root() + QStringLiteral("/ftp"); }
    QString WorkFolder() const { return ProgramFolder() + QStringLiteral("_upgrade"); }

    // The order is fixed: the port is known once the server has started, and the settings with
    // that port must be on disk before CreateForm. A failed ASSERT leaves this helper but not the
    // test that called it.
    void StartServer()
    {
        QDir().mkpath(FtpRoot());
        Server =
            std::make_unique<TLoopbackFtpServer>(FtpRoot(), Root() + QStringLiteral(".ftpd.log"));
        ASSERT_TRUE(Server->Start());
        WriteSettings(
            QStringLiteral("UpgradeHost=127.0.0.1\nUpgradePort=%1\n").arg(Server->Port()));
    }

    // An uninstalled instance listed in the window.
    QString AddUninstalled(const QString &name)
    {
        const QString folder = MakeInstance(name, FreePort());
        // Known content in the program's place, so that a copied file can be told from the one
        // before.
        WriteTestFile(folder + QStringLiteral("/KXRuviDudadu.exe"), "old");
        AddFolder(folder);
        return folder;
    }

    // Answers the version list: records its rows, then lets pick act on its window.
    void AnswerVersionList(std::function<void(TKvxListDialogFrm &)> pick)
    {
        Runner->Answer([this, pick](TCustomForm &form) {
            auto *list = qobject_cast<TKvxListDialogFrm *>(&form);
            // A window of another kind ends the handler here, with nothing recorded and pick not
            // called.
            ASSERT_NE(list, nullptr);
            Offered.clear();
            // The rows are read before pick runs, because pick closes the list. Grid column 1
            // holds the names.
            for (int row = 0; row < list->Dlg->Count(); ++row)
                Offered << list->Grid->Cells(1, row);
            ListCaption = list->Caption();
            ClassicDrawing = list->Grid->DrawingStyle() == gdsClassic;
            pick(*list);
        });
    }

    void TearDown() override
    {
        // The server goes before the base ends its part, since it serves a folder below Root().
        Server.reset();
        MainFormTest::TearDown();
    }

    std::unique_ptr<TLoopbackFtpServer> Server;
    QStringList Offered;
    QString ListCaption;
    bool ClassicDrawing = false;
};

TEST_F(MainFormUpgradeTest, RefusesAnEmptyListAndInstalledServices)
{
    CreateForm();
    AnswerMessage();
    Form->BUpgradeClick(nullptr);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(Messages[0].Text, "Nu ai selectat nici o instanta de KXQRestService")
        << "the back-quotes are not shown";

    const QString folder = MakeInstance(QStringLiteral("fresh"), FreePort());
    AddFolder(folder);
    QString error;
    // Installed past the window, whose row still shows the state from when the folder was added.
    // The upgrade must ask for the service itself instead of trusting the grid.
    ASSERT_TRUE(SvcCtrl::InstallService(folder, {}, error)) << qPrintable(error);
    AnswerMessage();
    Form->BUpgradeClick(nullptr);
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1].Text,
              "Inainte de a face upgrade trebuie sa dezinstalezi instantele actuale")
        << "installed since the grid last showed its state";
}

TEST_F(MainFormUpgradeTest, OffersTheVersionFoldersAndCancelTouchesNothing)
{
    // Two of the four folders qualify: the one ending in 32b and the one with another beginning
    // are left out, and so is the zip below, which is a file. They are created with 2.0 first, so
    // the expected order, 1.5 before 2.0, comes from sorting.
    for (const char *folder : {"Versiunea 2.0", "Versiunea 2.0 32b", "Altceva", "Versiunea 1.5"})
        QDir().mkpath(FtpRoot() + QLatin1Char('/') + kVersionsFolder + QLatin1String(folder));
    WriteTestFile(
        FtpRoot() + QLatin1Char('/') + kVersionsFolder + QStringLiteral("Versiunea 3.zip"), "x");
    StartServer();
    CreateForm();
    AddUninstalled(QStringLiteral("a"));
    Form->RefreshAllStates();

    AnswerVersionList([](TKvxListDialogFrm &list) { list.SetModalResult(mrCancel); });
    Form->BUpgradeClick(nullptr);
    EXPECT_EQ(Offered, QStringList({"Versiunea 1.5", "Versiunea 2.0"}));
    EXPECT_EQ(ListCaption, "Selecteaza folder versiune");
    EXPECT_TRUE(ClassicDrawing);
    EXPECT_TRUE(Messages.isEmpty());
    // A cancel leaves no trace: no work folder, no version remembered and no message.
    EXPECT_FALSE(DirectoryExists(WorkFolder()));
    EXPECT_TRUE(Form->FolderKIT.isEmpty());
}

TEST_F(MainFormUpgradeTest, CopiesIntoEveryInstanceAndCountsTheFailedFiles)
{
    PublishVersion(FtpRoot(), QStringLiteral("Versiunea 4"),
                   {{QStringLiteral("KXQRestService.exe"), "new service"}},
                   {{QStringLiteral("KXRuviDudadu.exe"), "new server"}});
    StartServer();
    CreateForm();
    const QString good = AddUninstalled(QStringLiteral("good"));
    const QString blocked = AddUninstalled(QStringLiteral("blocked"));
    // A folder where the program should go: the copy fails even for root.
    QFile::remove(blocked + QStringLiteral("/KXRuviDudadu.exe"));
    QDir().mkpath(blocked + QStringLiteral("/KXRuviDudadu.exe"));
    // A row whose folder is blank is passed over by the upgrade, which is why the message below
    // counts 2 instances and not 3.
    Form->mtInstances->Append();
    Form->mtInstances->FieldByName(QStringLiteral("Folder"))->SetAsString(QStringLiteral("  "));
    Form->mtInstances->Post();
    Form->RefreshAllStates();

    // Enter takes the row under the cursor, here the one version published.
    AnswerVersionList([](TKvxListDialogFrm &list) {
        WORD enter = VK_RETURN;
        list.KeyDown(enter, {});
    });
    AnswerMessage();
    Form->BUpgradeClick(nullptr);
    EXPECT_EQ(Form->FolderKIT, "Versiunea 4");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Type, mtWarning);
    // Two instances with two files each: three copies succeed, and the one blocked by a folder is
    // the single failure counted.
    EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral(
        "Upgrade cu erori: 2 instanta(e) procesate, 1 fisier(e) esuate (vezi log).")))
        << qPrintable(Messages[0].Text);
    EXPECT_EQ(ReadTestFile(good + QStringLiteral("/KXQRestService.exe")), "new service");
    EXPECT_EQ(ReadTestFile(good + QStringLiteral("/KXRuviDudadu.exe")), "new server");
    // The failed file did not keep the other file of the same instance from being copied.
    EXPECT_EQ(ReadTestFile(blocked + QStringLiteral("/KXQRestService.exe")), "new service");
    EXPECT_TRUE(Log().contains(QStringLiteral("[EROARE] ") + blocked +
                               QStringLiteral("/KXRuviDudadu.exe : ")));
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(MainFormTest, ScreenshotOfThreeInstances)
{
    // As the program starts: the framework's modules give the controls their pictures.
    AddKvxFrameworkModules();
    FrameworkInit();
    CreateForm();
    const QString running = MakeInstance(QStringLiteral("running"), FreePort());
    // The services are installed first, under suffixes A, B and C. The rows below must be given
    // the same suffixes, or the window would look for KXQService and find none of them.
    InstallAndStart(running, QStringLiteral("A"));
    const QString stopped = MakeInstance(QStringLiteral("stopped"), FreePort());
    QString error;
    ASSERT_TRUE(SvcCtrl::InstallService(stopped, QStringLiteral("B"), error)) << qPrintable(error);
    // An HTTPS server with a certificate of its own making: probed like the others.
    const QString secure =
        MakeInstance(QStringLiteral("secure"), FreePort(), {}, QStringLiteral("Protocol=1"));
    ASSERT_TRUE(MakeCertificate(secure));
    InstallAndStart(secure, QStringLiteral("C"));
    for (const auto &[folder, suffix] :
         {std::pair{running, QStringLiteral("A")}, std::pair{stopped, QStringLiteral("B")},
          std::pair{secure, QStringLiteral("C")}}) {
        AddFolder(folder);
        Form->mtInstances->Edit();
        Form->mtInstances->FieldByName(QStringLiteral("Sufix"))->SetAsString(suffix);
        Form->mtInstances->Post();
    }
    Form->BRefreshClick(nullptr);
    // An ASSERT, since the states and colours checked below come from this sweep.
    ASSERT_TRUE(WaitForSweepEnd());
    Form->mtInstances->Last();
    // The last row is the HTTPS instance. Its certificate is self-signed and the probe still
    // counts the answer as a good one.
    EXPECT_EQ(Form->mtInstances->FieldByName(QStringLiteral("Stare"))->AsString(), "Pornit (OK)");
    EXPECT_EQ(StateCellColor(), ColorOf(0, 128, 0));
    Form->mtInstances->First();
    EXPECT_EQ(StateCellColor(), ColorOf(0, 128, 0));

    // Taken once the states have settled, so that the picture shows the results of the sweep.
    const QImage shot = Form->Handle()->grab().toImage();
    const QString file =
        qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/../monitor-main-window.png");
    EXPECT_TRUE(shot.save(file)) << qPrintable(file);
    Form.reset();
    EXPECT_TRUE(MainServiceMonitor::WaitForWorkers(60000));
    FrameworkDone();
}
