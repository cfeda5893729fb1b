#pragma once
// The instance list: checking an instance folder, reading the three settings the monitor needs
// from the server's settings file, keeping the instances' passwords protected for the current
// user, and the in-memory instance table with its file.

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

// True when the folder holds the settings file and the service executable.
bool ValidateInstanceFolder(const QString &folder, QString &error);
TRestCfg ReadRestCfg(const QString &folder);

// Base64 of the protected UTF-8 bytes; raises Exception when protection fails.
QString ProtectSecret(const QString &plain);
// Empty for an empty, damaged or foreign text; never raises.
QString UnprotectSecret(const QString &protectedText);

// What the password cell shows for a stored value, and the value to store for a typed text.
QString AuthPassGetText(const QString &stored);
QString AuthPassSetText(const QString &typed, const QString &stored);

} // namespace RestInstances
