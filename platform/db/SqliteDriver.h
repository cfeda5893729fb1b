#pragma once
// DriverID "SQLite": a connection whose session is the local SQL engine's in-memory database,
// so that queries and commands run over registered datasets as over a server. Parameters are
// written into the text as literals; transactions and savepoints are SQLite's own.

#include "platform/db/LocalSql.h"
#include "platform/db/SqlConnection.h"

// The engine of an open "SQLite" connection (connecting it first); nullptr for any other
// driver. Datasets are registered on it by name (TLocalSQL::AddDataSet).
TLocalSQL *LocalSqlOf(TSQLConnection &connection);
