#include "platform/system/HandleTable.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace Sys {

namespace {

struct THandleTable
{
    std::mutex Lock;
    std::unordered_map<HANDLE, std::shared_ptr<THandleObject>> Objects;
    HANDLE Next = 0x100;
};

THandleTable &Table()
{
    static THandleTable table;
    return table;
}

} // namespace

HANDLE RegisterHandle(std::shared_ptr<THandleObject> object)
{
    auto &table = Table();
    const std::lock_guard guard(table.Lock);
    const HANDLE handle = table.Next;
    table.Next += 4;
    table.Objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<THandleObject> FindHandle(HANDLE handle)
{
    auto &table = Table();
    const std::lock_guard guard(table.Lock);
    const auto it = table.Objects.find(handle);
    return it == table.Objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle, bool (*isKind)(const THandleObject &))
{
    std::shared_ptr<THandleObject> removed;
    {
        auto &table = Table();
        const std::lock_guard guard(table.Lock);
        const auto it = table.Objects.find(handle);
        if (it == table.Objects.end() || !isKind(*it->second))
            return false;
        removed = std::move(it->second);
        table.Objects.erase(it);
    }
    // The object is released outside the lock: closing a process may reap it.
    return true;
}

bool CloseAnyHandle(HANDLE handle)
{
    if (RemoveHandle(handle, [](const THandleObject &) { return true; }))
        return true;
    return Fail(ERROR_INVALID_HANDLE);
}

THandle::~THandle()
{
    // A handle closed explicitly through its kind's call is already gone; the failed second
    // close must not overwrite the error the caller is about to read.
    const unsigned lastError = GetLastError();
    Close();
    SetLastError(lastError);
}

THandle &THandle::operator=(THandle &&other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

HANDLE THandle::Release()
{
    return std::exchange(FHandle, 0);
}

bool THandle::Close()
{
    const HANDLE handle = Release();
    return handle == 0 || CloseAnyHandle(handle);
}

void THandle::Reset(HANDLE handle)
{
    Close();
    FHandle = handle;
}

} // namespace Sys
