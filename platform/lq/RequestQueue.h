#pragma once
// The priority requests of a communication (reads, writes, switching, synchronisation): any
// thread appends, the I/O thread takes them in order and serves them before any cyclic work.
// A synchronous caller waits on its request's answer for a bounded time. Completions that the
// simulator's hook holds back wait here until the test releases them.

#include "platform/lq/ScheduleClock.h"
#include "platform/lq/Transport.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace lq::detail {

// The answer to a synchronous request, shared by its caller and the I/O thread.
class SyncAnswer {
public:
    // I/O thread: false when the caller has given up waiting (the request is then not served).
    bool IsAwaited();
    void Give(bool result);
    // Caller: the answer, or false when none came within `ms` of real time; the request is then
    // abandoned.
    bool Await(std::uint32_t ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_result = false;
    bool m_abandoned = false;
};

enum class RequestKind { Read, Write, Switch, DataSync, ReadBack, Flush };

struct Request {
    RequestKind kind = RequestKind::Read;
    std::vector<std::shared_ptr<Item>> items;
    // A synchronous transfer's items instead, shared with the other transfers of the same list.
    std::shared_ptr<const std::vector<std::shared_ptr<Item>>> knownItems;
    std::shared_ptr<const ReadPlan> knownPlan; // and their read's plan, when some of them are read
    bool complete = true; // false when the list named data objects this communication does not know
    bool on = false;      // Switch
    std::function<void(bool)> completion;
    std::shared_ptr<SyncAnswer> answer; // synchronous requests
    HookDecision hook;
};

struct HeldCompletion {
    std::function<void(bool)> completion;
    bool result = false;
};

class RequestQueue {
public:
    // `wake` is the I/O thread's; every append and release wakes it.
    explicit RequestQueue(WakeUp& wake) : m_wake(wake) {}

    // False once closed (the request is dropped without its completion).
    bool Push(Request request);
    // Switching requests overtake what waits, but not each other.
    bool PushFront(Request request);
    std::optional<Request> Pop();
    // Whether the I/O thread has a request or a released completion to take.
    bool HasWork() const;
    // Switching off: takes every request but the switching ones.
    std::deque<Request> TakeAllButSwitches();
    // Shutting down: refuses every later request.
    void Close();
    std::deque<Request> TakeAll();
    // Completes each request with false (answer and completion).
    static void Fail(std::deque<Request>& requests);

    // Completions held back by the simulator's hook, released in order.
    void Hold(std::function<void(bool)> completion, bool result);
    void Release(std::size_t count);
    std::optional<HeldCompletion> TakeReleased();
    std::deque<HeldCompletion> TakeAllHeld();
    std::size_t PendingHeld() const;

private:
    bool Add(Request request, bool front);

    WakeUp& m_wake;
    mutable std::mutex m_mutex;
    std::deque<Request> m_requests;
    bool m_closed = false;
    std::deque<HeldCompletion> m_held;
    std::size_t m_toRelease = 0;
};

} // namespace lq::detail
