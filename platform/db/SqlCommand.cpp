#include "platform/db/SqlCommand.h"

#include "platform/db/PgDriver.h"

#include "platform/db/SqlErrors.h"
#include "platform/db/ValueCompare.h"

// Streams a result into the table's store as the driver reads it: on its columns the
// structure is set and the table's rows made, then every value goes straight into a packed
// row. A refresh builds its rows apart and they replace the table's only when the whole result
// is in: a refresh that fails half-way leaves the rows the table had. (An open that fails
// closes the table.)
class TSQLCommandDataSet::TFetchSink final : public TSQLRowSink
{
public:
    TFetchSink(TSQLCommandDataSet &dataSet, bool refresh)
        : FDataSet(dataSet)
        , FRefresh(refresh)
    {}
    bool Opened = false;

    void Columns(const std::vector<TSQLColumn> &columns) override
    {
        if (FRefresh) {
            if (columns.size() != FDataSet.FColumns.size())
                DatabaseError(QStringLiteral("The refreshed rows have other columns"), &FDataSet);
        } else {
            FDataSet.SetFieldDefsFrom(columns);
            FDataSet.TMemTable::InternalOpen();
        }
        Opened = true;
        FAppender = std::make_unique<TMemTableAppender>(
            FDataSet,
            FRefresh ? TMemTableAppender::TMode::Replace : TMemTableAppender::TMode::Append);
        FText.clear();
        for (const TSQLColumn &column : columns)
            FText.push_back(column.DataType != ftBlob);
    }
    void BeginRow() override {}
    void Integer(int c, qint64 v) override { FAppender->SetInteger(c, v); }
    void Float(int c, double v) override { FAppender->SetFloat(c, v); }
    void Boolean(int c, bool v) override { FAppender->SetBoolean(c, v); }
    void Bytes(int c, std::string_view v) override
    {
        if (FText[static_cast<size_t>(c)])
            FAppender->SetText(c, v);
        else
            FAppender->SetBytes(c, v);
    }
    void EndRow() override { FAppender->AddRow(); }
    void Finish()
    {
        if (FAppender)
            FAppender->Finish();
        FAppender.reset();
    }

private:
    TSQLCommandDataSet &FDataSet;
    bool FRefresh;
    std::unique_ptr<TMemTableAppender> FAppender;
    std::vector<bool> FText;
};

TSQLCommandDataSet::TSQLCommandDataSet(TComponent *owner)
    : TMemTable(owner)
{
    SetCachedUpdates(true);
    FieldDefs().SetOnUpdate([this] { DescribeFields(); });
}

TSQLCommandDataSet::~TSQLCommandDataSet()
{
    if (FConnection)
        FConnection->UnregisterApplied(this);
    FCommand.reset(); // before the driver it belongs to may go
}

void TSQLCommandDataSet::SetConnection(TSQLConnection *connection)
{
    if (connection == FConnection)
        return;
    Disconnect();
    if (FConnection)
        FConnection->UnregisterApplied(this);
    FConnection = connection;
}

TSQLConnection &TSQLCommandDataSet::CheckConnection() const
{
    if (!FConnection)
        SQLError(TSQLErrorCode::NoConnection,
                 QStringLiteral("%1: no connection").arg(DisplayName()));
    return *FConnection;
}

void TSQLCommandDataSet::CommandChanged()
{
    FCommand.reset();
    FCommandParams.clear();
}

TSQLDriverCommand &TSQLCommandDataSet::Command(TSQLDriver &driver)
{
    // A new session (reconnect) or another connection makes the prepared command stale.
    if (FCommand && (FCommandDriver != &driver || FCommandConnection != FConnection))
        CommandChanged();
    if (!FCommand) {
        const QString text = CommandText();
        if (text.trimmed().isEmpty())
            SQLError(TSQLErrorCode::NoSQL,
                     QStringLiteral("%1: the command text is empty").arg(DisplayName()));
        QString sql = text;
        QStringList names;
        if (FOptions.ParamExpand) {
            const std::vector<TSQLParamRef> refs = FindSQLParams(text);
            names = SQLParamNames(refs);
            sql = ReplaceSQLParams(text, refs, [&driver](const QString &name, int index) {
                return driver.ParamMarker(name, index);
            });
        }
        FCommand = driver.NewCommand(sql, names);
        FConnection->RegisterCommand(this);
        FCommandParams = names;
        FCommandDriver = &driver;
        FCommandConnection = FConnection;
    }
    return *FCommand;
}

void TSQLCommandDataSet::Prepare()
{
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    Command(connection.Driver()).Prepare();
}

void TSQLCommandDataSet::Unprepare()
{
    CommandChanged();
}

void TSQLCommandDataSet::Disconnect()
{
    Close();
    Unprepare();
}

qint64 TSQLCommandDataSet::RunCommand(int arrayCount, bool fetch)
{
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    TSQLDriver &driver = connection.Driver();
    TSQLDriverCommand &command = Command(driver);
    for (const QString &name : FCommandParams)
        FParams.ParamByName(name); // an unknown marker name raises here, naming it
    if (arrayCount > 0) {
        FRowsAffected =
            connection.RunStatement([&] { return command.ExecuteArray(FParams, arrayCount); });
        return FRowsAffected;
    }
    if (!fetch) {
        FRowsAffected = connection.RunStatement([&] { return command.Execute(FParams, nullptr); });
        return FRowsAffected;
    }
    TFetchSink sink(*this, Active());
    FRowsAffected = connection.RunStatement([&] { return command.Execute(FParams, &sink); });
    FRowsSession = connection.SessionId();
    if (!sink.Opened)
        SQLError(TSQLErrorCode::NoResultSet,
                 QStringLiteral("%1: the command returned no rows").arg(DisplayName()));
    sink.Finish();
    return FRowsAffected;
}

void TSQLCommandDataSet::SetFieldDefsFrom(const std::vector<TSQLColumn> &columns)
{
    // The server's columns come first; the memory table adds the internal-calculated fields'
    // definitions after them when it makes the rows. A second column of a name (a join's two
    // "id") is read under a name of its own and never written: no server column has that name.
    FColumns = columns;
    FieldDefs().Clear();
    QStringList names;
    for (const TSQLColumn &column : columns)
        names << column.Name;
    const QStringList unique = UniqueColumnNames(names);
    for (size_t i = 0; i < columns.size(); ++i) {
        const TSQLColumn &column = columns[i];
        TFieldDef &def =
            FieldDefs().Add(unique[static_cast<qsizetype>(i)], column.DataType, column.Size);
        def.Precision = column.Precision;
    }
}

void TSQLCommandDataSet::DescribeFields()
{
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    SetFieldDefsFrom(Command(connection.Driver()).Describe());
}

QString TSQLCommandDataSet::DisplayName() const
{
    return Name().isEmpty() ? QString::fromLatin1(metaObject()->className()) : Name();
}

void TSQLCommandDataSet::InternalOpen()
{
    try {
        RunCommand(0, true);
    } catch (...) {
        TMemTable::InternalClose();
        throw;
    }
}

void TSQLCommandDataSet::InternalClose()
{
    TMemTable::InternalClose();
}

void TSQLCommandDataSet::InternalRefresh()
{
    // The current row is found again by its key, else by its position.
    const int position = CurrentRow();
    QStringList keys;
    TRowValues keyValues;
    if (position >= 0) {
        const TSQLConnection &connection = CheckConnection();
        (void)connection;
        keys = KeyFields();
        for (const QString &key : keys)
            keyValues.push_back(FieldByName(key)->AsVariant());
    }
    RunCommand(0, true);
    if (position < 0 || RowCount() == 0) {
        SetCurrentQuiet(RowCount() > 0 ? 0 : -1);
        if (position >= 0)
            SQLError(TSQLErrorCode::BookmarkNotFound,
                     QStringLiteral("%1: the current row is gone").arg(DisplayName()));
        return;
    }
    if (keys.isEmpty()) {
        if (position >= RowCount()) {
            SetCurrentQuiet(RowCount() - 1);
            SQLError(TSQLErrorCode::BookmarkNotFound,
                     QStringLiteral("%1: the current row is gone").arg(DisplayName()));
        }
        SetCurrentQuiet(position);
        return;
    }
    std::vector<int> fieldNos;
    for (const QString &key : keys)
        fieldNos.push_back(FieldByName(key)->FieldNo());
    const int found = FindRow(fieldNos, keyValues, {});
    if (found < 0) {
        SetCurrentQuiet(std::min(position, RowCount() - 1));
        SQLError(TSQLErrorCode::BookmarkNotFound,
                 QStringLiteral("%1: the current row is gone").arg(DisplayName()));
    }
    SetCurrentQuiet(found);
}

QStringList TSQLCommandDataSet::KeyFields()
{
    if (!FUpdateOptions.KeyFields.isEmpty()) {
        const QStringList keys = SplitFieldNames(FUpdateOptions.KeyFields);
        for (const QString &key : keys) {
            if (FieldDefs().IndexOf(key) < 0)
                SQLError(TSQLErrorCode::UnknownField,
                         QStringLiteral("%1: key field '%2' not found").arg(DisplayName(), key));
        }
        return keys;
    }
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    TSQLDriver &driver = connection.Driver();
    const QString table = UpdateTable(driver);
    if (table.isEmpty())
        return {};
    if (table != FKeyTable) {
        FTableKey = driver.PrimaryKey(table);
        FKeyTable = table;
    }
    // Only a key whose columns the dataset has can find a row.
    for (const QString &key : FTableKey) {
        if (!FindField(key))
            return {};
    }
    return FTableKey;
}

QString TSQLCommandDataSet::UpdateTable(TSQLDriver &driver)
{
    if (!FUpdateOptions.UpdateTableName.isEmpty())
        return FUpdateOptions.UpdateTableName;
    for (const TSQLColumn &column : FColumns) {
        if (column.TableId != 0)
            return driver.TableName(column.TableId);
    }
    return {};
}

bool TSQLCommandDataSet::DeferApplied() const
{
    return FConnection && FConnection->InTransaction();
}

int TSQLCommandDataSet::DeferLevel() const
{
    return FConnection ? FConnection->TransactionDepth() : 1;
}

void TSQLCommandDataSet::TransactionEnded(bool committed, int level)
{
    if (committed)
        CommitApplied(level);
    else
        RollbackApplied(level);
}

namespace {

bool SameValue(const QVariant &a, const QVariant &b, TFieldType type)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return CompareFieldValues(a, b, type) == 0;
}

} // namespace

void TSQLCommandDataSet::ApplyRow(TUpdateStatus status, const TRowValues &values,
                                  const TRowValues *original)
{
    TSQLConnection &connection = CheckConnection();
    const TSQLBusyLock lock(connection);
    TSQLDriver &driver = connection.Driver();
    const QString table = UpdateTable(driver);
    if (table.isEmpty())
        SQLError(TSQLErrorCode::NoUpdateTable,
                 QStringLiteral("%1: no table to apply the changes to").arg(DisplayName()));

    // Only the server's own columns are written; internal-calculated fields never are.
    std::vector<int> columns;
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        const TFieldDef &def = FieldDefs()[i];
        if (def.Attributes.testFlag(faInternalCalc))
            continue;
        if (std::any_of(FColumns.begin(), FColumns.end(), [&](const TSQLColumn &column) {
                return column.Name.compare(def.Name, Qt::CaseInsensitive) == 0;
            }))
            columns.push_back(i);
    }
    TParams params;
    QStringList names;
    auto marker = [&](const QString &name, const QVariant &value, TFieldType type) {
        TParam &param = params.Add(name, type);
        param.SetValue(value);
        names << name;
        return driver.ParamMarker(name, static_cast<int>(names.size() - 1));
    };
    const TRowValues &before = original ? *original : values;
    auto whereClause = [&] {
        QStringList keys = KeyFields();
        std::vector<int> keyColumns;
        for (const QString &key : keys)
            keyColumns.push_back(FieldDefs().IndexOf(key));
        if (keyColumns.empty())
            keyColumns = columns; // every original value finds the row
        QStringList terms;
        for (const int i : keyColumns) {
            const TFieldDef &def = FieldDefs()[i];
            // Without a key the row is found by every value as read, so that a row another
            // session changed since is not written over: each column compared as its type
            // allows (a long text too), a blob not at all.
            TSQLColumn read{def.Name, def.DataType};
            for (const TSQLColumn &column : FColumns)
                if (column.Name.compare(def.Name, Qt::CaseInsensitive) == 0)
                    read.ServerType = column.ServerType;
            const PgTypes::TAsReadCheck check =
                keys.isEmpty() ? PgTypes::AsReadCheck(read) : PgTypes::TAsReadCheck::Value;
            if (check == PgTypes::TAsReadCheck::None)
                continue;
            const QString name =
                driver.QuoteName(def.Name) +
                (check == PgTypes::TAsReadCheck::Text ? QStringLiteral("::text") : QString());
            const QVariant &value = before[static_cast<size_t>(i)];
            if (value.isNull())
                terms << name + QStringLiteral(" IS NULL");
            else
                terms << name + QStringLiteral(" = ") +
                             marker(QStringLiteral("OLD_%1").arg(i), value, def.DataType);
        }
        return terms.join(QStringLiteral(" AND "));
    };
    QString sql;
    switch (status) {
    case usInserted: {
        QStringList targets, markers;
        for (const int i : columns) {
            const TFieldDef &def = FieldDefs()[i];
            const QVariant &value = values[static_cast<size_t>(i)];
            const bool userNull = value.isNull() && NullAssigned(i);
            if (value.isNull() && !userNull)
                continue; // nobody set it: the column's default applies
            targets << driver.QuoteName(def.Name);
            markers << (userNull ? QStringLiteral("NULL")
                                 : marker(QStringLiteral("NEW_%1").arg(i), value, def.DataType));
        }
        sql = targets.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, targets.join(QStringLiteral(", ")),
                                           markers.join(QStringLiteral(", ")));
        break;
    }
    case usModified: {
        QStringList sets;
        for (const int i : columns) {
            const TFieldDef &def = FieldDefs()[i];
            const QVariant &value = values[static_cast<size_t>(i)];
            if (SameValue(value, before[static_cast<size_t>(i)], def.DataType))
                continue;
            sets << driver.QuoteName(def.Name) + QStringLiteral(" = ") +
                        (value.isNull()
                             ? QStringLiteral("NULL")
                             : marker(QStringLiteral("NEW_%1").arg(i), value, def.DataType));
        }
        if (sets.isEmpty())
            return; // nothing the server keeps has changed
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), whereClause());
        break;
    }
    case usDeleted:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereClause());
        break;
    default:
        return;
    }
    const std::unique_ptr<TSQLDriverCommand> command = driver.NewCommand(sql, names);
    qint64 affected = 0;
    if (connection.InTransaction()) {
        // Each row under its own savepoint: a refused row leaves the transaction usable for
        // the rows after it.
        const QString savepoint = QStringLiteral("kx_apply");
        try {
            driver.Savepoint(savepoint);
            try {
                affected = command->Execute(params, nullptr);
            } catch (...) {
                if (driver.Connected()) {
                    driver.RollbackToSavepoint(savepoint);
                    driver.ReleaseSavepoint(savepoint);
                }
                throw;
            }
            driver.ReleaseSavepoint(savepoint);
        } catch (...) {
            // A session that ended took the transaction, and every row applied in it, along.
            if (connection.CheckSessionEnded() && connection.Lost())
                connection.RaiseLostInstead();
            throw;
        }
    } else {
        affected = connection.RunStatement([&] { return command->Execute(params, nullptr); });
    }
    if (status != usInserted && affected == 0)
        SQLError(TSQLErrorCode::RowNotFound,
                 QStringLiteral("%1: the row to %2 was not found in %3; another user may have "
                                "changed it")
                     .arg(DisplayName(),
                          status == usDeleted ? QStringLiteral("delete") : QStringLiteral("update"),
                          table));
    if (connection.InTransaction())
        connection.RegisterApplied(this);
}
