/*
 * Runs the marking of actions in a shared text list, where a line's text around the bracketed key
 * tells who is working on the action and how far it has come. The fixture points the global folder
 * and user name at test values and answers message boxes from a queue. A typical test writes the
 * list, queues answers, marks or unmarks the action, then compares the file's bytes, the boxes
 * shown and the absence of the lock file. Plain tests cover the line parser and its helpers, and a
 * last one lets several processes compete for one lock.
 */
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxCtrl32GlobalPGText.h"
#include "framework/forms/KvxMessageBox.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/toolkit/ActnList.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/qt_printers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace KvxPGCheckText;

namespace {

// The check list in a temporary folder, marked by "ana"; every message box is answered from
// the test's queue and remembered with its caption.
class CheckList : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The folder is a global, so its old value is kept for TearDown.
        SavedFolder = PGActionsFolder;
        PGActionsFolder = Dir.path() + QLatin1Char('/');
        CurrentUserName = QStringLiteral("ana");
        MLCtrl32Init();
        KvxDBCtrl32Global::g_Interactive = true;
        auto runner = std::make_unique<TScriptedModalRunner>();
        // Ownership of the runner moves to SetModalRunner on the next line. This plain pointer is
        // how the tests go on queueing answers, and it must not be used once TearDown has replaced
        // the runner.
        Boxes = runner.get();
        SetModalRunner(std::move(runner));
        Action = std::make_unique<TAction>(nullptr);
        // The name is the key between brackets in the list file, while the bracketed part of the
        // caption, "Facturi emise", is what the boxes show.
        Action->SetName(QStringLiteral("actFacturi"));
        Action->SetCaption(QStringLiteral("???.[Facturi emise] lista"));
    }
    void TearDown() override
    {
        // A test may have left a hook that makes atomic writes fail. It is cleared first so that
        // it cannot reach later writes.
        SetAtomicWriteFaultHook(nullptr);
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
        CurrentUserName = QStringLiteral("?");
        PGActionsFolder = SavedFolder;
    }

    QString File() const { return Dir.filePath(QStringLiteral("PGActions.txt")); }
    // The lock lies beside the list, under the list's own name with $$$ added.
    QString Lock() const { return File() + QStringLiteral("$$$"); }

    // The next boxes are answered in this order.
    void Answer(const std::vector<TModalResult> &answers)
    {
        // The handler runs later, when the box opens, so it captures its answer by value; the loop
        // variable is gone by then.
        for (const TModalResult answer : answers)
            Boxes->Answer([this, answer](TCustomForm &box) {
                // The cast is unchecked, so a box of another class must not come up while these
                // handlers are queued.
                auto &message = static_cast<TMessageForm &>(box);
                Shown << message.CurrentMess;
                Captions << message.Titlu->Caption();
                box.SetModalResult(answer);
            });
    }

    static void Write(const QString &name, const QByteArray &bytes)
    {
        // Opened without text mode, so line ends reach the disk exactly as given. The tests need
        // this to tell LF from CR LF.
        QFile file(name);
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString &name)
    {
        QFile file(name);
        // The marker text tells a missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir Dir;
    QString SavedFolder;
    TScriptedModalRunner *Boxes = nullptr;
    std::unique_ptr<TAction> Action;
    QStringList Shown;
    QStringList Captions;
};

} // namespace

// Every state of the action's line, for a programmer and a tester, marked or unmarked, with
// the user's answers. The file is written with bare LF line ends around the action's line, so
// a saved file (CR LF) tells itself from one left alone, and odd lines (an empty first line,
// lines without brackets, another action's lines) must come through.
TEST_F(CheckList, MarkAndUnmarkMoveTheLineAsTheUserAnswers)
{
    const QByteArray before = "\n[actAlta]...Done\nfara paranteze\n";
    // The key actFacturiVechi begins with actFacturi, so a search that ignored the closing bracket
    // would pick this line by mistake.
    const QByteArray after = "zbob.[actFacturiVechi]\n";
    enum Op { Mark, Unmark };
    // Result separates three outcomes. With nullptr the file must keep its LF line ends, as it was
    // not saved. A Result equal to Line means that the list was saved although the action's line
    // did not change, as when a programmer cancels at " bob .[actFacturi]". An empty Result means
    // that the line is gone.
    const struct
    {
        const char *Name;
        Op Operation;
        bool Tester;
        const char *Line; // nullptr: the action has no line
        std::vector<TModalResult> Answers;
        const char *FirstBox; // a piece of the first box's text
        const char *Result;   // the action's new line; "" deleted; nullptr: file not saved
    } rows[] = {
        {"programmer takes a new action",
         Mark,
         false,
         nullptr,
         {mrYes},
         "ana.[actFacturi]!",
         "ana.[actFacturi]"},
        {"programmer declines the new line",
         Mark,
         false,
         nullptr,
         {mrNo},
         "Optiunea va deveni",
         nullptr},
        {"programmer takes over from another",
         Mark,
         false,
         "bob.[actFacturi]",
         {mrYes, mrYes},
         "Facturi emise luata de bob.",
         "ana.[actFacturi]"},
        {"programmer leaves it to another",
         Mark,
         false,
         " bob .[actFacturi]",
         {mrCancel},
         "luata de bob.",
         " bob .[actFacturi]"},
        {"programmer finishes his own",
         Mark,
         false,
         "ana.[actFacturi]",
         {mrYes},
         "[actFacturi]!",
         "[actFacturi]"},
        {"programmer takes back a ready one",
         Mark,
         false,
         "[actFacturi]",
         {mrYes, mrYes},
         "figureaza gata pt testare",
         "ana.[actFacturi]"},
        {"programmer keeps off a finished one",
         Mark,
         false,
         "[actFacturi]...Done",
         {mrNo},
         "figureaza gata pt testare",
         "[actFacturi]...Done"},
        {"tester finds nothing to test",
         Mark,
         true,
         nullptr,
         {mrOk},
         "Facturi emise nu e verificata de programatori inca",
         nullptr},
        {"tester waits for the programmer",
         Mark,
         true,
         "bob.[actFacturi]",
         {mrOk},
         "nu e verificata",
         nullptr},
        {"tester takes a ready one",
         Mark,
         true,
         "[actFacturi]",
         {mrYes},
         "[actFacturi]...ana!",
         "[actFacturi]...ana"},
        {"tester finishes another's test",
         Mark,
         true,
         "[actFacturi]... bob",
         {mrYes, mrYes},
         "Markez finalizata QA?",
         "[actFacturi]...Done"},
        {"tester finishes his own test",
         Mark,
         true,
         "[actFacturi]...ana",
         {mrYes},
         "[actFacturi]...Done!",
         "[actFacturi]...Done"},
        {"tester finds it finished",
         Mark,
         true,
         "[actFacturi]...Done",
         {mrOk},
         "Facturi emise e finalizata de QA",
         nullptr},
        {"programmer takes back a tested one",
         Unmark,
         false,
         "[actFacturi]...bob",
         {mrYes},
         "ana.[actFacturi]!",
         "ana.[actFacturi]"},
        {"programmer frees another's",
         Unmark,
         false,
         "bob.[actFacturi]",
         {mrYes, mrYes},
         "Markez libera pt programatori?",
         ""},
        {"programmer keeps another's",
         Unmark,
         false,
         "bob.[actFacturi]",
         {mrYes, mrNo},
         "Markez libera pt programatori?",
         "bob.[actFacturi]"},
        {"programmer frees his own",
         Unmark,
         false,
         "ana.[actFacturi]",
         {mrYes},
         "Optiunea va deveni ??? !",
         ""},
        {"programmer unmarks nothing", Unmark, false, nullptr, {}, nullptr, nullptr},
        {"tester cannot unmark a taken one",
         Unmark,
         true,
         "ana.[actFacturi]",
         {mrOk},
         "nu e verificata",
         nullptr},
        {"tester cannot unmark a ready one",
         Unmark,
         true,
         "[actFacturi]",
         {mrOk},
         "e finalizata de QA",
         nullptr},
        {"tester frees another's test",
         Unmark,
         true,
         "[actFacturi]...bob",
         {mrYes, mrYes},
         "Markez libera QA?",
         "[actFacturi]"},
        {"tester leaves another's test",
         Unmark,
         true,
         "[actFacturi]...bob",
         {mrCancel},
         "Markez libera QA?",
         "[actFacturi]...bob"},
        {"tester reopens a finished one",
         Unmark,
         true,
         "[actFacturi]...Done",
         {mrYes},
         "[actFacturi]...ana!",
         "[actFacturi]...ana"},
    };
    // The rows share one fixture, so the records of shown boxes are cleared here and the list file
    // is written anew for each row.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Shown.clear();
        Captions.clear();
        // Without a line the file holds just the surrounding ones, and the action is unknown to
        // the list.
        const QByteArray line = row.Line ? QByteArray(row.Line) + '\n' : QByteArray();
        const QByteArray original = before + line + after;
        Write(File(), original);
        Answer(row.Answers);
        if (row.Operation == Mark)
            MarkPGAction(mDate, Action.get(), row.Tester);
        else
            UnmarkPGAction(mDate, Action.get(), row.Tester);

        // No answer left over and no box without an answer together mean that the number of boxes
        // was exactly the number of answers.
        EXPECT_EQ(Boxes->Pending(), 0u);
        EXPECT_TRUE(Boxes->Unanswered().isEmpty());
        // Fatal, because a wrong number of boxes makes the text checks below pointless.
        ASSERT_EQ(Shown.size(), static_cast<qsizetype>(row.Answers.size()));
        if (row.FirstBox) {
            EXPECT_TRUE(Shown.value(0).contains(QString::fromUtf8(row.FirstBox)))
                << Shown.value(0).toStdString();
        }
        // Questions and notices carry the action's line as caption.
        if (row.Line && !Shown.isEmpty() && !Shown[0].startsWith(QStringLiteral("Optiunea"))) {
            EXPECT_EQ(Captions.value(0), QString::fromUtf8(row.Line));
        }

        QByteArray expected = original;
        if (row.Result) {
            // A new line goes after the existing ones, a changed line keeps its place, and a
            // deleted one leaves its neighbours adjacent.
            expected = before;
            if (!row.Line)
                expected += after + row.Result + '\n';
            else if (*row.Result)
                expected += QByteArray(row.Result) + '\n' + after;
            else
                expected += after;
            // Saving turns the line ends of the whole file into CR LF, not just those of the
            // changed line. The text holds bare LF up to here, so none is doubled.
            expected.replace("\n", "\r\n");
        }
        EXPECT_EQ(Read(File()), expected);
        EXPECT_FALSE(QFile::exists(Lock())) << "the lock is released";
    }
}

TEST_F(CheckList, AMissingListIsMadeByTheFirstMarkOnly)
{
    Answer({mrNo});
    MarkPGAction(mDate, Action.get(), false);
    EXPECT_FALSE(QFile::exists(File()));
    // The tester gets a notice that nothing is ready, and the programmer's unmark then ends
    // without a box. With the refusal above that makes two boxes and still no file.
    Answer({mrOk});
    MarkPGAction(mDate, Action.get(), true);
    UnmarkPGAction(mDate, Action.get(), false);
    EXPECT_FALSE(QFile::exists(File()));
    EXPECT_EQ(Shown.size(), 2);

    Answer({mrYes});
    MarkPGAction(mDate, Action.get(), false);
    EXPECT_EQ(Read(File()), "ana.[actFacturi]\r\n");
    EXPECT_FALSE(QFile::exists(Lock()));

    // Without an action both calls return quietly, so the count of boxes stays at 3.
    MarkPGAction(mDate, nullptr, false);
    UnmarkPGAction(mDate, nullptr, false);
    EXPECT_EQ(Boxes->Pending(), 0u);
    EXPECT_EQ(Shown.size(), 3);
}

TEST_F(CheckList, TheListModuleKindKeysByTagInItsOwnFile)
{
    // For this module kind the key is the action's tag, not its name.
    Action->SetTag(1205);
    const QString list = Dir.filePath(QStringLiteral("PGActionsLST.txt"));
    EXPECT_EQ(PGActionsFileName(mListe), list);
    // 12050 begins with 1205, so the match has to include the closing bracket. Its line must come
    // back with nothing changed but the line end.
    Write(list, "[12050]\n[1205]\n");
    Answer({mrYes});
    MarkPGAction(mListe, Action.get(), true);
    EXPECT_EQ(Read(list), "[12050]\r\n[1205]...ana\r\n");
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(CheckList, ALockOfAnotherUserIsAskedAboutAndOwnLocksAreTakenOver)
{
    Write(File(), "[actFacturi]\n");
    // The first line names the holder; what follows it is not part of the name.
    Write(Lock(), "bob\r\nmore\n");
    // Cancel at the lock question ends the call before the action itself is asked about, hence a
    // single box.
    Answer({mrCancel});
    MarkPGAction(mDate, Action.get(), true);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("figureaza blocat de bob.")));
    EXPECT_EQ(Captions[0], QStringLiteral("Lock ") + File());
    EXPECT_EQ(Read(Lock()), "bob\r\nmore\n") << "a cancelled lock stays the holder's";
    EXPECT_EQ(Read(File()), "[actFacturi]\n");

    // No asks again; Yes breaks the lock and the mark goes on under the user's own.
    Answer({mrNo, mrYes, mrYes});
    MarkPGAction(mDate, Action.get(), true);
    // One box from the cancelled call and three from this one: the lock question twice, then the
    // question about the mark.
    EXPECT_EQ(Shown.size(), 4);
    EXPECT_EQ(Read(File()), "[actFacturi]...ana\r\n");
    EXPECT_FALSE(QFile::exists(Lock()));

    // A lock file with the user's own name (or an empty first line, another's) is handled alike.
    Write(Lock(), "ana\n");
    // One answer is enough, because a lock in the user's own name is taken over without a
    // question. The action was being tested by ana, so this mark finishes it.
    Answer({mrYes});
    MarkPGAction(mDate, Action.get(), true);
    EXPECT_EQ(Read(File()), "[actFacturi]...Done\r\n");
    EXPECT_FALSE(QFile::exists(Lock()));
    // The holder is the empty first line, which differs from ana even though her name follows on
    // the second. The lock therefore counts as another user's.
    Write(Lock(), "\nana\n");
    Answer({mrCancel});
    UnmarkPGAction(mDate, Action.get(), true);
    EXPECT_TRUE(Shown.last().contains(QStringLiteral("figureaza blocat de .")));
    EXPECT_EQ(Read(Lock()), "\nana\n");
}

TEST_F(CheckList, TheLockIsReleasedWhenTheListCannotBeReadOrSaved)
{
    // The byte C3 opens a two-byte UTF-8 sequence and 28 cannot continue it, so the text is not
    // valid UTF-8. The length is 13 bytes for the first line plus 3. Reading fails before any
    // question, which is why no answer is queued.
    Write(File(), QByteArray("[actFacturi]\n\xc3\x28\n", 16));
    EXPECT_THROW(MarkPGAction(mDate, Action.get(), true), Exception);
    EXPECT_FALSE(QFile::exists(Lock()));

    Write(File(), "[actFacturi]\n");
    // Here the failure comes later, while saving and after the user's Yes. The exception must pass
    // through to the caller and still release the lock on its way.
    SetAtomicWriteFaultHook([](const QString &) { throw EFileError(QStringLiteral("disk full")); });
    Answer({mrYes});
    EXPECT_THROW(MarkPGAction(mDate, Action.get(), true), EFileError);
    EXPECT_FALSE(QFile::exists(Lock()));
    EXPECT_EQ(Read(File()), "[actFacturi]\n") << "the old list stays whole";
}

TEST(CheckListText, LinesAreRecognisedByThePositionsOfTheirMarks)
{
    const QString done = QStringLiteral("...Done");
    // Text before the bracket decides first: "  ana  .[k]...Done" is Programming despite its
    // ending, and the name is trimmed, with or without the dot. With nothing in front, a bare key
    // is Ready, a tail beginning with the done text is Done even if more follows, and another tail
    // after the dots is Testing, with an empty user if no name is given.
    const struct
    {
        const char16_t *Line;
        TPGActionState State;
        const char16_t *User;
    } rows[] = {
        {u"ana.[k]", TPGActionState::Programming, u"ana"},
        {u"  ana  .[k]...Done", TPGActionState::Programming, u"ana"},
        {u"x[k]", TPGActionState::Programming, u"x"},
        {u"[k]", TPGActionState::Ready, u""},
        {u"[k]...", TPGActionState::Testing, u""},
        {u"[k]... bob ", TPGActionState::Testing, u"bob"},
        {u"[k]...Done", TPGActionState::Done, u""},
        {u"[k]...Done later", TPGActionState::Done, u""},
    };
    for (const auto &row : rows) {
        const TPGActionLine found = RecognisePGActionLine(QString::fromUtf16(row.Line), done);
        EXPECT_EQ(found.State, row.State) << QString::fromUtf16(row.Line).toStdString();
        EXPECT_EQ(found.User, QString::fromUtf16(row.User));
    }
    const QStringList lines{QString(), QStringLiteral("[k1]"), QStringLiteral("a.[k]"),
                            QStringLiteral("[k]")};
    EXPECT_EQ(FindPGActionLine(lines, QStringLiteral("k"), done).Index, 2);
    EXPECT_EQ(FindPGActionLine(lines, QStringLiteral("k2"), done).Index, -1);
    EXPECT_EQ(FindPGActionLine(lines, QString(), done).Index, -1);

    // The display name is the text between the brackets, or the whole caption if it has none.
    EXPECT_EQ(PGActionDisplayName(QStringLiteral("???.[Facturi] lista")), u"Facturi");
    EXPECT_EQ(PGActionDisplayName(QStringLiteral("Facturi")), u"Facturi");
    // The folder is accepted with or without its closing backslash; the flag selects the list
    // module's file.
    EXPECT_EQ(PGActionsFileName(QStringLiteral("Z:\\PostGre\\"), true),
              u"Z:\\PostGre\\PGActionsLST.txt");
    EXPECT_EQ(PGActionsFileName(QStringLiteral("Z:\\PostGre"), false),
              u"Z:\\PostGre\\PGActions.txt");
    // The holder ends at the first line break, and an empty lock file gives an empty holder.
    EXPECT_EQ(LockHolderOf("bob\r\nana"), u"bob");
    EXPECT_EQ(LockHolderOf(""), u"");
}

// Several processes try to lock the same list at once, each for its own user: exactly one gets
// the lock, its lock file names it whole, and the others answer false without touching it.
TEST(FileLock, ExactlyOneOfRacingProcessesWins)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("PGActions.txt"));
    std::vector<std::unique_ptr<QProcess>> racers;
    for (int i = 0; i < 6; ++i) {
        auto racer = std::make_unique<QProcess>();
        // The helper program is looked up in the folder named by KX_BIN_DIR, so this variable has
        // to be set for the test to run.
        racer->start(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/kx_lock_racer"),
                     {target, QStringLiteral("user%1").arg(i)});
        ASSERT_TRUE(racer->waitForStarted(10000));
        racers.push_back(std::move(racer));
    }
    // The start signal goes out after all six processes are running. Otherwise the first one could
    // take the lock before the others had started, and there would be no race.
    for (auto &racer : racers)
        racer->write("go\n");
    const auto lineOf = [](QProcess &process) {
        // One deadline covers the whole wait, since a line may arrive in pieces. On a timeout, or
        // when the process ends, readLine gives what there is, and an incomplete answer counts
        // neither as won nor as lost.
        const QDeadlineTimer deadline(20000);
        while (!process.canReadLine() && !deadline.hasExpired() &&
               process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        }
        return QString::fromLatin1(process.readLine()).trimmed();
    };
    int winner = -1;
    int lost = 0;
    for (int i = 0; i < 6; ++i) {
        // The winner is not told to finish until every answer is in, so slower processes still
        // meet a held lock.
        const QString answer = lineOf(*racers[i]);
        if (answer == u"won") {
            EXPECT_EQ(winner, -1) << "a second winner";
            winner = i;
        } else {
            // The comparison adds 1 for "lost" and 0 for anything else, so a silent process leaves
            // the total below 5.
            lost += answer == u"lost";
        }
    }
    // Fatal, because winner is used as an index below.
    ASSERT_NE(winner, -1);
    EXPECT_EQ(lost, 5);
    // The whole content is compared, so a losing process that had written its own name or appended
    // to the file would be noticed.
    EXPECT_EQ(ReadTextFile(target + QStringLiteral("$$$")),
              QStringLiteral("user%1\r\n").arg(winner));
    racers[winner]->write("done\n");
    // The answer is awaited because it says that the release has taken place in the other process.
    EXPECT_EQ(lineOf(*racers[winner]), u"released");
    for (auto &racer : racers) {
        // Closing the input gives a process that is still reading an end of file, so that it can
        // finish.
        racer->closeWriteChannel();
        EXPECT_TRUE(racer->waitForFinished(10000));
    }
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("$$$")));
}
