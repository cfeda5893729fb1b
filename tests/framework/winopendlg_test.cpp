// The shared file dialogs through a scripted dialog provider, the message shortcuts through the
// scripted modal runner, and property access by name.

#include "framework/controls/KvxButtons.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/WinOpenDlg.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Screen.h"

#include "tests/support/ScriptedFileDialogs.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

using namespace WinOpenDlg;

namespace {

// Puts a scripted provider in place of the real file dialogs. A test queues what the user would
// choose in Answers, calls the dialog function, then reads what was asked from Requests and
// Messages.
class WinOpenDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        // The plain pointer is taken before the move, which leaves the unique_ptr empty.
        Dialogs = dialogs.get();
        SetDialogProvider(std::move(dialogs));
    }
    void TearDown() override
    {
        // An answer left over means a dialog was asked for fewer times than the test expected.
        // This is checked before the provider is replaced, since Dialogs does not own it.
        EXPECT_TRUE(Dialogs->Answers.empty());
        SetDialogProvider(nullptr);
    }
    // Creates a one-byte file, for the cases where the chosen file has to exist.
    QString Existing(const QString &name)
    {
        const QString path = Dir.filePath(name);
        AtomicWriteFile(path, "x");
        return path;
    }

    QTemporaryDir Dir;
    ScriptedFileDialogs *Dialogs = nullptr;
};

} // namespace

TEST_F(WinOpenDlgTest, OpenStartsInTheNamesFolderOrTheProgramsFolder)
{
    const QString existing = Existing(QStringLiteral("data.csv"));
    // A bare name and a name directly under the root both start in the program's folder. Any other
    // folder is used as given, with its closing slash.
    const struct
    {
        QString FileName;
        QString InitialDir;
    } cases[] = {
        {QStringLiteral("report.txt"), ProgramFolder()},
        {QStringLiteral("/report.txt"), ProgramFolder()},
        {Dir.path() + QStringLiteral("/report.txt"), Dir.path() + QLatin1Char('/')},
    };
    for (const auto &c : cases) {
        // The provider lives for the whole test and its requests pile up, so they are cleared for
        // front() to be the request of this case.
        Dialogs->Requests.clear();
        Dialogs->Answers = {existing};
        // The name goes in as the suggestion and comes out as the user's choice.
        QString fileName = c.FileName;
        EXPECT_TRUE(OpenFileDlg(QStringLiteral("Text|*.txt"), fileName));
        EXPECT_EQ(fileName, existing);
        ASSERT_EQ(Dialogs->Requests.size(), 1);
        const TFileRequest &request = Dialogs->Requests.front();
        EXPECT_FALSE(request.Save);
        EXPECT_EQ(request.InitialDir, c.InitialDir) << qPrintable(c.FileName);
        EXPECT_EQ(request.FileName, QLatin1String("report.txt"));
        EXPECT_EQ(request.DefaultExt, QLatin1String("txt"));
        EXPECT_EQ(request.Filter, QLatin1String("Text|*.txt"));
        EXPECT_EQ(request.FilterIndex, 1);
        EXPECT_EQ(request.Title, QLatin1String("Deschide fisier"));
        EXPECT_TRUE(request.Options.testFlag(ofFileMustExist));
    }
}

TEST_F(WinOpenDlgTest, OpenAsksAgainUntilAFileExistsOrCancel)
{
    const QString existing = Existing(QStringLiteral("here.txt"));
    const QString missing = Dir.filePath(QStringLiteral("gone.txt"));

    QString fileName = QStringLiteral("x.txt");
    // The empty optional is a cancel. Two missing files give two messages and two more questions,
    // so three requests; the cancel itself gives no message.
    Dialogs->Answers = {missing, missing, std::nullopt};
    EXPECT_FALSE(OpenFileDlg(QString(), fileName));
    EXPECT_EQ(fileName, QLatin1String("x.txt"));
    EXPECT_EQ(Dialogs->Requests.size(), 3);
    EXPECT_EQ(Dialogs->Messages.size(), 2);

    // Messages is not cleared here, so it still holds the two from above; the second half counts
    // requests alone.
    Dialogs->Requests.clear();
    Dialogs->Answers = {missing, existing};
    EXPECT_TRUE(OpenFileDlg(QString(), fileName));
    EXPECT_EQ(fileName, existing);
    EXPECT_EQ(Dialogs->Requests.size(), 2);
}

TEST_F(WinOpenDlgTest, SaveCollapsesDoubledSeparatorsButALeadingPair)
{
    // Three separators become one, which a single replacement of pairs would not achieve: it would
    // leave two. The leading pair stays because it begins a network path. In the backslash row the
    // literal's four backslashes are two in the string, and one is returned.
    const struct
    {
        const char *Chosen;
        const char *Returned;
    } cases[] = {
        {"/tmp//out//a.txt", "/tmp/out/a.txt"},
        {"/tmp///a.txt", "/tmp/a.txt"},
        {"//server/share//a.txt", "//server/share/a.txt"},
        {"C:\\\\data\\\\a.txt", "C:\\data\\a.txt"},
        {"/tmp/a.txt", "/tmp/a.txt"},
    };
    for (const auto &c : cases) {
        Dialogs->Requests.clear();
        Dialogs->Answers = {QString::fromLatin1(c.Chosen)};
        QString fileName = QStringLiteral("/var/tmp/a.txt");
        EXPECT_TRUE(SaveFileDlg(QStringLiteral("Text|*.txt"), fileName));
        EXPECT_EQ(fileName, QLatin1String(c.Returned)) << c.Chosen;
        ASSERT_EQ(Dialogs->Requests.size(), 1);
        const TFileRequest &request = Dialogs->Requests.front();
        EXPECT_TRUE(request.Save);
        EXPECT_EQ(request.Title, QLatin1String("Salveaza fisier"));
        EXPECT_EQ(request.InitialDir, QLatin1String("/var/tmp/"));
        // Compared as a whole, so an extra option fails the test too.
        EXPECT_EQ(request.Options, ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
    }

    QString fileName = QStringLiteral("/var/tmp/a.txt");
    // A cancelled save returns false and leaves the caller's name as it was.
    Dialogs->Answers = {std::nullopt};
    EXPECT_FALSE(SaveFileDlg(QString(), fileName));
    EXPECT_EQ(fileName, QLatin1String("/var/tmp/a.txt"));
}

TEST_F(WinOpenDlgTest, ShowMessageAndAbortEndsTheOperationQuietly)
{
    EXPECT_THROW(ShowMessageAndAbort(QStringLiteral("Stop")), EAbort);
    // EXPECT_THROW catches the exception, so the test can go on to check that the text was shown
    // just once.
    EXPECT_EQ(Dialogs->Messages, QStringList{QStringLiteral("Stop")});
}

TEST(WinOpenDlgShortcuts, ConfirmAndErrorBoxes)
{
    // The interactive flag and the modal runner are global, and no fixture resets them. The test
    // resets both at its end, which it is sure to reach only because its checks are EXPECT ones;
    // an ASSERT could return before that.
    KvxDBCtrl32Global::g_Interactive = true;
    auto owned = std::make_unique<TScriptedModalRunner>();
    TScriptedModalRunner *runner = owned.get();
    SetModalRunner(std::move(owned));

    const struct
    {
        bool Confirm;
        TModalResult Answer;
        QStringList Buttons;
        const char *Focused;
        // Closing the question without an answer counts as no. The value in the last row is not
        // compared, since the error box is shown for its message alone.
        bool Result;
    } cases[] = {
        {true, mrYes, {"BtnDa", "BtnNu"}, "BtnDa", true},
        {true, mrNo, {"BtnDa", "BtnNu"}, "BtnDa", false},
        {true, mrCancel, {"BtnDa", "BtnNu"}, "BtnDa", false},
        {false, mrCancel, {"BtnRenunt"}, "BtnRenunt", false},
    };
    for (const auto &c : cases) {
        QStringList buttons;
        QString focused;
        // Starts with a type that neither box is expected to have, so a box that was never shown
        // fails the check.
        TMsgDlgType type = mtCustom;
        // The answer is queued before the box opens and runs in place of the user. It captures by
        // reference, which holds because the box opens and closes within this pass of the loop.
        runner->Answer([&](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            // This fixed order, and not the layout of the form, decides the order of the names
            // compared below.
            for (TKvxNiceButton *button : {box.BtnDa, box.BtnNu, box.BtnOk, box.BtnRenunt})
                if (button->Visible())
                    buttons << button->Name();
            focused = box.ActiveControl() ? box.ActiveControl()->Name() : QString();
            type = box.Tip;
            // Stands for the click that closes the box, so it comes after the box has been
            // examined.
            box.SetModalResult(c.Answer);
        });
        if (c.Confirm) {
            EXPECT_EQ(ConfirmMessage(QStringLiteral("Sigur?")), c.Result);
            EXPECT_EQ(type, mtConfirmation);
        } else {
            ErrorMessage(QStringLiteral("Nu merge"));
            EXPECT_EQ(type, mtError);
        }
        EXPECT_EQ(buttons, c.Buttons);
        EXPECT_EQ(focused, QLatin1String(c.Focused));
    }
    EXPECT_TRUE(runner->Unanswered().isEmpty());
    SetModalRunner(nullptr);
    KvxDBCtrl32Global::g_Interactive = false;
}

TEST(WinOpenDlgShortcuts, WaitCursor)
{
    // The screen's cursor is shared, so the restoring call below also cleans up for later tests.
    SetSQLWaitCursor();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    RestoreDefaultCursor();
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

namespace {

// Q_OBJECT gives this class its own meta-object; without it, Qt could not tell its objects from a
// plain QObject when the class of a property is checked.
class TestConnection : public QObject
{
    Q_OBJECT
};

class OtherConnection : public TestConnection
{
    Q_OBJECT
};

// One property for each situation: a writable object pointer, a text, a number, and a pointer that
// can only be read because it has no WRITE or MEMBER.
class TestQuery : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TestConnection *Connection MEMBER FConnection)
    Q_PROPERTY(QString SQL MEMBER FSQL)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(TestConnection *Fixed READ Fixed)
public:
    TestConnection *FConnection = nullptr;
    QString FSQL = QStringLiteral("select 1");
    int FTag = 7;
    TestConnection *Fixed() const { return nullptr; }
};

} // namespace

TEST(WinOpenDlgProperties, FindAndReadByName)
{
    TestQuery query;
    const struct
    {
        // The search ignores case and gives back the declared spelling, so "sql" finds "SQL".
        // objectName is a real property, but one declared by QObject itself, and is not found.
        const char *Name;
        const char *Found;
    } cases[] = {{"sql", "SQL"}, {"Tag", "Tag"}, {"objectName", nullptr}, {"Missing", nullptr}};
    for (const auto &c : cases) {
        const std::optional<QMetaProperty> info = FindPropInfo(&query, QLatin1String(c.Name));
        EXPECT_EQ(info.has_value(), c.Found != nullptr) << c.Name;
        if (info && c.Found) {
            EXPECT_STREQ(info->name(), c.Found);
        }
    }
    EXPECT_EQ(WinOpenDlg::GetPropAsString(&query, QStringLiteral("SQL")),
              QLatin1String("select 1"));
    // A number is converted to text, while an unknown name throws instead of giving an empty
    // string.
    EXPECT_EQ(WinOpenDlg::GetPropAsString(&query, QStringLiteral("Tag")), QLatin1String("7"));
    EXPECT_THROW(WinOpenDlg::GetPropAsString(&query, QStringLiteral("Missing")), EPropertyError);
}

TEST(WinOpenDlgProperties, SetConnectionChecksTheDeclaredClass)
{
    TestConnection connection;
    OtherConnection derived;
    QObject stranger;
    // An object of a derived class is accepted and null clears the property. A missing property
    // gives true with nothing changed, so false means that the property exists but cannot take the
    // value: wrong class, wrong type or read-only.
    const struct
    {
        const char *Property;
        QObject *Value;
        bool Result;
        QObject *Stored;
    } cases[] = {
        {"Connection", &connection, true, &connection},
        {"connection", &derived, true, &derived},
        {"Connection", nullptr, true, nullptr},
        {"Connection", &stranger, false, &connection},
        {"Missing", &connection, true, &connection},
        {"SQL", &connection, false, &connection},
        {"Fixed", &connection, false, &connection},
    };
    for (const auto &c : cases) {
        TestQuery query;
        // Set beforehand so that a refused call, which must keep the old connection, can be told
        // from one that clears it.
        query.FConnection = &connection;
        EXPECT_EQ(SetConnectionProperty(&query, QLatin1String(c.Property), c.Value), c.Result)
            << c.Property;
        EXPECT_EQ(query.FConnection, c.Stored) << c.Property;
        EXPECT_EQ(query.FSQL, QLatin1String("select 1"));
    }
}

#include "winopendlg_test.moc"
