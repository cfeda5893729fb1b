#pragma once
// A user's action that waits for the server (a save, a record's lock, a cancel) must not freeze
// the program's windows: while such a wait lasts, the driver hands it, slice by slice, to the
// waiter the program installed, which keeps the windows drawn and tells the user what is waited
// for. Only drawing runs meanwhile; no other event, call or timer of the program does, and a
// dataset refuses changes. Outside such an action (a grid reading rows while it paints, a batch
// run) the driver waits as it always did.

#include "platform/rtl/Seams.h"

#include <chrono>

class TServerWaiter
{
public:
    virtual ~TServerWaiter() = default;
    // Called every few tenths of a second while the answer has not come; elapsed counts from
    // the call's start. It must not throw, must not call the server and must run nothing but
    // drawing (no event loop).
    virtual void Waiting(std::chrono::milliseconds elapsed) = 0;
    // The answer came (or the wait ended): what Waiting showed goes.
    virtual void Answered() = 0;
};

namespace ServerWait {

// The program's waiter (the message box's wait notice), a face slot installed by the start-up
// entry named for it (platform/rtl/Seams.h) and put back at shut-down. The thread of the
// windows is the only one that hands its waits to it.
inline TFaceSlot<TServerWaiter> Waiter{"ServerWait::Waiter"};
// The waiter a call on this thread may hand its wait to: the installed one inside a user's
// action on the thread that installed it, and not while it is already waiting; else nullptr.
TServerWaiter *ForThisCall();
// Whether this thread is inside a user's action: its calls wait for the server without running
// the program's event loop, the waiter drawing the windows meanwhile where there is one.
bool InUserAction();
// Whether this thread is inside a wait handed to the waiter: what runs now runs in the middle of
// a user's action, and must change nothing.
bool Waiting();

} // namespace ServerWait

// Marks, for its lifetime, the calls of this thread as a user's action whose waits may be handed
// to the waiter. Scopes nest.
class TUserActionWait
{
public:
    TUserActionWait();
    ~TUserActionWait();
    TUserActionWait(const TUserActionWait &) = delete;
    TUserActionWait &operator=(const TUserActionWait &) = delete;
};

// Marks one wait handed to the waiter, so that a call made while it waits (the waiter must not
// make one, but a window's code could) waits as before instead of nesting the waiter.
class THandedWait
{
public:
    THandedWait();
    ~THandedWait();
    THandedWait(const THandedWait &) = delete;
    THandedWait &operator=(const THandedWait &) = delete;
};
