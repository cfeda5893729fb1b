#pragma once
// The registry of the seams base declares (platform/rtl/Seams.h says the rule): the routines
// the folders above base open in a part higher than themselves, and the user talk's slot
// (KvxUserTalk.h). Each answers neutrally until the start-up entry named for it installs it;
// its shut-down puts the neutral answer back.

#include "platform/rtl/Seams.h"
#include "platform/toolkit/Graphics.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class TButton;
class TCompletionProposal;
class TComponent;
class TControl;
class TDataSet;
class TDBCodeEditor;
class TForm;
class TTreeView;
class TWinControl;

namespace KvxHooks {

// --- What the controls open above them ---------------------------------------------------------

// Times a named procedure on the data layer's timing holder (KvxDBRoutines::StartProcTiming and
// StopProcTiming); the holder exists only when an application makes one.
inline void NoProcTiming(const QString &) {}
inline THook<void(const QString &name)> BeginProcTiming{"KvxHooks::BeginProcTiming", NoProcTiming};
inline THook<void(const QString &name)> EndProcTiming{"KvxHooks::EndProcTiming", NoProcTiming};

// Makes the translucent cover panel of a form (owned by the form) (controls, KvxPanels), or
// nullptr.
inline TWinControl *NoTransparentPanel(TWinControl *)
{
    return nullptr;
}
inline THook<TWinControl *(TWinControl *form)> CreateTransparentPanel{
    "KvxHooks::CreateTransparentPanel", NoTransparentPanel};

// The area in which a main window (shell) places its child forms, asked of a form's Owner;
// nothing when the Owner is not a main window, and then a move panel never snaps.
inline std::optional<QRect> NoTreeMenuRect(TComponent *)
{
    return std::nullopt;
}
inline THook<std::optional<QRect>(TComponent *owner)> TreeMenuRect{"KvxHooks::TreeMenuRect",
                                                                   NoTreeMenuRect};

// A tree view's F4 (next false: the grid's find dialog over the tree's node texts) and F5 (the
// next match of the last search).
inline void NoTreeFind(TComponent *, TTreeView *, bool) {}
inline THook<void(TComponent *parentForm, TTreeView *tree, bool next)> FindInTree{
    "KvxHooks::FindInTree", NoTreeFind};

// A right press in translation mode opens the translation editor of the object's texts (the
// grid's TranslateObject); the forms' form chain, title bar and macro keys open it too.
inline void NoTranslationEditor(TComponent *) {}
inline THook<void(TComponent *object)> OpenTranslationEditor{"KvxHooks::OpenTranslationEditor",
                                                             NoTranslationEditor};

// The colour picker of a drawn control's right click (the grid's ChooseColorGuarded): the
// colour chosen, or `color` itself when nothing was chosen. It stays shut while the right-click
// answering switch (RightClickAnswers) is on, as it is for the whole run of these programs: an
// application that switches it off gets the picker on its colour buttons.
inline TColor NoColorChosen(TColor color)
{
    return color;
}
inline THook<TColor(TColor color)> ChooseControlColor{"KvxHooks::ChooseControlColor",
                                                      NoColorChosen};
// The colour picker itself (the grid's ChooseColor), for the forms' own colour choices (a
// message box's or a title bar's colours), which show it whatever the right-click switch says.
inline THook<TColor(TColor color)> ChooseColor{"KvxHooks::ChooseColor", NoColorChosen};

// The on-screen pad over a control while the touch mode is on (the grid's
// TFrmAlphaKeys::Execute): the control's text is edited in `text` (numeric: on the number pad;
// password: hidden) and the pad's modal result answers, 0 (nothing typed) without the pads.
inline int NoTouchPad(TWinControl *, bool, bool, QString &)
{
    return 0;
}
inline THook<int(TWinControl *control, bool password, bool numeric, QString &text)> OpenTouchPad{
    "KvxHooks::OpenTouchPad", NoTouchPad};

// --- What the data layer's save path opens --------------------------------------------------

// Shows for a moment, over control, that its field cannot be changed now, pointing at the form's
// edit button (nullptr when it has none): the message box's timed notice.
inline void NoNotEditableNotice(TButton *, TControl *) {}
inline THook<void(TButton *editBtn, TControl *control)> ShowNotEditable{"KvxHooks::ShowNotEditable",
                                                                        NoNotEditableNotice};

// Shows the rules' report of a save (kind 0 an error, 2 a warning) in the shell's version form
// and answers its modal result, 1 when the user ignores a warning; without the form the report
// goes to the user talk and no warning is ignored.
int RulesReportToTalk(const QString &text, const QString &caption, int kind);
inline THook<int(const QString &text, const QString &caption, int kind)> ShowRulesReport{
    "KvxHooks::ShowRulesReport", RulesReportToTalk};

// --- What the forms and the grid open in the shell, the designer and the SQL tools ----------

// Opens an address in the shell's modal browser window under caption.
inline void NoModalBrowser(const QString &, const QString &) {}
inline THook<void(const QString &caption, const QString &url)> ShowModalBrowser{
    "KvxHooks::ShowModalBrowser", NoModalBrowser};

// Opens the shell's screen colour picker over a capture of the desktop.
inline void NoScreenColorPicker() {}
inline THook<void()> PickScreenColor{"KvxHooks::PickScreenColor", NoScreenColorPicker};

// The SQL tools: the rows of a form action over a table's current document, and the designer
// of a view's columns, which answers its modal result (0 without the tools: nothing written).
inline void NoSQLOnGrid(TDataSet *, int) {}
inline THook<void(TDataSet *masterTable, int actionId)> ShowSQLOnGrid{"KvxHooks::ShowSQLOnGrid",
                                                                      NoSQLOnGrid};
inline int NoViewColumnsDesigner(TForm *, const QString &, bool,
                                 std::function<QString(const QString &)>)
{
    return 0;
}
inline THook<int(TForm *owner, const QString &viewName, bool isCustomForm,
                 std::function<QString(const QString &)> testDesign)>
    ShowViewColumnsDesigner{"KvxHooks::ShowViewColumnsDesigner", NoViewColumnsDesigner};
// The SQL editor's completion over a code editor and its completion list: the schema's tables
// after FROM or a join, a table's or an alias's columns after its ".", the list's own words
// elsewhere. The caller owns the binding, which gives the events back when it goes; without one
// (no SQL tools, no table list) the list keeps its own words.
inline std::shared_ptr<void> NoSQLCompletion(TDBCodeEditor *, TCompletionProposal *)
{
    return nullptr;
}
inline THook<std::shared_ptr<void>(TDBCodeEditor *memo, TCompletionProposal *completion)>
    BindSQLCompletion{"KvxHooks::BindSQLCompletion", NoSQLCompletion};

// The run-time designer: opens the designer over a data-bound edit form and returns when it
// closed.
inline void NoDesigner(TForm *) {}
inline THook<void(TForm *form)> LaunchDesigner{"KvxHooks::LaunchDesigner", NoDesigner};
// Creates a control of the pending DesignDropKind on parinte at (x, y) of the open surface;
// false without one. The drop is disarmed in every case a surface is open.
inline bool NoDrop(TForm *, TWinControl *, int, int)
{
    return false;
}
inline THook<bool(TForm *frm, TWinControl *parinte, int x, int y)> DropNewObject{
    "KvxHooks::DropNewObject", NoDrop};
// Selects the children of parinte that meet a container's rubber band; nothing without an open
// surface.
inline void NoRubberBandSelection(TWinControl *, int, int, int, int, bool) {}
inline THook<void(TWinControl *parinte, int aL, int aT, int aW, int aH, bool mess)>
    SelectInRubberBand{"KvxHooks::SelectInRubberBand", NoRubberBandSelection};

// The designer's multi-choice list: shows lines (each with whether it starts ticked) under
// caption, placed under button (centred without one), "Toate" ticked unless noneTicked, and
// answers the ticked lines' texts in the list's order after an OK; nothing (an empty list)
// after a cancel and without the chooser. The list is closed in every case.
struct TChoiceLine
{
    QString Text;
    bool Ticked = false;
};
inline QStringList NoChoice(const QString &, const QList<TChoiceLine> &, TButton *, bool)
{
    return {};
}
inline THook<QStringList(const QString &caption, const QList<TChoiceLine> &lines, TButton *button,
                         bool noneTicked)>
    ChooseLines{"KvxHooks::ChooseLines", NoChoice};

// Every seam this registry holds, the user talk's slot among them.
std::span<TSeam *const> Seams();

} // namespace KvxHooks
