// The automation-script recorder's lines: the paths by which a script names forms and
// controls, the openings of control lines, declaration lines and the texts of keys.
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxRecordedFormFace.h"
#include "framework/controls/KvxActiveInputs.h"

#include "platform/rtl/Strings.h"
#include "platform/toolkit/Forms.h"

namespace {

// A null control is not a form, so loops over parents may pass their end value here.
bool IsForm(const TControl *control)
{
    return qobject_cast<const TForm *>(control) != nullptr;
}

// The script's text of a virtual key; empty for keys the recorder does not name.
QString KeyText(WORD key)
{
    // Keys are compared by virtual-key number. An unnamed key gives an empty text, which adds
    // nothing by itself.
    switch (key) {
    case 8:
        return QStringLiteral("[BS]");
    case 9:
        return QStringLiteral("[Tab]");
    case 13:
        return QStringLiteral("[Enter]");
    case 20:
        return QStringLiteral("[Caps]");
    case 27:
        return QStringLiteral("[Esc]");
    case 33:
        return QStringLiteral("[PageUp]");
    case 34:
        return QStringLiteral("[PageDown]");
    case 35:
        return QStringLiteral("[End]");
    case 36:
        return QStringLiteral("[Home]");
    case 37:
        return QStringLiteral("[Left]");
    case 38:
        return QStringLiteral("[Up]");
    case 39:
        return QStringLiteral("[Right]");
    case 40:
        return QStringLiteral("[Down]");
    case 45:
        return QStringLiteral("[Ins]");
    case 46:
        return QStringLiteral("[Del]");
    default:
        break;
    }
    // F1 to F10 are 112 to 121, so 112 gives "[F1]" and 121 gives "[F10]". F11 and above are not
    // named.
    if (key >= 112 && key <= 121)
        return QStringLiteral("[F%1]").arg(key - 111);
    return {};
}

void AppendRecorderText(QString keyText, TShiftState shift, QString &text)
{
    if (!ScriptRecorderOn)
        return;
    // Each mark is put in front of the ones before it, so the order is fixed whatever was pressed
    // first: Ctrl, Shift and Alt with Enter give "~!^[Enter]".
    if (shift & ssCtrl)
        keyText.prepend(QLatin1Char('^'));
    if (shift & ssShift)
        keyText.prepend(QLatin1Char('!'));
    if (shift & ssAlt)
        keyText.prepend(QLatin1Char('~'));
    text += keyText;
}

} // namespace

TForm *FormOfControl(TControl *control)
{
    if (!control)
        return nullptr;
    // The owner is asked first. Only when it is not a form does the search climb the parents, and
    // then to the topmost one, not the nearest form; the result is null when that is no form.
    if (auto *owner = qobject_cast<TForm *>(control->Owner()))
        return owner;
    TControl *top = control;
    while (top->Parent())
        top = top->Parent();
    return qobject_cast<TForm *>(top);
}

QString RecorderFormName(TControl *control)
{
    if (!RecorderMemo)
        return {};
    const TForm *form = FormOfControl(control);
    return form ? form->Name() : QString();
}

QString RecorderAliasPath(TControl *control)
{
    // Only an unbroken chain of forms directly around the control counts, and the control itself
    // is left out. Form C in form B in form A gives "Aliases.KXQ.A.B"; a control whose parent is a
    // panel gives just "Aliases.KXQ".
    QString path;
    for (TControl *parent = control ? control->Parent() : nullptr; parent && IsForm(parent);
         parent = parent->Parent())
        path.prepend(QLatin1Char('.') + parent->Name());
    // The other root is used only when that one form makes up the entire path; nested deeper, it
    // stays under the usual root.
    if (path.toUpper() == QLatin1String(".SERVICEMAINFORM"))
        return QStringLiteral("Aliases.KvxService") + path;
    return QStringLiteral("Aliases.KXQ") + path;
}

QString RecorderObjectPath(TControl *control)
{
    // Needs a control that is not null. The parents below the form are put in front of the name,
    // then the owner's name and its alias path: button Ok on panel P1, owned by a top-level form
    // F, gives "Aliases.KXQ.F.P1.Ok".
    QString tail = QLatin1Char('.') + control->Name();
    for (TControl *parent = control->Parent(); parent && !IsForm(parent); parent = parent->Parent())
        tail.prepend(QLatin1Char('.') + parent->Name());
    auto *owner = qobject_cast<TControl *>(control->Owner());
    const QString ownerName = control->Owner() ? control->Owner()->Name() : QString();
    return RecorderAliasPath(owner) + QLatin1Char('.') + ownerName + tail;
}

QString RecorderExecuteFormLine(TControl *control)
{
    const QString opening = QStringLiteral("  ExecuteForm(");
    // A control that stands for a recorded form names that form; if it has none at the moment, the
    // position of the control decides below.
    if (const auto *recorded = dynamic_cast<const IKvxRecordedForm *>(control)) {
        if (TComponent *form = recorded->RecordedForm())
            return opening + RecorderAliasPath(qobject_cast<TControl *>(form)) + QLatin1Char('.') +
                   form->Name() + QStringLiteral(",'");
    }
    // Climbs to the outermost control still inside the nearest form, because RecorderAliasPath
    // yields form names only when the direct parent is a form. The line ends in an open quote for
    // the caller to complete.
    TControl *top = control;
    while (top->Parent() && !IsForm(top->Parent()))
        top = top->Parent();
    return opening + RecorderAliasPath(top) + QStringLiteral(",'");
}

void RecorderObjectLine(TComponent *component, TStringList *list, bool logForm)
{
    // Components without a name are skipped, since a script could not address them.
    if (!RecorderMemo || !component || component->Name().isEmpty())
        return;
    const QString name = component->Name();
    // The tail is built from the back: the name and the class comment first, then each parent in
    // front of it.
    QString tail = QLatin1Char('.') + name + QStringLiteral(";   // ") +
                   QString::fromLatin1(component->metaObject()->className());
    // The parents up to the control's form, which is named too; the forms around that form
    // are already in the owner's path.
    if (auto *control = qobject_cast<TControl *>(component))
        for (TControl *parent = control->Parent(); parent; parent = parent->Parent()) {
            tail.prepend(QLatin1Char('.') + parent->Name());
            if (IsForm(parent))
                break;
        }
    const QString path = RecorderAliasPath(qobject_cast<TControl *>(component->Owner())) + tail;
    // The usual form is a case label with the name in capitals, followed by the assignment of the
    // path; logForm wraps the same path in a log message instead.
    const QString line =
        logForm
            ? QStringLiteral("Log.Message('***  ") + name + QStringLiteral(" Obj := ") + path +
                  QStringLiteral("***  ');")
            : QStringLiteral("      '") + name.toUpper() + QStringLiteral("' :\t Obj := ") + path;
    // A given list collects the line, otherwise it goes to the recorder's memo. The memo must
    // exist in both cases, as checked at the top.
    if (list)
        list->Add(line);
    else
        RecorderAddLine(line);
}

void RecorderAddLine(const QString &line)
{
    if (RecorderMemo)
        RecorderMemo->Lines()->Add(line);
}

QString RecorderQuoted(QString text)
{
    // Doubling keeps an apostrophe from ending the script's string: It's becomes It''s.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return text;
}

QString RecorderCaption(QString text)
{
    // Accelerator marks go, so "&Save" is recorded as "Save".
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('#'));
    return text;
}

void KeyToRecorderText(WORD key, TShiftState shift, QString &text)
{
    // Appends to text, so a caller can collect several keys in one string; nothing is added while
    // the recorder is off.
    AppendRecorderText(KeyText(key), shift, text);
}

void CharToRecorderText(QChar ch, TShiftState shift, QString &text)
{
    // The character is taken as typed and gets the same modifier marks as a named key.
    AppendRecorderText(QString(ch), shift, text);
}
