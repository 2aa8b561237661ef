#pragma once
// Waitable kernel objects (events, semaphores, mutexes, threads, processes) behind one handle
// type, so that a wait or a close works on whichever object a caller holds. An object lives
// until its last handle is closed; a wait in progress holds a reference of its own.

#include <atomic>
#include <cstdint>

namespace Os {

inline constexpr uint32_t Infinite = 0xFFFFFFFF;
inline constexpr uint32_t WaitObject0 = 0;      // the object was signalled
inline constexpr uint32_t WaitAbandoned = 0x80; // a mutex whose owner ended without releasing it
inline constexpr uint32_t WaitTimeout = 258;
inline constexpr uint32_t WaitFailed = 0xFFFFFFFF;

class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    // One of WaitObject0, WaitAbandoned, WaitTimeout or WaitFailed.
    virtual uint32_t Wait(uint32_t timeoutMs) = 0;

    void AddRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

protected:
    virtual ~KernelObject() = default;
    // Objects of static lifetime (pseudo-handles) ignore reference counting.
    explicit KernelObject(bool staticLifetime) : m_static(staticLifetime) {}

private:
    std::atomic<uint32_t> m_refs{1};
    const bool m_static = false;
};

// A system handle: null when no object is held.
using ObjectHandle = KernelObject*;

// WaitFailed with last error 6 for a null handle; WaitTimeout also sets last error 258.
uint32_t WaitForSingleObject(ObjectHandle handle, uint32_t timeoutMs);

// Drops one reference; false (last error 6) for a null handle.
bool CloseHandle(ObjectHandle handle);

// A second handle to the same object (both must be closed).
ObjectHandle DuplicateHandle(ObjectHandle handle);

} // namespace Os
