#pragma once
// The slow password hashes (checking a password against its hash, hashing a new one) run on a
// thread of their own, so that a login or a password change never holds the screens. Every such
// operation is a step: its first part runs on the GUI thread, once every step queued before it
// has ended, and looks at users and rights as they are then; it may hand a piece of work to the
// worker thread, which only sees copies (never a user record), and the result part runs on the
// GUI thread afterwards, through the GUI call queue. So the steps act in the order they were
// asked for, exactly as if each had finished at once.
//
// Close (at the latest the destructor, when user management goes) drops the queued steps and
// waits for the running work and for the work a result part continued its step with (a password
// change's files: the change is in memory already); no result part runs after it.

#include "utility/WorkerThread.h"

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

    explicit PasswordWorker(Post post = {});
    ~PasswordWorker() override;

    // GUI thread. Runs the step now when nothing is queued or running, else after those.
    void Queue(Step step);
    // GUI thread, from a step's result part: the step goes on with more work on the worker and
    // another result part after it (a password change's file writes), and the steps after it
    // wait for that too.
    void Continue(Offload offload);
    // Steps queued or running.
    std::size_t Pending() const { return m_steps.size() + (m_running ? 1u : 0u); }
    bool IsClosed() const { return !*m_alive; }
    void Close();

protected:
    uint32_t Run() override;
    void RequestStop() override;

private:
    void StartNext();
    // Hands the running step's work to the worker, or ends the step's parts here.
    // `mustEnd`: work a result part continued its step with, which a Close does not drop.
    void Hand(Offload offload, bool mustEnd);
    void Finish(const std::function<void()>& then);

    Post m_post;
    // GUI side: the steps not started yet and whether one is between its parts.
    std::deque<Step> m_steps;
    bool m_running = false;
    // What the running step's result part continues it with.
    std::optional<Offload> m_next;
    // Shared with the posted result parts: false once closed, so a late one does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Worker side.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Job {
        bool mustEnd;
        std::function<void()> run;
    };
    std::deque<Job> m_work;
    bool m_stop = false;
};

} // namespace Users
