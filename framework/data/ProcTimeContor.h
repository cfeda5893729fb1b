#pragma once
// Call counts and accumulated times per procedure name. A timing holder is installed by the
// host as g_ProcTimer; without one nothing is timed.

#include "platform/rtl/FormatSettings.h"

#include <QHash>
#include <QString>

#include <memory>

// One procedure's figures.
struct TProcAnaliza
{
    int Apeluri = 0;
    // The running call's start and the accumulated duration (days).
    TDateTime Start = 0;
    TDateTime Timp = 0;
};

// A timing holder: the figures per procedure name (names compared exactly).
class TProcTimeContor
{
public:
    // The figures of a name; nullptr when the name is unknown.
    TProcAnaliza *Find(const QString &name);
    const TProcAnaliza *Find(const QString &name) const;
    int Count() const { return int(FItems.size()); }
    const QHash<QString, TProcAnaliza> &Items() const { return FItems; }

private:
    friend void StartProcAnaliza(TProcTimeContor *holder, const QString &name);
    QHash<QString, TProcAnaliza> FItems;
};

// The process-wide holder; nullptr unless the host installs one.
extern std::unique_ptr<TProcTimeContor> g_ProcTimer;

// A known name's Start becomes now; an unknown one is added with Start now and no calls.
void StartProcAnaliza(TProcTimeContor *holder, const QString &name);
// A known name counts one call more and adds now - Start to Timp; unknown names are ignored.
void StopProcAnaliza(TProcTimeContor *holder, const QString &name);
