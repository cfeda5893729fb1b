// The code editor on a field and its completion list: the key order (the handler sees the
// text before the character enters it), offsets in characters across line breaks and
// Romanian letters, the record's edit state, the highlighting, and the list opened by its
// short cut and by a trigger character after its delay.

#include "DBControlsFixture.h"

#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"

#include <QImage>

namespace {

class CodeEditTest : public DBControlsFixture
{
protected:
    void SetUp() override
    {
        DBControlsFixture::SetUp();
        AddPeople(2);
        Editor = new TDBCodeEditor(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetBounds(10, 10, 400, 200);
        Editor->SetDataSource(Source);
        Editor->SetDataField(QStringLiteral("Note"));
        ShowForm();
        Editor->SetFocus();
        Settle();
    }
    void TearDown() override
    {
        SetManualTimerClock(false);
        DBControlsFixture::TearDown();
    }
    QWidget *Widget() { return Editor->Handle(); }
    void TypeText(const QString &text)
    {
        for (QChar ch : text)
            Key(Widget(), ch == u' ' ? Qt::Key_Space : Qt::Key_A, QString(ch));
    }
    TDBCodeEditor *Editor = nullptr;
};

} // namespace

TEST_F(CodeEditTest, KeysComeBeforeTheTextAndOffsetsCountCharacters)
{
    QStringList seen;
    Editor->OnKeyPress = [&](QObject *, QChar &key) {
        seen << Editor->Text() + u'|' + QString::number(Editor->SelStart());
        if (key == u'x')
            key = QChar(); // swallowed
    };
    Editor->SetSelStart(int(Editor->Text().size()));
    TypeText(QStringLiteral("ă x"));
    EXPECT_EQ(seen, (QStringList{"Nota 1|6", "Nota 1ă|7", "Nota 1ă |8"}));
    EXPECT_EQ(Editor->Text(), QStringLiteral("Nota 1ă "));
    EXPECT_EQ(Table->State(), dsEdit);
    Table->Post();
    EXPECT_EQ(Table->FieldByName("Note")->AsString(), QStringLiteral("Nota 1ă "));

    // A line break counts two, a Romanian letter one, whatever Scintilla's bytes say.
    Table->Edit();
    Editor->SetText(QStringLiteral("select ș\nfrom ț"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("select ș\r\nfrom ț"));
    Editor->SetSelStart(10);
    Editor->SetSelLength(4);
    EXPECT_EQ(Editor->SelText(), QStringLiteral("from"));
    EXPECT_EQ(Editor->SelStart(), 10);
    Editor->SetSelText(QStringLiteral("FROM"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("select ș\r\nFROM ț"));
    EXPECT_EQ(Editor->SelStart(), 14);
    Editor->SelectAll();
    EXPECT_EQ(Editor->SelLength(), 16);
    Table->Cancel();
}

TEST_F(CodeEditTest, KeywordsAreHighlighted)
{
    Table->Edit();
    Editor->SetText(QStringLiteral("select"));
    Editor->SetGutter(false);
    Settle();
    const QImage plain = Widget()->grab().toImage();
    Editor->SetHighlighter(hlSQL);
    Editor->SetText(QStringLiteral("select"));
    Settle();
    const QImage highlighted = Widget()->grab().toImage();
    ASSERT_EQ(plain.size(), highlighted.size());
    EXPECT_NE(plain, highlighted);
    Table->Cancel();
}

TEST_F(CodeEditTest, TheListOpensOnItsShortCutAndAfterATriggerCharacter)
{
    TCompletionProposal proposal(nullptr);
    proposal.ItemList()->SetText(QStringLiteral("ARTICOLE\r\nCLIENTI"));
    proposal.SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal.SetTriggerChars(QStringLiteral("."));
    int executed = 0;
    QStringList inputs;
    proposal.OnExecute = [&](TCompletionKind, QObject *, QString &input, int &, int &, bool &) {
        ++executed;
        inputs << input;
    };
    Table->Edit();
    Editor->SetText(QStringLiteral("from cl"));
    Editor->SetSelStart(7);
    Key(Widget(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    EXPECT_FALSE(proposal.ListVisible()) << "not linked";
    proposal.SetEditor(Editor);
    Editor->SetText(QStringLiteral("from cl"));
    Editor->SetSelStart(7);
    Key(Widget(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(proposal.ListVisible());
    EXPECT_EQ(proposal.ShownItems(), (QStringList{"ARTICOLE", "CLIENTI"}));
    EXPECT_EQ(Editor->Text(), QStringLiteral("from cl")) << "the short cut types nothing";
    proposal.Pick(1);
    EXPECT_FALSE(proposal.ListVisible());
    EXPECT_EQ(Editor->Text(), QStringLiteral("from CLIENTI"));

    // "." opens the list once the delay has passed.
    SetManualTimerClock(true);
    Editor->SetText(QStringLiteral("cl"));
    Editor->SetSelStart(2);
    Key(Widget(), Qt::Key_Period, QStringLiteral("."));
    EXPECT_FALSE(proposal.ListVisible());
    AdvanceTimerClock(99);
    EXPECT_EQ(executed, 1);
    AdvanceTimerClock(1);
    EXPECT_EQ(executed, 2);
    EXPECT_TRUE(proposal.ListVisible());
    EXPECT_EQ(inputs, (QStringList{"cl", ""}));
    proposal.CloseList();
    proposal.SetEditor(nullptr);
    Table->Cancel();
}
