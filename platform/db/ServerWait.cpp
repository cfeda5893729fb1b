#include "platform/db/ServerWait.h"

#include <QCoreApplication>
#include <QThread>

namespace {

thread_local int ActionDepth = 0;
thread_local bool Handing = false;

} // namespace

bool ServerWait::Waiting()
{
    return Handing;
}

bool ServerWait::InUserAction()
{
    return ActionDepth > 0;
}

TServerWaiter *ServerWait::ForThisCall()
{
    TServerWaiter *const waiter = Waiter.Installed();
    const QCoreApplication *const application = QCoreApplication::instance();
    if (!waiter || ActionDepth == 0 || Handing || !application ||
        QThread::currentThread() != application->thread())
        return nullptr;
    return waiter;
}

TUserActionWait::TUserActionWait()
{
    ++ActionDepth;
}

TUserActionWait::~TUserActionWait()
{
    --ActionDepth;
}

THandedWait::THandedWait()
{
    Handing = true;
}

THandedWait::~THandedWait()
{
    Handing = false;
}
