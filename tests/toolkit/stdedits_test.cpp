#include "EditorForm.h"
#include "WaitFor.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/StdEdits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Edit, KeepsItsStateBeforeAndAfterTheHandle)
{
    TForm form(nullptr);
    TEdit edit(&form);
    int changes = 0;
    edit.OnChange = [&](QObject *) { ++changes; };
    edit.SetCharCase(ecUpperCase);
    edit.SetMaxLength(5);
    edit.SetText(QStringLiteral("abcdefg"));
    EXPECT_EQ(edit.Text(), QStringLiteral("ABCDE"));
    EXPECT_EQ(changes, 1);

    edit.SetParent(&form);
    auto *editor = qobject_cast<QLineEdit *>(edit.Handle());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("ABCDE"));
    editor->setText(QStringLiteral("XY")); // as the user would
    EXPECT_EQ(edit.Text(), QStringLiteral("XY"));
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(changes, 2);

    edit.SetSelStart(1);
    edit.SetSelLength(1);
    EXPECT_EQ(edit.SelText(), QStringLiteral("Y"));
    edit.SetSelText(QStringLiteral("z"));
    EXPECT_EQ(edit.Text(), QStringLiteral("XZ"));
    QChar typed = u'q';
    edit.KeyPress(typed);
    EXPECT_EQ(typed, u'Q') << "typed characters follow CharCase";
}

TEST(Memo, LinesAreAStringListOverTheText)
{
    TForm form(nullptr);
    TMemo memo(&form);
    memo.SetParent(&form);
    TStrings *lines = memo.Lines();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add(QStringLiteral("one"));
    lines->Add(QStringLiteral("three"));
    lines->Insert(1, QStringLiteral("two"));
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    lines->Delete(0);
    EXPECT_EQ(lines->Strings(0), QStringLiteral("two"));
    EXPECT_THROW(lines->Strings(5), EListError);
    EXPECT_THROW(lines->Delete(-1), EListError);

    auto *editor = qobject_cast<QPlainTextEdit *>(memo.Handle());
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QStringLiteral("typed\nby hand"));
    EXPECT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(1), QStringLiteral("by hand"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("memo.txt"));
    lines->SaveToFile(file);
    memo.Clear();
    lines->LoadFromFile(file);
    EXPECT_EQ(memo.Text(), QStringLiteral("typed\r\nby hand\r\n"));

    memo.SetSelStart(7);
    memo.SetSelLength(2);
    EXPECT_EQ(memo.SelText(), QStringLiteral("by"));
    EXPECT_EQ(memo.CaretPos(), QPoint(0, 1));
    memo.SelectAll();
    EXPECT_EQ(memo.SelLength(), static_cast<int>(memo.Text().size()));
}

// Positions count a line break as the two characters CR LF of Text, so that what Text holds at
// SelStart and SelLength is the selection; a position inside a CR LF pair stands for the one
// after it. The same with and without a handle.
TEST(Memo, PositionsFollowTextAcrossLineBreaks)
{
    struct Case
    {
        int start, length;
        int expectedStart, expectedLength;
        const char *text;
    };
    const Case cases[] = {
        {0, 2, 0, 2, "ab"},         {1, 3, 1, 3, "b\r\n"},  {2, 2, 2, 2, "\r\n"},
        {3, 1, 4, 2, "\r\n"},       {4, 4, 4, 4, "\r\ncd"}, {6, 2, 6, 2, "cd"},
        {8, 5, 8, 2, "\r\n"},       {100, 1, 10, 0, ""},    {-5, 3, 0, 4, "ab\r\n"},
        {2, 6, 2, 6, "\r\n\r\ncd"},
    };
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    for (const bool shown : {false, true}) {
        TMemo memo(&form);
        memo.SetText(QStringLiteral("ab\n\r\ncd\r"));
        EXPECT_EQ(memo.Text(), QStringLiteral("ab\r\n\r\ncd\r\n"));
        EXPECT_EQ(memo.TextLength(), 10);
        if (shown) {
            memo.SetParent(&form);
            form.Show();
        }
        for (const Case &c : cases) {
            memo.SetSelStart(c.start);
            memo.SetSelLength(c.length);
            const QString where = QStringLiteral("%1+%2 %3").arg(c.start).arg(c.length).arg(shown);
            EXPECT_EQ(memo.SelStart(), c.expectedStart) << where.toStdString();
            EXPECT_EQ(memo.SelLength(), c.expectedLength) << where.toStdString();
            EXPECT_EQ(memo.SelText(), QString::fromLatin1(c.text)) << where.toStdString();
            EXPECT_EQ(memo.Text().mid(memo.SelStart(), memo.SelLength()), memo.SelText());
        }
        memo.SetSelStart(7);
        EXPECT_EQ(memo.CaretPos(), QPoint(1, 2));

        memo.SetSelStart(1);
        memo.SetSelLength(6); // "b", two breaks, "c"
        memo.SetSelText(QStringLiteral("X\r\nY"));
        EXPECT_EQ(memo.Text(), QStringLiteral("aX\r\nYd\r\n"));
        EXPECT_EQ(memo.SelStart(), 5) << "the caret ends after the new text";
        EXPECT_EQ(memo.SelLength(), 0);
    }
}

// A memo that only sets and reads its text holds it without a document; the text, its length,
// the change reports and the caret then read as a memo that had its document from the start,
// and stay so once a document is made.
TEST(Memo, HeldTextReadsAsItsDocumentWould)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("one line"),
        QStringLiteral("a\r\nb\rc\nd\r\n"),
        QStringLiteral("\n\n"),
        QStringLiteral("nb\u00a0sp\ttab"),
        QStringLiteral("para\u2029graph line\u2028sep"),
        QStringLiteral("obj\ufffc frame\ufdd0\ufdd1"),
        QString(QStringLiteral("nul")) + QChar::Null + QStringLiteral("x"),
    };
    TForm form(nullptr);
    for (const QString &text : texts) {
        const std::string where = text.toStdString();
        TMemo held(&form);
        TMemo withDocument(&form);
        int heldChanges = 0;
        int documentChanges = 0;
        held.OnChange = [&](QObject *) { ++heldChanges; };
        withDocument.OnChange = [&](QObject *) { ++documentChanges; };
        withDocument.Lines()->Count();
        for (int time = 0; time < 2; ++time) {
            held.SetText(text);
            withDocument.SetText(text);
        }
        EXPECT_EQ(held.Text(), withDocument.Text()) << where;
        EXPECT_EQ(held.TextLength(), withDocument.TextLength()) << where;
        EXPECT_EQ(heldChanges, documentChanges) << where;
        EXPECT_EQ(held.Lines()->Text(), withDocument.Lines()->Text()) << where;
        EXPECT_EQ(held.Text(), withDocument.Text()) << where;
        EXPECT_EQ(held.SelStart(), withDocument.SelStart()) << where;
        EXPECT_EQ(heldChanges, documentChanges) << "making the document is no change: " << where;
    }
}

TEST(Memo, AppendingKeepsCaretScrollAndUndo)
{
    EditorForm<TMemo> f;
    TMemo &memo = f.edit;
    memo.SetScrollBars(ssVertical);
    for (int i = 0; i < 200; ++i)
        memo.Lines()->Add(QStringLiteral("line %1").arg(i));
    f.form.Show();
    QPlainTextEdit *editor = f.Widget();
    ASSERT_NE(editor, nullptr);

    // The user types at the start of line 50 and leaves a selection there, scrolled to it.
    memo.SetSelStart(memo.Text().indexOf(QStringLiteral("line 50")));
    editor->insertPlainText(QStringLiteral("typed "));
    const int start = memo.Text().indexOf(QStringLiteral("line 50"));
    memo.SetSelStart(start);
    memo.SetSelLength(7);
    editor->verticalScrollBar()->setValue(45);

    int changes = 0;
    memo.OnChange = [&](QObject *) { ++changes; };
    for (int i = 0; i < 100; ++i)
        memo.Lines()->Add(QStringLiteral("appended %1").arg(i));
    EXPECT_EQ(changes, 100) << "one change per line";
    EXPECT_EQ(memo.Lines()->Count(), 300);
    EXPECT_EQ(memo.SelStart(), start);
    EXPECT_EQ(memo.SelText(), QStringLiteral("line 50"));
    EXPECT_EQ(editor->verticalScrollBar()->value(), 45);

    // Each appended line is one step of the history, and the user's own edit is still in it
    // behind them.
    editor->undo();
    EXPECT_EQ(memo.Lines()->Count(), 299);
    EXPECT_EQ(memo.Lines()->Strings(298), QStringLiteral("appended 98"));
    for (int i = 0; i < 100; ++i)
        editor->undo();
    EXPECT_EQ(memo.Lines()->Count(), 200);
    EXPECT_EQ(memo.Lines()->Strings(50), QStringLiteral("line 50"));

    // A new text puts the caret at its start; lines go in where they belong also without a
    // final line break and in the middle.
    memo.SetText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(memo.SelStart(), 0);
    memo.Lines()->Add(QStringLiteral("c"));
    memo.Lines()->Insert(1, QStringLiteral("a2\nstill a2"));
    memo.Lines()->SetStrings(0, QStringLiteral("A"));
    memo.Lines()->Delete(3);
    EXPECT_EQ(memo.Text(), QStringLiteral("A\r\na2\r\nstill a2\r\nc\r\n"));
    memo.Lines()->Delete(3);
    memo.Lines()->Delete(0);
    EXPECT_EQ(memo.Text(), QStringLiteral("a2\r\nstill a2\r\n"));
}

TEST(Memo, BeginUpdateHoldsRepaintsUntilTheLastEndUpdate)
{
    EditorForm<TMemo> f;
    TMemo &memo = f.edit;
    f.form.Show();
    QPlainTextEdit *editor = f.Widget();
    ASSERT_NE(editor, nullptr);
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    ASSERT_TRUE(WaitFor([&] { return editor->viewport()->isVisible(); }));
    QCoreApplication::processEvents();
    editor->viewport()->installEventFilter(&counter);

    memo.Lines()->BeginUpdate();
    memo.Lines()->BeginUpdate();
    for (int i = 0; i < 50; ++i)
        memo.Lines()->Add(QStringLiteral("held %1").arg(i));
    memo.Lines()->EndUpdate();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(memo.Lines()->Count(), 50) << "the lines are there, only not painted";
    memo.Lines()->EndUpdate();
    EXPECT_TRUE(WaitFor([&] { return counter.paints > 0; }));
}

// Lines added at the end during an update reach the document in one change when the update
// ends, so the editor lays them out once; until then they read as any other line, and each
// one is reported as a change when it is added.
TEST(Memo, LinesAddedInAnUpdateGoInOnceAtItsEnd)
{
    EditorForm<TMemo> f;
    TMemo &memo = f.edit;
    memo.SetText(QStringLiteral("first\r\nsecond")); // no final line break
    f.form.Show();
    QPlainTextEdit *editor = f.Widget();
    ASSERT_NE(editor, nullptr);
    int documentChanges = 0;
    QObject::connect(editor->document(), &QTextDocument::contentsChange,
                     [&](int, int, int) { ++documentChanges; });
    int changes = 0;
    memo.OnChange = [&](QObject *) { ++changes; };

    memo.Lines()->BeginUpdate();
    for (int i = 0; i < 1000; ++i)
        memo.Lines()->Add(QStringLiteral("held %1").arg(i));
    memo.Lines()->Add(QStringLiteral("two\r\nlines"));
    EXPECT_EQ(documentChanges, 0);
    EXPECT_EQ(changes, 1001);
    EXPECT_EQ(memo.Lines()->Count(), 1004);
    memo.Lines()->EndUpdate();
    EXPECT_EQ(documentChanges, 1);
    EXPECT_EQ(changes, 1001) << "going in is no change of its own";
    EXPECT_EQ(memo.Lines()->Count(), 1004);
    EXPECT_EQ(memo.Lines()->Strings(1), QStringLiteral("second"));
    EXPECT_EQ(memo.Lines()->Strings(2), QStringLiteral("held 0"));
    EXPECT_EQ(memo.Lines()->Strings(1003), QStringLiteral("lines"));
    editor->undo();
    EXPECT_EQ(memo.Text(), QStringLiteral("first\r\nsecond")) << "one step of the history";

    // Whatever reads or changes the document meanwhile finds the held lines in it first.
    memo.Lines()->BeginUpdate();
    memo.Lines()->Add(QStringLiteral("a"));
    EXPECT_TRUE(memo.Text().endsWith(QStringLiteral("second\r\na\r\n")));
    memo.Lines()->Add(QStringLiteral("b"));
    memo.Lines()->Insert(0, QStringLiteral("top"));
    memo.Lines()->Add(QStringLiteral("c"));
    memo.Lines()->EndUpdate();
    EXPECT_EQ(memo.Text(), QStringLiteral("top\r\nfirst\r\nsecond\r\na\r\nb\r\nc\r\n"));

    // A rich edit's held lines keep the colour they were added in.
    EditorForm<TRichEdit> r;
    TRichEdit &rich = r.edit;
    rich.Lines()->BeginUpdate();
    rich.SelAttributes()->SetColor(clRed);
    rich.Lines()->Add(QStringLiteral("red"));
    rich.SelAttributes()->SetColor(clBlue);
    rich.Lines()->Add(QStringLiteral("blue"));
    rich.Lines()->EndUpdate();
    for (const auto &[line, colour] :
         {std::pair{QStringLiteral("red"), clRed}, std::pair{QStringLiteral("blue"), clBlue}}) {
        rich.SetSelStart(rich.Text().indexOf(line));
        rich.SetSelLength(int(line.size()));
        EXPECT_EQ(rich.SelAttributes()->Color(), colour) << line.toStdString();
    }
}
