#pragma once
// Calls that parts of the start-up register to run together, once, when the tag and
// communication service is torn down (before the communication manager goes): stopping every
// timer of the timer registry, releasing the start-up threads' shared objects.

#include <deque>
#include <functional>

class DeferredCallList {
public:
    using Call = std::function<void()>;

    static DeferredCallList& Instance();

    // Appends a copy of the call.
    void Add(Call call);
    // Runs the calls in the order they were added (empty ones are skipped) and removes each;
    // calls added meanwhile run in the same pass.
    void RunAll();

    size_t Count() const { return m_calls.size(); }

private:
    std::deque<Call> m_calls;
};
