// The code editor on a field and its completion list: the key order (the handler sees the
// text before the character enters it), offsets in characters across line breaks and
// Romanian letters, the record's edit state, the highlighting and its token styles, the
// gutter's marks and change bars, tabs and indentation, and the list opened by its short cut
// and by a trigger character after its delay, its tokens and its picking keys.

#include "DBControlsFixture.h"

#include "platform/dbcontrols/DBCodeEdit.h"
#include "platform/toolkit/CodeEdit.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/Messages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QScreen>

namespace {

// Starts each test with the editor focused and bound to Note of the first of two records, so its
// text is "Nota 1" until the test changes it.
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
        // Done here rather than in the test that turns the manual clock on, so a failed assertion
        // there cannot leave the clock stopped for later tests.
        SetManualTimerClock(false);
        DBControlsFixture::TearDown();
    }
    QWidget *Widget() { return Editor->Handle(); }
    // Where the text and the gutter take the mouse.
    QWidget *Viewport() { return static_cast<QAbstractScrollArea *>(Widget())->viewport(); }
    // A click at a point of the editor's client area.
    void ClickAt(QPoint at) { Click(Viewport(), Viewport()->mapFrom(Widget(), at)); }
    // Pixels of the editor's picture within tolerance of a colour, channel by channel.
    int PixelsNear(const QImage &image, QColor color)
    {
        // Each channel may differ by up to 39, which lets in slightly blended glyph edges: for
        // pure blue, (30, 30, 230) counts and (60, 0, 255) does not.
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40 &&
                    qAbs(c.blue() - color.blue()) < 40)
                    ++count;
            }
        return count;
    }
    void TypeText(const QString &text)
    {
        // Every character but the blank is sent as Key_A; the character itself travels in the
        // event's text, so letters outside the Latin alphabet work too.
        for (QChar ch : text)
            Key(Widget(), ch == u' ' ? Qt::Key_Space : Qt::Key_A, QString(ch));
    }
    TDBCodeEditor *Editor = nullptr;
};

} // namespace

TEST_F(CodeEditTest, KeysComeBeforeTheTextAndOffsetsCountCharacters)
{
    QStringList seen;
    // Each entry is the text and caret as they stand when the key arrives, so an entry shows the
    // characters before it but not its own. Setting the key to null stops the character: 'x' is
    // seen third, at offset 8, and never reaches the text.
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
    // Until this point the typed text is only in the editor and the record is in edit state;
    // posting carries it to the field.
    Table->Post();
    EXPECT_EQ(Table->FieldByName("Note")->AsString(), QStringLiteral("Nota 1ă "));

    // A line break counts two, a Romanian letter one, whatever Scintilla's bytes say.
    Table->Edit();
    // The lone "\n" comes back as "\r\n". "select ș" is 8 characters and the break 2, so "from"
    // starts at offset 10.
    Editor->SetText(QStringLiteral("select ș\nfrom ț"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("select ș\r\nfrom ț"));
    Editor->SetSelStart(10);
    Editor->SetSelLength(4);
    EXPECT_EQ(Editor->SelText(), QStringLiteral("from"));
    EXPECT_EQ(Editor->SelStart(), 10);
    Editor->SetSelText(QStringLiteral("FROM"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("select ș\r\nFROM ț"));
    // Replacing the selection leaves the caret behind the new text: 10 + 4 = 14.
    EXPECT_EQ(Editor->SelStart(), 14);
    Editor->SelectAll();
    // 8 characters, 2 for the break and 6 for "FROM ț" make 16.
    EXPECT_EQ(Editor->SelLength(), 16);
    Table->Cancel();
}

TEST_F(CodeEditTest, KeywordsAreHighlighted)
{
    Table->Edit();
    Editor->SetText(QStringLiteral("select"));
    // Text, size and gutter are the same in both pictures, so a difference between them can come
    // only from the highlighter.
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
    // Counts the openings and keeps the token each one was given, for the checks on when the list
    // opens and what it is asked for.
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
    // Text and caret are set again so that the linked attempt starts from a known state, whatever
    // the unlinked key press did.
    Editor->SetText(QStringLiteral("from cl"));
    Editor->SetSelStart(7);
    Key(Widget(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(proposal.ListVisible());
    EXPECT_EQ(proposal.ShownItems(), (QStringList{"ARTICOLE", "CLIENTI"}));
    EXPECT_EQ(Editor->Text(), QStringLiteral("from cl")) << "the short cut types nothing";
    // Item 1 is CLIENTI. It replaces the token before the caret, "cl", and leaves "from " alone.
    proposal.Pick(1);
    EXPECT_FALSE(proposal.ListVisible());
    EXPECT_EQ(Editor->Text(), QStringLiteral("from CLIENTI"));

    // "." opens the list once the delay has passed.
    SetManualTimerClock(true);
    // From here timers move only through AdvanceTimerClock, so the delay is tested exactly:
    // nothing at 99, the list at 100. The count is still 1 at 99 because the short cut opened the
    // list once before.
    Editor->SetText(QStringLiteral("cl"));
    Editor->SetSelStart(2);
    Key(Widget(), Qt::Key_Period, QStringLiteral("."));
    EXPECT_FALSE(proposal.ListVisible());
    AdvanceTimerClock(99);
    EXPECT_EQ(executed, 1);
    AdvanceTimerClock(1);
    EXPECT_EQ(executed, 2);
    EXPECT_TRUE(proposal.ListVisible());
    // The short cut was given "cl"; after "cl." nothing stands between the full stop and the
    // caret, so the second token is empty.
    EXPECT_EQ(inputs, (QStringList{"cl", ""}));
    proposal.CloseList();
    // The proposal is a local that ends with this test while the editor lives on until TearDown,
    // so the two are parted first.
    proposal.SetEditor(nullptr);
    Table->Cancel();
}

// At the screen's bottom right corner the list opens on the screen: moved left, and above the
// caret's line rather than below the screen's edge.
TEST_F(CodeEditTest, TheListStaysOnTheScreen)
{
    TCompletionProposal proposal(nullptr);
    proposal.ItemList()->SetText(QStringLiteral("ARTICOLE\r\nCLIENTI"));
    proposal.SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal.SetEditor(Editor);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The form starts 300 left of the right edge and 150 above the bottom but is 420 by 220, so it
    // runs over both edges and the list has no room in its usual place.
    Form->SetBounds(area.right() - 300, area.bottom() - 150, 420, 220);
    Settle();
    Table->Edit();
    Editor->SetText(QStringLiteral("select * from clienti c where c.cod > 0 order by"));
    Editor->SetSelStart(static_cast<int>(Editor->Text().size()));
    const QPoint caret = Editor->CaretScreenPoint();
    // Checks the arrangement, not the list: if the text left the caret further left, the list
    // would fit without being moved and the test would prove nothing.
    ASSERT_GT(caret.x() + 260, area.right()) << "the caret is not near the right edge";
    Key(Widget(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
    ASSERT_TRUE(proposal.ListVisible());
    const QWidget *list = nullptr;
    // The list is a window of its own, so it is looked for among the visible top-level widgets by
    // its type.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<const QListWidget *>(widget))
            list = widget;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(area.contains(list->geometry()))
        << list->geometry().x() << "," << list->geometry().y();
    EXPECT_LT(list->geometry().bottom(), caret.y()) << "the list covers the caret's line";
    proposal.CloseList();
    proposal.SetEditor(nullptr);
    Table->Cancel();
}

TEST_F(CodeEditTest, OracleWordsTakeTheStylesOfTheirTokens)
{
    // Without the gutter, its drawing cannot add pixels of the colours counted below.
    Editor->SetGutter(false);
    Editor->SetHighlighter(hlOracleSQL);
    Editor->SetTokenStyle(tkKeyword, clBlue, true);
    Editor->SetTokenStyle(tkDataType, clMaroon, true);
    Table->Edit();
    struct Case
    {
        const char *Text;
        int Blue;   // pixels of the keyword colour: more than none, or none
        int Maroon; // pixels of the data-type colour
    };
    // "sysdate" is a word of the dialect, "varchar2" one of its data types; neither means
    // anything to a plain SQL lexer's lists of the other kind.
    const Case cases[] = {{"sysdate", 1, 0}, {"varchar2", 0, 1}, {"zzz", 0, 0}};
    for (const Case &c : cases) {
        Editor->SetText(QString::fromLatin1(c.Text));
        Settle();
        const QImage shot = Widget()->grab().toImage();
        // Only presence is compared, since the number of coloured pixels depends on the font.
        EXPECT_EQ(PixelsNear(shot, QColor(0, 0, 255)) > 0, c.Blue > 0) << c.Text;
        EXPECT_EQ(PixelsNear(shot, QColor(128, 0, 0)) > 0, c.Maroon > 0) << c.Text;
    }
    Table->Cancel();
}

TEST_F(CodeEditTest, AClickInTheGutterMarksALineAndTypingBarsIt)
{
    Editor->SetGutterMarks(true);
    Editor->SetChangeTracking(true);
    Table->Edit();
    Editor->SetText(QStringLiteral("select 1\nfrom dual\nwhere 1 = 1"));
    Settle();
    EXPECT_TRUE(Editor->ChangedLines().isEmpty()) << "a text set whole has no changes";
    // Lines are numbered from 0, so this is "from dual". The rectangle is in the editor's own
    // coordinates, which ClickAt maps to the viewport and which also fit the grabbed picture.
    const QRect mark = Editor->LineMarkRect(1);
    ASSERT_FALSE(mark.isEmpty());
    ClickAt(mark.center());
    EXPECT_TRUE(Editor->LineMarked(1));
    EXPECT_FALSE(Editor->LineMarked(0));
    EXPECT_FALSE(Editor->LineMarked(2));
    Settle();
    const QColor drawn = Widget()->grab().toImage().pixelColor(mark.center());
    // Loose limits ask for a mainly blue mark without fixing its exact shade.
    EXPECT_GT(drawn.blue(), 150) << qPrintable(drawn.name());
    EXPECT_LT(drawn.red(), 100) << qPrintable(drawn.name());
    ClickAt(mark.center());
    EXPECT_FALSE(Editor->LineMarked(1)) << "a second click clears the mark";

    // The offset is measured on a string with "\r\n", although the text was set with "\n", because
    // offsets count both characters: 8 + 2 + 4 = 14, just behind "from".
    Editor->SetSelStart(int(QStringLiteral("select 1\r\nfrom").size()));
    TypeText(QStringLiteral(" x"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("select 1\r\nfrom x dual\r\nwhere 1 = 1"));
    EXPECT_EQ(Editor->ChangedLines(), QList<int>{1});
    Editor->SetText(QStringLiteral("select 2"));
    EXPECT_TRUE(Editor->ChangedLines().isEmpty());
    Table->Cancel();
}

TEST_F(CodeEditTest, FoldingDrawsItsColumnBesideABlock)
{
    Editor->SetHighlighter(hlOracleSQL);
    Table->Edit();
    // A begin and end pair over several lines gives the folding a block to mark. Only SetFolding
    // changes between the two pictures.
    Editor->SetText(QStringLiteral("begin\n  select 1;\nend;"));
    Settle();
    const QImage plain = Widget()->grab().toImage();
    Editor->SetFolding(true);
    Settle();
    const QImage folding = Widget()->grab().toImage();
    ASSERT_EQ(plain.size(), folding.size());
    // The column of fold boxes joins the gutter.
    EXPECT_NE(plain, folding);
    Table->Cancel();
}

TEST_F(CodeEditTest, TabTypesBlanksToTheNextStopAndANewLineKeepsTheIndent)
{
    Editor->SetWantTabs(true);
    Editor->SetTabsToSpaces(true);
    Editor->SetTabWidth(8);
    Editor->SetAutoIndent(true);
    Table->Edit();
    Editor->SetText(QStringLiteral("  ab"));
    Editor->SetSelStart(4);
    // The caret is at column 4 and the next stop at 8, so Tab adds four blanks rather than a full
    // width of eight.
    Key(Widget(), Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("  ab    "));
    EXPECT_EQ(QApplication::focusWidget(), Widget()) << "Tab stays in the editor";
    // The new line takes over the two leading blanks of "  ab", not the four typed behind it, so
    // 'c' lands at column 2.
    Key(Widget(), Qt::Key_Return, QStringLiteral("\r"));
    TypeText(QStringLiteral("c"));
    EXPECT_EQ(Editor->Text(), QStringLiteral("  ab    \r\n  c"));
    Table->Cancel();
}

TEST_F(CodeEditTest, TheTokenEndsAtItsCharactersAndTabOrEnterPicks)
{
    TCompletionProposal proposal(nullptr);
    proposal.ItemList()->SetText(QStringLiteral("Select\r\nLeft join\r\nFrom"));
    proposal.SetShortCut(ShortCut(VK_SPACE, ssCtrl));
    proposal.SetEndOfTokenChr(QStringLiteral("()[]. "));
    proposal.SetEditor(Editor);
    QStringList inputs;
    proposal.OnExecute = [&](TCompletionKind, QObject *, QString &input, int &, int &, bool &) {
        inputs << input;
    };
    struct Case
    {
        const char *Text;
        int PickKey;
        int Downs; // Down presses before the pick
        const char *Input;
        const char *Result;
    };
    // In "x(le" the bracket ends the token, and "le" selects "Left join" without regard to case.
    // In "a.b?" the '?' is not an end character, so the token is "b?"; it matches no item, and one
    // Down goes from the first item to the second. In "[q_1 fr" the blank ends the token, leaving
    // "fr" for "From".
    const Case cases[] = {
        {"x(le", Qt::Key_Tab, 0, "le", "x(Left join"},
        {"a.b?", Qt::Key_Return, 1, "b?", "a.Left join"},
        {"[q_1 fr", Qt::Key_Enter, 0, "fr", "[q_1 From"},
    };
    Table->Edit();
    for (const Case &c : cases) {
        Editor->SetText(QString::fromLatin1(c.Text));
        Editor->SetSelStart(int(qstrlen(c.Text)));
        Key(Widget(), Qt::Key_Space, QStringLiteral(" "), Qt::ControlModifier);
        ASSERT_TRUE(proposal.ListVisible()) << c.Text;
        // The open list has the keyboard focus, so the Down and pick keys must go to it and not to
        // the editor.
        QWidget *list = QApplication::focusWidget();
        ASSERT_NE(list, Widget());
        for (int i = 0; i < c.Downs; ++i)
            Key(list, Qt::Key_Down);
        Key(list, c.PickKey, c.PickKey == Qt::Key_Tab ? QStringLiteral("\t") : QString());
        EXPECT_FALSE(proposal.ListVisible()) << c.Text;
        EXPECT_EQ(inputs.last(), QString::fromLatin1(c.Input));
        EXPECT_EQ(Editor->Text(), QString::fromLatin1(c.Result));
    }
    proposal.SetEditor(nullptr);
    Table->Cancel();
}
