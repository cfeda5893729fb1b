#pragma once
// Errors of the SQL side of the database layer. A server's refusal is an EDBEngineError with
// the server's own codes and full text; the layer's own failures are ESQLError with a code, so
// callers match codes, never message texts.

#include "platform/rtl/Exceptions.h"

// A statement the server refused (or a server that could not be reached).
class EDBEngineError : public EDatabaseError
{
public:
    // `message` is the driver's full text: for PostgreSQL "ERROR:  ..." followed by DETAIL,
    // HINT and CONTEXT lines; for Oracle "ORA-nnnnn: ...".
    EDBEngineError(const QString &message, int nativeCode, const QString &sqlState,
                   int rowIndex = -1)
        : EDatabaseError(message)
        , FNativeCode(nativeCode)
        , FSQLState(sqlState)
        , FRowIndex(rowIndex)
    {}
    // The server's numeric code: Oracle's ORA number; PostgreSQL has none and answers 0.
    int NativeCode() const { return FNativeCode; }
    // The five-character SQLSTATE ("23505" unique violation); empty when the server gave none.
    QString SQLState() const { return FSQLState; }
    // The row of an array execution that failed; -1 for a single execution.
    int RowIndex() const { return FRowIndex; }
    // The constraint that refused the row, as the server names it; empty when it named none.
    QString ConstraintName() const { return FConstraintName; }
    void SetConstraintName(const QString &name) { FConstraintName = name; }

private:
    int FNativeCode;
    QString FSQLState;
    int FRowIndex;
    QString FConstraintName;
};

// What went wrong in the layer itself.
enum class TSQLErrorCode {
    NoDriver,         // an unknown DriverID
    NoClient,         // the driver's client library does not exist on this platform
    NotConnected,     // the connection could not be made active
    Busy,             // another thread is using the connection
    NoConnection,     // a dataset without a connection
    NoSQL,            // an empty command text
    UnknownParam,     // ParamByName of a name that does not exist
    ParamNoValue,     // an input parameter that was never given a value
    ParamType,        // a value that does not fit the parameter's type
    UnknownProc,      // the catalogue does not know the procedure
    BookmarkNotFound, // a refresh cannot find the current row again
    NoUpdateTable,    // an apply without a table to write to
    RowNotFound,      // an update or delete that reached no row
    NoTransaction,    // a commit with no transaction open
    NoResultSet,      // Open of a command that answers no rows
    ConnectionLost,   // the session ended under an open transaction or unit of work
    RolledBack,       // a commit the server answered with a rollback
    UnknownField,     // a field name (KeyFields, say) that the dataset does not have
    AmbiguousProc,    // a procedure name that several overloads answer to
    ResultChanged,    // a command's columns changed type between two runs
    CommitUnknown,    // the session ended after COMMIT was sent and before its answer came
};

class ESQLError : public EDatabaseError
{
public:
    ESQLError(TSQLErrorCode code, const QString &message)
        : EDatabaseError(message)
        , FCode(code)
    {}
    TSQLErrorCode Code() const { return FCode; }

private:
    TSQLErrorCode FCode;
};

[[noreturn]] void SQLError(TSQLErrorCode code, const QString &message);
