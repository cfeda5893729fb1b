/*
 * Keeps one error code per thread and turns codes into text. C library errno values pass through
 * CodeForErrno before they are stored, so GetLastError yields numbers of the layer's own set.
 * Nothing here clears the code after a success, so it tells something only right after a call has
 * reported failure.
 */
#include "platform/system/SysErrors.h"

#include <cerrno>
#include <utility>

namespace Sys {

namespace {

thread_local unsigned t_LastError = ERROR_SUCCESS;

// One table for every code the layer sets.
constexpr std::pair<unsigned, const char *> kMessages[] = {
    {ERROR_SUCCESS, "No error"},
    {ERROR_FILE_NOT_FOUND, "File not found"},
    {ERROR_PATH_NOT_FOUND, "Folder not found"},
    {ERROR_ACCESS_DENIED, "Access denied"},
    {ERROR_INVALID_HANDLE, "Invalid handle"},
    {ERROR_NOT_ENOUGH_MEMORY, "Out of memory"},
    {ERROR_INVALID_DATA, "Invalid or damaged data"},
    {ERROR_GEN_FAILURE, "The system call failed"},
    {ERROR_INVALID_PARAMETER, "Invalid parameter"},
    {ERROR_BROKEN_PIPE, "The pipe was closed by its writer"},
    {ERROR_INVALID_NAME, "Invalid name"},
    {ERROR_BAD_EXE_FORMAT, "Not a runnable program"},
    {ERROR_DIRECTORY, "Invalid folder name"},
    {ERROR_KEY_DELETED, "The registry key has been deleted"},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not answer the request in time"},
    {ERROR_SERVICE_ALREADY_RUNNING, "The service is already running"},
    {ERROR_SERVICE_DOES_NOT_EXIST, "No such service is installed"},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot take this control in its present state"},
    {ERROR_SERVICE_NOT_ACTIVE, "The service is not running"},
    {ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, "The process is not a starting service"},
    {ERROR_SERVICE_MARKED_FOR_DELETE, "The service is marked for deletion"},
    {ERROR_SERVICE_EXISTS, "A service of that name is already installed"},
    {ERROR_FILE_CORRUPT, "The file is damaged"},
    {ERROR_INVALID_DATATYPE, "The value has another type"},
    {RPC_S_SERVER_UNAVAILABLE, "Only the local machine can be reached"},
    {ERROR_DATABASE_FAILURE, "The system database cannot be read or written"},
};

// Many errno values share one code, so the errno cannot be recovered from it: ESRCH and EINVAL
// both give 87, and an unlisted value such as EIO gives 31.
unsigned CodeForErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ESRCH:
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace

unsigned GetLastError()
{
    return t_LastError;
}

void SetLastError(unsigned code)
{
    t_LastError = code;
}

QString SysErrorMessage(unsigned code)
{
    // The first match wins and the table needs no order. Code 1060 gives "No such service is
    // installed"; 9999 is not listed and gives "Unknown system error 9999".
    for (const auto &[known, text] : kMessages) {
        if (known == code)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Unknown system error %1").arg(code);
}

// Takes the errno as an argument, so a caller can save it before cleanup calls that may change it.
bool FailWithErrno(int errnoValue)
{
    SetLastError(CodeForErrno(errnoValue));
    return false;
}

// The constant false lets a caller set the code and leave in one statement, as TSystemDb::Commit
// does.
bool Fail(unsigned code)
{
    SetLastError(code);
    return false;
}

} // namespace Sys
