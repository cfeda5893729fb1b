// The message box answered through the scripted modal runner.

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/forms/KvxMessageForm.h"
#include "framework/forms/MLCtrl32.h"

#include <gtest/gtest.h>

using KvxMessageForm::PrepareMessageText;
using KvxMessageForm::ShowMultiLangMessage;

namespace {

class KvxMessageFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KvxDBCtrl32Global::g_Interactive = true;
        // The titles of the message types come from the control texts.
        MLCtrl32Init();
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Runner->Unanswered().isEmpty());
        SetModalRunner(nullptr);
        KvxDBCtrl32Global::g_Interactive = false;
        MLCtrl32Done();
    }

    TScriptedModalRunner *Runner = nullptr;
};

} // namespace

TEST(KvxMessageText, LineBreaksAndBackQuotes)
{
    const struct
    {
        const char *Text;
        const char *Shown;
    } cases[] = {
        {"one#two", "one\rtwo"},
        {"one\r\n\r\ntwo", "one\rtwo"},
        {"``quoted` text", "quoted text"},
        {"#\r\nlead and trail#", "lead and trail"},
        {"keeps # when\rthere is a CR", "keeps # when\rthere is a CR"},
        {"  trimmed  ", "trimmed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareMessageText(QLatin1String(c.Text)), QLatin1String(c.Shown)) << c.Text;
}

TEST_F(KvxMessageFormTest, ShowsNothingWhileNotInteractiveOrBlank)
{
    KvxDBCtrl32Global::g_Interactive = false;
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("x"), {}, mtError, 0, {mbOK}, mbOK, 0), mrNone);
    KvxDBCtrl32Global::g_Interactive = true;
    EXPECT_EQ(ShowMultiLangMessage(QStringLiteral(" \r\n"), {}, mtError, 0, {mbOK}, mbOK, 0),
              mrNone);
    EXPECT_EQ(Runner->Pending(), 0u);
}

TEST_F(KvxMessageFormTest, TitleButtonsDefaultAndEscape)
{
    const struct
    {
        TMsgDlgType Type;
        QString Caption;
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        const char *Title;
        QStringList Shown;
        const char *Focused;
        const char *Escape;
    } cases[] = {
        {mtError, {}, {mbOK}, mbOK, "Eroare !", {"BtnOk"}, "BtnOk", "BtnOk"},
        {mtWarning, {}, mbYesNo, mbYes, "Atentie !", {"BtnDa", "BtnNu"}, "BtnDa", "BtnNu"},
        {mtConfirmation,
         QStringLiteral("`Alege`"),
         mbYesNoCancel,
         mbNo,
         "Alege",
         {"BtnDa", "BtnNu", "BtnRenunt"},
         "BtnNu",
         "BtnRenunt"},
        {mtInformation, {}, {mbOK, mbHelp}, mbOK, "Informatie :", {"BtnOk"}, "BtnOk", "BtnOk"},
    };
    for (const auto &c : cases) {
        QString title;
        QStringList shown;
        QString focused;
        QString escape;
        Runner->Answer([&](TCustomForm &form) {
            auto &box = static_cast<TMessageForm &>(form);
            title = box.Titlu->Caption();
            for (TButton *button : box.VisibleButtons()) {
                shown << button->Name();
                if (button->Cancel())
                    escape = button->Name();
            }
            focused = box.ActiveControl() ? box.ActiveControl()->Name() : QString();
            box.SetModalResult(mrIgnore);
        });
        EXPECT_EQ(ShowMultiLangMessage(QStringLiteral("text"), c.Caption, c.Type, 0, c.Buttons,
                                       c.Default, 0),
                  mrIgnore);
        EXPECT_EQ(title, QLatin1String(c.Title));
        EXPECT_EQ(shown, c.Shown) << c.Title;
        EXPECT_EQ(focused, QLatin1String(c.Focused)) << c.Title;
        EXPECT_EQ(escape, QLatin1String(c.Escape)) << c.Title;
    }
}
