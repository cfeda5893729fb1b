// Lock files and the PostgreSQL check list: a shared text file in which programmers and
// testers move each application action through its port's states, under a lock file.
#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/forms/KvxCtrl32GlobalPGText.h"
#include "framework/forms/KvxMessageBox.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LockFiles.h"
#include "platform/rtl/Strings.h"
#include "platform/toolkit/ActnList.h"

#include <QFile>
#include <QScopeGuard>

#include <optional>

using namespace KvxPGCheckText;

namespace {

QString LockFileName(const QString &fileName)
{
    return fileName + QStringLiteral("$$$");
}

// Before the control texts exist there is no text, and so no box: questions answer as if
// cancelled.
QString ControlText(TmlText *TMLCtrl32::*text)
{
    return MLCtrl32 ? (MLCtrl32->*text)->Text() : QString();
}

// The question about another user's mark: a warning with Yes, No and Cancel, Cancel first.
TModalResult AskAboutOther(const QString &text, const QString &caption)
{
    return KvxMessageBox::ShowMultiLangMessage(text, caption, mtWarning, 0, {mbYes, mbNo, mbCancel},
                                               mbCancel, 0);
}

bool Confirmed(const QString &text)
{
    return KvxMessageBox::ShowMultiLangMessage(text, QString(), mtInformation, 0, {mbYes, mbNo},
                                               mbYes, 0) == mrYes;
}

void Notice(const QString &text, const QString &caption)
{
    KvxMessageBox::ShowMultiLangMessage(text, caption, mtInformation, 0, {mbOK}, mbOK, 0);
}

// The holder named in an existing lock file; nullopt when the file went away meanwhile. A lock
// file that cannot be read names nobody, so the user is asked about it instead of left waiting.
std::optional<QString> ReadLockHolder(const QString &lockName)
{
    QFile file(lockName);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::optional<QString>(QString()) : std::nullopt;
    return LockHolderOf(file.readLine());
}

// One pass over the check list under its lock: the lines as loaded, the action's line and
// what the messages call it.
class TPGCheckList
{
public:
    TPGCheckList(TKvxModuleKind kind, TAction *action)
        : FFileName(PGActionsFileName(kind))
        , FKey(kind == mListe ? QString::number(action->Tag()) : action->Name())
        , FName(PGActionDisplayName(action->Caption()))
    {}

    const QString &FileName() const { return FFileName; }

    void Load()
    {
        if (FileExists(FFileName)) {
            TStringList loaded;
            loaded.LoadFromFile(FFileName);
            for (int i = 0; i < loaded.Count(); ++i)
                FLines << loaded.Strings(i);
        }
        FFound = FindPGActionLine(FLines, FKey, PGDoneMark);
    }
    void Save() const
    {
        TStringList saved;
        for (const QString &line : FLines)
            saved.Add(line);
        saved.SaveToFile(FFileName);
    }

    const TPGActionLine &Found() const { return FFound; }
    bool ByMe() const { return FFound.User == CurrentUserName; }
    QString Key() const { return FKey; }

    // Asks about another user's mark, with its name and the action's line as caption; any
    // answer but Yes keeps the list as it is, saved.
    bool Ask(TmlText *TMLCtrl32::*question)
    {
        if (AskAboutOther(Format(ControlText(question), {FName, FFound.User}), FFound.Line) ==
            mrYes)
            return true;
        Save();
        return false;
    }
    void Tell(TmlText *TMLCtrl32::*notice) const
    {
        Notice(Format(ControlText(notice), {FName}), FFound.Line);
    }
    // Shows the action's new line; on Yes it takes the place of the old one (or is added)
    // and the list is saved.
    void Confirm(const QString &line)
    {
        if (!Confirmed(Format(ControlText(&TMLCtrl32::mlOptiuneaVaDeveniSok), {line})))
            return;
        if (FFound.Index >= 0)
            FLines[FFound.Index] = line;
        else
            FLines << line;
        Save();
    }
    // Asks whether the action's line may go; any answer but Yes keeps the list, saved.
    void ConfirmDelete()
    {
        if (Confirmed(ControlText(&TMLCtrl32::mlOptiuneaVaDeveniOk)))
            FLines.removeAt(FFound.Index);
        Save();
    }

private:
    QString FFileName;
    QString FKey;
    QString FName;
    QStringList FLines;
    TPGActionLine FFound;
};

void MarkAsProgrammer(TPGCheckList &list)
{
    const TPGActionLine &found = list.Found();
    const QString mine = ProgrammingLine(CurrentUserName, list.Key());
    switch (found.State) {
    case TPGActionState::None:
        list.Confirm(mine);
        return;
    case TPGActionState::Programming:
        if (list.ByMe())
            list.Confirm(ReadyLine(list.Key()));
        else if (list.Ask(&TMLCtrl32::mlSLuataDeSPreieiTu))
            list.Confirm(mine);
        return;
    default:
        if (list.Ask(&TMLCtrl32::mlSFigureazaGataPtTestarePreieiTuPentruProgramare))
            list.Confirm(mine);
        return;
    }
}

void MarkAsTester(TPGCheckList &list)
{
    switch (list.Found().State) {
    case TPGActionState::None:
    case TPGActionState::Programming:
        list.Tell(&TMLCtrl32::mlSNuEVerificataDeProgramatoriInca);
        return;
    case TPGActionState::Ready:
        list.Confirm(TestingLine(list.Key(), CurrentUserName));
        return;
    case TPGActionState::Testing:
        if (list.ByMe() || list.Ask(&TMLCtrl32::mlSLuataDeSMarkezFinalizataQa))
            list.Confirm(DoneLine(list.Key(), PGDoneMark));
        return;
    case TPGActionState::Done:
        list.Tell(&TMLCtrl32::mlSEFinalizataDeQa);
        return;
    }
}

void UnmarkAsProgrammer(TPGCheckList &list)
{
    if (list.Found().State != TPGActionState::Programming) {
        list.Confirm(ProgrammingLine(CurrentUserName, list.Key()));
        return;
    }
    if (list.ByMe() || list.Ask(&TMLCtrl32::mlSLuataDeSMarkezLiberaPtProgramatori))
        list.ConfirmDelete();
}

void UnmarkAsTester(TPGCheckList &list)
{
    switch (list.Found().State) {
    case TPGActionState::None:
        return;
    case TPGActionState::Programming:
        list.Tell(&TMLCtrl32::mlSNuEVerificataDeProgramatoriInca);
        return;
    case TPGActionState::Ready:
        list.Tell(&TMLCtrl32::mlSEFinalizataDeQa);
        return;
    case TPGActionState::Testing:
        if (list.ByMe() || list.Ask(&TMLCtrl32::mlSLuataDeSMarkezLiberaQa))
            list.Confirm(ReadyLine(list.Key()));
        return;
    case TPGActionState::Done:
        list.Confirm(TestingLine(list.Key(), CurrentUserName));
        return;
    }
}

} // namespace

bool AcquireFileLock(const QString &fileName)
{
    const QString lockName = LockFileName(fileName);
    for (;;) {
        if (FileExists(lockName)) {
            const std::optional<QString> holder = ReadLockHolder(lockName);
            if (!holder)
                continue;
            if (*holder == CurrentUserName)
                return true;
            const TModalResult answer = AskAboutOther(
                Format(ControlText(&TMLCtrl32::mlSFigureazaBlocatDeSFortzezActualizarea),
                       {fileName, *holder}),
                QStringLiteral("Lock ") + fileName);
            if (answer == mrYes)
                ReleaseFileLock(fileName);
            else if (answer != mrNo)
                return false;
            continue;
        }
        // Made in one step that fails when the name exists: of several users only one gets it.
        return CreateLockFile(lockName, (CurrentUserName + QStringLiteral("\r\n")).toUtf8());
    }
}

void ReleaseFileLock(const QString &fileName)
{
    const QString lockName = LockFileName(fileName);
    if (FileExists(lockName))
        DeleteFile(lockName);
}

QString PGActionsFileName(TKvxModuleKind kind)
{
    return ResolvePath(QString(),
                       KvxPGCheckText::PGActionsFileName(PGActionsFolder, kind == mListe));
}

void MarkPGAction(TKvxModuleKind kind, TAction *action, bool asTester)
{
    if (!action)
        return;
    TPGCheckList list(kind, action);
    // Also a list that does not exist yet: two first marks must not both create it.
    if (!AcquireFileLock(list.FileName()))
        return;
    const auto release = qScopeGuard([&list] { ReleaseFileLock(list.FileName()); });
    list.Load();
    if (asTester)
        MarkAsTester(list);
    else
        MarkAsProgrammer(list);
}

void UnmarkPGAction(TKvxModuleKind kind, TAction *action, bool asTester)
{
    if (!action)
        return;
    TPGCheckList list(kind, action);
    if (!FileExists(list.FileName()) || !AcquireFileLock(list.FileName()))
        return;
    const auto release = qScopeGuard([&list] { ReleaseFileLock(list.FileName()); });
    list.Load();
    if (list.Found().State == TPGActionState::None)
        return;
    if (asTester)
        UnmarkAsTester(list);
    else
        UnmarkAsProgrammer(list);
}
