/*
 * Ties four kinds of button to a dataset's state and shows their clicks during macro playback.
 * TKvxDBButtonState holds the data link and sets the enabled state itself where the link would not
 * hear of a change. Each Click passes its colour setter and its base class's click to
 * RunPlayedClick, which colours, runs the click and colours again. When no macro is playing, only
 * the base click remains.
 */
#include "framework/grid/KvxDBButtons.h"

#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxTitleForm.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ClassRegistry.h"

#include <QPointer>
#include <functional>
#include <mutex>

namespace {

using KvxDBButtons::ColorStepPanel;
using KvxDBButtons::FocusNextStep;
using KvxDBButtons::PlayingForm;

// How a data-aware button's click shows during macro playback.
struct TPlayedClick
{
    std::function<void(TColor)> SetButtonColor;
    // Has to call the base class's Click by its qualified name; the button's own Click would come
    // back to RunPlayedClick without end.
    std::function<void()> InheritedClick;
    // The nice, touch and glass buttons take the done colour and move the panel's focus on.
    bool FinishOnButton = true;
};

void RunPlayedClick(TControl *button, const TPlayedClick &click)
{
    if (TKvxDBEditForm *form = PlayingForm(button)) {
        ColorStepPanel(form, KvxDBButtons::PlayStepColor);
        click.SetButtonColor(KvxDBButtons::PlayStepColor);
    }
    // The click may destroy the button or end the playback, so finish checks both anew. The colour
    // setter captures the button, and calling it after the button is gone would use a dead object.
    const QPointer<TControl> guard(button);
    const auto finish = [&] {
        TKvxDBEditForm *form = guard ? PlayingForm(button) : nullptr;
        if (!form)
            return;
        ColorStepPanel(form, KvxDBButtons::PlayDoneColor);
        // The plain button stops here: the panel takes the done colour, while the button keeps the
        // step colour and the focus is not moved.
        if (!click.FinishOnButton)
            return;
        click.SetButtonColor(KvxDBButtons::PlayDoneColor);
        FocusNextStep(form);
    };
    try {
        click.InheritedClick();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TKvxDBButtonState::TKvxDBButtonState(TControl *button)
    : FButton(button)
    , FDataLink(button)
{}

void TKvxDBButtonState::SetDataSource(TDataSource *value)
{
    FDataLink.SetDataSource(value);
    // The link hears of no activation when the new source has no dataset at all.
    if (value && !value->DataSet())
        FButton->SetEnabled(false);
}

void TKvxDBButtonState::SetInvertDSState(bool value)
{
    // Setting the same value again leaves the enabled state alone, even if other code has changed
    // it meanwhile.
    const bool changed = value != FInvertDSState;
    FInvertDSState = value;
    FDataLink.SetInverted(value);
    // Set after the data source, the switch would otherwise wait for the next state change.
    if (changed && FDataLink.Active()) {
        const TDataSetState state = FDataLink.DataSource()->State();
        // In dsEdit with value true this gives true != true, so the button is disabled; in a
        // browsing dataset it gives false != true, so it is enabled. Set-key state does not count
        // as editing here.
        FButton->SetEnabled((state == dsEdit || state == dsInsert) != value);
    }
}

// ---------------------------------------------------------------------------------------------

TKvxDBNiceButton::TKvxDBNiceButton(TComponent *owner)
    : TKvxNiceButton(owner)
    , TKvxDBButtonState(this)
{}

TKvxDBNiceButton::~TKvxDBNiceButton() = default;

void TKvxDBNiceButton::Click()
{
    RunPlayedClick(
        this, {[this](TColor color) { SetColor(color); }, [this] { TKvxNiceButton::Click(); }});
}

TKvxDBTouchButton::TKvxDBTouchButton(TComponent *owner)
    : TKvxTouchButton(owner, TSkipTouchDefaults{})
    , TKvxDBButtonState(this)
{
    Prefix = QStringLiteral("KXQ_DBButt");
    IsColorButton = true;
}

TKvxDBTouchButton::~TKvxDBTouchButton() = default;

void TKvxDBTouchButton::Click()
{
    RunPlayedClick(
        this, {[this](TColor color) { SetColor(color); }, [this] { TKvxTouchButton::Click(); }});
}

TKvxDBGlassButton::TKvxDBGlassButton(TComponent *owner)
    : TKvxGlassButton(owner, TSkipTouchDefaults{})
    , TKvxDBButtonState(this)
{
    IsColorButton = true;
}

TKvxDBGlassButton::~TKvxDBGlassButton() = default;

void TKvxDBGlassButton::Click()
{
    RunPlayedClick(
        this, {[this](TColor color) { SetColor(color); }, [this] { TKvxGlassButton::Click(); }});
}

TKvxDBButton::TKvxDBButton(TComponent *owner)
    : TKvxButton(owner)
    , TKvxDBButtonState(this)
{}

TKvxDBButton::~TKvxDBButton() = default;

void TKvxDBButton::Click()
{
    RunPlayedClick(
        this, {[this](TColor color) { SetColor(color); }, [this] { TKvxButton::Click(); }, false});
}

TKvxDBEditForm *KvxDBButtons::PlayingForm(const TControl *control)
{
    // The owner decides, not the parent: a button placed on the form but owned by another
    // component does not take part in playback.
    auto *form = control ? qobject_cast<TKvxDBEditForm *>(control->Owner()) : nullptr;
    return form && form->KX_PlayMODE && form->IsAccelPanel() ? form : nullptr;
}

void KvxDBButtons::ColorStepPanel(TKvxDBEditForm *form, TColor color)
{
    TKvxTitleForm *panel = form->AccelPanel();
    // A missing panel, or one without a control of this name, is passed over silently, so the
    // click itself still runs.
    if (auto *data = panel ? qobject_cast<TControl *>(panel->FindComponent(QStringLiteral("PData")))
                           : nullptr)
        data->SetColor(color);
}

void KvxDBButtons::FocusNextStep(TKvxDBEditForm *form)
{
    TKvxTitleForm *panel = form->AccelPanel();
    auto *next = panel ? qobject_cast<TWinControl *>(panel->FindComponent(QStringLiteral("BNext")))
                       : nullptr;
    // The lookup goes by ownership, so the button found need not sit on the panel; it becomes the
    // active control only if it does.
    if (next && panel->ContainsControl(next))
        panel->SetActiveControl(next);
}

void KvxDBButtons::RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass<TKvxDBNiceButton>();
        RegisterClass<TKvxDBTouchButton>();
        RegisterClass<TKvxDBGlassButton>();
        RegisterClass<TKvxDBButton>();
    });
}
