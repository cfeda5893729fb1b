#include "platform/db/ServerWait.h"

#include <thread>

namespace {

TServerWaiter *InstalledWaiter = nullptr;
std::thread::id InstalledBy;
thread_local int ActionDepth = 0;
thread_local bool Handing = false;

} // namespace

void ServerWait::Install(TServerWaiter *waiter)
{
    InstalledWaiter = waiter;
    InstalledBy = std::this_thread::get_id();
}

TServerWaiter *ServerWait::Installed()
{
    return InstalledWaiter;
}

bool ServerWait::Waiting()
{
    return Handing;
}

TServerWaiter *ServerWait::ForThisCall()
{
    if (!InstalledWaiter || ActionDepth == 0 || Handing ||
        std::this_thread::get_id() != InstalledBy)
        return nullptr;
    return InstalledWaiter;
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
