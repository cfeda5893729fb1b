#include "platform/system/SysErrors.h"

#include <cerrno>
#include <utility>

namespace Sys {

namespace {

thread_local unsigned t_LastError = ERROR_SUCCESS;

// One table for every code the layer sets.
constexpr std::pair<unsigned, const char *> kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_INVALID_HANDLE, "The handle is invalid"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command"},
    {ERROR_INVALID_DATA, "The data is invalid"},
    {ERROR_GEN_FAILURE, "The system call failed"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended"},
    {ERROR_INVALID_NAME, "The file name, directory name, or volume label syntax is incorrect"},
    {ERROR_BAD_EXE_FORMAT, "The file is not a valid program"},
    {ERROR_DIRECTORY, "The directory name is invalid"},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for "
                        "deletion"},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not respond to the start or control request "
                                    "in a timely fashion"},
    {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running"},
    {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service"},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot accept control messages at this time"},
    {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started"},
    {ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, "The service process could not connect to the "
                                              "service controller"},
    {ERROR_SERVICE_MARKED_FOR_DELETE, "The specified service has been marked for deletion"},
    {ERROR_SERVICE_EXISTS, "The specified service already exists"},
    {ERROR_FILE_CORRUPT, "The file or directory is corrupted and unreadable"},
    {ERROR_INVALID_DATATYPE, "The data type is invalid for this value"},
    {RPC_S_SERVER_UNAVAILABLE, "The remote machine is unavailable; only the local machine can be "
                               "managed"},
    {ERROR_DATABASE_FAILURE, "Unable to read from or write to the system database"},
};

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
    for (const auto &[known, text] : kMessages) {
        if (known == code)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Unknown system error %1").arg(code);
}

bool FailWithErrno(int errnoValue)
{
    SetLastError(CodeForErrno(errnoValue));
    return false;
}

bool Fail(unsigned code)
{
    SetLastError(code);
    return false;
}

} // namespace Sys
