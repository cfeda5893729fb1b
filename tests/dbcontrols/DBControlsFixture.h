/*
 * SetUp builds a form that is not yet shown, an empty table of five fields and the data source
 * over it; a test calls AddPeople for rows and ShowForm when it needs focus or painting. Key, Type
 * and Click build Qt events and deliver them with sendEvent, so the handlers have run by the time
 * they return, while queued work still needs Settle. Message dialogs go to a scripted provider
 * that stays installed until TearDown, so no question waits for a user.
 */
#pragma once
// A shown form over a memory table of people (ID, Name, Stare, Activ, Note) and a data source,
// with the key and mouse input the data-aware control tests send.

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "toolkit/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

// Answers message dialogs from a script, in order, and keeps the questions.
class FakeMessageDialogs : public TDialogProvider
{
public:
    // Used up from the front, one per question, so a test fills it before the step that asks.
    std::deque<TModalResult> Answers;
    QStringList Questions;

    TModalResult MessageDlg(const TMessageRequest &request) override
    {
        Questions << request.Text;
        // With the script used up the reply is cancel, which also keeps front() from being called
        // on an empty deque.
        if (Answers.empty())
            return mrCancel;
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool FileDialog(TFileRequest &) override { return false; }
    bool FolderDialog(TFolderRequest &) override { return false; }
    bool ColorDialog(TColorRequest &) override { return false; }
    bool FontDialog(TFontRequest &) override { return false; }
    bool PrintDialog(TPrintRequest &) override { return false; }
};

class DBControlsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        auto dialogs = std::make_unique<FakeMessageDialogs>();
        // The raw pointer is taken before the move, which leaves the local unique_ptr empty. It
        // serves tests only while this provider stays installed.
        Dialogs = dialogs.get();
        SetDialogProvider(std::move(dialogs));
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 640, 420);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add("ID", ftInteger);
        Table->FieldDefs().Add("Name", ftString, 40);
        Table->FieldDefs().Add("Stare", ftString, 20);
        Table->FieldDefs().Add("Activ", ftBoolean);
        Table->FieldDefs().Add("Note", ftMemo);
        Table->CreateDataSet();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
    }
    void TearDown() override
    {
        // The form goes first, while the scripted provider can still answer anything asked during
        // its destruction.
        Form.reset();
        SetDialogProvider(nullptr);
    }

    void AddPeople(int count)
    {
        // Bound controls need not follow each append; they catch up once the rows are in. Odd rows
        // get Pornit and true, even rows Oprit and false, so neighbouring records differ in every
        // field.
        Table->DisableControls();
        for (int i = 1; i <= count; ++i)
            Table->AppendRecord({i, QStringLiteral("Name %1").arg(i),
                                 i % 2 ? QStringLiteral("Pornit") : QStringLiteral("Oprit"),
                                 i % 2 == 1, QStringLiteral("Nota %1").arg(i)});
        Table->EnableControls();
        Table->First();
    }
    void ShowForm()
    {
        Form->Show();
        Form->Handle()->activateWindow();
        // Activation is up to the window system and may come later than the call, and without an
        // active window QApplication has no focus widget.
        ASSERT_TRUE(WaitFor([this] {
            return Form->Handle()->isVisible() && QApplication::activeWindow() == Form->Handle();
        }));
        Settle();
    }
    // Lets queued paints and posted messages run.
    static void Settle() { QCoreApplication::processEvents(); }

    static void Key(QWidget *target, int key, const QString &text = {},
                    Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }
    // Types text into whatever has the focus at each key (the first key may move it).
    static void Type(QWidget *fallback, const QString &text)
    {
        // A letter from A to Z gets its own key code: 'c' becomes 'C', 2 past 'A', so Key_A + 2 is
        // Key_C. Other characters such as digits share Key_0 and are told apart by the event's
        // text.
        for (const QChar ch : text)
            Key(Focused(fallback),
                ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : Qt::Key_0,
                QString(ch));
    }
    static void Click(QWidget *target, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF global = target->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &press);
        // Qt reports the buttons still held after the event, hence NoButton on release.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(target, &release);
    }
    // The widget that has the keyboard focus, or fallback.
    static QWidget *Focused(QWidget *fallback)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : fallback;
    }

    FakeMessageDialogs *Dialogs = nullptr;
    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
};
