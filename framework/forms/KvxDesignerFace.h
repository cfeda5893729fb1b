#pragma once
// What the edit form (KvxDBEditForm.h) uses of the designer above it: the control factory that
// replays a stored design onto the form's controls, the macro recorder and player, and the step
// panel through which a macro plays. The designer implements them (TDesignTool, TAccellObj,
// TKvxAccelPanelFrm); the forms' hooks (KvxFormsHooks.h) make them.

#include <QString>

#include <functional>
#include <memory>

class TAccellObj;
class TComponent;
class TControl;
class TKvxDBEditForm;
class TKvxTitleForm;

// The control factory of one replay of a form's design; it reads the design table's current
// row.
class IKvxDesignReplayTool
{
public:
    virtual ~IKvxDesignReplayTool() = default;
    // The added control of a kind under parent, named name; nullptr (reported to the user) when
    // it cannot be made.
    virtual TControl *NewNamedControl(int kind, TControl *parent, const QString &name) = 0;
    // Applies the current row to a control of that kind; false for a kind that applies nothing.
    // A setter that fails raises.
    virtual bool InitKind(TControl *control, int kind) = 0;
    // An added grid gets the columns its row names.
    virtual void CreateGridColums(TControl *grid) = 0;
};

// The macro recorder and player of one edit form (its owner).
class IKvxMacroRecorder
{
public:
    virtual ~IKvxMacroRecorder() = default;
    // The recorder itself, for the designer's own callers and the tests.
    virtual TAccellObj *AsAccellObj() = 0;
    // The message box's user name for as long as a recording or play lasts.
    virtual void BeginUserName() = 0;
    virtual void EndUserName() = 0;
    // Opens the macro window in its start mode; false when no recording started.
    virtual bool MakeStruct() = 0;
    // Hands the recording to the macro window's save mode; its modal result.
    virtual int Save() = 0;
    // Records one step for a control.
    virtual void DoRec(TComponent *control) = 0;
    // Loads the current macro; false when there is none to play.
    virtual bool Load() = 0;
    // Plays the steps while playMode stays set.
    virtual void Execute(bool &playMode) = 0;
    // The recorder's part of its form's release; false while a play still runs below.
    virtual bool EndForRelease() = 0;
    // The current macro's name.
    virtual QString MacroName() const = 0;
    // A release came during the play that just ended: answered once, then cleared.
    virtual bool TakeReleaseAfterPlay() = 0;
};

// The step panel a macro plays through (a titled form owned by the edit form).
class IKvxMacroStepPanel
{
public:
    virtual ~IKvxMacroStepPanel() = default;
    // Returns a control the step borrowed to its place; nothing when none is borrowed.
    virtual void GiveBack() = 0;
};
