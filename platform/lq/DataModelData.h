#pragma once
// Data objects: the one place where a tag's current value lives. The tag model reads and stores
// it through the typed operations, the communication library through the visitor, and
// observers are told about every change on the storing thread, under the object's lock.
//
// Locking: each object has its own re-entrant lock guarding the value and the observer list.
// A typed store compares, stores and notifies while it holds the lock, so an observer sees the
// new value and may read it again (same thread, same lock). Never hold one data lock while
// taking another object's lock from a different thread in the opposite order; an observer that
// writes another data object chains the locks in notification order only.

#include "platform/lq/DataModelDuration.h"
#include "platform/lq/DataModelObserver.h"
#include "platform/lq/DataModelSize.h"
#include "platform/lq/DataModelString.h"
#include "platform/lq/DataModelVisitor.h"
#include "platform/os/CriticalSection.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <vector>

namespace DataModel {

// Value type codes reported by GetValueType.
enum ValueTypeCode : int {
    TypeBool = 2,
    TypeInt8 = 3,
    TypeInt16 = 4,
    TypeInt32 = 5,
    TypeInt64 = 6,
    TypeUInt8 = 7,
    TypeUInt16 = 8,
    TypeUInt32 = 9,
    TypeUInt64 = 10,
    TypeFloat = 11,
    TypeDouble = 12,
    TypeString = 13,
    TypeDuration = 14,
};

using DataLock = std::unique_lock<Os::CriticalSection>;

class DataAbs {
public:
    DataAbs() = default;
    DataAbs(const DataAbs&) = delete;
    DataAbs& operator=(const DataAbs&) = delete;
    // Deletes the owned observers.
    virtual ~DataAbs();

    virtual int GetValueType() const = 0;
    virtual BufferSize GetBufferSize() const = 0;
    virtual void Accept(VisitorAbs& visitor) const = 0;
    virtual void Accept(VisitorAbs& visitor) = 0;

    // Takes the word over and clears it. Words 0 and 1 are ignored. The same observer may be
    // added more than once; it is then notified once per node.
    virtual void AddObserver(ObserverWord& word);
    void AddObserver(ObserverWord&& word) { AddObserver(word); }
    // Removes every node of that observer (the borrowed mark does not matter) and deletes
    // owned ones. Unknown or null observers are ignored.
    virtual void RemoveObserver(const ObserverAbs* observer);

    // Call the first, second or third observer operation of every observer, in list order,
    // under the lock.
    virtual void NotifyChanged();
    virtual void NotifySecond();
    virtual void NotifyThird();

    // Atomically replaces the flag word; true when its truth value changed.
    virtual bool ExchangeFlag(bool value);
    bool GetFlag() const { return m_flag.load() != 0; }

    // Notifies without taking the lock: the caller must hold it (Lock()).
    void DataNotifyObservers();

    // Holds the object's lock for several steps (read-modify-write of a status word).
    DataLock Lock() const { return DataLock(m_lock); }
    Os::CriticalSection& GetLock() const { return m_lock; }

    std::size_t GetObserverCount() const;

protected:
    enum class Notification { Changed, Second, Third };
    void NotifyUnlocked(Notification which);

private:
    void CompactAfterNotification();

    std::vector<std::uintptr_t> m_observers; // observer words in list order; 0 = removed during a notification
    std::vector<ObserverAbs*> m_deferredDeletes;
    unsigned m_notifyDepth = 0;
    bool m_hasClearedWords = false; // removed observers still in the list as 0 words
    std::atomic<std::uint32_t> m_flag{0};
    mutable Os::CriticalSection m_lock; // re-entrant
};

namespace detail {

template <class T>
struct DataTraits;

#define HMI_DATAMODEL_TRAITS(T, code, bits)                                                                            \
    template <>                                                                                                        \
    struct DataTraits<T> {                                                                                             \
        static constexpr int typeCode = code;                                                                          \
        static BufferSize Size(const T&) { return BufferSize(bits); }                                                  \
    };
HMI_DATAMODEL_TRAITS(bool, TypeBool, 1)
HMI_DATAMODEL_TRAITS(std::int8_t, TypeInt8, 8)
HMI_DATAMODEL_TRAITS(std::uint8_t, TypeUInt8, 8)
HMI_DATAMODEL_TRAITS(std::int16_t, TypeInt16, 16)
HMI_DATAMODEL_TRAITS(std::uint16_t, TypeUInt16, 16)
HMI_DATAMODEL_TRAITS(std::int32_t, TypeInt32, 32)
HMI_DATAMODEL_TRAITS(std::uint32_t, TypeUInt32, 32)
HMI_DATAMODEL_TRAITS(std::int64_t, TypeInt64, 64)
HMI_DATAMODEL_TRAITS(std::uint64_t, TypeUInt64, 64)
HMI_DATAMODEL_TRAITS(float, TypeFloat, 32)
HMI_DATAMODEL_TRAITS(double, TypeDouble, 64)
#undef HMI_DATAMODEL_TRAITS

template <>
struct DataTraits<String> {
    static constexpr int typeCode = TypeString;
    static BufferSize Size(const String& value) { return GetBufferSize(value); }
};
template <>
struct DataTraits<Duration> {
    static constexpr int typeCode = TypeDuration;
    static BufferSize Size(const Duration& value) { return GetBufferSize(value); }
};

// Equality as a store sees it: floating-point values compare as numbers (a NaN never equals),
// texts by their bytes, durations by their count.
template <class T>
bool SameValue(const T& a, const T& b)
{
    return a == b;
}

} // namespace detail

template <class T>
class Data final : public DataAbs {
public:
    using ValueType = T;

    explicit Data(T initial = T{}) : m_value(std::move(initial)) {}

    int GetValueType() const override { return detail::DataTraits<T>::typeCode; }
    BufferSize GetBufferSize() const override
    {
        const DataLock lock = Lock();
        return detail::DataTraits<T>::Size(m_value);
    }
    void Accept(VisitorAbs& visitor) const override { visitor.Visit(*this); }
    void Accept(VisitorAbs& visitor) override { visitor.Visit(*this); }

    // A copy of the value, read under the lock.
    T Get() const
    {
        const DataLock lock = Lock();
        return m_value;
    }

    // The typed store: under the lock, an equal value changes nothing and notifies nobody
    // (false); a different value is stored and the observers are notified before the lock is
    // released (true).
    bool Store(const T& value)
    {
        const DataLock lock = Lock();
        return StoreLocked(value);
    }
    // The same for a caller that holds Lock() already.
    bool StoreLocked(const T& value)
    {
        if (detail::SameValue(m_value, value)) {
            return false;
        }
        m_value = value;
        DataNotifyObservers();
        return true;
    }

    // The value itself; only while holding Lock().
    const T& GetUnlocked() const { return m_value; }

private:
    T m_value;
};

} // namespace DataModel
