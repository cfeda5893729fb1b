/*
 * Supplies the neutral rules report and one list of the hook objects, through which code can treat
 * hooks of different signatures alike as TSeam.
 */
#include "framework/base/KvxHooks.h"

#include "framework/base/KvxUserTalk.h"

#include <array>

// Answers 0 because 1 would mean that the user ignored the warning.
int KvxHooks::RulesReportToTalk(const QString &text, const QString &caption, int kind)
{
    KvxUserTalk::Show(text, caption, kind == 2 ? mtWarning : mtError);
    return 0;
}

std::span<TSeam *const> KvxHooks::Seams()
{
    // Static, so the returned span stays valid after the call.
    static const auto seams = std::to_array<TSeam *>({
        &BeginProcTiming,   &EndProcTiming,         &CreateTransparentPanel,  &TreeMenuRect,
        &FindInTree,        &OpenTranslationEditor, &ChooseControlColor,      &ChooseColor,
        &OpenTouchPad,      &ShowNotEditable,       &ShowRulesReport,         &ShowModalBrowser,
        &PickScreenColor,   &ShowSQLOnGrid,         &ShowViewColumnsDesigner, &BindSQLCompletion,
        &LaunchDesigner,    &DropNewObject,         &SelectInRubberBand,      &ChooseLines,
        &KvxUserTalk::Talk,
    });
    return seams;
}
