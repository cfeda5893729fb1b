#pragma once
// Shortcuts the rest of the framework calls in place of the platform: the process's one open and
// one save file dialog, a yes/no question and an error box over the framework's message box, the
// wait cursor, and reading and setting a component's property by name.

#include "framework/base/ComponentProps.h"
#include "platform/rtl/PropertyAccess.h"

#include <QMetaProperty>
#include <QObject>
#include <QString>

#include <optional>

class TOpenDialog;
class TSaveDialog;

namespace WinOpenDlg {

// Made on first use, owned by the application; a dialog the application has freed is made again.
TOpenDialog *OpenDialog();
TSaveDialog *SaveDialog();

// Both open in fileName's folder (the program's folder when it names none), propose its name and
// extension and, on OK, put the chosen name into fileName. The open dialog asks again until the
// chosen file exists or the user cancels.
bool OpenFileDlg(const QString &filter, QString &fileName);
// The chosen name comes back with every run of doubled separators made single, except a
// leading pair, which names a network share.
bool SaveFileDlg(const QString &filter, QString &fileName);

// A confirmation box with Yes (the default) and No; true on Yes.
bool ConfirmMessage(const QString &text);
// An error box whose only button is Cancel.
void ErrorMessage(const QString &text);
// The platform's plain message, then a quiet abort of the caller's operation.
[[noreturn]] void ShowMessageAndAbort(const QString &text);
// Kept for callers that announce long steps; they show nothing.
void ShowWaitMessage(const QString &text);
void HideWaitMessage();

void SetSQLWaitCursor();
void RestoreDefaultCursor();

// Finding a property and setting a connection by name (framework/base/ComponentProps.h).
using ComponentProps::FindPropInfo;
using ComponentProps::SetConnectionProperty;
// The property's text form; a missing property raises EPropertyError.
using ::GetPropAsString;

} // namespace WinOpenDlg
