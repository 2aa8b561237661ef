/*
 * Holds recurring callbacks and runs the due ones against a single tick reading.
 */
#include "gui/PeriodicTaskList.h"

#include "gui/GuiFault.h"
#include "platform/os/Tick.h"

#include <utility>

void PeriodicTaskList::Add(std::function<void()> task, uint32_t periodMs)
{
    m_tasks.push_back(Task{std::move(task), periodMs, 0});
}

void PeriodicTaskList::Run()
{
    if (m_tasks.empty()) {
        return;
    }
    const uint32_t now = GetTickCountMs();
    for (Task& task : m_tasks) {
        if (task.periodMs != 0) {
            const uint32_t elapsed = now - task.lastRun;
            if (elapsed < task.periodMs) {
                continue;
            }
            // Period 1000, last run 5000, now 7300: elapsed is 2300, the remainder 300, so 7000 is
            // stored and the next run falls due at 8000.
            task.lastRun = now - (elapsed % task.periodMs);
        }
        GuiFault::RunReported("PeriodicTaskList::Run", task.call);
    }
}
