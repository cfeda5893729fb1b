/*
 * Calls a server procedure whose parameters come from the driver's description of it. Describe
 * fills FInfo and the parameter list, and CommandText builds the call from FInfo and FOpening,
 * which tells opening from executing.
 */
#include "platform/db/SqlStoredProc.h"

#include "platform/db/SqlErrors.h"

TSQLStoredProc::TSQLStoredProc(TComponent *owner)
    : TSQLCommandDataSet(owner)
{
    // The names come from Describe, not from markers in a text.
    ResourceOptions().ParamCreate = false;
}

void TSQLStoredProc::SetStoredProcName(const QString &name)
{
    if (name == FProcName)
        return;
    if (Active())
        Close();
    FProcName = name;
    FDescribed = false;
    CommandChanged();
    Params().Clear();
}

void TSQLStoredProc::Describe()
{
    if (FDescribed)
        return;
    if (FProcName.trimmed().isEmpty())
        SQLError(TSQLErrorCode::UnknownProc,
                 QStringLiteral("%1: no procedure name").arg(DisplayName()));
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    FInfo = connection.Driver().DescribeProc(FProcName);
    // Values given before the parameters were known stay with their names.
    TParams &params = Params();
    QStringList names;
    if (FInfo.HasResult)
        names << QStringLiteral("RESULT");
    for (const TSQLProcInfo::Arg &arg : FInfo.Args)
        names << arg.Name;
    params.Rebuild(names);
    // With a result the arguments start at 1: names RESULT, a, b put a at params[1].
    int index = 0;
    if (FInfo.HasResult) {
        params[0].SetParamType(ptResult);
        ++index;
    }
    for (const TSQLProcInfo::Arg &arg : FInfo.Args) {
        TParam &param = params[index++];
        param.SetParamType(arg.ParamType);
        param.SetDataType(arg.DataType);
        param.SetTypeName(arg.TypeName);
    }
    if (FInfo.HasResult)
        params[0].SetDataType(FInfo.ResultType);
    // Set last, so that a failed description is tried again at the next call.
    FDescribed = true;
}

void TSQLStoredProc::PrepareProc()
{
    Describe();
    Prepare();
}

QString TSQLStoredProc::CommandText()
{
    Describe();
    return CheckConnection().Driver().ProcCallText(FInfo, FOpening);
}

void TSQLStoredProc::ExecProc()
{
    Describe();
    // The call text depends on FOpening, so changing between ExecProc and Open has to report a
    // changed command.
    if (FOpening) {
        FOpening = false;
        CommandChanged();
    }
    RunCommand(0, false);
}

void TSQLStoredProc::InternalOpen()
{
    Describe();
    if (!FOpening) {
        FOpening = true;
        CommandChanged();
    }
    TSQLCommandDataSet::InternalOpen();
}
