#pragma once
// TSQLQuery: a SQL command as a dataset. Its text is kept as lines (SQL); setting it makes the
// parameter list from the ":name" markers (keeping the values of names that stay). Open runs
// it and fetches every row; ExecSQL runs it and answers the rows affected; Execute(N) runs it
// once for each of N rows of parameter values.

#include "platform/db/DataSource.h"
#include "platform/db/SqlCommand.h"

class TStringList;

class TSQLQuery : public TSQLCommandDataSet
{
    Q_OBJECT
public:
    explicit TSQLQuery(TComponent *owner);
    ~TSQLQuery() override;

    TStringList *SQL() const { return FSQL.get(); }
    qint64 ExecSQL();
    // Array execution over rows 0 .. count-1 of the parameters' values (all of them when
    // count is 0): every row or none; the error names the failing row.
    qint64 Execute(int count = 0);

    // Kept for the framework's master-detail wiring; the query itself does not read them.
    TDataSource *MasterSource() const { return FMasterSource; }
    void SetMasterSource(TDataSource *source) { FMasterSource = source; }
    QString MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString &fields) { FMasterFields = fields; }

protected:
    QString CommandText() override;

private:
    void SQLChanged();

    std::unique_ptr<TStringList> FSQL;
    QPointer<TDataSource> FMasterSource;
    QString FMasterFields;
};
