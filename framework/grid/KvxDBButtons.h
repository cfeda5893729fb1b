#pragma once
// Buttons that follow a dataset's state: the framework's nice, touch, glass and plain buttons,
// each enabled only while the dataset of its DataSource edits or inserts (only while it does
// not with InvertDSState). A data source without a dataset disables the button; without a data
// source, or while the dataset is closed, the button keeps the state it was given.
//
// While the edit form that owns the button plays a macro with its step panel showing, a click
// marks the button and the panel's data panel in the step colour, and in the done colour once
// the click has run (also when it raised); the nice, touch and glass buttons then hand the
// panel's focus to its next-step button.
//
// The touch and glass variants are set up as nice buttons: none of the touch button's own
// construction defaults apply to them.

#include "framework/controls/KvxButtons.h"
#include "framework/controls/KvxPlainButton.h"
#include "framework/grid/KvxDBDataLink.h"

#include <memory>

class TDataSource;
class TKvxDBEditForm;

// The state link and the invert switch every data-aware button carries, with the accessors
// of its DataSource and InvertDSState properties.
class TKvxDBButtonState
{
public:
    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *value);
    bool InvertDSState() const { return FInvertDSState; }
    void SetInvertDSState(bool value);

protected:
    explicit TKvxDBButtonState(TControl *button);
    ~TKvxDBButtonState() = default;
    TKvxDBButtonState(const TKvxDBButtonState &) = delete;
    TKvxDBButtonState &operator=(const TKvxDBButtonState &) = delete;

private:
    TControl *FButton;
    TKvxDBButtonStateDataLink FDataLink;
    bool FInvertDSState = false;
};

class TKvxDBNiceButton : public TKvxNiceButton, public TKvxDBButtonState
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool InvertDSState READ InvertDSState WRITE SetInvertDSState)
public:
    explicit TKvxDBNiceButton(TComponent *owner);
    ~TKvxDBNiceButton() override;

    void Click() override;
};

class TKvxDBTouchButton : public TKvxTouchButton, public TKvxDBButtonState
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool InvertDSState READ InvertDSState WRITE SetInvertDSState)
public:
    explicit TKvxDBTouchButton(TComponent *owner);
    ~TKvxDBTouchButton() override;

    void Click() override;
};

class TKvxDBGlassButton : public TKvxGlassButton, public TKvxDBButtonState
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool InvertDSState READ InvertDSState WRITE SetInvertDSState)
    // The form action a designed button runs (Design_GlassButtonClick); 0: none.
    Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
public:
    explicit TKvxDBGlassButton(TComponent *owner);
    ~TKvxDBGlassButton() override;

    void Click() override;

    int ImageIndex = 0;
};

class TKvxDBButton : public TKvxButton, public TKvxDBButtonState
{
    Q_OBJECT
    Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool InvertDSState READ InvertDSState WRITE SetInvertDSState)
public:
    explicit TKvxDBButton(TComponent *owner);
    ~TKvxDBButton() override;

    void Click() override;
};

namespace KvxDBButtons {

// The step colour and the done colour of a click during macro playback.
constexpr TColor PlayStepColor = 0xC9DFE4;
constexpr TColor PlayDoneColor = 0x80C27C;

// The edit form that owns control while it plays a macro with its step panel showing; nullptr
// otherwise.
TKvxDBEditForm *PlayingForm(const TControl *control);
// Colours the step panel's data area ("PData").
void ColorStepPanel(TKvxDBEditForm *form, TColor color);
// Hands the step panel's focus to its next-step button ("BNext").
void FocusNextStep(TKvxDBEditForm *form);

// Registers the four buttons for making by class name; runs once (the start-up list's
// KvxDBButtons module).
void RegisterClasses();

} // namespace KvxDBButtons
