// The image source's part in the themes: reading the themes when an application starts, and
// the user's choice of a module background picture, kept in the folder "FUNDAL" of the
// writable program folder.

#include "framework/base/KvxMainWindowFace.h"
#include "framework/base/KvxUserTalk.h"
#include "framework/base/MLCtrl32.h"
#include "framework/controls/KvxDesign.h"
#include "framework/controls/KvxImageSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr QLatin1StringView kNoPicture("?");

// The background folder: "FUNDAL" in the writable program folder, an existing folder of that
// name in another letter case ("Fundal") taken as it is spelled.
QString BackgroundFolder()
{
    return ResolvePath(WritableProgramFolder(), QStringLiteral("FUNDAL"));
}

// A background named by a theme, for reading; only its file name counts, so a theme file cannot
// point outside the background folder.
QString BackgroundFile(const QString &sBMP)
{
    return ProgramFileToRead(QStringLiteral("FUNDAL/") + ExtractFileName(sBMP));
}

// A control text with the name in it, every "\" doubled, shown as an error whose only button is
// Cancel.
void ShowControlError(const QString &text, const QString &name)
{
    QString doubled = name;
    doubled.replace(u'\\', QStringLiteral("\\\\"));
    KvxUserTalk::Ask(Format(text, {doubled}), QString(), mtError, {mbCancel}, mbCancel, 0);
}

bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

void TKvxImageSource::InitNewDesign()
{
    if (auto *main = KvxMainWindowOf(Application->MainForm()))
        DesignObjects[main->Kind()]->ReadDesignValues(mDate, kThemeFile);
    DesignObjects[mDate]->ReadDesignValues(mDate, kThemeFile);
    DesignObjects[mListe]->ReadDesignValues(mListe, kThemeFile);
    ReadFormsPalette();
    // A picture that no longer exists is ignored; one that is not a bitmap raises.
    if (DesignObjects[mDate]->sBMP != kNoPicture)
        FacesImg()->ChangeFaceBmp(faceMain, BackgroundFile(DesignObjects[mDate]->sBMP));
    if (DesignObjects[mListe]->sBMP != kNoPicture)
        FacesImg()->ChangeFaceBmp(faceListe, BackgroundFile(DesignObjects[mListe]->sBMP));
}

void TKvxImageSource::DesignExecute(TForm *Sender, TKvxFacesKindType btnKind, TOpenDialog *PozeOpen,
                                    QString &sBMP)
{
    const QString folder = BackgroundFolder();
    PozeOpen->SetInitialDir(folder);
    if (!DirectoryExists(folder)) {
        sBMP = kNoPicture;
        if (!ForceDirectories(folder)) {
            ShowControlError(MLCtrl32->mlNuPotCreaDirectorulS->Text(), folder);
            return;
        }
        // Choosing this file returns the module to its built-in background.
        TMemIniFile marker(IncludeTrailingPathDelimiter(folder) + QStringLiteral("Default.bmp"));
        marker.WriteString(QStringLiteral("KXQ"), QStringLiteral("BMP"),
                           QStringLiteral("Forteaza BMP implicit"));
        marker.UpdateFile();
    }
    PozeOpen->SetFileName(sBMP != kNoPicture ? sBMP : QStringLiteral("*.bmp"));
    if (!PozeOpen->Execute())
        return;
    QString chosen = PozeOpen->FileName();
    if (chosen.contains(QStringLiteral("DEFAULT.BMP"), Qt::CaseInsensitive))
        chosen = QString(kNoPicture);
    try {
        FacesImg()->ChangeFaceBmp(btnKind, chosen);
        PostMessage(Sender, WM_ERASEBKGND);
        Sender->Invalidate();
        if (chosen == kNoPicture) {
            sBMP = kNoPicture;
            return;
        }
        sBMP = ExtractFileName(chosen);
        // Later reads look for the picture in the background folder only.
        if (!SameFolder(ExtractFilePath(chosen), folder)) {
            TBitmap picture;
            picture.LoadFromFile(chosen);
            picture.SaveToFile(IncludeTrailingPathDelimiter(folder) + sBMP);
        }
    } catch (const Exception &) {
        sBMP = kNoPicture;
        ShowControlError(MLCtrl32->mlNuPotIncarcaSFormatNecunoscut->Text(), chosen);
    }
}
