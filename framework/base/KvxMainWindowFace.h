#pragma once
// What the folders below the shell ask of the application's main window: its module kind, the
// rectangle and list of its child forms, the actions it owns, and its part in translation (the
// translation editors of the forms edit its texts). The shell's main window
// implements it; code below the shell finds it with KvxMainWindowOf and never includes the main
// window's header.

#include "framework/base/KvxCtrl32Global.h"

#include <QRect>
#include <QString>

class QObject;
class TAction;
class TForm;

class IKvxMainWindow
{
public:
    // Which module the main window serves; it picks the theme.
    virtual TKvxModuleKind Kind() const = 0;
    // Registered child forms; -1 without a child list.
    virtual int ChildCount() const = 0;
    // The area the child forms cascade in, in the main window's client coordinates.
    virtual QRect ChildrenRect() = 0;
    // Registers a child form and places it; unregisters it.
    virtual void AddChild(TForm *aForm) = 0;
    virtual void RemoveChild(TForm *aForm) = 0;
    // The action with this tag or name, or nullptr.
    virtual TAction *GetActionByTag(int tag) = 0;
    virtual TAction *GetActionByName(const QString &name) = 0;
    // Marks the actions already tested on PostgreSQL after their list changed.
    virtual void RezolvaActiuniPG() = 0;
    // A request by number that the application's own main window answers (1: the views' test).
    virtual void DoSomething(int what) = 0;
    // Its texts were edited: its actions and components take their translations again and it
    // repaints.
    virtual void ApplyTranslations() = 0;
    // When object is its themed menu bar: makes the menu tree again from the bars and shows it
    // for translation, answering true; false for any other object.
    virtual bool TranslateMenuBar(QObject *object) = 0;
    // Writes its company and month header into the trace console.
    virtual void TraceFirmaLuna() = 0;

protected:
    ~IKvxMainWindow() = default;
};

// The main window that object is, or nullptr for any other object (and for nullptr).
inline IKvxMainWindow *KvxMainWindowOf(QObject *object)
{
    return dynamic_cast<IKvxMainWindow *>(object);
}
