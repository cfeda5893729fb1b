#pragma once
// The sample's sign-in: the server named by KX_PG_DSN (a libpq connection string) or, without
// it, by the [Server] section of "SampleDB.ini" beside the program; the session is the
// fixture's company FIRMA1 and its user 8, whose rights reach every operation of the views.

#include <QMap>
#include <QString>
#include <memory>

class TKvxSQLConnection;

namespace SampleSignIn {

inline constexpr const char *CompanySchema = "FIRMA1";
inline constexpr qint64 UserCode = 8;

// The connection parameters ("Server", "Port", "Database", "User_Name", "Password") read from
// a libpq connection string; unknown keys are left out.
QMap<QString, QString> ParamsFromDsn(const QString &dsn);
// KX_PG_DSN's parameters when it is set, else the settings file's; empty when neither names
// a server.
QMap<QString, QString> ServerParams();

// The touch-screen mode of "SampleDB.ini" beside the program: [Optiuni] TouchMode=1 turns it
// on (the inputs, grids and search forms then open their on-screen pads on a click); off
// without the file or the key.
bool TouchModeSetting();

// Connects to the company schema, makes the sample's work tables, and signs the user in (the
// process's current connection, the user's code and rights). Raises on failure.
std::unique_ptr<TKvxSQLConnection> Connect(const QMap<QString, QString> &params);

} // namespace SampleSignIn
