#pragma once
// Tasks the GUI loop runs after every frame step. A task with period 0 runs every pass; any
// other runs when its period has passed since its last run and keeps its phase when it was late
// (its next run is due at the next step of its schedule, not one period after the late run).
// Ticks are the wrapping 32-bit millisecond tick. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

class PeriodicTaskList {
public:
    void Add(std::function<void()> task, uint32_t periodMs);
    // Runs the due tasks; reads the tick once, and not at all when the list is empty. A task
    // that throws is reported and the others still run; the runtime's fatal error goes on.
    void Run();
    void Clear() { m_tasks.clear(); }
    bool Empty() const { return m_tasks.empty(); }
    size_t Size() const { return m_tasks.size(); }

private:
    struct Task {
        std::function<void()> call;
        uint32_t periodMs = 0;
        uint32_t lastRun = 0;
    };
    std::vector<Task> m_tasks;
};
