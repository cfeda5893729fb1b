// The data-aware buttons: enabled by the dataset's state, the touch and glass variants set up
// without the touch button's defaults, and the click colours during macro playback.

#include "framework/controls/KvxButtons.h"
#include "framework/designer/KvxAccel.h"
#include "framework/designer/KvxAccelPanel.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormsHooks.h"
#include "framework/forms/KvxTitleForm.h"
#include "framework/grid/KvxDBButtons.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/ExtCtrlsPanels.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using TMaker = std::function<TButton *(TComponent *owner)>;

// Pairs a factory with a colour reader for one button class, so a test can loop over different
// classes while holding nothing more than a TButton pointer.
struct TButtonKind
{
    const char *Name;
    TMaker Make;
    // What the button's own colour reads.
    std::function<TColor(TButton *)> Color;
};

// Both lambdas are bound to the same T, which is what makes the static_cast valid: Color may be
// called only on a button that came from Make of the same kind.
template<class T>
TButtonKind Kind(const char *name)
{
    return {name, [](TComponent *owner) -> TButton * { return new T(owner); },
            [](TButton *button) { return static_cast<T *>(button)->Color(); }};
}

std::vector<TButtonKind> Kinds()
{
    return {Kind<TKvxDBNiceButton>("nice"), Kind<TKvxDBTouchButton>("touch"),
            Kind<TKvxDBGlassButton>("glass"), Kind<TKvxDBButton>("plain")};
}

// Goes through Qt properties by name because the caller has a plain TButton. Qt turns a misspelt
// name into a dynamic property without an error, so a rename in the button classes shows up here
// only as failing checks.
void SetSource(TButton *button, TDataSource *source, bool inverted)
{
    button->setProperty("DataSource", QVariant::fromValue(source));
    button->setProperty("InvertDSState", inverted);
}

class KvxDBButtonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The edit forms make their step panels through the designer's makers.
        KvxAccel::RegisterClasses();
        KvxFormsHooks::NewMacroRecorder.Install(KvxAccel::NewRecorder);
        KvxFormsHooks::NewMacroStepPanel.Install(KvxAccel::NewStepPanel);
        // The form owns the table and the source, so the raw pointers below are valid only until
        // TearDown resets it.
        Form = std::make_unique<TForm>(nullptr);
        Table = new TMemTable(Form.get());
        Table->FieldDefs().Add("ID", ftInteger);
        Table->CreateDataSet();
        // Gives the dataset a current record, so that Edit has a row to work on.
        Table->AppendRecord({1});
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
    }
    void TearDown() override { Form.reset(); }

    std::unique_ptr<TForm> Form;
    TMemTable *Table = nullptr;
    TDataSource *Source = nullptr;
};

} // namespace

TEST_F(KvxDBButtonsTest, EnabledByTheDatasetState)
{
    enum TSetUp { Browse, Edit, Insert, NoDataSet, NoSource, Closed };
    struct Case
    {
        const char *Name;
        TSetUp SetUp;
        bool Inverted;
        // Given enabled, then given disabled: the state each ends in.
        bool FromEnabled, FromDisabled;
    };
    // Two results are needed because some set-ups leave the button as it was given. With no source
    // or a closed dataset, enabled stays enabled and disabled stays disabled, whereas a source
    // without a dataset disables it in both cases.
    const Case cases[] = {
        {"browse", Browse, false, false, false},
        {"edit", Edit, false, true, true},
        {"insert", Insert, false, true, true},
        {"browse, inverted", Browse, true, true, true},
        {"edit, inverted", Edit, true, false, false},
        {"insert, inverted", Insert, true, false, false},
        {"source without dataset", NoDataSet, false, false, false},
        {"no source", NoSource, false, true, false},
        {"closed dataset", Closed, false, true, false},
    };
    auto *empty = new TDataSource(Form.get());
    for (const TButtonKind &kind : Kinds()) {
        for (const Case &c : cases) {
            for (const bool given : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << kind.Name << ", " << c.Name << ", given " << given);
                // The previous round may have left the table editing, inserting or closed. A
                // pending edit is cancelled first, and Open then brings the table back after a
                // Closed round.
                if (Table->Active())
                    Table->Cancel();
                Table->Open();
                std::unique_ptr<TButton> button(kind.Make(Form.get()));
                // The given state is set before any source is attached, so a later difference can
                // come only from the data-aware logic.
                button->SetEnabled(given);
                // Closing comes before attaching, so the button meets a dataset that is already
                // inactive.
                if (c.SetUp == Closed)
                    Table->Close();
                if (c.SetUp == NoDataSet)
                    SetSource(button.get(), empty, c.Inverted);
                else if (c.SetUp != NoSource)
                    SetSource(button.get(), Source, c.Inverted);
                // The state changes after the source is attached, so the button has to follow the
                // change and not just read the state once.
                if (c.SetUp == Edit)
                    Table->Edit();
                else if (c.SetUp == Insert)
                    Table->Insert();
                EXPECT_EQ(button->Enabled(), given ? c.FromEnabled : c.FromDisabled);
            }
        }
    }
}

TEST_F(KvxDBButtonsTest, InvertedButtonFollowsEditAndBrowse)
{
    for (const TButtonKind &kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        Table->Cancel();
        std::unique_ptr<TButton> button(kind.Make(Form.get()));
        // Inverted, the button is enabled in browse and disabled in edit, and one button is taken
        // through both directions.
        SetSource(button.get(), Source, true);
        EXPECT_TRUE(button->Enabled());
        Table->Edit();
        EXPECT_FALSE(button->Enabled());
        Table->Cancel();
        EXPECT_TRUE(button->Enabled());
        EXPECT_EQ(button->property("DataSource").value<TDataSource *>(), Source);
        EXPECT_TRUE(button->property("InvertDSState").toBool());
    }
}

TEST_F(KvxDBButtonsTest, TouchAndGlassVariantsSkipTheTouchDefaults)
{
    // Reference values: a plain touch button starts with margin and spacing -1 and a white border,
    // which the data-aware variants below must not show.
    TKvxTouchButton plainTouch(Form.get());
    EXPECT_EQ(plainTouch.Margin(), -1);
    EXPECT_EQ(plainTouch.Spacing(), -1);
    EXPECT_EQ(plainTouch.UsedBorderColor(), TColor(0xFFFFFF));
    EXPECT_TRUE(plainTouch.SkipOverButton);
    EXPECT_EQ(plainTouch.Prefix, QStringLiteral("KXQ_TButt"));

    TKvxNiceButton nice(Form.get());
    TKvxDBTouchButton touch(Form.get());
    TKvxDBGlassButton glass(Form.get());
    // The casts give both elements one pointer type, without which the braced list could not be
    // deduced for the loop.
    for (TKvxTouchButton *button :
         {static_cast<TKvxTouchButton *>(&touch), static_cast<TKvxTouchButton *>(&glass)}) {
        SCOPED_TRACE(button->metaObject()->className());
        EXPECT_EQ(button->Margin(), 0);
        EXPECT_EQ(button->Spacing(), 0);
        EXPECT_EQ(button->UsedBorderColor(), TColor(0));
        EXPECT_EQ(button->SkipOverButton, nice.SkipOverButton);
        EXPECT_TRUE(button->IsColorButton);
    }
    EXPECT_EQ(touch.Prefix, QStringLiteral("KXQ_DBButt"));
    EXPECT_EQ(glass.Prefix, nice.Prefix) << "the nice button's prefix";
}

namespace {

class TPlainEditForm : public TKvxDBEditForm
{
    Q_OBJECT
public:
    using TKvxDBEditForm::TKvxDBEditForm;

protected:
    // Adds no components and places the form left of the visible area, at -1500.
    void BuildComponents() override { SetBounds(-1500, 200, 400, 300); }
};

} // namespace

TEST_F(KvxDBButtonsTest, ClickColoursOnlyWhileAMacroPlays)
{
    std::unique_ptr<TPlainEditForm> form(TForm::Create<TPlainEditForm>(nullptr));
    form->SkipDesignSaveOnClose = true;
    auto *panel = qobject_cast<TKvxAccelPanelFrm *>(form->AccelPanel());
    ASSERT_TRUE(panel);
    panel->FaraBlend = true;
    panel->SetLeft(-1500);
    // White is the known starting colour, so any colouring of the panel by a click can be
    // detected.
    panel->PData->SetColor(clWhite);

    for (const TButtonKind &kind : Kinds()) {
        // Each kind is clicked once with a normal handler and once with a throwing one, since the
        // closing colours must be applied in both cases.
        for (const bool raises : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind.Name << (raises ? ", raising" : ""));
            TButton *button = kind.Make(form.get());
            button->SetParent(form.get());
            const TColor own = kind.Color(button);
            TColor duringButton = 0, duringPanel = 0;
            bool raising = false;
            // The handler samples the colours in the middle of the click, as the step colour on
            // the panel is already replaced once Click returns.
            button->OnClick = [&](QObject *) {
                duringButton = kind.Color(button);
                duringPanel = panel->PData->Color();
                if (raising)
                    throw Exception(QStringLiteral("pas esuat"));
            };

            // Outside playback, or while the panel is hidden, nothing is coloured.
            form->KX_PlayMODE = false;
            // Each condition is tried without the other: panel shown but not playing, then playing
            // but panel hidden. The raising flag is still false, so these clicks cannot throw.
            panel->Show();
            button->Click();
            form->KX_PlayMODE = true;
            panel->Hide();
            button->Click();
            EXPECT_EQ(kind.Color(button), own);
            EXPECT_EQ(panel->PData->Color(), clWhite);

            raising = raises;
            panel->Show();
            if (raises)
                EXPECT_ANY_THROW(button->Click());
            else
                button->Click();
            EXPECT_EQ(duringButton, KvxDBButtons::PlayStepColor);
            EXPECT_EQ(duringPanel, KvxDBButtons::PlayStepColor);
            EXPECT_EQ(panel->PData->Color(), KvxDBButtons::PlayDoneColor);
            // The plain button differs from the other three: it keeps the step colour after the
            // click and does not make BNext the active control.
            const bool plain = qobject_cast<TKvxDBButton *>(button) != nullptr;
            EXPECT_EQ(kind.Color(button),
                      plain ? KvxDBButtons::PlayStepColor : KvxDBButtons::PlayDoneColor);
            // Comparing with !plain checks both directions: BNext must be active for the other
            // kinds and must not be for the plain one.
            EXPECT_EQ(panel->ActiveControl() == panel->BNext, !plain);

            // The panel is shared by all rounds. Without clearing the active control, BNext left
            // over from the glass button would fail the plain button's check.
            panel->Hide();
            panel->SetActiveControl(nullptr);
            panel->PData->SetColor(clWhite);
            delete button;
        }
    }
}

#include "kvxdbbuttons_test.moc"
