#pragma once
// TSQLCommandDataSet: what queries and stored procedures share. The rows live in the memory
// table beneath: Open runs the command and fetches every row into it, so later navigation never
// goes back to the server; changes are logged there and applied as generated SQL.

#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlPreprocessor.h"

class TDataSource;

// How the command text is read.
struct TSQLCommandOptions
{
    // Setting the text makes the parameter list from its ":name" markers.
    bool ParamCreate = true;
    // Markers are replaced by the driver's; off, the text goes to the server as it stands.
    bool ParamExpand = true;
};

// Where the apply writes.
struct TSQLUpdateOptions
{
    QString UpdateTableName; // empty: the table the first column comes from
    QString KeyFields;       // "A;B"; empty: the table's primary key, else every original value
};

class TSQLCommandDataSet : public TMemTable
{
    Q_OBJECT
    Q_PROPERTY(TSQLConnection *Connection READ Connection WRITE SetConnection)
public:
    using TReconcileHook = std::function<void()>;

    explicit TSQLCommandDataSet(TComponent *owner);
    ~TSQLCommandDataSet() override;

    TSQLConnection *Connection() const { return FConnection; }
    void SetConnection(TSQLConnection *connection);
    TParams &Params() { return FParams; }
    TSQLCommandOptions &ResourceOptions() { return FOptions; }
    TSQLUpdateOptions &UpdateOptions() { return FUpdateOptions; }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FCommand != nullptr; }
    // Closes the dataset and drops the prepared command.
    void Disconnect();
    // Rows the last command changed (or fetched).
    qint64 RowsAffected() const { return FRowsAffected; }
    // The connection's session (TSQLConnection::SessionId) the rows were last read in.
    quint64 RowsSessionId() const { return FRowsSession; }

    // Called by the connection when transaction level `level` (1: the outermost, above it the
    // savepoints) ends while this dataset has applied rows in the transaction: the outermost
    // commit takes them out of the change log; a released savepoint hands its rows to the
    // level around it; a rollback puts the rows applied at that level or deeper back in play
    // for the next ApplyUpdates.
    void TransactionEnded(bool committed, int level = 1);
    // The session the prepared command belongs to ends: the command goes with it.
    void DropCommand() { CommandChanged(); }

protected:
    // The command text with ":name" markers.
    virtual QString CommandText() = 0;
    // A new text: the prepared command is dropped.
    void CommandChanged();
    // Runs the command once (or over Params().ArraySize() rows when `arrayCount` > 0) under
    // the busy guard and the transaction options; rows go to the table when `fetch`.
    qint64 RunCommand(int arrayCount, bool fetch);
    // The rows were written again into the server's copy of them in another session (a work
    // table that ended with its session, filled anew): they count as read in that one.
    void SetRowsSessionId(quint64 session) { FRowsSession = session; }
    TSQLConnection &CheckConnection() const;

    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void ApplyRow(TUpdateStatus status, const TRowValues &values,
                  const TRowValues *original) override;
    bool DeferApplied() const override;
    int DeferLevel() const override;
    QString DisplayName() const;
    // The server's columns of the last open.
    const std::vector<TSQLColumn> &ServerColumns() const { return FColumns; }
    // The fields that find a row: the update options' key fields, else the update table's
    // primary key (when the dataset has all its fields); empty when neither.
    QStringList KeyFields();

private:
    class TFetchSink;
    TSQLDriverCommand &Command(TSQLDriver &driver);
    void DescribeFields();
    void SetFieldDefsFrom(const std::vector<TSQLColumn> &columns);
    QStringList KeyFieldsFor(TSQLDriver &driver, const QString &table);
    QString UpdateTable(TSQLDriver &driver);

    QPointer<TSQLConnection> FConnection;
    TParams FParams;
    TSQLCommandOptions FOptions;
    TSQLUpdateOptions FUpdateOptions;
    std::unique_ptr<TSQLDriverCommand> FCommand;
    QStringList FCommandParams; // the names of the prepared command's markers
    QPointer<TSQLConnection> FCommandConnection;
    TSQLDriver *FCommandDriver = nullptr;
    std::vector<TSQLColumn> FColumns; // the server's columns of the last open
    qint64 FRowsAffected = 0;
    quint64 FRowsSession = 0;
    QString FKeyTable;
    QStringList FTableKey; // the catalogue's primary key of FKeyTable
};
