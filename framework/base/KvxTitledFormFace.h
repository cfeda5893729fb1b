#pragma once
// What the controls ask of the titled form that owns them: whether it shows and the user has
// activated it. Until then a control's changes are the program's (the form filling itself in),
// not the user's, and the automation recorder writes no line for them. The forms' titled form
// implements it; the controls find it with KvxTitledFormOf and never include a form's header.

#include <QObject>

class IKvxTitledForm
{
public:
    // The form shows and has been activated since.
    virtual bool ShownAndActivated() const = 0;

protected:
    ~IKvxTitledForm() = default;
};

// The titled form that object is, or nullptr for any other object (and for nullptr).
inline IKvxTitledForm *KvxTitledFormOf(QObject *object)
{
    return dynamic_cast<IKvxTitledForm *>(object);
}

// True when object is a titled form that does not show or was not activated yet: what its
// controls do is not recorded.
inline bool KvxTitledFormWaiting(QObject *object)
{
    const IKvxTitledForm *form = KvxTitledFormOf(object);
    return form && !form->ShownAndActivated();
}
