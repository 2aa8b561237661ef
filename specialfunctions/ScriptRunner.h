#pragma once
// The script runtime as the special functions use it: running a script by index (buttons, the
// PLC, keyboards and confirmation dialogs that close), finding a script by its external number,
// and running a call record's script with its bound arguments. ScriptRunnerOfProject reaches the
// project's runtime; the do-nothing variant runs nothing.

#include "project/EventManagerAbs.h"

#include <cstdint>

namespace SF {

class ScriptRunner {
public:
    static constexpr std::uint16_t kNoScript = 0xFFFF;

    virtual ~ScriptRunner() = default;
    virtual void RunEventScript(std::uint16_t script, std::uint32_t argument) = 0;
    // The run's result; 0 when the script did not run.
    virtual std::uint32_t RunScript(std::uint16_t script)
    {
        RunEventScript(script, 0);
        return 1;
    }
    virtual std::uint16_t FindScriptIndex(std::uint16_t /*externalNumber*/) const { return kNoScript; }
    virtual bool RunScriptWithParam(std::uint16_t /*callKey*/) { return false; }
};

class ScriptRunnerNull : public ScriptRunner {
public:
    void RunEventScript(std::uint16_t, std::uint32_t) override {}
    std::uint32_t RunScript(std::uint16_t) override { return 0; }
};

// The event manager's runtime, asked at each call (nothing runs while it has none).
class ScriptRunnerOfProject : public ScriptRunner {
public:
    explicit ScriptRunnerOfProject(EventManagerAbs& events) : m_events(events) {}

    void RunEventScript(std::uint16_t script, std::uint32_t) override { RunScript(script); }
    std::uint32_t RunScript(std::uint16_t script) override
    {
        ScriptRuntimeAbs* runtime = m_events.GetRuntime();
        return runtime != nullptr ? runtime->RunEventScript(script, false) : 0;
    }
    std::uint16_t FindScriptIndex(std::uint16_t externalNumber) const override
    {
        const ScriptRuntimeAbs* runtime = m_events.GetRuntime();
        return runtime != nullptr ? runtime->FindScriptIndex(externalNumber) : kNoScript;
    }
    bool RunScriptWithParam(std::uint16_t callKey) override
    {
        ScriptRuntimeAbs* runtime = m_events.GetRuntime();
        return runtime != nullptr && runtime->RunScriptWithParam(callKey, false);
    }

private:
    EventManagerAbs& m_events;
};

} // namespace SF
