/*
 * Keeps the observer list of a data object and runs its notifications, and supplies the storing
 * half of the visitor. Observers sit in the list as raw words whose low bit tells borrowed from
 * owned, so this code decides when an owned one is deleted. The list, the depth counter and the
 * cleared-word flag change under the object's re-entrant lock. Removal during a notification only
 * zeroes words; the list is compacted and postponed deletions run once the outermost notification
 * ends.
 */
#include "platform/lq/DataModelData.h"

#include <algorithm>

namespace DataModel {

DataAbs::~DataAbs()
{
    for (const std::uintptr_t word : m_observers) {
        if (ObserverWord::IsOwnedWord(word)) {
            delete ObserverWord::PointerOf(word);
        }
    }
    for (ObserverAbs* observer : m_deferredDeletes) {
        delete observer;
    }
}

void DataAbs::AddObserver(ObserverWord& word)
{
    // Words 0 and 1 carry no pointer, so they never enter the list, where 0 means a removed node.
    if (!word.HoldsObserver()) {
        word.Reset();
        return;
    }
    const DataLock lock = Lock();
    // Release hands ownership to the list: the caller's word becomes 0 and its destructor deletes
    // nothing.
    m_observers.push_back(word.Release());
}

void DataAbs::RemoveObserver(const ObserverAbs* observer)
{
    if (observer == nullptr) {
        return;
    }
    const DataLock lock = Lock();
    for (std::uintptr_t& word : m_observers) {
        if (word == 0 || ObserverWord::PointerOf(word) != observer) {
            continue;
        }
        if (ObserverWord::IsOwnedWord(word)) {
            // An observer may remove itself from inside its own notification: it is deleted only
            // once the notification has returned.
            if (m_notifyDepth > 0) {
                m_deferredDeletes.push_back(ObserverWord::PointerOf(word));
            } else {
                delete ObserverWord::PointerOf(word);
            }
        }
        // Zeroing instead of erasing keeps the indices steady for a notification that may be
        // running further up this thread's stack.
        word = 0;
        m_hasClearedWords = true;
    }
    if (m_notifyDepth == 0) {
        CompactAfterNotification();
    }
}

void DataAbs::NotifyChanged()
{
    const DataLock lock = Lock();
    NotifyUnlocked(Notification::Changed);
}

void DataAbs::NotifySecond()
{
    const DataLock lock = Lock();
    NotifyUnlocked(Notification::Second);
}

void DataAbs::NotifyThird()
{
    const DataLock lock = Lock();
    NotifyUnlocked(Notification::Third);
}

bool DataAbs::ExchangeFlag(bool value)
{
    // The exchange is one atomic step without the data lock: if two threads set a clear flag at
    // once, only one gets true. Observers are not told.
    const std::uint32_t previous = m_flag.exchange(value ? 1u : 0u);
    return (previous != 0) != value;
}

void DataAbs::DataNotifyObservers()
{
    NotifyUnlocked(Notification::Changed);
}

std::size_t DataAbs::GetObserverCount() const
{
    const DataLock lock = Lock();
    return static_cast<std::size_t>(std::count_if(m_observers.begin(), m_observers.end(),
                                                  [](std::uintptr_t word) { return word != 0; }));
}

void DataAbs::NotifyUnlocked(Notification which)
{
    // Counts nested notifications, as when an observer stores into the object it is told about.
    // Only the outermost exit compacts, also when an observer throws. With A, B, C listed and B
    // removing itself, the list reads A, 0, C, C is still called at index 2, and afterwards A, C
    // remain.
    struct DepthGuard {
        DataAbs& data;
        explicit DepthGuard(DataAbs& d) : data(d) { ++data.m_notifyDepth; }
        ~DepthGuard()
        {
            if (--data.m_notifyDepth == 0) {
                data.CompactAfterNotification();
            }
        }
    } guard(*this);

    // Indexing (not iterators): observers may add or remove observers while they are called.
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        // The word is copied because the call may grow the list and move its storage. An observer
        // appended by a call is reached in this same pass, since the size is read again each
        // round.
        const std::uintptr_t word = m_observers[i];
        if (word == 0) {
            continue;
        }
        ObserverAbs* observer = ObserverWord::PointerOf(word);
        switch (which) {
        case Notification::Changed: observer->PostUpdate(this); break;
        case Notification::Second: observer->PostSuspendRefresh(); break;
        case Notification::Third: observer->PostResumeRefresh(); break;
        }
    }
}

void DataAbs::CompactAfterNotification()
{
    if (!m_hasClearedWords) {
        return; // nothing was removed, as after almost every store
    }
    m_hasClearedWords = false;
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), std::uintptr_t{0}), m_observers.end());
    std::vector<ObserverAbs*> deletes;
    // Swapped into a local list first, so an observer's destructor that comes back to this object
    // cannot alter the list being walked.
    deletes.swap(m_deferredDeletes);
    for (ObserverAbs* observer : deletes) {
        delete observer;
    }
}

// The store side of a visitor reads by default: a visitor that only reads serves both Accepts.
void VisitorAbs::Visit(Data<bool>& data) { Visit(static_cast<const Data<bool>&>(data)); }
// The cast to const selects the reading overload; without it the call would pick this same
// function and recurse without end.
void VisitorAbs::Visit(Data<std::int8_t>& data) { Visit(static_cast<const Data<std::int8_t>&>(data)); }
void VisitorAbs::Visit(Data<std::uint8_t>& data) { Visit(static_cast<const Data<std::uint8_t>&>(data)); }
void VisitorAbs::Visit(Data<std::int16_t>& data) { Visit(static_cast<const Data<std::int16_t>&>(data)); }
void VisitorAbs::Visit(Data<std::uint16_t>& data) { Visit(static_cast<const Data<std::uint16_t>&>(data)); }
void VisitorAbs::Visit(Data<std::int32_t>& data) { Visit(static_cast<const Data<std::int32_t>&>(data)); }
void VisitorAbs::Visit(Data<std::uint32_t>& data) { Visit(static_cast<const Data<std::uint32_t>&>(data)); }
void VisitorAbs::Visit(Data<std::int64_t>& data) { Visit(static_cast<const Data<std::int64_t>&>(data)); }
void VisitorAbs::Visit(Data<std::uint64_t>& data) { Visit(static_cast<const Data<std::uint64_t>&>(data)); }
void VisitorAbs::Visit(Data<float>& data) { Visit(static_cast<const Data<float>&>(data)); }
void VisitorAbs::Visit(Data<double>& data) { Visit(static_cast<const Data<double>&>(data)); }
void VisitorAbs::Visit(Data<String>& data) { Visit(static_cast<const Data<String>&>(data)); }
void VisitorAbs::Visit(Data<Duration>& data) { Visit(static_cast<const Data<Duration>&>(data)); }

// Each instantiation compiles every member for its type, so a type lacking a DataTraits entry or a
// matching Visit overload fails here.
template class Data<bool>;
template class Data<std::int8_t>;
template class Data<std::uint8_t>;
template class Data<std::int16_t>;
template class Data<std::uint16_t>;
template class Data<std::int32_t>;
template class Data<std::uint32_t>;
template class Data<std::int64_t>;
template class Data<std::uint64_t>;
template class Data<float>;
template class Data<double>;
template class Data<String>;
template class Data<Duration>;

} // namespace DataModel
