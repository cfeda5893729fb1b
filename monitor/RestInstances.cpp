#include "monitor/RestInstances.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/DataProtection.h"
#include "platform/system/SysErrors.h"

namespace RestInstances {

namespace {

const QString kSettingsFile = QStringLiteral("KXRuviDudadu.ini");
const QString kServiceExe = QStringLiteral("KXQRestService.exe");
const QString kSection = QStringLiteral("Configurari");
const QString kPasswordMask = QStringLiteral("********");

// "D", "DA" or "Y" in any letter case, or exactly "1", after trimming.
bool AuthenticationRequired(const QString &value)
{
    const QString trimmed = Trim(value);
    return SameText(trimmed, QStringLiteral("D")) || SameText(trimmed, QStringLiteral("DA")) ||
           SameText(trimmed, QStringLiteral("Y")) || trimmed == QLatin1String("1");
}

} // namespace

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
    const QString base = IncludeTrailingPathDelimiter(folder);
    if (!FileExists(base + kSettingsFile)) {
        error = QStringLiteral("Lipseste KXRuviDudadu.ini in folder.");
        return false;
    }
    if (!FileExists(base + kServiceExe)) {
        error = QStringLiteral("Lipseste KXQRestService.exe in folder.");
        return false;
    }
    return true;
}

TRestCfg ReadRestCfg(const QString &folder)
{
    TRestCfg cfg;
    const QString fileName = IncludeTrailingPathDelimiter(folder) + kSettingsFile;
    if (!FileExists(fileName)) {
        cfg.Err = QStringLiteral("Lipseste KXRuviDudadu.ini");
        return cfg;
    }
    TMemIniFile ini(fileName);
    cfg.Port = ini.ReadInteger(kSection, QStringLiteral("Port"), 0);
    cfg.Https = ini.ReadInteger(kSection, QStringLiteral("Protocol"), 0) == 1;
    cfg.Auth = AuthenticationRequired(
        ini.ReadString(kSection, QStringLiteral("Autentificare"), QStringLiteral("N")));
    cfg.Ok = true;
    return cfg;
}

QString ProtectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    QByteArray blob;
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
        return {};
    }
    QByteArray plain;
    if (!Sys::CryptUnprotectData(blob, plain))
        return {};
    return QString::fromUtf8(plain);
}

QString AuthPassGetText(const QString &stored)
{
    return stored.isEmpty() ? QString() : kPasswordMask;
}

QString AuthPassSetText(const QString &typed, const QString &stored)
{
    // The mask is what the cell showed: typing it back leaves the password as it was.
    return typed == kPasswordMask ? stored : ProtectSecret(typed);
}

} // namespace RestInstances
