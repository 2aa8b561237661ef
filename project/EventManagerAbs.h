#pragma once
// The script and event-trigger service as the rest of the runtime holds it: the project loader
// reads its part of the project file, start-up activates the triggers and raises the start-up
// event, the input model's wait runs one cycle per cycle time, and whoever runs a script asks for
// the runtime. The do-nothing variant has no scripts and no triggers.

#include <cstdint>
#include <vector>

class ProjectSectionHeader;
class ProjectStream;

class ScriptRuntimeAbs {
public:
    static constexpr std::uint16_t kNoScript = 0xFFFF;

    virtual ~ScriptRuntimeAbs() = default;
    // The script index of an external script number; kNoScript when the project has none.
    virtual std::uint16_t FindScriptIndex(std::uint16_t externalNumber) const = 0;
    virtual bool IsValidIndex(std::uint32_t index) const = 0;
    // Runs the script to its end; 0 when it did not run (or named a group that does not exist).
    virtual std::uint32_t RunEventScript(std::uint16_t index, bool nested) = 0;
    // Runs the script of a call record with its bound argument tags.
    virtual bool RunScriptWithParam(std::uint16_t callKey, bool nested) = 0;
    // Set by start-up around the start-up event; a script that changes the screen meanwhile
    // marks the change as requested, so that start-up keeps the script's screen.
    virtual void SetStartupEventFlag(bool on) = 0;
    virtual bool IsScreenChangeRequested() const = 0;
};

class EventManagerAbs {
public:
    static constexpr std::uint8_t kSynchronisedEvent = 6;
    static constexpr std::uint8_t kStartupEvent = 20;
    static constexpr std::uint32_t kNoEventValue = 0xFFFFFFFF;
    static constexpr std::uint32_t kDefaultCycleTimeMs = 100;

    virtual ~EventManagerAbs() = default;
    virtual bool Deserialize(ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    // One cycle: the queued events, the triggers' poll, the subscriptions, the updated set.
    virtual bool Process() = 0;
    virtual bool HasTriggerOfKind(std::uint8_t kind) = 0;
    // Delivered now (immediate) or at the next cycle; dropped when there is no trigger.
    virtual bool RaiseEvent(bool immediate, std::uint8_t kind, std::uint32_t value) = 0;
    // Null when there is no script runtime.
    virtual ScriptRuntimeAbs* GetRuntime() = 0;
    virtual std::uint32_t GetCycleTime() const = 0;
    virtual std::vector<std::uint32_t>& GetTimeMarks() = 0;
    // At the end of start-up and right after the GUI loop.
    virtual void ActivateTriggers() = 0;
    virtual void DeactivateTriggers() = 0;
};

class EventManagerNull : public EventManagerAbs {
public:
    bool Deserialize(ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool Process() override { return true; }
    bool HasTriggerOfKind(std::uint8_t) override { return false; }
    bool RaiseEvent(bool, std::uint8_t, std::uint32_t) override { return true; }
    ScriptRuntimeAbs* GetRuntime() override { return nullptr; }
    std::uint32_t GetCycleTime() const override { return kDefaultCycleTimeMs; }
    std::vector<std::uint32_t>& GetTimeMarks() override { return m_timeMarks; }
    void ActivateTriggers() override {}
    void DeactivateTriggers() override {}

private:
    std::vector<std::uint32_t> m_timeMarks;
};
