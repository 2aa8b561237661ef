#pragma once
// Observers of data objects and the word through which a data object holds them.

#include <cstdint>
#include <memory>
#include <utility>

namespace DataModel {

class DataAbs;

// Told about a data object on the thread that changed it, while that thread holds the data
// object's lock. Implementations only record or post; they may read the value (the lock is
// re-entrant) but must not wait for another thread that needs the same lock.
class ObserverAbs {
public:
    virtual ~ObserverAbs() = default;
    virtual void PostUpdate(DataAbs* data) = 0;   // NotifyChanged, and every change through a typed store
    virtual void PostSuspendRefresh() = 0;        // NotifySecond
    virtual void PostResumeRefresh() = 0;         // NotifyThird
};

// An owned-or-borrowed observer pointer in one word: bit 0 set marks a borrowed observer that
// is never deleted through the word; bit 0 clear and a word above 1 is an owned observer.
// The words 0 and 1 hold nothing. The word is move-only and deletes what it still owns.
class ObserverWord {
public:
    ObserverWord() = default;
    ObserverWord(const ObserverWord&) = delete;
    ObserverWord& operator=(const ObserverWord&) = delete;
    ObserverWord(ObserverWord&& other) noexcept : m_word(std::exchange(other.m_word, 0)) {}
    ObserverWord& operator=(ObserverWord&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_word = std::exchange(other.m_word, 0);
        }
        return *this;
    }
    ~ObserverWord() { Reset(); }

    static ObserverWord Borrowed(ObserverAbs* observer)
    {
        return FromRaw(reinterpret_cast<std::uintptr_t>(observer) | 1u);
    }
    static ObserverWord Owned(std::unique_ptr<ObserverAbs> observer)
    {
        return FromRaw(reinterpret_cast<std::uintptr_t>(observer.release()));
    }
    // Takes a raw word over as it stands (an owned word is deleted by this object).
    static ObserverWord FromRaw(std::uintptr_t word)
    {
        ObserverWord result;
        result.m_word = word;
        return result;
    }

    std::uintptr_t GetRaw() const { return m_word; }
    std::uintptr_t Release() { return std::exchange(m_word, 0); }
    ObserverAbs* Get() const { return PointerOf(m_word); }
    bool IsBorrowed() const { return (m_word & 1u) != 0; }
    bool HoldsObserver() const { return m_word > 1; }

    void Reset()
    {
        if (IsOwnedWord(m_word)) {
            delete PointerOf(m_word);
        }
        m_word = 0;
    }

    static ObserverAbs* PointerOf(std::uintptr_t word)
    {
        return reinterpret_cast<ObserverAbs*>(word & ~static_cast<std::uintptr_t>(1));
    }
    static bool IsOwnedWord(std::uintptr_t word) { return word > 1 && (word & 1u) == 0; }

private:
    std::uintptr_t m_word = 0;
};

static_assert(sizeof(ObserverWord) == sizeof(void*), "an observer word is one pointer-sized word");

} // namespace DataModel
