#pragma once
// The three settings the monitor needs from a REST server instance's settings file (its port,
// whether it speaks HTTPS, whether it asks for authentication), read apart from the rest of the
// instance list since the file comes from the server's side.

#include <QString>

struct TRestCfg
{
    bool Ok = false;
    qint32 Port = 0;
    bool Https = false;
    bool Auth = false;
    QString Err;
};

namespace RestInstances {

// A `Port` that is not a number from 1 to 65535 makes the settings unreadable. Never raises:
// a file that cannot be read gives its reason in `Err`.
TRestCfg ReadRestCfg(const QString &folder);
// The instance's settings file.
QString SettingsFile(const QString &folder);
// How a settings file that is there but cannot be used is reported, after `Err`.
QString CannotReadSettingsText(const QString &reason);

} // namespace RestInstances
