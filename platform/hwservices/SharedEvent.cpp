/*
 * Builds an event out of one shared-memory segment that every process opening the name maps.
 * CreateOrOpen lets exactly one process lay out the segment, and the others wait for its ready
 * mark before they touch the mutex or condition variable. After that, setters and waiters meet in
 * the state words under the shared mutex: Set changes them and broadcasts, while WaitAfter sleeps
 * until they satisfy the event's kind. Wait is WaitAfter with a set count taken at the moment of
 * the call.
 */
#include "platform/hwservices/SharedEvent.h"

#include "platform/hwservices/SharedMemoryBlock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HwApi {

// Lies at the start of the segment, so each process using the event must agree on this layout. The
// mutex guards signalled and pulses; manualReset is written before the ready mark and only read
// afterwards.
struct SharedEvent::Shared {
    std::atomic<uint32_t> ready; // ReadyMark once the creator has set up the rest
    uint32_t manualReset;
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    uint32_t signalled;
    uint32_t pulses;
};

namespace {

constexpr uint32_t ReadyMark = 0x45564E54; // "EVNT"
constexpr size_t SegmentSize = 4096;
// An atomic that needed a lock would use one private to each process and so would not order
// accesses between them.
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// Waits (bounded at 1 s) until the creator of the segment has set it up.
bool WaitUntilReady(const std::atomic<uint32_t>& ready) {
    // A fresh segment is zero-filled, so the mark cannot match early. The acquire load pairs with
    // the creator's release store: whoever sees the mark also sees the initialised mutex,
    // condition variable and state.
    for (int i = 0; i < 1000; ++i) {
        if (ready.load(std::memory_order_acquire) == ReadyMark) {
            return true;
        }
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

void* MapSegment(int fd) {
    void* data = ::mmap(nullptr, SegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return data == MAP_FAILED ? nullptr : data;
}

timespec Deadline(uint32_t timeoutMs) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += timeoutMs / 1000;
    now.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
    // Both parts are below one second, so one carry is enough: 10.7 s plus 2500 ms gives 12 s and
    // 1200000000 ns, which becomes 13 s and 200000000 ns.
    if (now.tv_nsec >= 1000000000) {
        now.tv_sec += 1;
        now.tv_nsec -= 1000000000;
    }
    return now;
}

} // namespace

std::unique_ptr<SharedEvent> SharedEvent::CreateOrOpen(const std::string& name, bool manualReset, bool initialState) {
    static_assert(sizeof(Shared) <= SegmentSize);
    const std::string systemName = SharedMemoryBlock::SystemName(name);
    // O_EXCL makes the system pick a single creator; everyone else gets EEXIST and opens the
    // existing segment.
    int fd = ::shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = fd >= 0;
    if (!created) {
        if (errno != EEXIST) {
            return nullptr;
        }
        fd = ::shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            return nullptr;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
            status.st_size < static_cast<off_t>(SegmentSize)) {
            ::close(fd);
            return nullptr;
        }
    } else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, SegmentSize) != 0) {
        ::close(fd);
        ::shm_unlink(systemName.c_str());
        return nullptr;
    }
    // The mapping keeps the segment alive by itself, so the descriptor can be closed at once.
    void* data = MapSegment(fd);
    ::close(fd);
    if (data == nullptr) {
        return nullptr;
    }
    auto* shared = static_cast<Shared*>(data);
    if (created) {
        pthread_mutexattr_t mutexAttributes;
        pthread_mutexattr_init(&mutexAttributes);
        pthread_mutexattr_setpshared(&mutexAttributes, PTHREAD_PROCESS_SHARED);
        // Robust, so that a process dying with the mutex held hands the next locker EOWNERDEAD
        // instead of blocking it for ever.
        pthread_mutexattr_setrobust(&mutexAttributes, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&shared->mutex, &mutexAttributes);
        pthread_mutexattr_destroy(&mutexAttributes);
        pthread_condattr_t conditionAttributes;
        pthread_condattr_init(&conditionAttributes);
        pthread_condattr_setpshared(&conditionAttributes, PTHREAD_PROCESS_SHARED);
        // Must be the clock Deadline reads, or the absolute times given to the timed wait would
        // mean something else.
        pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
        pthread_cond_init(&shared->condition, &conditionAttributes);
        pthread_condattr_destroy(&conditionAttributes);
        shared->manualReset = manualReset ? 1 : 0;
        shared->signalled = initialState ? 1 : 0;
        shared->pulses = 0;
        // Has to stay the last store, because it releases the waiting openers onto everything set
        // up above.
        shared->ready.store(ReadyMark, std::memory_order_release);
    } else if (!WaitUntilReady(shared->ready)) {
        ::munmap(data, SegmentSize);
        return nullptr;
    }
    return std::unique_ptr<SharedEvent>(new SharedEvent(shared));
}

void SharedEvent::Unlink(const std::string& name) {
    ::shm_unlink(SharedMemoryBlock::SystemName(name).c_str());
}

// Only this process's view goes; the mutex and condition variable are left intact for others, and
// the name stays until Unlink.
SharedEvent::~SharedEvent() {
    ::munmap(m_shared, SegmentSize);
}

void SharedEvent::Lock() {
    if (pthread_mutex_lock(&m_shared->mutex) == EOWNERDEAD) {
        // The other process died holding it; the state words are plain values, still usable.
        pthread_mutex_consistent(&m_shared->mutex);
    }
}

void SharedEvent::Unlock() {
    pthread_mutex_unlock(&m_shared->mutex);
}

void SharedEvent::Set() {
    Lock();
    m_shared->signalled = 1;
    ++m_shared->pulses;
    // Wakes all waiters even for an auto-reset event: the first to get the mutex clears the state,
    // and the rest find it clear and sleep again.
    pthread_cond_broadcast(&m_shared->condition);
    Unlock();
}

void SharedEvent::Reset() {
    Lock();
    m_shared->signalled = 0;
    Unlock();
}

// A manual-reset waiter that gets the mutex only after the reset still returns, because the set
// count has moved on.
void SharedEvent::Pulse() {
    Set();
    Reset();
}

bool SharedEvent::IsManualReset() const {
    return m_shared->manualReset != 0;
}

uint32_t SharedEvent::SetCount() {
    Lock();
    const uint32_t count = m_shared->pulses;
    Unlock();
    return count;
}

bool SharedEvent::Wait(uint32_t timeoutMs) {
    return WaitAfter(SetCount(), timeoutMs);
}

bool SharedEvent::WaitAfter(uint32_t seenSetCount, uint32_t timeoutMs) {
    const timespec deadline = Deadline(timeoutMs == Os::Infinite ? 0 : timeoutMs);
    Lock();
    const bool manual = m_shared->manualReset != 0;
    // A manual-reset event also wakes on a pulse; an auto-reset one only on the state it takes.
    const auto done = [&] { return m_shared->signalled != 0 || (manual && m_shared->pulses != seenSetCount); };
    // Tested before any sleep, so an event already set succeeds even with a timeout of 0.
    bool woken = done();
    while (!woken) {
        const int result = timeoutMs == Os::Infinite ? pthread_cond_wait(&m_shared->condition, &m_shared->mutex)
                                                     : pthread_cond_timedwait(&m_shared->condition, &m_shared->mutex,
                                                                              &deadline);
        if (result == EOWNERDEAD) {
            pthread_mutex_consistent(&m_shared->mutex);
        }
        // Evaluated before the timeout is looked at, so a set that arrives together with the
        // deadline still counts.
        woken = done();
        if (result == ETIMEDOUT) {
            break;
        }
    }
    if (woken && !manual) {
        m_shared->signalled = 0;
    }
    Unlock();
    return woken;
}

} // namespace HwApi
