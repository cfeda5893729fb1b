// A framework form's first show and show line with the framework's own buttons, toolbars and
// grids on it: the rows that name those classes act, and the recorder's line is well quoted.

#include "ButtonFixtures.h"
#include "TranslationFixtures.h"
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxColors.h"
#include "framework/controls/KvxImageSource.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/controls/KvxToolbars.h"
#include "framework/forms/KvxForms.h"
#include "framework/grid/KvxDBGrids.h"
#include "framework/grid/KvxDBNavigatorToolBar.h"
#include "platform/dbcontrols/DBGridColumns.h"

#include <QStringList>
#include <gtest/gtest.h>

#include "tests/framework/StartupModules.h"
#include "tests/support/RecorderLines.h"

#include <algorithm>
#include <optional>

namespace {

// One form carries each kind of child the first show deals with: buttons directly on it, buttons
// on a toolbar, and a grid with pick lists. The pointers own nothing; Nice, Plain, Bar and Grid
// belong to the form, the two bar buttons to the toolbar.
class ButtonsForm : public TKvxForm
{
public:
    using TKvxForm::TKvxForm;
    TKvxNiceButton *Nice = nullptr;
    TKvxButton *Plain = nullptr;
    TKvxBtnToolbar *Bar = nullptr;
    TKvxNiceButton *BarSave = nullptr;
    TKvxButton *BarDelete = nullptr;
    TKvxDBGrid *Grid = nullptr;

protected:
    void BuildComponents() override
    {
        SetBounds(0, 0, 500, 300);
        // The order of creation matters: the first-show test expects Nice before Plain in the
        // form's list.
        Nice = new TKvxNiceButton(this, mkOK);
        Nice->SetName(QStringLiteral("Nice"));
        Nice->SetParent(this);
        Nice->IsColorButton = true;
        Plain = new TKvxButton(this, mkCancel);
        Plain->SetName(QStringLiteral("Plain"));
        Plain->SetParent(this);
        Bar = new TKvxBtnToolbar(this);
        Bar->SetName(QStringLiteral("Bar"));
        Bar->SetParent(this);
        // Save is made before Delete on purpose of the order check: the toolbar lists its buttons
        // by kind, so Delete must come out first all the same. The toolbar owns both, so they are
        // not among the form's own components.
        BarSave = new TKvxNiceButton(Bar, mkSave);
        BarSave->SetParent(Bar);
        BarDelete = new TKvxButton(Bar, mkDelete);
        BarDelete->SetParent(Bar);
        // A button disabled from the start shows whether enabling the form gives back the earlier
        // state or simply enables everything.
        BarDelete->SetEnabled(false);
        Grid = new TKvxDBGrid(this);
        Grid->SetName(QStringLiteral("Grid"));
        Grid->SetParent(this);
        for (const char *field : {"Stare", "Tip", "Cod"}) {
            TColumn *column = Grid->Columns()->Add();
            column->SetFieldName(QLatin1String(field));
        }
        // The three columns cover three treatments in translation: a list of values, an empty list
        // for Tip, and the [SHOWRECORD] mark that must be left as it is.
        Grid->Columns()->Items(0)->PickList()->SetText(QStringLiteral("activ\r\ninactiv"));
        Grid->Columns()->Items(2)->PickList()->SetText(QStringLiteral("[SHOWRECORD]"));
    }
};

std::unique_ptr<ButtonsForm> MakeButtonsForm()
{
    std::unique_ptr<ButtonsForm> form(TForm::Create<ButtonsForm>(nullptr));
    // The name has to be in place before the first show, because both the translation lookup and
    // the recorder's line use it.
    form->SetName(QStringLiteral("FrmButoane"));
    return form;
}

class FormButtons : public ImageSourceSuite
{
protected:
    void SetUp() override { StartModule(QStringLiteral("KvxButtons")); }
};

TEST_F(FormButtons, FirstShowListsToolbarButtonsAndClearsColourButtons)
{
    auto form = MakeButtonsForm();
    // The list of buttons and the colour flags are checked after this call, as the first show is
    // what fills the one and clears the other.
    form->Show();
    std::vector<TButton *> listed;
    for (int i = 0; i < form->Botoane->Count(); ++i)
        listed.push_back(form->Botoane->GetButton(i));
    // The form's own buttons in component order, then the toolbar's in kind order (Delete
    // comes before Save).
    const std::vector<TButton *> expected{form->Nice, form->Plain, form->BarDelete, form->BarSave};
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(form->Nice->IsColorButton);
    EXPECT_FALSE(form->Plain->IsColorButton);

    // A colour form keeps them.
    auto colour = MakeButtonsForm();
    // The flag must be set before Show, since the clearing happens during the first show.
    colour->IsColorForm = true;
    colour->Show();
    EXPECT_TRUE(colour->Nice->IsColorButton);
    EXPECT_TRUE(colour->Plain->IsColorButton);
}

TEST_F(FormButtons, AButtonMadeWithItsKindTakesTheCaptionButNoModalResult)
{
    auto form = MakeButtonsForm();
    EXPECT_EQ(form->Nice->Caption(), QStringLiteral("O&K"));
    EXPECT_EQ(form->Nice->ModalResult(), mrNone);
    EXPECT_EQ(form->Plain->ModalResult(), mrNone);
    // The constructor sets the caption without a modal result, so such a button does not close a
    // modal form by itself; SetKind brings the result along.
    form->Nice->SetKind(mkCancel);
    EXPECT_EQ(form->Nice->ModalResult(), mrCancel) << "a kind set later brings its result";
}

TEST_F(FormButtons, DisablingTheFormReachesToolbarButtonsAndRestoresTheirOwnState)
{
    auto form = MakeButtonsForm();
    form->Show();
    // Disabling reaches the toolbar's buttons even though the form does not own them.
    form->SetEnabled(false);
    EXPECT_FALSE(form->BarSave->Enabled());
    form->SetEnabled(true);
    EXPECT_TRUE(form->BarSave->Enabled());
    // This button was disabled before the form was, so it must stay disabled after the form is
    // enabled again.
    EXPECT_FALSE(form->BarDelete->Enabled());
}

// A navigator's buttons follow its dataset, so the form leaves them out of its list; a button
// the form owns and files on a toolbar is listed once, and comes back enabled after the form
// was disabled and enabled.
TEST_F(FormButtons, EachButtonIsListedOnceAndNoneOfANavigators)
{
    auto form = MakeButtonsForm();
    auto *navigator = new TKvxDBDefNavigatorToolbar(form.get());
    navigator->SetName(QStringLiteral("Navigator"));
    navigator->SetParent(form.get());
    // The form owns this button while the toolbar is its parent, so it can be reached both through
    // the form's components and through the toolbar.
    auto *print = new TKvxNiceButton(form.get(), mkCustom);
    print->SetName(QStringLiteral("Print"));
    print->SetParent(form->Bar);
    print->SetKind(mkPrint); // filed on the toolbar by its kind
    form->Show();

    std::vector<TButton *> listed;
    for (int i = 0; i < form->Botoane->Count(); ++i)
        listed.push_back(form->Botoane->GetButton(i));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), print), 1);
    for (TButton *button :
         {static_cast<TButton *>(navigator->BtnSave()), static_cast<TButton *>(navigator->BtnAdd()),
          static_cast<TButton *>(navigator->BtnNext())})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), button), 0);
    // The four buttons of the form as built and Print; the navigator's add nothing.
    EXPECT_EQ(listed.size(), 5U);

    form->SetEnabled(false);
    EXPECT_FALSE(print->Enabled());
    form->SetEnabled(true);
    EXPECT_TRUE(print->Enabled());
}

TEST_F(FormButtons, BlockedButtonsLeaveTheirFormEnabledWhileTheyRun)
{
    auto form = MakeButtonsForm();
    form->Show();
    struct Case
    {
        const char *What;
        TKvxNiceButton *Button;
        bool Blocked, DisablesForm;
    };
    // Only the form's own components are told; a toolbar's button belongs to the toolbar.
    const Case cases[] = {
        {"armed", form->Nice, false, true},
        {"blocked", form->Nice, true, false},
        {"on a toolbar", form->BarSave, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        c.Button->SetAutoDisableParent();
        if (c.Blocked)
            form->BlocDisabledFromButtons();
        bool enabledDuringClick = true;
        // The form's state has to be read during the click, because afterwards it is enabled in
        // all three cases and would tell nothing.
        c.Button->OnClick = [&](QObject *) { enabledDuringClick = form->Enabled(); };
        c.Button->Click();
        EXPECT_EQ(enabledDuringClick, !c.DisablesForm);
        EXPECT_TRUE(form->Enabled());
    }
}

TEST_F(FormButtons, ShowLineWaitsForTheFormWithQuotesDoubled)
{
    AutoTestMode = true;
    struct Case
    {
        const char *What;
        bool Memo, Recording, SkipWiz;
        QStringList Lines;
    };
    // The form's name and caption go into a script line between single quotes, so the quote in
    // "Nu'i gata" is doubled there. With the recorder off, the plain caption is written as it is.
    const Case cases[] = {
        {"recording",
         true,
         true,
         false,
         {QStringLiteral("  WaitFor(Aliases.KXQ,'FrmButoane', 'Nu''i gata');")}},
        {"no recorder memo", false, true, false, {}},
        {"recorder off: the caption alone", true, false, false, {QStringLiteral("Nu'i gata")}},
        {"skipped by the form", true, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The recorder's memo exists for one case only and is gone at the end of the iteration.
        // The case without it sets the recorder flag by hand, to show that a missing memo is
        // tolerated.
        std::optional<RecorderLines> recorder;
        if (c.Memo)
            recorder.emplace(c.Recording);
        else
            ScriptRecorderOn = c.Recording;
        auto form = MakeButtonsForm();
        form->SetCaption(QStringLiteral("Nu'i gata"));
        form->KX_SkipWiz = c.SkipWiz;
        form->Show();
        // The mark is added to the caption in all four cases, even where no line is written, and
        // the recorded line does not contain it.
        EXPECT_TRUE(form->Caption().endsWith(QStringLiteral("**ReadyToGo")));
        EXPECT_EQ(recorder ? recorder->Lines() : QStringList(), c.Lines);
    }
    // Both flags are global and would otherwise change what the forms of later tests do on their
    // first show.
    AutoTestMode = false;
    ScriptRecorderOn = false;
}

TEST_F(FormButtons, TranslatedGridPickListsTurnCodesIntoCharacters)
{
    TTranslationFolder folder;
    // A # followed by digits stands for the character with that code: "#97ctive" is "active". A #
    // without digits is dropped, so "#x#105nactive#" becomes "xinactive". The row for Cod would
    // give "A", which lets the last check show that it was not applied.
    TTranslationFolder::Write(QStringLiteral("EN"), QStringLiteral("FrmButoane"),
                              {{"Grid.Title.Stare", 1, "State"},
                               {"Grid.PickList.Stare", 3, "#97ctive\r\n#x#105nactive#"},
                               {"Grid.PickList.Cod", 3, "#65"}});
    // The language must be on before Show, which is when the translation is applied.
    MultiLanguageOn = true;
    CurrentLanguage = QStringLiteral("EN");

    auto form = MakeButtonsForm();
    form->Show();
    TDBGridColumns *columns = form->Grid->Columns();
    EXPECT_EQ(columns->Items(0)->Title()->Caption(), QStringLiteral("State"));
    // Text() ends each line with CR LF, the last one included, so the expected value has one more
    // line end than the translation row.
    EXPECT_EQ(columns->Items(0)->PickList()->Text(), QStringLiteral("active\r\nxinactive\r\n"));
    EXPECT_TRUE(columns->Items(1)->PickList()->Text().isEmpty()) << "an empty list stays empty";
    EXPECT_EQ(columns->Items(2)->PickList()->Text(), QStringLiteral("[SHOWRECORD]\r\n"))
        << "a list that shows records is left alone";
}

} // namespace
