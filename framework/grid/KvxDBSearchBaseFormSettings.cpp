// The search form's own settings (its size under "Form@" + SaveName in the settings file
// ConfigFolder + SaveName) and the translation of its captions.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/base/MLCtrl32.h"
#include "framework/data/KvxDBDataModule.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "framework/forms/KvxMessageBox.h"
#include "framework/forms/KvxPersistent.h"
#include "framework/forms/KvxTranslate.h"
#include "framework/grid/KvxDBColumnTitles.h"
#include "framework/grid/KvxDBDataViewInfo.h"
#include "framework/grid/KvxDBSearchBaseForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"

#include <QFile>

// --- Reading and writing -------------------------------------------------------------------

namespace {

// Clears the form's reader or writer reference when a read or write ends, also on a failure.
template<class T>
struct TClearOnExit
{
    // Refers to the form's own member, not to a copy, so the destructor resets that member.
    T *&Reference;
    ~TClearOnExit() { Reference = nullptr; }
};

} // namespace

// FCurrentReader and KeySaveName hold good only during this call, so ReadChild and the Load
// methods depend on being called from here. A form without SaveName reads nothing.
void TKvxDBSearchBaseForm::ReadObj(IKvxReader *reader)
{
    if (SaveName.isEmpty())
        return;
    FCurrentReader = reader;
    const TClearOnExit<IKvxReader> clear{FCurrentReader};
    // A SaveName of "Orders" gives the key "Form@Orders".
    KeySaveName = QStringLiteral("Form@") + SaveName;
    ReadChild();
}

void TKvxDBSearchBaseForm::WriteObj(IKvxWriter *writer)
{
    if (SaveName.isEmpty())
        return;
    FCurrentWriter = writer;
    const TClearOnExit<IKvxWriter> clear{FCurrentWriter};
    KeySaveName = QStringLiteral("Form@") + SaveName;
    WriteChild();
    // Reached only when WriteChild raised nothing, so a write that broke off is not flushed here.
    writer->Flush();
}

// Keeps the size that was read as long as the window still has the fitted one. With 1200x900 read
// and 1000x700 fitted, an untouched window saves 1200x900, while one resized to 1000x650 saves
// 1000x650. Without a size read, the current one is saved.
void TKvxDBSearchBaseForm::WriteChild()
{
    const QSize now(Width(), Height());
    const QSize size = FReadSize.isValid() && now == FFittedSize ? FReadSize : now;
    SaveInteger(QStringLiteral("Width"), size.width());
    SaveInteger(QStringLiteral("Height"), size.height());
}

void TKvxDBSearchBaseForm::ReadChild()
{
    // The present width and height serve as defaults, so a missing entry leaves the form as it is.
    SetWidth(LoadInteger(QStringLiteral("Width"), Width()));
    SetHeight(LoadInteger(QStringLiteral("Height"), Height()));
    FReadSize = QSize(Width(), Height());
    // An empty QSize is -1 by -1 and equals no real window, so WriteChild saves the current size
    // until a fitted one is set.
    FFittedSize = QSize();
}

void TKvxDBSearchBaseForm::SaveInteger(const QString &name, int value)
{
    FCurrentWriter->WriteProperty(KeySaveName, name, QString::number(value));
}

void TKvxDBSearchBaseForm::SaveBoolean(const QString &name, bool value)
{
    FCurrentWriter->WriteProperty(KeySaveName, name, BoolToStr(value));
}

// An empty stored text counts as missing, so an empty value cannot override a default that is not
// empty.
void TKvxDBSearchBaseForm::LoadString(const QString &name, const QString &defValue, QString &value)
{
    QString stored;
    FCurrentReader->ReadProperty(KeySaveName, name, stored);
    value = stored.isEmpty() ? defValue : stored;
}

int TKvxDBSearchBaseForm::LoadInteger(const QString &name, int defValue)
{
    QString stored;
    FCurrentReader->ReadProperty(KeySaveName, name, stored);
    // The default replaces only an empty entry; any other text goes to StrToInt as it stands.
    return stored.isEmpty() ? defValue : StrToInt(stored);
}

// The default travels as text through LoadString, so stored value and default are both converted
// by StrToBool.
bool TKvxDBSearchBaseForm::LoadBoolean(const QString &name, bool defValue)
{
    QString value;
    LoadString(name, BoolToStr(defValue), value);
    return StrToBool(value);
}

// --- The settings file ---------------------------------------------------------------------

void TKvxDBSearchBaseForm::WriteConfigFile(const QString &fileName)
{
    // GetWriter takes no file name, so the path must be set before it is called.
    TKvxPersistenceConfig::SetPersistencePath(fileName);
    try {
        WriteObj(TKvxPersistenceConfig::GetWriter());
    } catch (...) {
        // A writer that failed keeps nothing for the next attempt.
        TKvxPersistenceConfig::ReleaseWriter();
        // Passed on so that SaveConfig can make its second attempt and ExportConfig stops before
        // the upload.
        throw;
    }
    TKvxPersistenceConfig::ReleaseWriter();
}

// Tries twice, and a second failed write ends in a message rather than an exception. Nothing is
// saved without a view description, with persistence off or without a module.
void TKvxDBSearchBaseForm::SaveConfig()
{
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!info || !info->PersistanceEnabled() || !ViewModule())
        return;
    const QString fileName = ConfigFolder + SaveName;
    try {
        WriteConfigFile(fileName);
        return;
    } catch (...) {
    }
    // The retry starts on a fresh file; the old one waits aside until the retry succeeded.
    QString aside;
    if (FileExists(fileName)) {
        QString reason;
        aside = MoveAside(fileName, QStringLiteral(".old"), reason);
    }
    try {
        WriteConfigFile(fileName);
        if (!aside.isEmpty())
            DeleteFile(aside);
        return;
    } catch (...) {
    }
    if (!aside.isEmpty()) {
        // QFile::rename does not overwrite, so whatever the failed retry left must go before the
        // old file can take its name back.
        DeleteFile(fileName);
        QFile::rename(aside, fileName);
    }
    KvxMessageBox::ShowMultiLangMessage(
        Format(MLCtrl32 ? MLCtrl32->mlNuPotSalvaS->Text() : QStringLiteral("Nu pot salva:# %s"),
               {fileName}),
        MLCtrl32 ? MLCtrl32->mlEroareLaSalvare->Text() : QStringLiteral("Eroare la salvare"),
        mtError, 0, TMsgDlgButtons{mbCancel}, mbCancel, 0);
}

// A failed write raises out of here, unlike in SaveConfig, so no file is uploaded after it.
void TKvxDBSearchBaseForm::ExportConfig()
{
    WriteConfigFile(ConfigFolder + SaveName);
    UploadConfigFile(SaveName, 0, -1, KvxMent32Global::g_DefaultConnection.data());
}

// For SaveName "Orders" a custom form gives "Orders" and "Orders_Design". Otherwise, also without
// a view description, the second name gets an underscore and the GetDenFirmaPresc text added.
QStringList TKvxDBSearchBaseForm::getDesignFileList() const
{
    QString design = SaveName + QStringLiteral("_Design");
    const TKvxDBDataViewInfo *info = Get_Info();
    if (!info || !info->IsCustomForm())
        design += u'_' + KvxSQLConnection::GetDenFirmaPresc(nullptr);
    return {SaveName, design};
}

// --- Translation ---------------------------------------------------------------------------

void TKvxDBSearchBaseForm::GetTrad()
{
    if (!MultiLanguageOn || CurrentLanguage.compare(QStringLiteral("RO"), Qt::CaseInsensitive) == 0)
        return;
    const TKvxDBDataViewInfo *info = Get_Info();
    const TKvxDBModule *module = ViewModule();
    IKvxReader *reader = nullptr;
    // At design time no reader is fetched, so the captions stay as they were designed.
    if (!(ComponentState() & csDesigning)) {
        TKvxPersistenceTrad::SetPersistencePath(module ? module->Name() : QString());
        reader = TKvxPersistenceTrad::GetReader();
    }
    if (!reader)
        return;
    const QString viewName = info ? info->Name() : QString();
    // The number picks the kind of text under a key: 1 for captions, 2 for hints, 3 for pick
    // lists. The present text goes along with each request.
    if (TitleBar())
        TitleBar()->SetText(reader->ReadValue(viewName, 1, Caption()));
    // The first matching cast decides how a component is translated; one that matches none keeps
    // its texts.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *comp = Components(i);
        const QString name = comp->Name();
        if (auto *label = qobject_cast<TLabel *>(comp)) {
            label->SetCaption(reader->ReadValue(name, 1, label->Caption()));
            label->SetHint(reader->ReadValue(name, 2, label->Hint()));
        } else if (auto *item = qobject_cast<TMenuItem *>(comp)) {
            item->SetCaption(reader->ReadValue(name, 1, item->Caption()));
        } else if (auto *grid = qobject_cast<TKvxDBGrid *>(comp)) {
            TMyDBGridColumns *columns = grid->Columns();
            for (int c = 0; c < columns->Count(); ++c) {
                TKvxDBColumn *column = columns->Items(c);
                const QString field = column->FieldName();
                TKvxDBColumnTitleCtrlProps *title = column->Title()->ButtonProps();
                if (title && title->Active()) {
                    // View "Orders" and field "Name" give "Orders.Button.Name" for an active title
                    // button, and "Orders.Title.Name" for a plain title.
                    const QString key = viewName + QStringLiteral(".Button.") + field;
                    title->SetCaption(reader->ReadValue(key, 1, title->Caption()));
                    title->SetHint(reader->ReadValue(key, 2, title->Hint()));
                    // Rebuilt after caption and hint are set, so that the new title control is
                    // made from the translated texts.
                    column->Title()->RebuildTitleCtrl();
                    column->Title()->SetCaption(title->Caption());
                } else {
                    column->Title()->SetCaption(
                        reader->ReadValue(viewName + QStringLiteral(".Title.") + field, 1,
                                          column->Title()->Caption()));
                }
                if (column->PickList()->Count() > 0) {
                    // Keyed by the grid's name, not the view's as the titles are:
                    // "Grid1.PickList.State".
                    column->PickList()->SetText(
                        reader->ReadValue(grid->Name() + QStringLiteral(".PickList.") + field, 3,
                                          column->PickList()->Text()));
                }
            }
        } else if (auto *button = qobject_cast<TButtonControl *>(comp)) {
            button->SetCaption(reader->ReadValue(name, 1, button->Caption()));
            button->SetHint(reader->ReadValue(name, 2, button->Hint()));
        }
    }
    TKvxPersistenceTrad::ReleaseReader();
}
