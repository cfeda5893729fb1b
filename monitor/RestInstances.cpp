/*
 * Checks instance folders, keeps the instance table's layout, file and passwords, and derives
 * service names. DefineInstanceFields must run before LoadInstances, which fills the table's
 * fields by name. A password passes through AuthPassSetText into ProtectSecret on its way to the
 * field and comes back in plain form only through UnprotectSecret, while the grid shows a mask. An
 * empty text means "no password" all along that path.
 */
#include "monitor/RestInstances.h"

#include "framework/data/KvxDBTables.h"
#include "framework/grid/KvxDBGridRoutines.h"
#include "monitor/SvcCtrl.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/DataProtection.h"
#include "platform/system/SysErrors.h"

#include <QDir>
#include <QFileInfo>

namespace RestInstances {

namespace {

const QString kServiceExe = QStringLiteral("KXQRestService.exe");
const QString kPasswordMask = QStringLiteral("********");

// Base64 of the protected UTF-8 of kMaxPasswordLength characters of three bytes each, with the
// protection's header and tag and a line break after every 76 characters, with room to spare.
constexpr int kAuthPassSize = 4400;

QString PasswordTooLong()
{
    return QStringLiteral("Parola (PassAuth) poate avea cel mult %1 caractere.")
        .arg(kMaxPasswordLength);
}

} // namespace

QString NormalFolder(const QString &folder)
{
    // QDir would take an empty path for the current directory, so an empty folder stays empty.
    if (folder.isEmpty())
        return {};
    // Works on the text alone: "/srv/a/../b/" becomes "/srv/b", while letter case stays and
    // symbolic links are not followed.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool SameFolder(const QString &a, const QString &b)
{
    return NormalFolder(a) == NormalFolder(b);
}

QString FolderTooLong(const QString &folder)
{
    // The limit is the size of the table's Folder field, so a path accepted here fits it whole.
    if (folder.size() <= kMaxFolderLength)
        return {};
    return QStringLiteral("Calea folderului (Folder) poate avea cel mult %1 caractere.")
        .arg(kMaxFolderLength);
}

// The first check that fails gives the message; on success the error is left empty.
bool ValidateInstanceFolder(const QString &folder, QString &error)
{
    error.clear();
    if (Trim(folder).isEmpty()) {
        error = QStringLiteral("Folder nespecificat.");
        return false;
    }
    if (!DirectoryExists(folder)) {
        error = QStringLiteral("Folderul nu exista: ") + folder;
        return false;
    }
    // Whatever stands in its place counts as there: reading it then says why it cannot be read.
    if (!QFileInfo::exists(SettingsFile(folder))) {
        error = QStringLiteral("Lipseste KXRuviDudadu.ini in folder.");
        return false;
    }
    if (!FileExists(IncludeTrailingPathDelimiter(folder) + kServiceExe)) {
        error = QStringLiteral("Lipseste KXQRestService.exe in folder.");
        return false;
    }
    return true;
}

QString ProtectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    QByteArray blob;
    // A failure raises, so the password is neither stored unprotected nor silently lost.
    if (!Sys::CryptProtectData(plain.toUtf8(), blob))
        throw Exception(QStringLiteral("CryptProtectData: ") +
                        Sys::SysErrorMessage(Sys::GetLastError()));
    return Base64Encode(blob);
}

QString UnprotectSecret(const QString &protectedText)
{
    if (protectedText.isEmpty())
        return {};
    QByteArray blob;
    try {
        blob = Base64Decode(protectedText);
    } catch (const Exception &) {
        // Text that is not valid Base64, like a blob that cannot be unprotected below, reads as no
        // password, so one bad row does not stop a sweep's preparation.
        return {};
    }
    QByteArray plain;
    if (!Sys::CryptUnprotectData(blob, plain))
        return {};
    return QString::fromUtf8(plain);
}

void DefineInstanceFields(TKvxDBMemTable *table)
{
    table->Close();
    TFieldDefs &defs = table->FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("Sufix"), ftString, 60);
    defs.Add(QStringLiteral("Folder"), ftString, kMaxFolderLength);
    defs.Add(QStringLiteral("Service"), ftString, 80);
    defs.Add(QStringLiteral("Port"), ftInteger);
    defs.Add(QStringLiteral("HTTPS"), ftInteger);
    defs.Add(QStringLiteral("AUTH"), ftInteger);
    defs.Add(QStringLiteral("AuthUser"), ftString, 100);
    defs.Add(QStringLiteral("AuthPass"), ftString, kAuthPassSize);
    defs.Add(QStringLiteral("Stare"), ftString, 60);
    table->CreateDataSet();
}

void SaveInstances(TKvxDBMemTable *table, const QString &fileName)
{
    // Brings values still being edited into the table before it is written out.
    KvxDBGridRoutines::PostIfEditing(table);
    table->SaveToFile(fileName);
}

void LoadInstances(TKvxDBMemTable *table, const QString &fileName)
{
    // No file means nothing to add. Rows are appended to those already in the table, and errors
    // from reading the file go to the caller.
    if (!FileExists(fileName))
        return;
    // Loading into a table of its own keeps the file's columns from replacing the defined ones: a
    // column missing from the file is passed over, and one unknown to the table is ignored.
    TKvxDBMemTable source(nullptr);
    source.LoadFromFile(fileName);
    for (source.First(); !source.Eof(); source.Next()) {
        table->Append();
        for (int i = 0; i < table->FieldCount(); ++i) {
            TField *target = table->Fields()[i];
            const TField *from = source.FindField(target->FieldName());
            if (!from)
                continue;
            // One value that does not fit its field (a longer text, another type) must not
            // cost the rest of the row.
            try {
                target->SetAsVariant(from->AsVariant());
            } catch (const std::exception &) {
            }
        }
        table->Post();
    }
}

void AuthPassGetText(TField *sender, QString &text, bool)
{
    // The mask has a fixed length, so it shows that a password is set but not how long it is.
    text = sender->AsString().isEmpty() ? QString() : kPasswordMask;
}

void AuthPassSetText(TField *sender, const QString &text)
{
    // The mask is what the cell showed: typing it back leaves the password as it was.
    if (text == kPasswordMask)
        return;
    // A protected text cut by the field would read back as no password at all.
    if (text.size() > kMaxPasswordLength)
        throw Exception(PasswordTooLong());
    // An emptied cell gives an empty text here and so removes the password.
    const QString protectedText = ProtectSecret(text);
    // The check above counts typed characters; this one measures the longer protected text against
    // the field.
    if (sender->Size() > 0 && protectedText.size() > sender->Size())
        throw Exception(PasswordTooLong());
    sender->SetAsString(protectedText);
}

QString RowServiceName(TDataSet *table)
{
    // A stored name wins; the suffix decides only when none is stored.
    const QString service = table->FieldByName(QStringLiteral("Service"))->AsString();
    if (!service.isEmpty())
        return service;
    return SvcCtrl::ServiceNameForSuffix(table->FieldByName(QStringLiteral("Sufix"))->AsString());
}

void InstancesDataChange(TDataSet *table, TField *field)
{
    if (!field || !SameText(field->FieldName(), QStringLiteral("Sufix")))
        return;
    // Outside editing the record cannot take the write below.
    if (table->State() != dsEdit && table->State() != dsInsert)
        return;
    // Replaces whatever name the row held. Should this write be reported as a change too, its
    // field is not Sufix and the first test ends it.
    table->FieldByName(QStringLiteral("Service"))
        ->SetAsString(SvcCtrl::ServiceNameForSuffix(field->AsString()));
}

} // namespace RestInstances
