#pragma once
// System error codes of the layer: every call that fails sets the calling thread's last error
// to one of these numbers, and SysErrorMessage gives the one text for each, so that a caller
// can report "<call>: <text>". The numbers are the ones callers of a service manager expect.

#include <QString>

namespace Sys {

constexpr unsigned ERROR_SUCCESS = 0;
constexpr unsigned ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned ERROR_PATH_NOT_FOUND = 3;
constexpr unsigned ERROR_ACCESS_DENIED = 5;
constexpr unsigned ERROR_INVALID_HANDLE = 6;
constexpr unsigned ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr unsigned ERROR_INVALID_DATA = 13;
constexpr unsigned ERROR_GEN_FAILURE = 31;
constexpr unsigned ERROR_INVALID_PARAMETER = 87;
constexpr unsigned ERROR_BROKEN_PIPE = 109;
constexpr unsigned ERROR_INVALID_NAME = 123;
constexpr unsigned ERROR_BAD_EXE_FORMAT = 193;
constexpr unsigned ERROR_DIRECTORY = 267;
constexpr unsigned ERROR_KEY_DELETED = 1018;
constexpr unsigned ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr unsigned ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr unsigned ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr unsigned ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
constexpr unsigned ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr unsigned ERROR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;
constexpr unsigned ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
constexpr unsigned ERROR_SERVICE_EXISTS = 1073;
constexpr unsigned ERROR_FILE_CORRUPT = 1392;
constexpr unsigned ERROR_INVALID_DATATYPE = 1804;
constexpr unsigned RPC_S_SERVER_UNAVAILABLE = 1722;
constexpr unsigned ERROR_DATABASE_FAILURE = 4313;

// The calling thread's last error; each thread has its own.
unsigned GetLastError();
void SetLastError(unsigned code);

// The text for a code, one line without a final full stop; unknown codes get a generic text
// that names the number.
QString SysErrorMessage(unsigned code);

// Sets the last error from a C library errno value and returns false, for one-line failures.
bool FailWithErrno(int errnoValue);
// Sets the last error and returns false.
bool Fail(unsigned code);

} // namespace Sys
