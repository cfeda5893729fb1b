#pragma once
// Handles: small numbers that stand for open objects of the layer (service manager and service
// handles, registry keys, processes, pipe ends, event sources). A number is never reused, so a
// closed or made-up handle is always seen as invalid (error 6). Each kind has its own close
// call, as callers expect; THandle closes any kind when it goes out of scope.

#include <QtGlobal>

namespace Sys {

using HANDLE = quintptr;
using SC_HANDLE = HANDLE;
using HKEY = HANDLE;

// Closes a process or pipe handle.
bool CloseHandle(HANDLE handle);

// Owns one handle of any kind and closes it on destruction, unless it was closed or released
// before. Close() reports the result of the close for callers that check it.
class THandle
{
public:
    THandle() = default;
    explicit THandle(HANDLE handle)
        : FHandle(handle)
    {}
    ~THandle();
    THandle(const THandle &) = delete;
    THandle &operator=(const THandle &) = delete;
    THandle(THandle &&other) noexcept
        : FHandle(other.Release())
    {}
    THandle &operator=(THandle &&other) noexcept;

    HANDLE Get() const { return FHandle; }
    explicit operator bool() const { return FHandle != 0; }
    HANDLE Release();
    bool Close();
    void Reset(HANDLE handle = 0);

private:
    HANDLE FHandle = 0;
};

} // namespace Sys
