#include "platform/toolkit/Messages.h"

#include <QHash>
#include <QPointer>

namespace {

struct ObjectIds
{
    QHash<LPARAM, QPointer<QObject>> byId;
    QHash<const QObject *, LPARAM> byObject;
    LPARAM last = 0;
};

ObjectIds &Ids()
{
    static ObjectIds ids;
    return ids;
}

} // namespace

LPARAM ObjectToId(QObject *object)
{
    if (!object)
        return 0;
    auto &ids = Ids();
    const auto found = ids.byObject.constFind(object);
    // An address may be reused by a new object after the old one died: check the guard.
    if (found != ids.byObject.constEnd() && ids.byId.value(found.value()) == object)
        return found.value();
    const LPARAM id = ++ids.last;
    ids.byId.insert(id, object);
    ids.byObject.insert(object, id);
    QObject::connect(object, &QObject::destroyed, [id](QObject *gone) {
        auto &all = Ids();
        all.byId.remove(id);
        if (all.byObject.value(gone) == id)
            all.byObject.remove(gone);
    });
    return id;
}

QObject *ObjectFromId(LPARAM id)
{
    return Ids().byId.value(id).data();
}
