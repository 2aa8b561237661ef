#pragma once
// Intrusive reference counting for kit objects handed between threads (commands). The count is
// atomic; the object deletes itself when the last reference goes.

#include <atomic>
#include <cstdint>
#include <utility>

namespace NSmartPtr {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() const { m_count.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object when this was the last reference.
    void Release() const {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int32_t GetRefCount() const { return m_count.load(); }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int32_t> m_count{0};
};

// Holds one reference. Constructing from a raw pointer takes a new reference; Adopt takes over
// one the caller already added.
template <typename T>
class SharedPtr {
public:
    SharedPtr() = default;
    SharedPtr(T* object) : m_object(object) { // NOLINT: implicit like the kit's own pointer type
        if (m_object) {
            m_object->AddRef();
        }
    }
    static SharedPtr Adopt(T* object) {
        SharedPtr result;
        result.m_object = object;
        return result;
    }
    SharedPtr(const SharedPtr& other) : SharedPtr(other.m_object) {}
    SharedPtr(SharedPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U>
    SharedPtr(const SharedPtr<U>& other) : SharedPtr(other.Get()) {}
    ~SharedPtr() { Reset(); }

    SharedPtr& operator=(SharedPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void Reset() {
        if (T* object = std::exchange(m_object, nullptr)) {
            object->Release();
        }
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace NSmartPtr
