#include "testbed/sampledb/SampleSignIn.h"

#include "framework/data/KvxDBCtrl32Global.h"
#include "framework/data/KvxDBRoutines.h"
#include "framework/data/KvxDBTables.h"
#include "framework/data/KvxMent32Global.h"
#include "framework/data/KvxSQLConnection.h"
#include "framework/data/Permissions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ProgramFolder.h"

namespace SampleSignIn {

QMap<QString, QString> ParamsFromDsn(const QString &dsn)
{
    static const QMap<QString, QString> names{
        {QStringLiteral("host"), QStringLiteral("Server")},
        {QStringLiteral("port"), QStringLiteral("Port")},
        {QStringLiteral("dbname"), QStringLiteral("Database")},
        {QStringLiteral("user"), QStringLiteral("User_Name")},
        {QStringLiteral("password"), QStringLiteral("Password")}};
    QMap<QString, QString> params;
    for (const QString &part : dsn.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals > 0 && names.contains(part.left(equals)))
            params.insert(names.value(part.left(equals)), part.mid(equals + 1));
    }
    return params;
}

QMap<QString, QString> ServerParams()
{
    const QString dsn = qEnvironmentVariable("KX_PG_DSN");
    if (!dsn.trimmed().isEmpty())
        return ParamsFromDsn(dsn);
    TMemIniFile ini(ProgramFileToRead(QStringLiteral("SampleDB.ini")));
    QMap<QString, QString> params;
    for (const char *key : {"Server", "Port", "Database", "User_Name", "Password"}) {
        const QString value =
            ini.ReadString(QStringLiteral("Server"), QString::fromLatin1(key), QString());
        if (!value.isEmpty())
            params.insert(QString::fromLatin1(key), value);
    }
    if (!params.contains(QStringLiteral("Server")))
        params.clear();
    return params;
}

bool TouchModeSetting()
{
    TMemIniFile ini(ProgramFileToRead(QStringLiteral("SampleDB.ini")));
    return ini.ReadBool(QStringLiteral("Optiuni"), QStringLiteral("TouchMode"), false);
}

std::unique_ptr<TKvxSQLConnection> Connect(const QMap<QString, QString> &params)
{
    KvxDBRoutines::g_IsPostgreSQL = true;
    auto connection = std::make_unique<TKvxSQLConnection>(nullptr);
    connection->SetName(QStringLiteral("SampleConnection"));
    connection->SetDriverName(QStringLiteral("PG"));
    connection->SetLoginPrompt(false);
    for (auto it = params.begin(); it != params.end(); ++it)
        connection->Params()->SetValues(it.key(), it.value());
    connection->SetAdmin(QString::fromLatin1(CompanySchema));
    // The sample's work tables belong to every session, also one that replaces a session the
    // server ended.
    connection->SetSessionSQL({QStringLiteral("CALL ") + QString::fromLatin1(CompanySchema) +
                               QStringLiteral(".CREATE_SAMPLE_TEMPS()")});
    connection->Open();
    KvxMent32Global::g_CurrentConnection = connection.get();
    KvxDBTables::g_CurrentUserID = UserCode;
    GetDrepturi(UserCode);
    return connection;
}

} // namespace SampleSignIn
