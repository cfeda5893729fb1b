#pragma once
// Bodies of work whose set-up is undone however they end, without a destructor guard: the
// undoing may run change handlers, data notifications or SQL, any of which may raise, and an
// exception leaving a destructor during unwinding ends the process.

#include <type_traits>
#include <utility>

// Runs body and returns what it returned; when body raises, undo runs and body's error goes on
// to the caller (an error of undo's gives way to it).
template<class Body, class Undo>
decltype(auto) RunUndoingOnError(Body &body, Undo &undo)
{
    try {
        return body();
    } catch (...) {
        try {
            undo();
        } catch (...) {
        }
        throw;
    }
}

// Runs body, then restore, on both paths and returns what body returned. When body raises,
// restore still runs and body's error is the one the caller gets: an error of restore's on that
// path gives way to it. When only restore raises, its error reaches the caller.
template<class Body, class Restore>
decltype(auto) RunRestoring(Body &&body, Restore &&restore)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Body &>>) {
        RunUndoingOnError(body, restore);
        restore();
    } else {
        decltype(auto) result = RunUndoingOnError(body, restore);
        restore();
        return result;
    }
}

// Runs a body of changes between BeginUpdate and EndUpdate of a string list, a collection or
// anything else with that pair. The update also ends when the body raises.
template<class Updatable, class Body>
void Updating(Updatable &object, Body &&body)
{
    object.BeginUpdate();
    RunRestoring(body, [&object] { object.EndUpdate(); });
}
