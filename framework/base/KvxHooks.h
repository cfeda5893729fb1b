#pragma once
// Entries into parts of the framework that come later or that a program may be built without:
// the procedure timing, the transparent panel, the button toolbars, the modal browser, the
// screen colour picker, the tree views' find dialog, the SQL tools and the version form. Each
// hook answers neutrally until its part installs it: nothing timed, no panel, no browser, find
// or tool; the version form's stand-in is a message box.

#include "platform/toolkit/Graphics.h"

#include <QString>
#include <functional>

class TComponent;
class TControl;
class TDataSet;
class TForm;
class TKvxButtonList;
class TTreeView;
class TWinControl;

// Times a named procedure in the framework's timing holder; nothing without one.
inline std::function<void(const QString &name)> BeginProcTimingHook;
inline void BeginProcTiming(const QString &name)
{
    if (BeginProcTimingHook)
        BeginProcTimingHook(name);
}
inline std::function<void(const QString &name)> EndProcTimingHook;
inline void EndProcTiming(const QString &name)
{
    if (EndProcTimingHook)
        EndProcTimingHook(name);
}

namespace KvxHooks {

// Makes the translucent cover panel of a form (owned by the form), or nullptr.
inline TWinControl *NoTransparentPanel(TWinControl *)
{
    return nullptr;
}
inline std::function<TWinControl *(TWinControl *form)> CreateTransparentPanel = NoTransparentPanel;
// A button toolbar hands its buttons to a form's button list.
inline std::function<void(TControl *toolbar, TKvxButtonList &list)> ExportToolbarButtons =
    [](TControl *, TKvxButtonList &) {};
// Opens an address in the shell's modal browser window under caption; nothing until the shell
// installs it.
inline void NoModalBrowser(const QString &, const QString &) {}
inline std::function<void(const QString &caption, const QString &url)> ShowModalBrowser =
    NoModalBrowser;
// Opens the shell's screen colour picker over a capture of the desktop; nothing until the shell
// installs it.
inline void NoScreenColorPicker() {}
inline std::function<void()> PickScreenColor = NoScreenColorPicker;
// A tree view's F4 (next false: the grid's find dialog over the tree's node texts) and F5 (the
// next match of the last search); nothing until the find dialog installs it.
inline void NoTreeFind(TComponent *, TTreeView *, bool) {}
inline std::function<void(TComponent *parentForm, TTreeView *tree, bool next)> FindInTree =
    NoTreeFind;
// The SQL tools: the rows of a form action over a table's current document, and the designer
// of a view's columns, which answers its modal result (0 without the tools: nothing written).
inline void NoSQLOnGrid(TDataSet *, int) {}
inline std::function<void(TDataSet *masterTable, int actionId)> ShowSQLOnGrid = NoSQLOnGrid;
inline int NoViewColumnsDesigner(TForm *, const QString &, bool,
                                 std::function<QString(const QString &)>)
{
    return 0;
}
inline std::function<int(TForm *owner, const QString &viewName, bool isCustomForm,
                         std::function<QString(const QString &)> testDesign)>
    ShowViewColumnsDesigner = NoViewColumnsDesigner;

// --- What the controls and forms open above them -----------------------------------------------
// Installed by the forms and the grid at start and put back by their shut-down; until then a
// control (or a form) opens nothing and chooses nothing.
// A right press in translation mode opens the translation editor of the object's texts (the
// grid's TranslateObject, installed by KvxTradEditorsInit); nothing without it.
inline void NoTranslationEditor(TComponent *) {}
inline std::function<void(TComponent *object)> OpenTranslationEditor = NoTranslationEditor;
// The colour picker of a drawn control's click (the grid's ChooseColorGuarded, installed by
// SelColorInit): the colour chosen, or `color` itself (nothing chosen) without the picker.
inline TColor NoColorChosen(TColor color)
{
    return color;
}
inline std::function<TColor(TColor color)> ChooseColorGuarded = NoColorChosen;
// The colour picker itself, for the forms' own colour choices (a message box's or a title bar's
// colours), which show it whatever the right-click switch says (the grid's ChooseColor,
// installed by SelColorInit): the colour chosen, or `color` itself without the picker.
inline std::function<TColor(TColor color)> ChooseColor = NoColorChosen;
// The on-screen pad over a control while the touch mode is on (the grid's
// TFrmAlphaKeys::Execute, installed by KvxAlphaKeys::Initialize): the control's text is edited
// in `text` (numeric: on the number pad; password: hidden) and the pad's modal result answers,
// 0 (nothing typed) without the pads.
inline int NoTouchPad(TWinControl *, bool, bool, QString &)
{
    return 0;
}
inline std::function<int(TWinControl *control, bool password, bool numeric, QString &text)>
    OpenTouchPad = NoTouchPad;

} // namespace KvxHooks
