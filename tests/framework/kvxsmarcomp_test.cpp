// The calculator bar, offscreen: its components, the operand added from outside, the result
// panel's colour on screen, and the keys and buttons that move the result into the sum.

#include "framework/forms/SmarComp.h"
#include "platform/rtl/ClassRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Shows a real bar for each test, since the focus, key events and pixel grabs used here need
// windows that exist.
class SmarCompTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is started before the bar is created and ended only after the bar is gone;
        // TearDown keeps the reverse order.
        SmarCompInit();
        Bar.reset(TForm::Create<TFrmSmartComp>(nullptr));
        Bar->Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Bar.reset();
        SmarCompDone();
    }

    // Sends a key press and its release straight to the edit's window, whichever control has the
    // focus. For printable characters the Qt key code is the upper-case character code, so a point
    // becomes 0x2E; a carriage return has no such match and is mapped to Key_Return.
    void Type(QChar c)
    {
        const Qt::Key key = c == u'\r' ? Qt::Key_Return : Qt::Key(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Bar->SComp->Handle(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Bar->SComp->Handle(), &release);
    }

    // The colour in the middle of the result panel's left margin, as drawn.
    QColor ResultPixel()
    {
        // Lets pending repaints run first, so that the grab shows the colour set by the latest
        // change of the sum.
        QApplication::processEvents();
        const QImage shot = Bar->SmartResult->Handle()->grab().toImage();
        // Eight pixels from the left edge lies beside the caption, so the sample is background and
        // not part of a digit.
        return shot.pixelColor(8, shot.height() / 2);
    }

    std::unique_ptr<TFrmSmartComp> Bar;
};

} // namespace

TEST_F(SmarCompTest, IsBuiltAsDescribedAndRegistered)
{
    EXPECT_NE(GetClass(QStringLiteral("TFrmSmartComp")), nullptr);
    EXPECT_EQ(Bar->ClientWidth(), 1029);
    EXPECT_EQ(Bar->Color(), TColor(0xC2A54B));
    EXPECT_EQ(Bar->KvxTitleBar1->Caption(), QStringLiteral("SmartComputer"));
    EXPECT_EQ(Bar->CompPanel->Height(), 25);
    EXPECT_EQ(Bar->SComp->Parent(), Bar->Panel2);
    EXPECT_EQ(Bar->SComp->Text(), TFrmSmartComp::Placeholder);
    EXPECT_EQ(Bar->SmartResult->Caption(), QStringLiteral("0"));
    EXPECT_EQ(Bar->SmartResult->Width(), 158);
    // The common group and parent make the four operators exclude one another, which SCAdd depends
    // on to find a single operator down.
    for (TSpeedButton *button : {Bar->BPlus, Bar->BMinus, Bar->BOri, Bar->BPe}) {
        EXPECT_EQ(button->GroupIndex(), 17);
        EXPECT_EQ(button->NumGlyphs(), 4);
        EXPECT_EQ(button->Parent(), Bar->Panel1);
    }
    EXPECT_TRUE(Bar->BPlus->Down());
    // Left to right as + - * /.
    EXPECT_LT(Bar->BPlus->Left(), Bar->BMinus->Left());
    EXPECT_LT(Bar->BOri->Left(), Bar->BPe->Left());
    EXPECT_TRUE(Bar->Shown());
}

// SCAdd joins the operand to the sum with the operator that is down, and the result panel follows
// at once.
TEST_F(SmarCompTest, SCAddAppendsWithTheOperatorDown)
{
    // A negative operand goes in brackets: 10 with minus down and -3 becomes 10-(-3), which gives
    // 13. An empty sum, or the text SmartComputer, is replaced by the operand alone, so 2.5 shows
    // as 2,5 with a decimal comma.
    const struct
    {
        const char *Text;
        TSpeedButton *TFrmSmartComp::*Down;
        double Operand;
        const char *Expected;
        const char *Result;
    } cases[] = {
        {"10", &TFrmSmartComp::BMinus, -3, "10-(-3)", "13"},
        {"", &TFrmSmartComp::BMinus, -3, "(-3)", "-3"},
        {"SmartComputer", &TFrmSmartComp::BPlus, 2.5, "2,5", "2,5"},
        {"10", &TFrmSmartComp::BOri, 4, "10*4", "40"},
        {"(1+2)", &TFrmSmartComp::BPe, 3, "(1+2)/3", "1"},
        // After an operator only the operand goes in.
        {"5+", &TFrmSmartComp::BOri, 3, "5+3", "8"},
    };
    for (const auto &c : cases) {
        (Bar.get()->*c.Down)->SetDown(true);
        Bar->SComp->SetText(QString::fromUtf8(c.Text));
        Bar->SCAdd(c.Operand);
        EXPECT_EQ(Bar->SComp->Text(), QString::fromUtf8(c.Expected)) << c.Text;
        EXPECT_EQ(Bar->SmartResult->Caption(), QString::fromUtf8(c.Result)) << c.Text;
        // The cursor ends behind the last character, so typing carries on after the added operand.
        EXPECT_EQ(Bar->SComp->SelStart(), Bar->SComp->Text().size()) << c.Text;
    }
}

TEST_F(SmarCompTest, ABarWhoseComponentsWereNeverBuiltIsFoldedAndTakesNothing)
{
    // Built by the plain constructor and not by TForm::Create, so the component pointers stay
    // null; Shown and SCAdd have to cope with that.
    TFrmSmartComp bare(nullptr);
    EXPECT_FALSE(bare.Shown());
    bare.SCAdd(5);
    EXPECT_EQ(bare.SComp, nullptr);
}

TEST_F(SmarCompTest, TheResultPanelTurnsRedWhileTheSumCannotBeEvaluated)
{
    // The toolkit's colours are converted to Qt's form, because the grabbed pixel is a QColor.
    const QColor normal = ColorToQColor(TFrmSmartComp::ResultColor);
    const QColor red = ColorToQColor(TFrmSmartComp::ErrorColor);
    Bar->SComp->SetText(QStringLiteral("12+3"));
    EXPECT_FALSE(SmartCompError);
    EXPECT_EQ(Bar->SmartResult->Caption(), QStringLiteral("15"));
    EXPECT_EQ(ResultPixel(), normal);

    // The open bracket makes the sum unfinished, as happens in the middle of typing: the flag and
    // the red panel report it while the caption holds the last good value.
    Bar->SComp->SetText(QStringLiteral("12+(3"));
    EXPECT_TRUE(SmartCompError);
    EXPECT_EQ(Bar->SmartResult->Caption(), QStringLiteral("15")) << "the last value stays";
    EXPECT_EQ(ResultPixel(), red);

    Bar->SComp->SetText(QStringLiteral("12+(3)"));
    EXPECT_FALSE(SmartCompError);
    EXPECT_EQ(ResultPixel(), normal);
}

TEST_F(SmarCompTest, EnterAndBEgalPutTheResultIntoTheSum)
{
    // Taking the focus is what clears the placeholder and switches the font, so the events must be
    // processed before the checks.
    Bar->SComp->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Bar->SComp->Text(), QString()) << "entering clears the placeholder";
    EXPECT_EQ(Bar->SComp->Font()->Color(), clBlack);
    EXPECT_EQ(Bar->SComp->Font()->Style(), TFontStyles(fsBold));

    // The point typed in 1.5 arrives as a comma, and 1,5 * 2,5 gives 3,75.
    for (const QChar c : QStringLiteral("1.5*2,5"))
        Type(c);
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("1,5*2,5")) << "both marks type the decimal";
    EXPECT_EQ(Bar->SmartResult->Caption(), QStringLiteral("3,75"));
    // Enter replaces the sum by its result; the cursor lands behind the four characters of 3,75.
    Type(u'\r');
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("3,75"));
    EXPECT_EQ(Bar->SComp->SelStart(), 4);

    Bar->SComp->SetText(QStringLiteral("10/4"));
    Bar->BEgal->Click();
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("2,5"));
    Bar->SComp->SetText(QStringLiteral("7-1"));
    // The handler is called directly with the panel as its sender: a double click on the result
    // does the same as BEgal.
    Bar->SmartResult->OnDblClick(Bar->SmartResult);
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("6"));
}

TEST_F(SmarCompTest, ButtonsEditTheSum)
{
    // The handler is tried once directly and then through the button's own click, which shows that
    // the two are connected.
    Bar->SCBClearClick(Bar->BClear);
    EXPECT_EQ(Bar->SComp->Text(), QString());
    Bar->BClear->Click();
    Bar->SCBCifraClick(Bar->BBack); // any control's caption: here "Bk"
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("Bk"));
    Bar->BClear->Click();

    // A null sender is accepted here and by the other handlers called this way below, as what they
    // append does not depend on it.
    Bar->SCBLParClick(nullptr);
    Bar->SComp->SetText(Bar->SComp->Text() + QStringLiteral("8"));
    // A double click appends the button's operator even behind another operator, so the sum may
    // pass through states that cannot be evaluated.
    for (TSpeedButton *button : {Bar->BPlus, Bar->BMinus, Bar->BOri, Bar->BPe})
        button->OnDblClick(button);
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("(8+-*/"));
    Bar->BBack->Click();
    Bar->BBack->Click();
    Bar->BBack->Click();
    Bar->SCBPeDblClick(nullptr);
    Bar->SCSpeedButton1Click(nullptr);
    Bar->SCBRParClick(nullptr);
    EXPECT_EQ(Bar->SComp->Text(), QStringLiteral("(8+/,)"));
    EXPECT_EQ(Bar->SComp->SelStart(), 6);
    Bar->SCScrollToEnd();
    EXPECT_EQ(Bar->SComp->SelStart(), 6);

    Bar->SComp->SetText(QString());
    Bar->BBack->Click();
    EXPECT_EQ(Bar->SComp->Text(), QString()) << "backing over an empty sum is harmless";
}
