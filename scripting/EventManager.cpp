/*
 * Holds the event triggers and drives them once per Process call. Deserialize fills the list from
 * the project file. RaiseEvent hands an event to the triggers at once or queues it, and Process
 * delivers the queue before it polls, so a poll comes after the effects of the queued events.
 * Events and polls reach the triggers in list order.
 */
#include "scripting/EventManager.h"

#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "shell/ConfigAbs.h"
#include "shell/ProjectHeaderLayout.h"
#include "shell/ProjectSectionHeader.h"
#include "utility/LockedPointerSet.h"

EventManager::EventManager(std::shared_ptr<ScriptHost> host)
    : m_host(std::move(host)), m_runtime(std::make_unique<ScriptRuntime>(*m_host, m_timeMarks))
{
}

EventManager::~EventManager()
{
    // Trigger destructors give back their tag uses through this manager's host, so they run here,
    // while m_host is still held.
    while (!m_triggers.empty()) {
        m_triggers.pop_back();
    }
    LockedPointerSet::Destroy();
}

bool EventManager::Deserialize(ProjectStream& stream, const ProjectSectionHeader& header)
{
    const std::uint32_t cycle = header.Get(ProjectHeaderLayout::ScriptCycleTime);
    // A cycle time of 0 would make the input model's wait spin: the default stands in.
    m_cycleTime = cycle != 0 ? cycle : kDefaultCycleTimeMs;
    if (ConfigAbs* configuration = m_host->GetConfiguration()) {
        m_runtime->SetStepLimit(configuration->GetScriptStepLimit());
    }
    // The order matters: ReadTriggers resolves action references against the definitions that
    // ReadKindTable has just filled.
    return m_runtime->ReadScriptTable(stream, header) && ReadKindTable(stream, header) && ReadTriggers(stream, header);
}

bool EventManager::Process()
{
    // The updated set is emptied every cycle, with or without triggers, so that a script's
    // "updated" condition sees the current cycle's changes only.
    if (!m_triggers.empty()) {
        // The swap empties m_pending before delivery, so an event queued by a running action waits
        // for the next cycle and cannot disturb this loop.
        std::vector<PendingEvent> pending;
        pending.swap(m_pending);
        for (const PendingEvent& event : pending) {
            for (const auto& trigger : m_triggers) {
                trigger->OnEvent(event.kind, event.value);
            }
        }
        for (const auto& trigger : m_triggers) {
            trigger->Poll(0);
        }
    }
    if (m_runtime->TakeSubscriptionsChanged()) {
        m_host->UpdateSubscriptions();
    }
    LockedPointerSet::Instance().Clear();
    return true;
}

bool EventManager::HasTriggerOfKind(std::uint8_t kind)
{
    for (const auto& trigger : m_triggers) {
        if (trigger->GetKind() == kind) {
            return true;
        }
    }
    return false;
}

bool EventManager::RaiseEvent(bool immediate, std::uint8_t kind, std::uint32_t value)
{
    // Without triggers Process does not drain m_pending, so queuing here would let it grow without
    // end.
    if (m_triggers.empty()) {
        return true;
    }
    if (!immediate) {
        m_pending.push_back({kind, value});
        return true;
    }
    for (const auto& trigger : m_triggers) {
        trigger->OnEvent(kind, value);
    }
    return true;
}

ScriptRuntimeAbs* EventManager::GetRuntime() { return m_runtime.get(); }

void EventManager::ActivateTriggers()
{
    for (const auto& trigger : m_triggers) {
        trigger->Activate();
    }
}

void EventManager::DeactivateTriggers()
{
    for (const auto& trigger : m_triggers) {
        trigger->Deactivate();
    }
}
