// The one way code below the forms speaks to the user: the neutral talk that answers while no
// form is there, and the message box the forms install at their start.

#include "KvxScriptedBoxes.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBFilterMath.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/grid/KvxDBFilterLang.h"
#include "platform/toolkit/Screen.h"

#include <gtest/gtest.h>

namespace {

class KvxUserTalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KvxUserTalk::Talk.Restore();
        KvxUserTalk::Neutral().Heard.clear();
        // Interactive, so that a message box would show if anything reached one.
        KvxDBCtrl32Global::g_Interactive = true;
        FormsBefore = Screen->FormCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(Screen->FormCount(), FormsBefore) << "a window was made";
        KvxDBCtrl32Global::g_Interactive = false;
        KvxUserTalk::Neutral().Heard.clear();
    }

    int FormsBefore = 0;
};

TEST_F(KvxUserTalkTest, TheNeutralTalkAnswersNoQuestionAndKeepsEveryText)
{
    struct TCase
    {
        const char *Text;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        bool AutoClose;
    };
    const TCase cases[] = {
        {"Salvezi?", mtConfirmation, mbYesNoCancel, false},
        {"Eroare", mtError, {mbOK}, false},
        {"Gata", mtInformation, {mbOK}, true},
    };
    TKvxNotices expected;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        TKvxUserTalk &talk = KvxUserTalk::Current();
        const TModalResult answer =
            c.AutoClose ? talk.AskAutoClose(text, QStringLiteral("T"), c.Type, c.Buttons, mbOK, 0)
                        : KvxUserTalk::Ask(text, QStringLiteral("T"), c.Type, c.Buttons, mbOK, 0);
        EXPECT_EQ(answer, mrNone) << "a batch run takes no default for the user";
        expected.push_back({text, QStringLiteral("T"), c.Type});
    }
    EXPECT_EQ(KvxUserTalk::Neutral().Heard, expected);
}

TEST_F(KvxUserTalkTest, DataAndParsingCodeTellTheNeutralTalkAndMakeNoWindow)
{
    // A refused option, from the rights routines of the data layer.
    RefuseAccess(QStringLiteral("FACTURI"), QStringLiteral("VNZ"));
    TKvxNotices &heard = KvxUserTalk::Neutral().Heard;
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].Text.startsWith(QStringLiteral("ACCES INTERZIS")))
        << heard[0].Text.toStdString();
    EXPECT_EQ(heard[0].Type, mtInformation);
    heard.clear();

    // The filter language hands its warning back; only the caller that shows it reaches the talk.
    QString caption;
    QString sql;
    const TKvxNotices warnings = KvxDBFilterMath::FilterConditionSQL(
        QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("31.2.2024"), 2, caption, nullptr,
        false, sql);
    const TKvxNotices expected{
        {QStringLiteral("Eroare in conditia 31.02.2024!"), QStringLiteral("F"), mtWarning}};
    EXPECT_EQ(warnings, expected);
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_TRUE(heard.isEmpty()) << "a parser shows nothing";
    KvxDBFilterMath::FilterToSQL(QStringLiteral("T"), QStringLiteral("F"),
                                 QStringLiteral("3.2024/1.2024"), 2, caption, nullptr, false, sql);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].Text, QStringLiteral("Eroare in conditie! 01.03.2024>31.01.2024"));
}

// The forms' start makes the message box the talk, with its remembered answers; their end puts
// the neutral talk back.
TEST(KvxUserTalkBox, TheMessageBoxTalksFromTheFormsStartToTheirEnd)
{
    {
        TKvxScriptedBoxes boxes(true);
        EXPECT_NE(&KvxUserTalk::Current(), &KvxUserTalk::Neutral());
        boxes.Runner->Answer([](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            box.LCheckNuMaiAfisa->Click(); // "do not ask again"
            box.SetModalResult(mrNo);
        });
        const QString question = QStringLiteral("Stergi? <UNICtalk-1UNIC>");
        EXPECT_EQ(KvxUserTalk::Ask(question, {}, mtConfirmation, mbYesNoCancel, mbYes, 0), mrNo);
        EXPECT_EQ(KvxUserTalk::Ask(question, {}, mtConfirmation, mbYesNoCancel, mbYes, 0), mrNo)
            << "the kept answer comes back without a window";
    }
    EXPECT_EQ(&KvxUserTalk::Current(), &KvxUserTalk::Neutral());
}

} // namespace
