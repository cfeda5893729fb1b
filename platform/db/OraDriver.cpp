// The "Ora" DriverID: Oracle has no client library on this platform, so the driver exists only
// to say so when it is asked to connect. The Oracle branches of the framework are exercised as
// SQL text on the testbed's recording driver.

#include "platform/db/OraDialect.h"
#include "platform/db/SqlErrors.h"

QString OraDialect::ProcCallText(const TSQLProcInfo &proc, bool open)
{
    QStringList args;
    for (const TSQLProcInfo::Arg &arg : proc.Args)
        args << u':' + arg.Name;
    QString call = proc.Schema.isEmpty() ? proc.Name : proc.Schema + u'.' + proc.Name;
    call += u'(' + args.join(QStringLiteral(", ")) + u')';
    if (open)
        return QStringLiteral("SELECT * FROM TABLE(%1)").arg(call);
    if (proc.HasResult)
        return QStringLiteral("BEGIN :RESULT := %1; END;").arg(call);
    return QStringLiteral("BEGIN %1; END;").arg(call);
}

namespace {

[[noreturn]] void NoClient()
{
    SQLError(TSQLErrorCode::NoClient,
             QStringLiteral("No Oracle client is available on this platform; "
                            "DriverID \"Ora\" cannot connect"));
}

class TOraDriver final : public TSQLDriver
{
public:
    void Connect(const TSQLConnectParams &) override { NoClient(); }
    void Disconnect() override {}
    bool Connected() const override { return false; }
    void ExecDirect(const QString &) override { NoClient(); }
    QString ParamMarker(const QString &name, int) const override { return u':' + name; }
    std::unique_ptr<TSQLDriverCommand> NewCommand(const QString &, const QStringList &) override
    {
        NoClient();
    }
    TSQLProcInfo DescribeProc(const QString &) override { NoClient(); }
    QString ProcCallText(const TSQLProcInfo &proc, bool open) const override
    {
        return OraDialect::ProcCallText(proc, open);
    }
    QStringList PrimaryKey(const QString &) override { NoClient(); }
    QString TableName(quint32) override { NoClient(); }
};

} // namespace

std::unique_ptr<TSQLDriver> NewOraDriver()
{
    return std::make_unique<TOraDriver>();
}
