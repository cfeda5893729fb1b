/*
 * Keeps a call count and a total time per procedure name, fed by pairs of start and stop calls
 * that do nothing without a holder.
 */
#include "framework/data/ProcTimeContor.h"

std::unique_ptr<TProcTimeContor> g_ProcTimer;

TProcAnaliza *TProcTimeContor::Find(const QString &name)
{
    const auto found = FItems.find(name);
    return found == FItems.end() ? nullptr : &found.value();
}

const TProcAnaliza *TProcTimeContor::Find(const QString &name) const
{
    const auto found = FItems.constFind(name);
    return found == FItems.cend() ? nullptr : &found.value();
}

void StartProcAnaliza(TProcTimeContor *holder, const QString &name)
{
    if (!holder)
        return;
    const TDateTime now = Now();
    if (TProcAnaliza *item = holder->Find(name)) {
        // Restarting a name that is still running discards its earlier start, so nested calls are
        // timed from the innermost one.
        item->Start = now;
        return;
    }
    holder->FItems.insert(name, TProcAnaliza{0, now, 0});
}

void StopProcAnaliza(TProcTimeContor *holder, const QString &name)
{
    if (!holder)
        return;
    if (TProcAnaliza *item = holder->Find(name)) {
        ++item->Apeluri;
        item->Timp += Now() - item->Start;
    }
}
