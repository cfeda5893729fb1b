// The version and notification form by kind, its find and its kept panel height, and the modal
// browser: the wait for the engine on its own clock, the error text, the page file removed, the
// engine's module missing; and a web view that shows no page loads no part of the engine.

#include "SettingsFolder.h"
#include "framework/controls/KvxActiveInputs.h"
#include "framework/controls/KvxButtons.h"
#include "framework/grid/FindText.h"
#include "framework/shell/KvxView.h"
#include "framework/shell/ModalBrowser.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/RichEdit.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/WebView.h"
#include "tests/support/ScriptedFileDialogs.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Forms answered by the test, the browser engine held back.
class KvxViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because the runner then belongs to the toolkit
        // and the tests still need it to queue answers. It may be used until TearDown replaces the
        // runner.
        auto runner = std::make_unique<TScriptedModalRunner>();
        Runner = runner.get();
        SetModalRunner(std::move(runner));
        TWebView::SetEngineAllowed(false);
    }
    void TearDown() override
    {
        TWebView::SetEngineAllowed(true);
        SetModalRunner(nullptr);
        // The clock is cleared here because one test leaves a lambda in it that refers to its own
        // local variables, which are gone once the test body has ended.
        ModalBrowser::Ticks = nullptr;
    }
    TScriptedModalRunner *Runner = nullptr;
    // The forms keep their settings there.
    TSettingsFolderScope Settings;
};

TEST_F(KvxViewTest, EachKindShowsItsParts)
{
    // The portal address is shared by the whole program, so it is saved here and put back after
    // the loop. The checks are EXPECT, not ASSERT, so a failed case still reaches that last line.
    const QString savedPortal = KvxView::PortalStatusUrl;
    KvxView::PortalStatusUrl = QStringLiteral("http://127.0.0.1:9/portal");
    struct Case
    {
        int Kind;
        QString Url;
        // Chooses the button whose modal result ends the form: BOK when true, BClose when false.
        // Result is then what ShowInfoVerForm has to return, 1 by BOK and 2 by BClose.
        bool Ignore;
        bool ShowsOK;
        bool ShowsPanel;
        QString Page;
        QString Link;
        int Result;
    };
    const QString url = QStringLiteral("http://127.0.0.1:9/notice");
    // Kind 1 shows the portal page in the panel and keeps the given address as the link. Kind 3
    // shows the given address itself as the page and leaves the link empty. Kind 2 has the OK
    // button and no panel, and appears twice so that both ways out are tried.
    const Case cases[] = {
        {0, url, false, false, false, QString(), url, 2},
        {1, url, false, false, true, KvxView::PortalStatusUrl, url, 2},
        {2, url, true, true, false, QString(), url, 1},
        {2, url, false, true, false, QString(), url, 2},
        {3, url, false, false, true, url, QString(), 2},
        // A page notice without an address has nothing to show below the message.
        {3, QString(), false, false, false, QString(), QString(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        // The answer is queued before the form exists and runs while it is up, so the form's parts
        // have to be checked inside it. Capturing the case by reference is sound because the form
        // opens and ends within the same turn of the loop.
        Runner->Answer([&](TCustomForm &form) {
            auto &view = dynamic_cast<TKvxViewFrm &>(form);
            EXPECT_EQ(view.Tag(), 7);
            EXPECT_EQ(view.InfoText->Text(), QStringLiteral("Mesaj"));
            EXPECT_EQ(view.BOK->Visible(), c.ShowsOK);
            EXPECT_EQ(view.PNotificari->Visible(), c.ShowsPanel);
            EXPECT_EQ(view.Split->Visible(), c.ShowsPanel);
            // The splitter over the notice panel is a thin line, not a band over the message.
            EXPECT_LE(view.Split->Height(), 5);
            EXPECT_EQ(view.WebBrowser->LocationURL(), c.Page);
            EXPECT_EQ(view.LUrl->Caption(), c.Link);
            EXPECT_EQ(view.PBlink->Visible(), c.Kind != 3);
            EXPECT_EQ(view.LabelURL->Caption(), QStringLiteral("~Eticheta"));
            // The result is read from the button instead of being written as a constant, so the
            // final comparison also covers the value each button carries.
            form.SetModalResult(c.Ignore ? view.BOK->ModalResult() : view.BClose->ModalResult());
        });
        EXPECT_EQ(
            ShowInfoVerForm(QStringLiteral("Mesaj"), QStringLiteral("Eticheta"), c.Url, c.Kind, 7),
            c.Result);
    }
    KvxView::PortalStatusUrl = savedPortal;
}

TEST_F(KvxViewTest, FindsInTheMessage)
{
    QList<QPair<int, int>> found;
    Runner->Answer([&](TCustomForm &form) {
        auto &view = dynamic_cast<TKvxViewFrm &>(form);
        // The find dialog opens on top of the message form, so its answer is queued from inside
        // the outer one, just before the click that opens it.
        Runner->Answer([](TCustomForm &dialogForm) {
            auto &dialog = dynamic_cast<TFrmFindText &>(dialogForm);
            dialog.Combo->SetText(QStringLiteral("eroare"));
            dialog.bFind->Click();
            // A result already set by the find button is kept. Without one the dialog is
            // cancelled, so that it does not stay open.
            if (dialog.ModalResult() == mrNone)
                dialog.SetModalResult(mrCancel);
        });
        view.BFindText->Click();
        found.append({view.InfoText->SelStart(), view.InfoText->SelLength()});
        // The second search opens no dialog and needs no answer: it takes the text given before
        // and goes on from the present selection.
        view.BFindTextNext->Click();
        found.append({view.InfoText->SelStart(), view.InfoText->SelLength()});
        form.SetModalResult(mrCancel);
    });
    ShowInfoVerForm(QStringLiteral("O eroare si alta eroare"), QStringLiteral("Error!"), QString(),
                    0, 0);
    // In "O eroare si alta eroare" the word starts at 2 and again at 17, six letters long both
    // times. The second pair shows that the search moved on instead of finding the first place
    // again.
    EXPECT_EQ(found, (QList<QPair<int, int>>{{2, 6}, {17, 6}}));
    TFrmFindText::FreeInstance();
}

// Two showings take the two answers in the order they were queued: the first sets the panel to
// 123, the second reads the height the form came up with. Kind 3 with an address is used because
// its panel is visible. As seen starts at 0, a second answer that never ran would fail the test
// too.
TEST_F(KvxViewTest, TheNoticePanelKeepsItsHeight)
{
    int seen = 0;
    Runner->Answer([](TCustomForm &form) {
        dynamic_cast<TKvxViewFrm &>(form).PNotificari->SetHeight(123);
        form.SetModalResult(mrCancel);
    });
    Runner->Answer([&](TCustomForm &form) {
        seen = dynamic_cast<TKvxViewFrm &>(form).PNotificari->Height();
        form.SetModalResult(mrCancel);
    });
    for (int i = 0; i < 2; ++i) {
        ShowInfoVerForm(QStringLiteral("Mesaj"), QString(), QStringLiteral("http://127.0.0.1:9/"),
                        3, 0);
    }
    EXPECT_EQ(seen, 123);
}

// Modules 1 and 8 share one name. For 2 to 7, six names left after removing duplicates means that
// no two are equal, and none may be the shared one.
TEST_F(KvxViewTest, EditionNames)
{
    EXPECT_EQ(KvxView::EditionName(1), QStringLiteral("KXQSuite"));
    EXPECT_EQ(KvxView::EditionName(8), QStringLiteral("KXQSuite"));
    QStringList names;
    for (int module = 2; module <= 7; ++module)
        names << KvxView::EditionName(module);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 6);
    EXPECT_FALSE(names.contains(QStringLiteral("KXQSuite")));
}

TEST_F(KvxViewTest, TheBrowserGivesUpAfterTenSecondsOfItsClock)
{
    // Each reading of the clock moves it on by a second.
    uint64_t now = 1000;
    int readings = 0;
    // The first reading gives 2000 and is the start. The next ten give 3000 to 12000, and 12000 is
    // the first one a full 10000 after the start, so the wait ends without any real time passing.
    ModalBrowser::Ticks = [&] {
        ++readings;
        now += 1000;
        return now;
    };
    std::unique_ptr<TBrowserFrm> form(TForm::Create<TBrowserFrm>(nullptr));
    form->URLBuff = QStringLiteral("http://127.0.0.1:9/");
    EXPECT_EQ(form->PInit->Caption(), ModalBrowser::WaitText());
    // The call returns once the wait is over, so the error text can be checked straight after it.
    // SetUp holds the engine back, so it cannot become ready in the meantime.
    form->InitBrowser();
    EXPECT_EQ(form->PInit->Caption(), ModalBrowser::ErrorText());
    EXPECT_EQ(form->PInit->Font()->Color(), TBrowserFrm::ErrorColor);
    EXPECT_TRUE(form->PInit->Visible());
    // The start reading and ten more before the deadline is reached.
    EXPECT_EQ(readings, 11);
}

TEST_F(KvxViewTest, TheBrowserFileIsGoneAfterwards)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path() + u'/');
    const QString page = folder.path() + QStringLiteral("/Browser.html");
    {
        // The inner block closes the file before the browser is shown, so the page exists on disk
        // and no handle of the test is left on it.
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString shown;
    Runner->Answer([&](TCustomForm &form) {
        shown = form.Caption() + u'|' + dynamic_cast<TBrowserFrm &>(form).URLBuff;
        form.SetModalResult(mrCancel);
    });
    ShowModalBrowser(QStringLiteral("Documente"), QStringLiteral("http://127.0.0.1:9/f"));
    SetProgramFolder(QString());
    // This also proves that the form was really shown: had the answer not run, the text would be
    // empty and the missing file would say little.
    EXPECT_EQ(shown, QStringLiteral("Documente|http://127.0.0.1:9/f"));
    EXPECT_FALSE(QFile::exists(page));
}

// The engine's libraries mapped into this process.
bool EngineLoaded()
{
    // Linux lists the files mapped into the process here by path, so a library is found however it
    // was loaded. If the list cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

TEST_F(KvxViewTest, AWebViewThatShowsNoPageLoadsNoEngine)
{
    // The engine is allowed again, undoing SetUp, so that its absence comes from the view having
    // no page and not from the ban.
    TWebView::SetEngineAllowed(true);
    auto form = std::make_unique<TForm>(nullptr);
    auto *view = new TWebView(form.get());
    view->SetParent(form.get());
    EXPECT_FALSE(view->Ready());
    EXPECT_FALSE(EngineLoaded());
}

TEST_F(KvxViewTest, AMissingEngineModuleIsAnErrorInsteadOfTheBrowser)
{
    auto dialogs = std::make_unique<ScriptedFileDialogs>();
    // The provider is handed over in the next line. This pointer serves to read its messages and
    // must not be used after the provider is replaced, which is why the messages are copied first.
    const ScriptedFileDialogs *shown = dialogs.get();
    SetDialogProvider(std::move(dialogs));
    TWebView::SetEngineAllowed(true);
    const QString missing = QStringLiteral("/nonexistent/libkx_web_engine.so");
    TWebView::SetEngineModule(missing);
    ShowModalBrowser(QStringLiteral("Documente"), QStringLiteral("http://127.0.0.1:9/f"));
    // A web view elsewhere (the version form's) stays empty.
    auto form = std::make_unique<TForm>(nullptr);
    auto *view = new TWebView(form.get());
    view->SetParent(form.get());
    view->Navigate(QStringLiteral("http://127.0.0.1:9/g"));
    const bool ready = view->Ready();
    // Asked while the missing module is still set, since the next line goes back to the default
    // one.
    const QString moduleError = TWebView::LoadEngine();
    TWebView::SetEngineModule(QString());
    const QStringList messages = shown->Messages;
    SetDialogProvider(nullptr);

    // No answer was queued, so a browser form opened in spite of the error would be listed here.
    EXPECT_EQ(Runner->Unanswered(), QStringList());
    // One message in all: the web view's failed navigation and the direct load above add none of
    // their own. The check is an ASSERT because the next lines index the list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Browserul integrat nu poate porni")));
    EXPECT_TRUE(messages[0].contains(missing)) << messages[0].toStdString();
    EXPECT_FALSE(ready);
    // The view keeps the address it was sent to even though it never became ready.
    EXPECT_EQ(view->LocationURL(), QStringLiteral("http://127.0.0.1:9/g"));
    EXPECT_TRUE(moduleError.contains(missing));
    EXPECT_FALSE(EngineLoaded());
}

} // namespace
