#pragma once
// The project's script and event service: owns the script runtime, reads the script table from
// the project file, carries events to the triggers and runs one cycle per cycle time. Triggers
// attach through the EventTrigger interface; the project's trigger records are not read yet, so
// the list stays empty until they are.

#include "project/EventManagerAbs.h"

#include <cstdint>
#include <memory>
#include <vector>

class ScriptHost;
class ScriptRuntime;

class EventTrigger {
public:
    virtual ~EventTrigger() = default;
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
    void AddTrigger(std::unique_ptr<EventTrigger> trigger) { m_triggers.push_back(std::move(trigger)); }

private:
    struct PendingEvent {
        std::uint8_t kind;
        std::uint32_t value;
    };

    std::shared_ptr<ScriptHost> m_host;
    std::vector<std::uint32_t> m_timeMarks;
    std::unique_ptr<ScriptRuntime> m_runtime;
    std::vector<std::unique_ptr<EventTrigger>> m_triggers;
    std::vector<PendingEvent> m_pending;
    std::uint32_t m_cycleTime = kDefaultCycleTimeMs;
};
