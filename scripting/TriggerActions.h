#pragma once
// The actions of an event trigger. A script action runs one script of the project and keeps it
// loaded (code in memory, tags armed) while its trigger runs often: the trigger's period is
// within the project's keep-loaded limit and the trigger runs cyclically. It releases the script
// when the period grows above the limit or a repeating trigger that waits for events has not
// changed for the keep time. A screen action changes the screen.

#include "scripting/EventTrigger.h"

#include <cstdint>

class ScriptRuntime;

class ScriptTrigger final : public TriggerAction {
public:
    enum State : std::uint8_t { Loaded = 1, Released = 2, Initial = 3 };
    static constexpr std::uint16_t kNoCall = 0xFFFF;

    ScriptTrigger(EventManager& manager, EventTrigger& trigger, std::uint16_t number, bool byCallKey,
                  std::uint16_t keepSeconds);
    ~ScriptTrigger() override;
    ScriptTrigger(const ScriptTrigger&) = delete;
    ScriptTrigger& operator=(const ScriptTrigger&) = delete;

    void Execute() override { DoExecute(); }
    void UpdateState() override { UpdatePreparedState(); }
    void UpdateStateIfMarked() override
    {
        if (m_marked) {
            UpdatePreparedState();
        }
    }

    // 1 keep loaded, 2 release, anything else no change.
    std::uint8_t DecideState();
    void UpdatePreparedState();
    void DoExecute();

    std::uint8_t GetState() const { return m_state; }
    bool IsArmed() const { return m_armed; }
    std::uint16_t GetScriptIndex() const { return m_scriptIndex; }

private:
    EventTrigger& m_trigger;
    ScriptRuntime& m_runtime;
    bool m_marked = false;
    std::uint8_t m_state = Initial;
    std::uint16_t m_scriptIndex;
    bool m_armed = false;
    bool m_byCallKey;
    std::uint32_t m_keepTime;
    std::uint16_t m_callKey = kNoCall;
    bool m_codeLoaded = false;
};

class ScreenChangeTrigger final : public TriggerAction {
public:
    ScreenChangeTrigger(EventManager& manager, std::uint32_t screenId) : m_manager(manager), m_screenId(screenId) {}

    void Execute() override;
    void UpdateState() override {}
    void UpdateStateIfMarked() override {}

private:
    EventManager& m_manager;
    std::uint32_t m_screenId;
};
