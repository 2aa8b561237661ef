#pragma once
// One pointer-sized word that either owns an object (bit 0 clear) or borrows it (bit 0 set).
// Used for the data words of tag values and the entries of the tag registry. Move-only; the
// word deletes what it still owns when it is reset or destroyed.

#include <cstdint>
#include <memory>
#include <utility>

template <class T>
class OwnedOrBorrowed {
public:
    OwnedOrBorrowed() = default;
    OwnedOrBorrowed(const OwnedOrBorrowed&) = delete;
    OwnedOrBorrowed& operator=(const OwnedOrBorrowed&) = delete;
    OwnedOrBorrowed(OwnedOrBorrowed&& other) noexcept : m_word(std::exchange(other.m_word, 0)) {}
    OwnedOrBorrowed& operator=(OwnedOrBorrowed&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_word = std::exchange(other.m_word, 0);
        }
        return *this;
    }
    ~OwnedOrBorrowed() { Reset(); }

    template <class U>
    static OwnedOrBorrowed Owned(std::unique_ptr<U> object)
    {
        OwnedOrBorrowed word;
        word.m_word = reinterpret_cast<std::uintptr_t>(static_cast<T*>(object.release()));
        return word;
    }
    static OwnedOrBorrowed Borrowed(T* object)
    {
        OwnedOrBorrowed word;
        word.m_word = reinterpret_cast<std::uintptr_t>(object) | 1u;
        return word;
    }

    T* Get() const { return reinterpret_cast<T*>(m_word & ~static_cast<std::uintptr_t>(1)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool IsOwned() const { return m_word > 1 && (m_word & 1u) == 0; }
    bool IsBorrowed() const { return (m_word & 1u) != 0; }
    std::uintptr_t GetRaw() const { return m_word; }

    void Reset()
    {
        if (IsOwned()) {
            delete Get();
        }
        m_word = 0;
    }

private:
    std::uintptr_t m_word = 0;
};
