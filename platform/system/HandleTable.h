#pragma once
// The layer's table of open handles (internal). Objects are shared, so a handle closed by one
// thread while another uses it stays valid for that other call until it returns.

#include "platform/system/Handles.h"
#include "platform/system/SysErrors.h"

#include <memory>

namespace Sys {

class THandleObject
{
public:
    virtual ~THandleObject() = default;
};

HANDLE RegisterHandle(std::shared_ptr<THandleObject> object);
std::shared_ptr<THandleObject> FindHandle(HANDLE handle);
// Removes the handle from the table when its object is of the given kind.
bool RemoveHandle(HANDLE handle, bool (*isKind)(const THandleObject &));
bool CloseAnyHandle(HANDLE handle);

// The object behind a handle when it is of kind T; otherwise null with error 6.
template<class T>
std::shared_ptr<T> LookupHandle(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(FindHandle(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Closes a handle of kind T (or of a kind derived from it); error 6 for anything else.
template<class T>
bool CloseHandleOf(HANDLE handle)
{
    const auto isKind = [](const THandleObject &object) {
        return dynamic_cast<const T *>(&object) != nullptr;
    };
    if (RemoveHandle(handle, isKind))
        return true;
    return Fail(ERROR_INVALID_HANDLE);
}

} // namespace Sys
