/*
 * Keeps one map for the whole process from class name to the object that can create that class,
 * filled by RegisterClass and read by the lookup functions. Map access happens under the
 * registry's lock, which FindClass takes through GetClass. The lock is released on return, so
 * callers create components without holding it.
 */
#include "platform/rtl/ClassRegistry.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

namespace {

struct Registry
{
    QMutex Lock;
    // Keyed by the case-folded class name; entries are never removed, so pointers to them
    // stay valid for the whole run.
    std::map<QString, std::unique_ptr<TComponentClass>> Classes;
};

Registry &TheRegistry()
{
    // Built on the first call, so a registration made during static initialisation of another
    // source file finds it ready.
    static Registry registry;
    return registry;
}

QString Key(const QString &className)
{
    return className.toCaseFolded();
}

} // namespace

TComponentClass::TComponentClass(const QMetaObject *metaObject, TComponentFactory factory)
    : FMetaObject(metaObject)
    , FFactory(std::move(factory))
{}

void RegisterClass(const QMetaObject *metaObject, TComponentFactory factory)
{
    Registry &registry = TheRegistry();
    const QString className = QString::fromLatin1(metaObject->className());
    const QMutexLocker locker(&registry.Lock);
    auto &entry = registry.Classes[Key(className)];
    // For a new name, operator[] has just added a null entry, which is filled below. Registering
    // the same meta-object again changes nothing and keeps the first factory. Names that differ
    // only in case, such as TEdit and TEDIT, clash.
    if (entry && entry->MetaObject() != metaObject)
        throw EComponentError(QStringLiteral("A class named %1 already exists").arg(className));
    if (!entry)
        entry = std::make_unique<TComponentClass>(metaObject, std::move(factory));
}

const TComponentClass *GetClass(const QString &className)
{
    Registry &registry = TheRegistry();
    const QMutexLocker locker(&registry.Lock);
    const auto it = registry.Classes.find(Key(className));
    return it == registry.Classes.end() ? nullptr : it->second.get();
}

const TComponentClass &FindClass(const QString &className)
{
    const TComponentClass *const found = GetClass(className);
    if (!found)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    return *found;
}

QList<const TComponentClass *> GetClasses()
{
    Registry &registry = TheRegistry();
    const QMutexLocker locker(&registry.Lock);
    QList<const TComponentClass *> classes;
    for (const auto &[key, componentClass] : registry.Classes)
        classes.append(componentClass.get());
    return classes;
}
