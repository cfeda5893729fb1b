#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdEdits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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

    memo.SetSelStart(6);
    memo.SetSelLength(2);
    EXPECT_EQ(memo.SelText(), QStringLiteral("by"));
    EXPECT_EQ(memo.CaretPos(), QPoint(0, 1));
    memo.SelectAll();
    EXPECT_EQ(memo.SelLength(), static_cast<int>(memo.Lines()->Text().size()) - 2)
        << "one character per line break";
}
