/*
 * Tests the toolkit's message, file, folder, colour, font and print dialogs, together with the
 * clipboard and the hint window. DialogTest swaps the dialog provider for a scripted fake, so an
 * Execute or MessageDlg call becomes a request record that the fake stores or edits and answers
 * without opening a window. The tests then compare what the request carried with what the dialog
 * object kept. The Romanian folder dialog runs without the fake and is answered from a timer. The
 * hint tests use real forms and the global Application, whose settings outlive a single test.
 */
#include "WaitFor.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Clipbrd.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Hints.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A fake of the window system's dialogs: answers each request from a script, in order, and
// keeps what it was asked.
class FakeDialogs : public TDialogProvider
{
public:
    std::deque<TModalResult> Messages;
    // An answer may edit the request before it returns true for OK or false for Cancel. Each is
    // used once and then dropped.
    std::deque<std::function<bool(TFileRequest &)>> Files;
    // Folder, Color and Font hold one answer that stays in place for repeated requests, unlike the
    // two queues above.
    std::function<bool(TFolderRequest &)> Folder;
    std::function<bool(TColorRequest &)> Color;
    std::function<bool(TFontRequest &)> Font;
    std::vector<TMessageRequest> Shown;
    std::vector<TFileRequest> FileRequests;

    // An empty script answers mrCancel, so a message the test did not foresee ends as if dismissed
    // instead of waiting for input.
    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        Shown.push_back(request);
        if (Messages.empty())
            return mrCancel;
        const TModalResult answer = Messages.front();
        Messages.pop_front();
        return answer;
    }
    bool FileDialog(TFileRequest &request) override
    {
        // The copy is taken before the answer edits the request, so FileRequests shows what the
        // dialog asked and not what was chosen.
        FileRequests.push_back(request);
        if (Files.empty())
            return false;
        // The answer is copied out because pop_front destroys the element in the queue before the
        // call is made.
        auto answer = Files.front();
        Files.pop_front();
        return answer(request);
    }
    // An unset function tests false and the && skips the call, which would otherwise throw
    // std::bad_function_call.
    bool FolderDialog(TFolderRequest &request) override { return Folder && Folder(request); }
    bool ColorDialog(TColorRequest &request) override { return Color && Color(request); }
    bool FontDialog(TFontRequest &request) override { return Font && Font(request); }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

class DialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before the move empties the smart pointer. It must not be used
        // once TearDown has replaced the provider.
        Fake = fake.get();
        SetDialogProvider(std::move(fake));
    }
    // Null takes the fake out again. The window system's folder test below depends on that, since
    // it installs no provider of its own.
    void TearDown() override { SetDialogProvider(nullptr); }
    FakeDialogs *Fake = nullptr;
};

std::function<bool(TFileRequest &)> Choose(const QString &name)
{
    // The name is captured by value because the lambda outlives this call and the temporary string
    // it is usually given.
    return [name](TFileRequest &request) {
        request.FileName = name;
        return true;
    };
}

} // namespace

TEST_F(DialogTest, MessageDialogsCarryTypeButtonsAndAnswer)
{
    // Two answers serve three dialogs: the question takes mrNo, the error takes mrOk, and
    // ShowMessage finds the queue empty and gets mrCancel, which the test does not look at.
    Fake->Messages = {mrNo, mrOk};
    EXPECT_EQ(MessageDlg(QStringLiteral("Stergeti?"), mtConfirmation, mbYesNo, 0), mrNo);
    // The reference points into the Shown vector, so it may only be read before the next dialog,
    // whose push_back can move the elements.
    const TMessageRequest &question = Fake->Shown.at(0);
    EXPECT_EQ(question.Caption, QStringLiteral("Confirm"));
    EXPECT_TRUE(question.Buttons.Contains(mbYes));
    EXPECT_FALSE(question.Buttons.Contains(mbCancel));
    EXPECT_EQ(question.DefaultButton, mbYes);

    MessageDlg(QStringLiteral("Eroare"), mtError, {mbCancel}, 0, mbOK);
    EXPECT_EQ(Fake->Shown.at(1).DefaultButton, mbCancel) << "a default outside the buttons";

    // ShowMessage takes no caption, so the title set here is what its request must carry.
    Application->SetTitle(QStringLiteral("Monitor"));
    ShowMessage(QStringLiteral("Gata"));
    EXPECT_EQ(Fake->Shown.at(2).Caption, QStringLiteral("Monitor"));
    EXPECT_EQ(Fake->Shown.at(2).Text, QStringLiteral("Gata"));
}

TEST_F(DialogTest, OpenDialogAsksUntilTheFileExists)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("date.ini"));
    // The file stays empty, since only its existence matters to the dialog.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TOpenDialog dialog(nullptr);
    dialog.SetOptions(ofFileMustExist | ofPathMustExist);
    dialog.SetFilter(QStringLiteral("Ini (*.ini)|*.ini|Toate|*.*"));
    // The extension is given with its dot but reaches the request without it: ".ini" becomes
    // "ini".
    dialog.SetDefaultExt(QStringLiteral(".ini"));
    // One Execute goes round twice. "lipsa" gains the default extension, lipsa.ini is not on the
    // disk, a message is shown, and the second request gets date.ini.
    Fake->Files = {Choose(dir.filePath(QStringLiteral("lipsa"))), Choose(existing)};
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), existing);
    EXPECT_EQ(Fake->FileRequests.size(), 2u);
    // The refusal message finds no scripted answer and gets mrCancel, yet the file dialog is asked
    // again, so that answer does not end the loop.
    ASSERT_EQ(Fake->Shown.size(), 1u) << "the missing name was refused with a message";
    EXPECT_TRUE(Fake->Shown[0].Text.contains(dir.filePath(QStringLiteral("lipsa.ini"))));
    EXPECT_EQ(dialog.Files()->Count(), 1);
    EXPECT_EQ(Fake->FileRequests[0].DefaultExt, QStringLiteral("ini"));

    // Cancel after a refusal ends with false and keeps the old name.
    Fake->Files = {Choose(dir.filePath(QStringLiteral("alta.ini")))};
    // alta.ini does not exist and is refused; the next request finds the queue empty, which the
    // fake answers as Cancel.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), existing);

    // A save dialog takes a name that does not exist yet.
    TSaveDialog save(nullptr);
    Fake->Files = {Choose(dir.filePath(QStringLiteral("nou.txt")))};
    EXPECT_TRUE(save.Execute());
    EXPECT_TRUE(Fake->FileRequests.back().Save);
}

TEST_F(DialogTest, FolderPickerChangesTheFolderOnlyOnOk)
{
    QString folder = QStringLiteral("/tmp");
    Fake->Folder = [](TFolderRequest &request) {
        // The call passes sdNewUI alone, and that must not bring the sdNewFolder bit with it.
        EXPECT_FALSE(request.Options & sdNewFolder);
        EXPECT_EQ(request.Caption, QStringLiteral("Folderul instantei"));
        request.Directory = QStringLiteral("/srv/rest");
        return true;
    };
    EXPECT_TRUE(SelectDirectory(QStringLiteral("Folderul instantei"), {}, folder, sdNewUI));
    EXPECT_EQ(folder, QStringLiteral("/srv/rest"));
    Fake->Folder = [](TFolderRequest &request) {
        // The answer writes a directory and still reports Cancel, which would expose a
        // SelectDirectory that copies the request back without looking at the result.
        request.Directory = QStringLiteral("/elsewhere");
        return false;
    };
    EXPECT_FALSE(SelectDirectory(QStringLiteral("x"), {}, folder));
    EXPECT_EQ(folder, QStringLiteral("/srv/rest"));
}

// The window system's own folder dialog speaks Romanian: its buttons, labels and the file
// list's column titles; a folder chosen there comes back.
TEST(WindowSystemDialogs, TheFolderDialogSpeaksRomanian)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("instanta")));
    QStringList seen;
    bool choose = false;
    // Called from the timer while SelectDirectory blocks. It returns false until a file dialog is
    // the active modal widget, so an early tick just leads to another try.
    const auto answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return false;
        // Emptied each time, or the second round would append its texts to those of the first.
        seen.clear();
        for (const auto label :
             {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::Accept, QFileDialog::Reject})
            seen << dialog->labelText(label);
        // The texts are collected in the order of the expected list: four labels, the name column,
        // the back button's tip. A missing tree or button leaves its text out and the comparison
        // fails.
        if (auto *tree = dialog->findChild<QTreeView *>())
            seen << tree->model()->headerData(0, Qt::Horizontal).toString();
        if (auto *back = dialog->findChild<QToolButton *>(QStringLiteral("backButton")))
            seen << back->toolTip();
        if (choose) {
            // Into the folder and "Alege", as a user does: selecting a file by name is
            // ignored while the name field has the keyboard, which the window system decides.
            dialog->setDirectory(root.filePath(QStringLiteral("instanta")));
            // accept is protected in QFileDialog and public in QDialog. The cast gives access, and
            // the virtual call still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
        return true;
    };
    for (const bool accept : {false, true}) {
        choose = accept;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Stopping after the first answer keeps a later tick from answering the same dialog
            // again while it closes.
            if (answer())
                poll.stop();
        });
        // The timer must run before SelectDirectory is called, because that call returns only when
        // the dialog is closed; the ticks arrive through the dialog's own event loop.
        poll.start(20);
        QString folder = root.path();
        EXPECT_EQ(SelectDirectory(QStringLiteral("Folderul instantei"), {}, folder), accept);
        EXPECT_EQ(seen,
                  (QStringList{"Cauta in:", "Folder:", "Alege", "Renunta", "Nume", "Inapoi"}));
        EXPECT_EQ(folder, accept ? root.filePath(QStringLiteral("instanta")) : root.path());
    }
}

TEST_F(DialogTest, ColourDialogKeepsSixteenCustomColours)
{
    TColorDialog dialog(nullptr);
    dialog.SetColor(clRed);
    // Entries are named by letter and hold hexadecimal text: ColorA is index 0 of the request's
    // array and ColorP index 15.
    dialog.CustomColors()->SetValues(QStringLiteral("ColorA"), QStringLiteral("00FF00"));
    dialog.CustomColors()->SetValues(QStringLiteral("ColorB"), QStringLiteral("xyz"));
    Fake->Color = [](TColorRequest &request) {
        EXPECT_EQ(request.Color, clRed);
        EXPECT_EQ(request.CustomColors[0], TColor(0x00FF00));
        EXPECT_EQ(request.CustomColors[1], clWhite) << "unreadable entries are white";
        request.CustomColors[15] = 0x123456;
        request.Color = clNavy;
        return true;
    };
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), clNavy);
    EXPECT_EQ(dialog.CustomColors()->Values(QStringLiteral("ColorP")), QStringLiteral("123456"));
    // Two entries went in and sixteen come out, so an accepted dialog writes back the slots nobody
    // set as well.
    EXPECT_EQ(dialog.CustomColors()->Count(), 16);

    Fake->Color = [](TColorRequest &request) {
        request.Color = clYellow;
        return false;
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), clNavy) << "Cancel keeps the colour";
}

TEST_F(DialogTest, FontAndPrintDialogs)
{
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName(QStringLiteral("Tahoma"));
    // The request arrives filled from the dialog's font, and size and style travel back once the
    // answer is true.
    Fake->Font = [](TFontRequest &request) {
        EXPECT_EQ(request.Name, QStringLiteral("Tahoma"));
        request.Size = 14;
        request.Style = fsBold;
        return true;
    };
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font()->Size(), 14);
    EXPECT_TRUE(dialog.Font()->Style() & fsBold);

    TPrintDialog print(nullptr);
    // The fake's PrintDialog refuses each request, so Execute has to report false.
    EXPECT_FALSE(print.Execute());
    TPrinterSetupDialog setup(nullptr);
    EXPECT_FALSE(setup.Execute());
}

TEST(Clipboard, TextGoesThroughTheClipboard)
{
    Clipboard()->SetAsText(QStringLiteral("Instanta 1"));
    EXPECT_TRUE(Clipboard()->HasText());
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("Instanta 1"));
    Clipboard()->Clear();
    // Qt treats a null string and an empty one as equal, so either result counts as cleared.
    EXPECT_EQ(Clipboard()->AsText(), QString());
}

TEST(Hints, HintWindowShowsTheHintInTheApplicationsColour)
{
    // A # in a hint stands for a line break.
    EXPECT_EQ(HintText(QStringLiteral("START#Configurare grila")),
              QStringLiteral("START\nConfigurare grila"));

    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    control->SetBounds(10, 10, 50, 20);
    control->SetHint(QStringLiteral("Reset#culori"));
    form.Show();

    ShowControlHint(control, QPoint(20, 20));
    EXPECT_EQ(ActiveHintWindow(), nullptr) << "ShowHint is off";

    Application->SetHintColor(clYellow);
    control->SetShowHint(true);
    ShowControlHint(control, QPoint(20, 20));
    THintWindow *window = ActiveHintWindow();
    ASSERT_NE(window, nullptr);
    // The height of a single word serves as the measure of one line, which the two-line window has
    // to exceed.
    const QRect oneLine = window->CalcHintRect(300, QStringLiteral("Reset"));
    EXPECT_GT(window->Height(), oneLine.height()) << "two lines";
    const QImage image = window->Handle()->grab().toImage();
    EXPECT_EQ(image.pixelColor(2, image.height() / 2), QColor(Qt::yellow));
    CancelHint();
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    EnableHints(false);
}

TEST(Hints, TheApplicationSwitchesHintsOnAndTheyComeAfterTheHintPause)
{
    // A new application object, as the program makes it: hints are on without being asked.
    TApplicationRef::Destroy();
    // One hour in milliseconds, so the hint cannot come up while the events below are processed.
    Application->SetHintPause(60 * 60 * 1000);
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    form.SetShowHint(true);
    auto *control = new TCustomControl(&form);
    control->SetParent(&form);
    control->SetBounds(10, 10, 50, 20);
    control->SetHint(QStringLiteral("Din forma"));
    form.Show();
    ASSERT_TRUE(WaitFor([&] { return control->Handle()->isVisible(); }));

    // The real cursor is moved as well as the event sent: the event reaches the control at once,
    // and the cursor is what code asking for QCursor::pos() sees.
    const auto restOnControl = [&] {
        const QPoint local(5, 5);
        QCursor::setPos(control->ClientToScreen(local));
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(control->ClientToScreen(local)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control->Handle(), &move);
    };
    restOnControl();
    QCoreApplication::processEvents();
    EXPECT_EQ(ActiveHintWindow(), nullptr) << "not before the pause";

    Application->SetHintPause(0);
    // The move is repeated under the new pause, as the test does not expect the changed setting
    // alone to bring up the hint.
    restOnControl();
    ASSERT_TRUE(WaitFor([] { return ActiveHintWindow() != nullptr; }))
        << "the form's ShowHint reaches the control through ParentShowHint";
    CancelHint();

    Application->SetShowHint(false);
    restOnControl();
    QCoreApplication::processEvents();
    // Resting the mouse and the direct call are both tried, and neither may open a window.
    ShowControlHint(control, QCursor::pos());
    EXPECT_EQ(ActiveHintWindow(), nullptr) << "the application's ShowHint is off";
    // These settings belong to the global Application, so they are set again for the tests that
    // follow.
    Application->SetShowHint(true);
    Application->SetHintPause(500);
}
