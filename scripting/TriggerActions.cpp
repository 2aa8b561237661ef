/*
 * Decides before each script run whether the script stays loaded, then runs it through the cached
 * or the uncached calls of the runtime. DoExecute first calls UpdatePreparedState, which acts on
 * the answer of DecideState; the same update can also be asked for without a run. The state, the
 * armed flag and the code flag carry the outcome from one call to the next. The screen action
 * keeps no such state and passes its request to the script host.
 */
#include "scripting/TriggerActions.h"

#include "platform/os/Tick.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "tags/UserLoggerAbs.h"
#include "utility/Logging.h"

namespace {

constexpr const char* kChannel = "EventTrigger";

// The script's changes of tags are no operator's: the user action log leaves them out for the
// run, and the previous mode comes back also when the run throws.
class TagChangeSilence {
public:
    // A null m_log means there is nothing to restore, so the destructor needs no separate flag.
    explicit TagChangeSilence(bool on) : m_log(on ? UserLoggerAbs::Instance() : nullptr)
    {
        if (m_log != nullptr) {
            m_previous = m_log->GetSuppression();
            m_log->SetSuppression(1);
        }
    }
    ~TagChangeSilence()
    {
        if (m_log != nullptr) {
            m_log->SetSuppression(m_previous);
        }
    }
    TagChangeSilence(const TagChangeSilence&) = delete;
    TagChangeSilence& operator=(const TagChangeSilence&) = delete;

private:
    UserLoggerAbs* m_log;
    std::uint32_t m_previous = 0;
};

void Probe(const char* probe, const ScriptRuntime& runtime, std::uint16_t index)
{
    if (IsLogLineEnabled(lq::Logger::Log::Test, kChannel)) {
        LogLine(lq::Logger::Log::Test, kChannel) << probe << "ScriptTrigger_DoExecute_" << runtime.GetScriptName(index)
                                                 << "\n";
    }
}

} // namespace

// The keep time is widened before the multiplication: 60 seconds become 60000 ms, and the largest
// input, 65535, still fits. With byCallKey the number is a call key, and the script index is
// looked up from it.
ScriptTrigger::ScriptTrigger(EventManager& manager, EventTrigger& trigger, std::uint16_t number, bool byCallKey,
                             std::uint16_t keepSeconds)
    : m_trigger(trigger), m_runtime(manager.Runtime()), m_scriptIndex(number), m_byCallKey(byCallKey),
      m_keepTime(static_cast<std::uint32_t>(keepSeconds) * 1000)
{
    if (byCallKey) {
        m_callKey = number;
        m_scriptIndex = m_runtime.Table().FindCallScript(number);
    }
}

// Uses both references, so the trigger and the runtime must outlive this action.
ScriptTrigger::~ScriptTrigger()
{
    if (m_state == Loaded && m_armed) {
        m_runtime.DisarmScriptTags(m_scriptIndex, m_trigger);
        m_armed = false;
    }
}

// The order of the tests matters: a period above the limit releases the script whatever the other
// conditions say. Returning m_state means no change.
std::uint8_t ScriptTrigger::DecideState()
{
    if (m_trigger.GetPeriodSeconds() > m_trigger.GetKeepLoadedLimit()) {
        m_marked = false;
        return Released;
    }
    if (!m_trigger.IsRepeating() || !m_trigger.AwaitsEvent()) {
        return Loaded;
    }
    const std::uint32_t lastChange = m_trigger.GetLastChangeTick();
    // Tick 0 stands for no recorded change, so no age can be computed and the state stays as it
    // is.
    if (lastChange == 0) {
        m_marked = false;
        return m_state;
    }
    // With a keep time of 5 seconds, an age of 5000 ms still keeps the script and 5001 ms releases
    // it.
    if (GetMillisecondTicks() - lastChange > m_keepTime) {
        m_marked = false;
        return Released;
    }
    m_marked = m_state == Loaded;
    return m_state;
}

// Acts only when the decision differs from the state, so repeated calls neither arm nor load
// twice. From Initial to Released there is nothing to undo.
void ScriptTrigger::UpdatePreparedState()
{
    const std::uint8_t decision = DecideState();
    if (decision == Released && (m_state == Loaded || m_state == Initial)) {
        if (m_armed && m_state == Loaded) {
            m_runtime.DisarmScriptTags(m_scriptIndex, m_trigger);
            m_runtime.DisarmCallTags(m_callKey);
            m_armed = false;
        }
        if (m_state == Loaded) {
            m_codeLoaded = m_runtime.UnloadScript(m_scriptIndex);
        }
        m_state = Released;
    } else if (decision == Loaded && (m_state == Released || m_state == Initial)) {
        if (!m_armed) {
            if (m_trigger.GetKind() != 0) {
                m_runtime.PrepareScriptTags(m_scriptIndex);
            }
            m_runtime.ArmScriptTags(m_scriptIndex, m_trigger);
            m_runtime.ArmCallTags(m_callKey);
            m_armed = true;
        }
        m_state = Loaded;
        m_codeLoaded = m_runtime.LoadScript(m_scriptIndex);
        m_marked = true;
    }
}

void ScriptTrigger::DoExecute()
{
    Probe("[MTSTART]: ", m_runtime, m_scriptIndex);
    UpdatePreparedState();
    {
        // Only a trigger that awaits no event silences the log. The inner block ends the silence
        // before the stop line is written.
        const TagChangeSilence silence(!m_trigger.AwaitsEvent());
        if (m_state == Loaded) {
            // A load that reported failure is tried again before each cached run.
            if (!m_codeLoaded) {
                m_codeLoaded = m_runtime.LoadScript(m_scriptIndex);
            }
            if (m_byCallKey) {
                m_runtime.RunCallCached(m_callKey);
            } else {
                m_runtime.RunScriptCached(m_scriptIndex);
            }
        } else if (m_byCallKey) {
            m_runtime.RunScriptWithParam(m_callKey, false);
        } else {
            m_runtime.RunEventScript(m_scriptIndex, false);
        }
    }
    Probe("[MTSTOP]: ", m_runtime, m_scriptIndex);
}

void ScreenChangeTrigger::Execute()
{
    if (IsLogLineEnabled(lq::Logger::Log::Test, kChannel)) {
        LogLine(lq::Logger::Log::Test, kChannel) << "[EventTrigger]: Triggered a screen change to " << m_screenId << "\n";
    }
    ScriptRuntime& runtime = m_manager.Runtime();
    runtime.Host().ChangeScreen(static_cast<std::uint16_t>(m_screenId), 0);
    // The request is noted in the runtime only during a start-up event.
    if (runtime.IsStartupEvent()) {
        runtime.SetScreenChangeRequested();
    }
}
