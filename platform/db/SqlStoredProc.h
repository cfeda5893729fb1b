#pragma once
// TSQLStoredProc: a server procedure or function. Prepare reads its parameters from the
// catalogue: a function's value is Params[0], named "RESULT", and its arguments follow; with
// OUT or INOUT arguments, no value, or a procedure, the arguments start at 0, and OUT and
// INOUT values are read back by ExecProc. Open fetches the rows of a set-returning function.

#include "platform/db/SqlCommand.h"

class TSQLStoredProc : public TSQLCommandDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString StoredProcName READ StoredProcName WRITE SetStoredProcName)
public:
    explicit TSQLStoredProc(TComponent *owner);

    // "schema.name" or "name"; found in the catalogue without regard to case.
    QString StoredProcName() const { return FProcName; }
    void SetStoredProcName(const QString &name);
    // Reads the parameters (once per name and session) and prepares the call.
    void PrepareProc();
    void ExecProc();

protected:
    QString CommandText() override;
    void InternalOpen() override;

private:
    void Describe();

    QString FProcName;
    bool FDescribed = false;
    bool FOpening = false;
    TSQLProcInfo FInfo;
};
