/*
 * Turns a DriverID into a new driver object through one process-wide table of factories, and
 * implements case-blind connection parameters and unique column naming. Register, Registered and
 * Create reach the table through Registry(), which adds the built-in drivers on first use, and
 * then hold its lock. DriverIDs are folded to upper case, parameter names to lower case.
 */
#include "platform/db/SqlDriver.h"

#include "platform/db/SqlErrors.h"

#include <QSet>
#include <mutex>

QStringList UniqueColumnNames(const QStringList &names)
{
    QStringList unique;
    QSet<QString> used;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &base = names[i];
        QString name = base.isEmpty() ? QStringLiteral("Column%1").arg(i + 1) : base;
        // Each candidate is checked against every name given out so far, so "Id", "Id_1", "id"
        // becomes "Id", "Id_1", "id_2".
        for (int n = 1; used.contains(name.toLower()); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        used.insert(name.toLower());
        unique << name;
    }
    return unique;
}

std::unique_ptr<TSQLDriver> NewPgDriver();
std::unique_ptr<TSQLDriver> NewOraDriver();
std::unique_ptr<TSQLDriver> NewSqliteDriver();

QString TSQLConnectParams::Value(const QString &name) const
{
    // An unknown name reads as an empty string, the same as one set to empty.
    return FValues.value(name.toLower()).second;
}

void TSQLConnectParams::SetValue(const QString &name, const QString &value)
{
    FValues.insert(name.toLower(), {name, value});
}

QStringList TSQLConnectParams::Names() const
{
    QStringList names;
    for (const auto &entry : FValues)
        names << entry.first;
    return names;
}

namespace {

struct TRegistry
{
    std::mutex Lock;
    QMap<QString, TSQLDriverFactory> Factories; // upper-case DriverID
};

TRegistry &Registry()
{
    static TRegistry registry;
    // Runs once even when threads race here, so the built-ins are in place before Register can
    // replace one.
    static const bool builtIns = [] {
        registry.Factories.insert(QStringLiteral("PG"), &NewPgDriver);
        registry.Factories.insert(QStringLiteral("ORA"), &NewOraDriver);
        registry.Factories.insert(QStringLiteral("SQLITE"), &NewSqliteDriver);
        return true;
    }();
    (void)builtIns;
    return registry;
}

} // namespace

void SQLDrivers::Register(const QString &driverId, TSQLDriverFactory factory)
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.Lock);
    registry.Factories.insert(driverId.toUpper(), std::move(factory));
}

bool SQLDrivers::Registered(const QString &driverId)
{
    TRegistry &registry = Registry();
    const std::lock_guard lock(registry.Lock);
    return registry.Factories.contains(driverId.toUpper());
}

std::unique_ptr<TSQLDriver> SQLDrivers::Create(const QString &driverId)
{
    TSQLDriverFactory factory;
    {
        TRegistry &registry = Registry();
        const std::lock_guard lock(registry.Lock);
        // Copied out so that the factory runs unlocked: one that used the registry itself would
        // deadlock on this non-recursive mutex.
        factory = registry.Factories.value(driverId.toUpper());
    }
    if (!factory)
        SQLError(TSQLErrorCode::NoDriver, QStringLiteral("Unknown DriverID \"%1\"").arg(driverId));
    return factory();
}
