/*
 * Implements handles as counted references: a new object starts with one, a duplicate or a running
 * wait adds one, and the last Release deletes the object.
 */
#include "platform/os/KernelObject.h"

#include "platform/os/LastError.h"

namespace Os {

void KernelObject::Release() noexcept {
    if (m_static) {
        return;
    }
    // fetch_sub returns the count before the drop, so 1 means the last reference. Acquire-release
    // ordering makes other threads' earlier writes visible before the delete.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

uint32_t WaitForSingleObject(ObjectHandle handle, uint32_t timeoutMs) {
    if (handle == nullptr) {
        SetLastError(Error::InvalidHandle);
        return WaitFailed;
    }
    // A close on another thread must not pull the object away under the wait.
    handle->AddRef();
    const uint32_t result = handle->Wait(timeoutMs);
    handle->Release();
    if (result == WaitTimeout) {
        SetLastError(Error::WaitTimeout);
    }
    return result;
}

bool CloseHandle(ObjectHandle handle) {
    if (handle == nullptr) {
        SetLastError(Error::InvalidHandle);
        return false;
    }
    handle->Release();
    return true;
}

ObjectHandle DuplicateHandle(ObjectHandle handle) {
    if (handle == nullptr) {
        SetLastError(Error::InvalidHandle);
        return nullptr;
    }
    handle->AddRef();
    return handle;
}

} // namespace Os
