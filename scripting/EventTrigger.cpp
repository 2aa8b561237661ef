/*
 * Decides when a trigger runs its actions. Poll, OnUpdate and OnEvent are three ways into Fire:
 * the cycle, a change of an observed tag and a delivered event. They share m_lastCondition, which
 * tells a repeating trigger that its condition already held, and m_lastExecution, from which the
 * next repetition is counted. Fire has the last word, since it checks the runner and the gate
 * before it executes the actions.
 */
#include "scripting/EventTrigger.h"

#include "platform/os/Tick.h"
#include "scripting/ScriptHost.h"
#include "scripting/TriggerActions.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <algorithm>

EventTrigger::EventTrigger(const TriggerSetup& setup)
    : m_owner(setup.manager), m_period(setup.head.period), m_keepLoadedLimit(setup.keepLoadedLimit),
      m_repeat((setup.head.flags & TriggerRecordHead::kRepeat) != 0),
      m_waitForGate((setup.head.flags & TriggerRecordHead::kWaitForGate) != 0),
      m_delayFirst((setup.head.flags & TriggerRecordHead::kDelayFirst) != 0),
      m_periodIsTag((setup.head.flags & TriggerRecordHead::kPeriodIsTag) != 0),
      m_periodInMinutes((setup.head.flags & TriggerRecordHead::kPeriodInMinutes) != 0)
{
    if (m_periodIsTag) {
        m_periodTag = TagRegistry::Instance().Find(m_period);
    }
    // For a constant period or an unknown tag id the pointer is null, and ObserveTag ignores it.
    ObserveTag(m_periodTag);
    for (std::uint32_t reference : setup.actionReferences) {
        // The low 16 bits are the index into the definitions. References beyond the table and
        // definitions of kind None add no action, so ActionCount can be smaller than the record's
        // count.
        const std::uint32_t index = reference & 0xFFFFu;
        if (index >= setup.definitions.size()) {
            continue;
        }
        const TriggerActionDefinition& definition = setup.definitions[index];
        if (definition.kind == TriggerActionDefinition::Kind::Script) {
            // A value of 0x00010005 gives script number 5 with byCallKey set, as bit 16 is the
            // flag.
            const auto number = static_cast<std::uint16_t>(definition.value & 0xFFFFu);
            const bool byCallKey = ((definition.value >> 16) & 1u) != 0;
            m_actions.push_back(std::make_unique<ScriptTrigger>(m_owner, *this, number, byCallKey, setup.keepSeconds));
        } else if (definition.kind == TriggerActionDefinition::Kind::Screen) {
            m_actions.push_back(std::make_unique<ScreenChangeTrigger>(m_owner, definition.value));
        }
    }
}

EventTrigger::~EventTrigger()
{
    // The actions go first: a loaded script action disarms its tags from this observer.
    m_actions.clear();
    // UnobserveTag erases the entry it is given, which is what ends this loop.
    while (!m_observed.empty()) {
        UnobserveTag(m_observed.back());
    }
}

ScriptHost& EventTrigger::Host() const { return m_owner.Host(); }

std::uint32_t EventTrigger::GetPeriodSeconds() const
{
    std::uint32_t seconds = m_period;
    if (m_periodIsTag) {
        // Looked up again: a tag id the registry lacks is never read and gives no period.
        const TagValue* tag = TagRegistry::Instance().Find(m_period);
        seconds = tag != nullptr ? tag->AsUInt32() : 0;
    }
    // A period of 3 in minutes gives 180. A result of 0 makes Poll skip the wait.
    return m_periodInMinutes ? seconds * 60 : seconds;
}

void EventTrigger::ObserveTag(TagValue* value)
{
    if (value == nullptr || std::find(m_observed.begin(), m_observed.end(), value) != m_observed.end()) {
        return;
    }
    // Each entry stands for one observer registration and, unless it is a system value, one use at
    // the host. The duplicate test above keeps this one to one, so UnobserveTag can undo exactly
    // that.
    m_observed.push_back(value);
    value->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
    if (!value->IsSystemValue()) {
        Host().AddUse(*value);
    }
}

void EventTrigger::UnobserveTag(TagValue* value)
{
    const auto at = std::find(m_observed.begin(), m_observed.end(), value);
    if (value == nullptr || at == m_observed.end()) {
        return;
    }
    m_observed.erase(at);
    value->GetData()->RemoveObserver(this);
    if (!value->IsSystemValue()) {
        Host().ReleaseUse(*value);
    }
}

bool EventTrigger::IsOwnData(const DataModel::DataAbs* data)
{
    return m_periodTag != nullptr && data == m_periodTag->GetData();
}

void EventTrigger::MarkChanged()
{
    m_lastExecution = 0;
    m_lastChange = GetMillisecondTicks();
}

void EventTrigger::UpdateActions()
{
    for (const auto& action : m_actions) {
        action->UpdateState();
    }
}

void EventTrigger::Poll(int start)
{
    bool condition = false;
    // In the normal cycle a trigger that awaits events only refreshes marked actions and leaves.
    // It goes on just once, when a first evaluation is pending; a nonzero start skips this block.
    if (start == 0 && AwaitsEvent()) {
        for (const auto& action : m_actions) {
            action->UpdateStateIfMarked();
        }
        if (!m_pendingFirst) {
            return;
        }
        condition = Evaluate();
        m_pendingFirst = false;
    }
    if (m_evaluateOnPoll) {
        condition = Evaluate();
        // Once the condition is lost, the next time it holds counts as a new start and not as a
        // repetition.
        if (!condition) {
            m_lastCondition = false;
        }
    }
    bool fireStep = true;
    if (m_repeat) {
        const std::uint32_t now = GetMillisecondTicks();
        if (m_lastCondition) {
            const std::uint32_t seconds = GetPeriodSeconds();
            if (seconds != 0) {
                const std::uint32_t period = seconds * 1000;
                const std::uint32_t due = m_lastExecution + period;
                // Tick differences, so that the tick's wrap after 49.7 days does not stop it.
                if (static_cast<std::int32_t>(now - due) < 0) {
                    // Leaving here keeps m_lastCondition true, so the wait continues at the next
                    // poll.
                    return;
                }
                // Lateness is taken off so that repetitions do not drift. With a 5 s period and
                // the last run at 10000, a poll at 15200 is 200 late and stores 15000, so the next
                // run is due at 20000. A poll at 21000 is 6000 late, more than a period, so it
                // stores 21000 and the missed run is not made up.
                std::uint32_t late = now - due;
                if (late > period) {
                    late = 0;
                }
                m_lastExecution = now - late;
            }
            m_lastChange = now;
        } else {
            // The period starts to count here; with kDelayFirst set, this poll does not fire.
            m_lastExecution = now;
            fireStep = !m_delayFirst;
        }
    }
    if (fireStep) {
        // Triggers without m_evaluateOnPoll are evaluated only when a run is due, not during the
        // wait.
        if (!m_evaluateOnPoll) {
            condition = Evaluate();
        }
        if (condition) {
            Fire();
        }
    }
    m_lastCondition = m_repeat && condition;
}

void EventTrigger::OnUpdate(DataModel::DataAbs* data)
{
    bool condition = m_lastCondition;
    // Data that is not the trigger's own leaves the condition as it was. After a run both ticks
    // are set, so the next repetition is a full period away.
    if (IsOwnData(data)) {
        const bool now = Evaluate();
        UpdateActions();
        condition = now;
        if (now) {
            Fire();
            m_lastExecution = m_lastChange = GetMillisecondTicks();
        }
    }
    m_lastCondition = m_repeat && condition;
}

void EventTrigger::OnEvent(std::uint8_t kind, std::uint32_t value)
{
    if (AwaitsEvent() && kind == m_kind && value == GetEventValue()) {
        Fire();
    }
}

void EventTrigger::Fire()
{
    ScriptHost& host = Host();
    if (!host.HasRunner()) {
        return;
    }
    // The gate needs to be seen true only once; after that m_gateSeen stays set and a later false
    // no longer holds the actions back. A run refused here is not queued.
    if (m_waitForGate && !m_gateSeen) {
        const TagValue* gate = host.GetSystemValue(kGateValue);
        m_gateSeen = gate != nullptr && gate->AsBool();
        if (!m_gateSeen) {
            return;
        }
    }
    for (const auto& action : m_actions) {
        action->Execute();
    }
}

void EventTrigger::Activate() { UpdateActions(); }

void EventTrigger::Deactivate()
{
    for (const auto& action : m_actions) {
        action->Deactivate();
    }
}
