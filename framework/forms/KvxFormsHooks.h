#pragma once
// The registry of the seams the forms folder declares (platform/rtl/Seams.h says the rule): what
// the edit form makes or opens in the grid and the designer above it. Each answers neutrally
// until the start-up entry named for it installs it; its shut-down puts the neutral answer back.

#include "framework/forms/KvxDesignerFace.h"
#include "platform/rtl/Seams.h"

#include <QString>
#include <memory>
#include <span>

class TField;
class TKvxDBEditForm;
class TKvxTitleForm;

namespace KvxFormsHooks {

// The control factory of a replay of form's design (the designer's TDesignTool over form's
// control list, design table and table of earlier values). Without it nothing is made: a form
// shows its controls as built, with no design row applied.
inline std::unique_ptr<IKvxDesignReplayTool> NoDesignReplayTool(TKvxDBEditForm &)
{
    return nullptr;
}
inline THook<std::unique_ptr<IKvxDesignReplayTool>(TKvxDBEditForm &form)> NewDesignReplayTool{
    "KvxFormsHooks::NewDesignReplayTool", NoDesignReplayTool};

// The form's macro recorder and player (the designer's TAccellObj); without it F7 and F8 do
// nothing.
inline std::unique_ptr<IKvxMacroRecorder> NoMacroRecorder(TKvxDBEditForm &)
{
    return nullptr;
}
inline THook<std::unique_ptr<IKvxMacroRecorder>(TKvxDBEditForm &form)> NewMacroRecorder{
    "KvxFormsHooks::NewMacroRecorder", NoMacroRecorder};

// The step panel a macro plays through, owned by the form (and an IKvxMacroStepPanel); nullptr
// without the designer.
inline TKvxTitleForm *NoMacroStepPanel(TKvxDBEditForm &)
{
    return nullptr;
}
inline THook<TKvxTitleForm *(TKvxDBEditForm &form)> NewMacroStepPanel{
    "KvxFormsHooks::NewMacroStepPanel", NoMacroStepPanel};

// The line import writes a header field through the form's lookup bound to its main data source
// and to that field (fieldName upper-cased; the grid's KvxDBLookup::ImportThroughLookup): the
// lookup's click handler runs first, then a lookup with a lookup source writes value's code
// through its own search. True when a lookup wrote the field; false (the import writes value
// itself) without such a lookup, and without the grid.
inline bool NoLookupImport(TKvxDBEditForm &, const QString &, TField &)
{
    return false;
}
inline THook<bool(TKvxDBEditForm &form, const QString &fieldName, TField &value)>
    ImportThroughLookup{"KvxFormsHooks::ImportThroughLookup", NoLookupImport};

std::span<TSeam *const> Seams();

} // namespace KvxFormsHooks
