#pragma once
// The slow password hashes (checking a password against its hash, hashing a new one) run on a
// thread of their own, so that a login or a password change never holds the screens. Every such
// operation is a step: its first part runs on the GUI thread, once every step queued before it
// has ended, and looks at users and rights as they are then; it may hand a piece of work to the
// worker thread, which only sees copies (never a user record), and the result part runs on the
// GUI thread afterwards, through the GUI call queue. So the steps act in the order they were
// asked for, exactly as if each had finished at once.
//
// A close first lets the steps the operator confirmed (a password change, a new user) end whole,
// result parts included, within a bound (Drain); the other steps are dropped unanswered. Close
// (at the latest the destructor, when user management goes) drops what is left and waits for the
// running work; work a result part continued its step with ends, but makes no writes it has not
// begun (Abandoned). No result part runs after it.

#include "utility/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Users {

class PasswordWorker : public WorkerThread {
public:
    // What a step's GUI part hands over: `work` runs on the worker, then `then` on the GUI
    // thread. Without work the step has ended (with `then` run at once when given).
    struct Offload {
        std::function<void()> work;
        std::function<void()> then;
    };
    using Step = std::function<Offload()>;
    // Hands a call to the GUI thread; by default the GUI call queue.
    using Post = std::function<void(std::function<void()>)>;
    // What a close does with a step: a login or a check nobody waits for any more is dropped; a
    // change the operator confirmed is ended whole first.
    enum class AtClose { Dropped, Ended };

    explicit PasswordWorker(Post post = {});
    ~PasswordWorker() override;

    // GUI thread. Runs the step now when nothing is queued or running, else after those.
    void Queue(Step step, AtClose atClose = AtClose::Dropped);
    // GUI thread, from a step's result part: the step goes on with more work on the worker and
    // another result part after it (a password change's file writes), and the steps after it
    // wait for that too.
    void Continue(Offload offload);
    // Steps queued or running.
    std::size_t Pending() const { return m_steps.size() + (m_running ? 1u : 0u); }
    bool IsClosed() const { return !*m_alive; }
    // GUI thread, at a close: the steps to be ended run to their end here (their result parts
    // too, called from this call) until `deadline`; the others are dropped. Continued work that
    // is under way then (a change's files) is waited for past the deadline, and told by
    // Abandoned to leave its files alone when it has not begun them, so that its result part
    // finds the change whole or not made. Closes afterwards.
    void Drain(std::chrono::steady_clock::time_point deadline);
    // Worker thread: a drain's deadline has passed, or the worker closed without one; continued
    // work that has not begun its writes makes none.
    bool Abandoned() const { return m_abandoned.load(); }
    void Close();

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    struct Queued {
        Step step;
        AtClose atClose;
    };

    void StartNext();
    // Hands the running step's work to the worker, or ends the step's parts here.
    // `mustEnd`: work a result part continued its step with, which a Close does not drop.
    void Hand(Offload offload, bool mustEnd);
    // GUI thread: runs the first result part the worker has finished.
    void Deliver();
    void Finish(const std::function<void()>& then);
    // Whether a step that a close ends is queued or running.
    bool EndsAtClosePending() const;

    Post m_post;
    // GUI side: the steps not started yet and whether one is between its parts.
    std::deque<Queued> m_steps;
    bool m_running = false;
    // The running step's close rule, and whether its continued work is on the worker.
    AtClose m_runningAtClose = AtClose::Dropped;
    bool m_continued = false;
    // While a close drains: only steps it ends are taken.
    bool m_draining = false;
    // What the running step's result part continues it with.
    std::optional<Offload> m_next;
    // Shared with the posted result parts: false once closed, so a late one does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::atomic<bool> m_abandoned{false};

    // Worker side.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Job {
        bool mustEnd;
        std::function<void()> run;
    };
    std::deque<Job> m_work;
    bool m_stop = false;
    // Under the mutex: the result parts whose work has ended, for the GUI thread (the posted
    // call or a drain).
    std::deque<std::function<void()>> m_finished;
    std::condition_variable m_finishedWake;
};

} // namespace Users
