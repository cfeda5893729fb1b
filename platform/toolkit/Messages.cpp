#include "platform/toolkit/Messages.h"

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Controls.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <deque>

namespace {

struct ObjectIds
{
    QHash<LPARAM, QPointer<QObject>> byId;
    QHash<const QObject *, LPARAM> byObject;
    LPARAM last = 0;
};

ObjectIds &Ids()
{
    // Never freed: objects destroyed while the process ends still sign off here.
    static auto *ids = new ObjectIds;
    return *ids;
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

// ---------------------------------------------------------------------------------------------
// The posted-message queue

namespace {

struct TPostedMessage
{
    QPointer<TControl> Target;
    TMessage Message;
};

struct TMessageQueue
{
    std::deque<TPostedMessage> Pending;
    bool DrainQueued = false;
};

TMessageQueue &Queue()
{
    static TMessageQueue queue;
    return queue;
}

void Drain();

void QueueDrain()
{
    auto &queue = Queue();
    if (queue.DrainQueued || queue.Pending.empty() || !qApp)
        return;
    queue.DrainQueued = true;
    QMetaObject::invokeMethod(qApp, &Drain, Qt::QueuedConnection);
}

void Drain()
{
    auto &queue = Queue();
    queue.DrainQueued = false;
    // Only what was pending when the call began: a control that posts to itself from its
    // handler waits for the next turn of the event loop instead of starving it.
    auto count = queue.Pending.size();
    while (count-- > 0 && !queue.Pending.empty()) {
        TPostedMessage next = queue.Pending.front();
        queue.Pending.pop_front();
        // A handler may run a nested loop (a modal form): the rest must still arrive there.
        QueueDrain();
        if (!next.Target)
            continue;
        ExceptionBoundary(next.Target.data(), [&] {
            next.Target->Perform(next.Message.Msg, next.Message.WParam, next.Message.LParam);
        });
    }
    QueueDrain();
}

bool Matches(const TPostedMessage &posted, const TControl *control, unsigned first, unsigned last)
{
    if (!posted.Target || (control && posted.Target != control))
        return false;
    if (first == 0 && last == 0)
        return true;
    return posted.Message.Msg >= first && posted.Message.Msg <= last;
}

} // namespace

void PostMessage(TControl *control, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (!control)
        return;
    Queue().Pending.push_back({control, TMessage{msg, wParam, lParam, 0}});
    QueueDrain();
}

bool PeekMessage(TMessage &message, TControl *control, unsigned first, unsigned last, unsigned mode)
{
    auto &pending = Queue().Pending;
    const auto found = std::find_if(pending.begin(), pending.end(), [&](const auto &posted) {
        return Matches(posted, control, first, last);
    });
    if (found == pending.end())
        return false;
    message = found->Message;
    if (mode & PM_REMOVE)
        pending.erase(found);
    return true;
}

bool DiscardMessage(TControl *control, unsigned msg)
{
    if (!control)
        return false;
    TMessage dropped;
    return PeekMessage(dropped, control, msg, msg, PM_REMOVE);
}

int PendingMessageCount()
{
    auto &pending = Queue().Pending;
    return static_cast<int>(std::count_if(pending.begin(), pending.end(), [](const auto &posted) {
        return !posted.Target.isNull();
    }));
}

unsigned RegisterWindowMessage(const QString &name)
{
    static QHash<QString, unsigned> numbers;
    const QString key = name.toCaseFolded();
    const auto found = numbers.constFind(key);
    if (found != numbers.constEnd())
        return found.value();
    const unsigned number = 0xC000 + static_cast<unsigned>(numbers.size());
    numbers.insert(key, number);
    return number;
}
