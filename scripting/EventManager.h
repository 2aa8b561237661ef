#pragma once
// The project's script and event service: owns the script runtime, reads the script table, the
// action definitions and the event triggers from the project file, carries events to the
// triggers and runs one cycle per cycle time. Triggers attach through the EventTriggerAbs
// interface (EventTrigger in EventTrigger.h is the base of the project's kinds).

#include "project/EventManagerAbs.h"

#include <cstdint>
#include <memory>
#include <vector>

class ProjectStream;
class ProjectSectionHeader;
class ScriptHost;
class ScriptRuntime;

// One entry of the action-definition table.
struct TriggerActionDefinition {
    enum class Kind : std::uint8_t { Script = 0, None = 1, Screen = 2 };
    Kind kind = Kind::None;
    std::uint32_t value = 0; // script: bytes 0-1 number, byte 2 flags; screen: the screen id
};


class EventTriggerAbs {
public:
    virtual ~EventTriggerAbs() = default;
    virtual void OnEvent(std::uint8_t kind, std::uint32_t value) = 0;
    virtual void Poll(int start) = 0;
    virtual std::uint8_t GetKind() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

class EventManager final : public EventManagerAbs {
public:
    explicit EventManager(std::shared_ptr<ScriptHost> host);
    ~EventManager() override;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    bool Deserialize(ProjectStream& stream, const ProjectSectionHeader& header) override;
    bool Process() override;
    bool HasTriggerOfKind(std::uint8_t kind) override;
    bool RaiseEvent(bool immediate, std::uint8_t kind, std::uint32_t value) override;
    ScriptRuntimeAbs* GetRuntime() override;
    std::uint32_t GetCycleTime() const override { return m_cycleTime; }
    std::vector<std::uint32_t>& GetTimeMarks() override { return m_timeMarks; }
    void ActivateTriggers() override;
    void DeactivateTriggers() override;

    ScriptRuntime& Runtime() { return *m_runtime; }
    ScriptHost& Host() { return *m_host; }
    void AddTrigger(std::unique_ptr<EventTriggerAbs> trigger) { m_triggers.push_back(std::move(trigger)); }
    std::size_t TriggerCount() const { return m_triggers.size(); }
    EventTriggerAbs& Trigger(std::size_t n) const { return *m_triggers[n]; }

    // The action-definition table; false (the project file reported unreadable) when it cannot be
    // read or names an action kind other than 0, 1 and 2.
    bool ReadKindTable(ProjectStream& stream, const ProjectSectionHeader& header);
    // The trigger table and records; kinds above 23 are skipped. False as above.
    bool ReadTriggers(ProjectStream& stream, const ProjectSectionHeader& header);

private:
    struct PendingEvent {
        std::uint8_t kind;
        std::uint32_t value;
    };

    std::shared_ptr<ScriptHost> m_host;
    std::vector<std::uint32_t> m_timeMarks;
    std::unique_ptr<ScriptRuntime> m_runtime;
    std::vector<std::unique_ptr<EventTriggerAbs>> m_triggers;
    std::vector<TriggerActionDefinition> m_actionDefinitions;
    std::vector<PendingEvent> m_pending;
    std::uint32_t m_cycleTime = kDefaultCycleTimeMs;
};
