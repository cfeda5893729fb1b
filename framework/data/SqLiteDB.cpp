/*
 * Evaluates SQL over tables held in memory. AddCursor and CloneCursor build a table from a dataset
 * and remember it in FCursors; RunSql hands the live ones to the connection's local SQL engine
 * under their names and runs the statement through Query. The tables stay for further runs until
 * ClearCursors. RunSql uses Connection and Query unchecked, so BuildComponents must have run
 * before it.
 */
#include "framework/data/SqLiteDB.h"

#include "framework/data/KvxDBTables.h"
#include "platform/db/LocalSql.h"
#include "platform/db/SqliteDriver.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Strings.h"

#include <memory>

TLocalSQLMod::TLocalSQLMod(TComponent *owner)
    : TDataModule(owner)
{}

TLocalSQLMod::~TLocalSQLMod()
{
    // The order matters: the query is closed and the engine lets go of the tables before
    // ClearCursors deletes them, so neither is left using a deleted table.
    if (Query)
        Query->Close();
    if (Connection && Connection->Connected())
        FDLocalSQL()->ClearDataSets();
    ClearCursors();
    if (Connection)
        Connection->Close();
}

void TLocalSQLMod::BuildComponents()
{
    TDataModule::BuildComponents();
    Connection = new TSQLConnection(this);
    Connection->SetName(QStringLiteral("Connection"));
    Connection->SetDriverName(QStringLiteral("SQLite"));
    Connection->SetLoginPrompt(false);
    Connection->Open();
    Query = new TSQLQuery(this);
    Query->SetName(QStringLiteral("Query"));
    Query->SetConnection(Connection);
}

TLocalSQL *TLocalSQLMod::FDLocalSQL() const
{
    return LocalSqlOf(*Connection);
}

void TLocalSQLMod::AddCursor(TDataSet *source, const QString &numeTabela)
{
    auto cursor = std::make_unique<TKvxDBMemTable>(this);
    cursor->SetName(numeTabela);
    cursor->SetProvider(source);
    FCursors.emplace_back(cursor.release());
}

void TLocalSQLMod::CloneCursor(TDataSet *source, const QString &numeTabela)
{
    auto cursor = std::make_unique<TKvxDBMemTable>(this);
    cursor->SetName(numeTabela);
    cursor->FieldDefs().Assign(source->FieldDefs());
    cursor->CreateDataSet();
    cursor->Append();
    // The smaller count bounds the copy: with 5 fields on one side and 3 on the other, fields 0 to
    // 2 are filled.
    const int count = std::min(cursor->FieldCount(), source->FieldCount());
    for (int i = 0; i < count; ++i)
        cursor->Fields()[i]->SetValue(source->Fields()[i]->Value());
    cursor->Post();
    FCursors.emplace_back(cursor.release());
}

void TLocalSQLMod::ClearCursors()
{
    for (const QPointer<TKvxDBMemTable> &cursor : FCursors) {
        if (!cursor)
            continue;
        if (cursor->Active())
            cursor->Close();
        delete cursor.data();
    }
    FCursors.clear();
}

void TLocalSQLMod::RunSql(const QString &aSql, bool asCmd)
{
    TLocalSQL *const engine = FDLocalSQL();
    if (Query->Active())
        Query->Close();
    // Registrations are rebuilt on each run, so tables added or deleted since the last one are
    // taken into account.
    engine->ClearDataSets();
    for (const QPointer<TKvxDBMemTable> &cursor : FCursors) {
        if (cursor)
            engine->AddDataSet(cursor, cursor->Name());
    }
    QString sql = aSql;
    sql.replace(QStringLiteral("Coalesce"), QStringLiteral("Nvl"), Qt::CaseInsensitive);
    Query->SQL()->SetText(sql);
    if (asCmd)
        Query->ExecSQL();
    else
        Query->Open();
}

void SqLiteDB::RegisterClasses()
{
    RegisterClass<TLocalSQLMod>();
}
