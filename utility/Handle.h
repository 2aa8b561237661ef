#pragma once
// Move-only owner of one system resource: the value and the function that releases it. The
// value is released exactly once, when the owner is reset or destroyed. The factories below
// open one kind of resource each and never check the result: a failed call gives a handle
// holding the null value, and the caller tests it (and reads the last error).

#include "platform/os/KernelObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace KTN::Utility {

template <typename T, T NullValue> class Handle {
public:
    using Deleter = std::function<void(T)>;

    Handle() = default;
    Handle(T value, Deleter deleter) : m_value(value), m_deleter(std::move(deleter)) {}
    Handle(Handle&& other) noexcept
        : m_value(std::exchange(other.m_value, NullValue)), m_deleter(std::move(other.m_deleter)) {
        other.m_deleter = nullptr;
    }
    Handle& operator=(Handle&& other) {
        if (this != &other) {
            Reset();
            m_value = std::exchange(other.m_value, NullValue);
            m_deleter = std::move(other.m_deleter);
            other.m_deleter = nullptr;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // A held value without a deleter throws std::bad_function_call from here; the factories
    // never make that state.
    ~Handle() noexcept(false) { Reset(); }

    // Releases the held resource; nothing when the value is the null value.
    void Reset() {
        if (m_value == NullValue) {
            return;
        }
        if (!m_deleter) {
            throw std::bad_function_call();
        }
        m_deleter(m_value);
        m_value = NullValue;
        m_deleter = nullptr;
    }

    // Gives the value up without releasing it; the handle is empty afterwards.
    T Detach() {
        m_deleter = nullptr;
        return std::exchange(m_value, NullValue);
    }

    T Get() const { return m_value; }
    bool IsNull() const { return m_value == NullValue; }
    explicit operator bool() const { return !IsNull(); }

private:
    T m_value = NullValue;
    Deleter m_deleter;
};

// Mutexes, events, threads, processes: null 0.
using KernelHandle = Handle<Os::ObjectHandle, nullptr>;
// Files: null -1.
using FileHandle = Handle<int, -1>;
// A thread id that stands for a handle: null 0.
using ThreadIdHandle = Handle<uint32_t, 0>;

// A mutex; without a name (null) it is unnamed and local to the process. With a name that
// another holder has already, the handle is still returned and the last error is 183.
KernelHandle MakeNamedMutexHandle(void* security, bool initialOwner, const char* name);

// The calling thread's pseudo-handle; releases nothing.
KernelHandle MakeFixedValueHandle();

// A thread id serving as the handle (access and inherit flag are ignored); releases nothing.
ThreadIdHandle MakeHandleFromValue(uint32_t access, bool inherit, uint32_t threadId);

// The handle's deleter for kernel objects.
void CloseKernelHandle(Os::ObjectHandle handle);

namespace FileOpen {
inline constexpr uint32_t GenericRead = 0x80000000;
inline constexpr uint32_t GenericWrite = 0x40000000;
inline constexpr uint32_t ShareRead = 1;
inline constexpr uint32_t ShareWrite = 2;
inline constexpr uint32_t CreateNew = 1;
inline constexpr uint32_t CreateAlways = 2;
inline constexpr uint32_t OpenExisting = 3;
inline constexpr uint32_t OpenAlways = 4;
inline constexpr uint32_t TruncateExisting = 5;
inline constexpr uint32_t AttributeNormal = 0x80;
} // namespace FileOpen

// Opens or creates a file through Os::CreateFile (platform/os/FileCalls.h): the UTF-8 path is
// a runtime path ("\" and "/" both separate, device-rooted paths lie below the device root,
// "<medium>\VOL:" is the medium's volume device) and the share mode takes effect. Security and
// template are accepted and have no effect here. A failure gives -1 and sets the last error
// (2 missing file, 3 missing folder, 5 refused, 32 sharing violation, 80 exists for CreateNew,
// 87 for a disposition outside 1..5, an empty path or one that is not valid UTF-8 or holds a
// zero). CreateAlways and OpenAlways on an existing file set 183.
FileHandle OpenFileHandle(const std::string& path, uint32_t access, uint32_t shareMode, void* security,
                          uint32_t disposition, uint32_t flagsAndAttributes, void* templateFile);

} // namespace KTN::Utility
