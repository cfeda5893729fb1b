#include "platform/db/ServerWait.h"

#include <thread>

namespace {

TServerWaiter *Installed = nullptr;
std::thread::id InstalledBy;
thread_local int ActionDepth = 0;
thread_local bool Handing = false;

} // namespace

void ServerWait::Install(TServerWaiter *waiter)
{
    Installed = waiter;
    InstalledBy = std::this_thread::get_id();
}

TServerWaiter *ServerWait::ForThisCall()
{
    if (!Installed || ActionDepth == 0 || Handing || std::this_thread::get_id() != InstalledBy)
        return nullptr;
    return Installed;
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
