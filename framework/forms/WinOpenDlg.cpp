/*
 * Wraps the toolkit's file dialogs, message boxes and screen cursor in plain functions. The two
 * file functions fetch a shared dialog, have Prepare load it with the caller's filter, name and
 * title, run it, and write the choice back through fileName. Because the dialogs are shared,
 * whatever a call needs has to be set again before it executes them.
 */
#include "framework/forms/WinOpenDlg.h"

#include "framework/forms/KvxMessageBox.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Screen.h"

#include <QPointer>

namespace WinOpenDlg {

namespace {

// These pointers turn null when the dialog is destroyed, which is what lets the functions below
// test them and make a new one.
QPointer<TOpenDialog> g_OpenDialog;
QPointer<TSaveDialog> g_SaveDialog;

// Splits fileName into the dialog's settings: "C:\Data\a.txt" gives the folder "C:\Data\", the
// name "a.txt" and the extension ".txt". A bare separator counts as no folder. The filter index
// counts from 1.
void Prepare(TOpenDialog *dialog, const QString &filter, const QString &fileName,
             const QString &title)
{
    const QString folder = ExtractFilePath(fileName);
    dialog->SetInitialDir(folder.isEmpty() || folder == QLatin1String("/") ||
                                  folder == QLatin1String("\\")
                              ? ProgramFolder()
                              : folder);
    dialog->SetFileName(ExtractFileName(fileName));
    dialog->SetDefaultExt(ExtractFileExt(fileName));
    dialog->SetFilterIndex(1);
    dialog->SetFilter(filter);
    dialog->SetTitle(title);
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Doubled separators come from joining a folder that ends in one with a name that starts with
// one; a leading pair is kept.
QString CollapseSeparators(const QString &fileName)
{
    QString result;
    result.reserve(fileName.size());
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const QChar c = fileName[i];
        // The test on i keeps the first two characters whatever they are, and also makes sure
        // result is not empty when back() is read. "\\srv\\dir" comes out as "\\srv\dir".
        if (IsSeparator(c) && i > 1 && IsSeparator(result.back()))
            continue;
        result += c;
    }
    return result;
}

} // namespace

TOpenDialog *OpenDialog()
{
    if (!g_OpenDialog)
        g_OpenDialog = new TOpenDialog(Application);
    return g_OpenDialog;
}

TSaveDialog *SaveDialog()
{
    if (!g_SaveDialog) {
        g_SaveDialog = new TSaveDialog(Application);
        // Set once, at creation, since SaveFileDlg does not change the options.
        g_SaveDialog->SetOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing);
    }
    return g_SaveDialog;
}

bool OpenFileDlg(const QString &filter, QString &fileName)
{
    TOpenDialog *dialog = OpenDialog();
    dialog->SetOptions(ofReadOnly | ofOverwritePrompt | ofHideReadOnly | ofShowHelp | ofNoValidate |
                       ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofCreatePrompt |
                       ofShareAware | ofNoReadOnlyReturn | ofNoDereferenceLinks |
                       ofEnableIncludeNotify | ofEnableSizing | ofDontAddToRecent);
    Prepare(dialog, filter, fileName, QStringLiteral("Deschide fisier"));
    for (;;) {
        if (!dialog->Execute())
            return false;
        // Written before the file is checked, so after a missing file and a Cancel fileName holds
        // the rejected name. Callers should use it only when the result is true.
        fileName = dialog->FileName();
        if (FileExists(fileName))
            return true;
        ShowMessage(QStringLiteral("File not found!\r") + fileName);
    }
}

bool SaveFileDlg(const QString &filter, QString &fileName)
{
    TSaveDialog *dialog = SaveDialog();
    Prepare(dialog, filter, fileName, QStringLiteral("Salveaza fisier"));
    if (!dialog->Execute())
        return false;
    fileName = CollapseSeparators(dialog->FileName());
    return true;
}

bool ConfirmMessage(const QString &text)
{
    // Any answer other than Yes, such as closing the box, counts as No.
    return KvxMessageBox::ShowMultiLangMessage(text, QString(), mtConfirmation, 0, mbYesNo, mbYes,
                                               0) == mrYes;
}

void ErrorMessage(const QString &text)
{
    KvxMessageBox::ShowMultiLangMessage(text, QString(), mtError, 0, {mbCancel}, mbCancel, 0);
}

void ShowMessageAndAbort(const QString &text)
{
    ShowMessage(text);
    // Abort raises the toolkit's silent exception, so control does not come back to the caller's
    // next statement.
    Abort();
}

void ShowWaitMessage(const QString &) {}

void HideWaitMessage() {}

void SetSQLWaitCursor()
{
    Screen->SetCursor(crHourGlass);
}

void RestoreDefaultCursor()
{
    // Sets the default cursor rather than the one before, so nested waits end at the first call.
    Screen->SetCursor(crDefault);
}

} // namespace WinOpenDlg
