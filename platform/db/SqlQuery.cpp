/*
 * Runs the SQL held in a string list and keeps the parameters in step with it: a change of the
 * list ends in SQLChanged, which closes an open dataset before it reports the new command.
 */
#include "platform/db/SqlQuery.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/Strings.h"

TSQLQuery::TSQLQuery(TComponent *owner)
    : TSQLCommandDataSet(owner)
    , FSQL(std::make_unique<TStringList>())
{
    FSQL->OnChange = [this](QObject *) { SQLChanged(); };
}

TSQLQuery::~TSQLQuery()
{
    // Destroying the list must not call back into a half-destroyed query.
    FSQL->OnChange = nullptr;
}

QString TSQLQuery::CommandText()
{
    QString text = FSQL->Text();
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

void TSQLQuery::SQLChanged()
{
    if (Active())
        Close();
    CommandChanged();
    if (ResourceOptions().ParamCreate)
        Params().Rebuild(SQLParamNames(FindSQLParams(CommandText())));
}

qint64 TSQLQuery::ExecSQL()
{
    return RunCommand(0, false);
}

qint64 TSQLQuery::Execute(int count)
{
    return RunCommand(count > 0 ? count : Params().ArraySize(), false);
}
