/*
 * Passes 32-bit messages between threads through m_items, which m_section guards, while the
 * semaphore wakes a waiting consumer. A pop looks at the list first and waits only when it is
 * empty.
 */
#include "utility/BlockingQueue.h"

#include "platform/os/Semaphore.h"
#include "utility/Exceptions.h"

BlockingQueueBase::BlockingQueueBase(uint32_t timeoutMessage)
    : EventSignal(Os::CreateSemaphore(0, Os::MaxSemaphoreCount)), m_timeoutMessage(timeoutMessage) {
    // Throwing here means that no queue exists without its semaphore.
    if (m_handle == nullptr) {
        throw KTN::Utility::SystemError(0);
    }
}

BlockingQueueBase::~BlockingQueueBase() {
    {
        ScopedLock lock(m_section);
        m_items.clear();
        m_items.shrink_to_fit();
    }
    // A consumer still waiting is woken before the handle goes.
    Os::CloseSemaphore(m_handle);
}

void BlockingQueueBase::Push(uint32_t message) {
    ScopedLock lock(m_section);
    m_items.push_back(message);
    // Beyond 256 owed wake-ups the release fails; the item stays queued and the next pop finds
    // it on the list.
    Os::ReleaseSemaphore(m_handle, 1);
}

uint32_t BlockingQueueBase::TakeFrontLocked() {
    if (m_items.empty()) {
        return 0;
    }
    const uint32_t front = m_items.front();
    m_items.pop_front();
    return front;
}

void BlockingQueueBase::PopWait(uint32_t& message, uint32_t timeoutMs) {
    ScopedLock lock(m_section);
    // This path does not wait on the semaphore, so the wake-up of that push stays owed. A later
    // wait can then end at once on an empty list and yield 0.
    if (!m_items.empty()) {
        message = TakeFrontLocked();
        return;
    }
    if (WaitFor(lock, timeoutMs)) {
        // After a time-out the list is not looked at again.
        message = m_timeoutMessage;
        return;
    }
    message = TakeFrontLocked();
}

void BlockingQueueBase::Pop(uint32_t& message) {
    ScopedLock lock(m_section);
    if (!m_items.empty()) {
        message = TakeFrontLocked();
        return;
    }
    Wait(lock);
    message = TakeFrontLocked();
}

uint32_t BlockingQueueBase::WaitPop(uint32_t timeoutMs) {
    uint32_t message = 0;
    PopWait(message, timeoutMs);
    return message;
}

uint32_t BlockingQueueBase::PopFront() {
    ScopedLock lock(m_section);
    return TakeFrontLocked();
}

size_t BlockingQueueBase::PendingCount() {
    ScopedLock lock(m_section);
    return m_items.size();
}
