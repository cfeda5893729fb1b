// The edit form's configuration files: choosing some of them to reset or to upload, and the
// designer's entry. The files are chosen in the designer's check-list chooser, which base's hook
// KvxHooks::ChooseLines opens.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/KvxHooks.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxDBEditForm.h"
#include "framework/forms/KvxFormPartsFace.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxTitleBar.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Updating.h"

namespace {

const QString kDesignCaption = QStringLiteral("Interface design");

// The chooser's line of a file reads label + " ( " + name + " )"; the name is what lies
// between, so a name holding " )" itself still comes back whole.
QString FileOfLine(const QString &line)
{
    const int open = line.indexOf(QLatin1String("( "));
    const int close = line.lastIndexOf(QLatin1String(" )"));
    if (open < 0 || close < open + 2)
        return {};
    return line.mid(open + 2, close - open - 2);
}

} // namespace

QStringList TKvxDBEditForm::getDesignFileList() const
{
    QStringList names{SaveName, ExtractFileName(DesignTblName), ExtractFileName(DesignTblNameAll)};
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (auto *grid = KvxFaceOf<IKvxFormGrid>(Components(i)))
            names << grid->LayoutSaveName();
    return names;
}

QStringList TKvxDBEditForm::ChooseConfig()
{
    // The labels follow getDesignFileList's order; every grid's file is a "Grila".
    static const QString labels[] = {QStringLiteral("Info General"),
                                     QStringLiteral("Design firma"),
                                     QStringLiteral("Design general"), QStringLiteral("Grila")};
    QList<KvxHooks::TChoiceLine> lines;
    const QStringList files = getDesignFileList();
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        if (!file.isEmpty() && FileExists(ConfigFolder + file))
            lines.push_back({labels[std::min(i, 3)] + QStringLiteral(" ( ") + file +
                                 QStringLiteral(" )"),
                             true});
    }
    QStringList chosen;
    for (const QString &line :
         KvxHooks::ChooseLines(QStringLiteral("Configurari macheta"), lines, nullptr, false)) {
        const QString file = FileOfLine(line);
        if (!file.isEmpty())
            chosen << file;
    }
    return chosen;
}

void TKvxDBEditForm::ExportConfig(const QStringList &aList)
{
    WriteSettings();
    for (const QString &file : aList)
        UploadConfigFile(file, 0, -1, nullptr);
}

void TKvxDBEditForm::ResetColors()
{
    const QStringList files = ChooseConfig();
    if (files.isEmpty())
        return;
    SaveFormsPalette();
    for (const QString &file : files)
        DeleteFile(ConfigFolder + file);
    SetColor(OldFrmColor());
    // The settings keep a colour only when it differs from the remembered one: moving the
    // remembered one off makes the next save write the designed colour over a stored one.
    SetOldFrmColor(OldFrmColor() - 1);
    SetWidth(Width() + 1);
    MesajReload();
    KvxDBTables::GetFieldsDictionary(true);
}

void TKvxDBEditForm::MesajReload()
{
    KvxMessageBox::ShowMultiLangMessage(
        QStringLiteral("``##Reincarca macheta pentru a vedea modificarile!##"), kDesignCaption,
        mtInformation, 0, TMsgDlgButtons{mbOK}, mbOK, 0);
}

void TKvxDBEditForm::SwitchHideMode()
{
    KvxHooks::LaunchDesigner(this);
}

void SaveFormsPalette()
{
    const QString fileName = FormsPaletteFileName();
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const TColor color = kDefaultFormsPalette[i - 1][j - 1];
            FormsPalette[i - 1][j - 1] = color;
            WriteIniString(QStringLiteral("KXQ_FORMS_PALETTE"),
                           QString::number(i) + u'.' + QString::number(j), QString::number(color),
                           fileName);
        }
    }
}
