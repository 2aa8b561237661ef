#pragma once
// The mailbox of a worker thread: a FIFO of 32-bit messages under a critical section, with a
// counting semaphore (maximum 256) that owes the consumer one wake-up per push. Any number of
// producers, one consumer. The pops always look at the list first, so a message pushed while
// more than 256 wake-ups were owed (that release fails) is still delivered. A wake-up that
// finds the list empty yields 0, which is therefore never a meaningful message.

#include "platform/os/CriticalSection.h"
#include "platform/os/KernelObject.h"
#include "utility/EventSignal.h"

#include <cstdint>
#include <deque>

class BlockingQueueBase : public EventSignal {
public:
    // Throws KTN::Utility::SystemError(0) when the semaphore cannot be created.
    // Drops pending messages undelivered, then wakes any late waiter (256 releases) and
    // closes the semaphore.
    ~BlockingQueueBase();
    BlockingQueueBase(const BlockingQueueBase&) = delete;
    BlockingQueueBase& operator=(const BlockingQueueBase&) = delete;

    explicit BlockingQueueBase(uint32_t timeoutMessage);

    void Push(uint32_t message);
    // The front message, else waits up to `timeoutMs` (Os::Infinite: no time-out): the
    // time-out message on a time-out, the front message after a wake-up, 0 when the list is
    // still empty.
    void PopWait(uint32_t& message, uint32_t timeoutMs);
    // As PopWait without a time-out.
    void Pop(uint32_t& message);
    // The same as values.
    uint32_t WaitPop(uint32_t timeoutMs);
    // The front message without waiting; 0 when the list is empty.
    uint32_t PopFront();

    size_t PendingCount();
    uint32_t TimeoutMessage() const { return m_timeoutMessage; }

private:
    uint32_t TakeFrontLocked();

    Os::CriticalSection m_section;
    std::deque<uint32_t> m_items;
    const uint32_t m_timeoutMessage;
};

// One instance per worker; the instances differ only in the message a time-out yields.
template <typename Message, uint32_t TimeoutCode>
class BlockingQueue : public BlockingQueueBase {
public:
    BlockingQueue() : BlockingQueueBase(TimeoutCode) {}

    void Push(Message message) { BlockingQueueBase::Push(static_cast<uint32_t>(message)); }
    void PopWait(Message& message, uint32_t timeoutMs) {
        uint32_t raw = 0;
        BlockingQueueBase::PopWait(raw, timeoutMs);
        message = static_cast<Message>(raw);
    }
    void Pop(Message& message) {
        uint32_t raw = 0;
        BlockingQueueBase::Pop(raw);
        message = static_cast<Message>(raw);
    }
    Message PopWait(uint32_t timeoutMs) {
        Message message{};
        PopWait(message, timeoutMs);
        return message;
    }
    Message Pop() {
        Message message{};
        Pop(message);
        return message;
    }
};

// The integer command queue of a worker (user-action-log writer, graph blocks, touch indicator
// mover): a wait that times out yields command 2.
class WorkerQueue : public BlockingQueueBase {
public:
    static constexpr uint32_t TimeoutCommand = 2;
    WorkerQueue() : BlockingQueueBase(TimeoutCommand) {}
};

// The name the graph blocks and the touch indicator mover give their WorkerQueue.
using CommandQueue = WorkerQueue;

// The message codes of the program's worker mailboxes.
namespace QueueCodes {
// Splash screen: time-out 1, stop 2, waits 500 ms.
enum class Splash : uint32_t { Timeout = 1, Stop = 2 };
inline constexpr uint32_t SplashWaitMs = 500;
// Loading animation: time-out 1, stop 2, waits 1000 ms.
enum class LoadingAnimation : uint32_t { Timeout = 1, Stop = 2 };
inline constexpr uint32_t LoadingAnimationWaitMs = 1000;
// Idle timers: stop 1, time-out 2, restart 3, arm 4.
enum class IdleTimer : uint32_t { Stop = 1, Timeout = 2, Restart = 3, Arm = 4 };
// Graph block: quit 1, time-out 2, sample 3, recompute 4, archive 5.
enum class GraphBlock : uint32_t { Quit = 1, Timeout = 2, Sample = 3, Recompute = 4, Archive = 5 };
// Touch indicator mover: stop 1, time-out 2, waits 3000 ms.
enum class TouchMover : uint32_t { Stop = 1, Timeout = 2 };
inline constexpr uint32_t TouchMoverWaitMs = 3000;
// User-action-log writer: quit 1, write 2; it waits without a time-out.
enum class UserLogWriter : uint32_t { Quit = 1, Write = 2 };
} // namespace QueueCodes

using SplashQueue = BlockingQueue<QueueCodes::Splash, 1>;
using LoadingAnimationQueue = BlockingQueue<QueueCodes::LoadingAnimation, 1>;
using IdleTimerQueue = BlockingQueue<QueueCodes::IdleTimer, 2>;
