#pragma once
// TLocalSQLMod runs SQL over in-memory copies of datasets: the copies (cursors) are the
// tables of an in-memory SQLite session, each under its component name. The master tables use
// it to evaluate designed actions and checks, written in SQL, against the document being
// edited.

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/DataModule.h"

#include <QPointer>
#include <vector>

class TDataSet;
class TKvxDBMemTable;
class TLocalSQL;

class TLocalSQLMod : public TDataModule
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLocalSQLMod(TComponent *owner);
    ~TLocalSQLMod() override;

    // A copy of every field and row of source, as the table numeTabela.
    void AddCursor(TDataSet *source, const QString &numeTabela);
    // A one-row table numeTabela holding source's current record, field by field in order.
    void CloneCursor(TDataSet *source, const QString &numeTabela);
    // Closes and frees every cursor.
    void ClearCursors();
    // Runs aSql over the cursors, "Coalesce" written as "Nvl": executed with asCmd, else
    // opened in Query for the caller to read.
    void RunSql(const QString &aSql, bool asCmd);

    // The in-memory session (DriverID=SQLite), connected when the module is made.
    TSQLConnection *Connection = nullptr;
    // Its local SQL engine, where the cursors are registered.
    TLocalSQL *FDLocalSQL() const;
    TSQLQuery *Query = nullptr;

protected:
    void BuildComponents() override;

private:
    std::vector<QPointer<TKvxDBMemTable>> FCursors;
};

namespace SqLiteDB {
// Registers the module's class; for the framework's start-up list.
void RegisterClasses();
} // namespace SqLiteDB
