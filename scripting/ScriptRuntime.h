#pragma once
// Runs the project's scripts, synchronously on the GUI thread. A run takes the script's byte
// code from the project file, reads the tags it needs with one synchronous priority read per
// communication, marks them for the run, brackets it with the communications' enter and leave
// commands and hands the code to the interpreter. Scripts kept ready by triggers stay loaded and
// run from memory. Runs nest (a script calls a script) up to kMaxNesting deep; a deeper call is
// refused with a script error instead of exhausting the stack.

#include "project/EventManagerAbs.h"
#include "scripting/ScriptContext.h"
#include "scripting/ScriptTable.h"

#include "platform/lq/DataList.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ScriptHost;
class TagValue;
class UpdateObserver;

// The tags one nesting level marks and reads, per communication index 0-7.
struct RunFrame {
    static constexpr std::size_t kCommunications = 8;

    std::array<lq::Core::DataList, kCommunications> marked;
    std::array<lq::Core::DataList, kCommunications> read;
};

class ScriptRuntime final : public ScriptRuntimeAbs {
public:
    static constexpr std::uint32_t kMaxNesting = 32;
    static constexpr std::uint32_t kDefaultStepLimit = 1000000;

    // Which scratch set a constant goes into: the first operand's or the second's.
    enum class Operand { A, B };

    // `timeMarks` is the event manager's list, sized by the table.
    ScriptRuntime(ScriptHost& host, std::vector<std::uint32_t>& timeMarks);
    ~ScriptRuntime() override;
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // --- ScriptRuntimeAbs ---
    std::uint16_t FindScriptIndex(std::uint16_t externalNumber) const override;
    bool IsValidIndex(std::uint32_t index) const override { return index < m_table.Count(); }
    std::uint32_t RunEventScript(std::uint16_t index, bool nested) override;
    bool RunScriptWithParam(std::uint16_t callKey, bool nested) override;
    void SetStartupEventFlag(bool on) override { m_startup = on; }
    bool IsScreenChangeRequested() const override { return m_screenChangeRequested; }

    // --- the table ---
    bool ReadScriptTable(ProjectStream& stream, const ProjectSectionHeader& header);
    const ScriptTable& Table() const { return m_table; }
    // The script's name, trimmed and upper-cased; the file message and empty text when the
    // project file cannot be read.
    std::string GetScriptName(std::uint16_t index) const;

    // --- runs ---
    // A loaded script at once (no tag reading, no marking, no enter and leave); otherwise a
    // nested RunEventScript.
    std::uint32_t RunScriptDirect(std::uint16_t index, std::uint16_t callerIndex);
    std::uint32_t RunScriptCached(std::uint16_t index);
    bool RunCallCached(std::uint16_t callKey);

    // --- loaded scripts and armed tags ---
    bool LoadScript(std::uint16_t index);
    bool UnloadScript(std::uint16_t index);
    // Subscribes the script's read tags ahead of its runs (a trigger that keeps it loaded).
    bool PrepareScriptTags(std::uint16_t index);
    bool ArmScriptTags(std::uint16_t index, UpdateObserver& observer);
    bool DisarmScriptTags(std::uint16_t index, UpdateObserver& observer);
    bool ArmCallTags(std::uint16_t callKey);
    bool DisarmCallTags(std::uint16_t callKey);
    bool IsLoaded(std::uint16_t index) const { return m_loaded.count(index) != 0; }
    std::uint16_t GetUseCount(std::uint16_t index) const;
    // True once after an arming or disarming: the event manager then updates the subscriptions.
    bool TakeSubscriptionsChanged();

    // --- what the interpreter uses ---
    ScriptHost& Host() const { return m_host; }
    std::vector<std::uint32_t>& GetTimeMarks() { return m_timeMarks; }
    bool IsStartupEvent() const { return m_startup; }
    void SetScreenChangeRequested() { m_screenChangeRequested = true; }
    bool GetGateFlag() const { return m_gate; }
    void SetGateFlag() { m_gate = true; }
    // The scratch value of a constant of that kind (1 signed, 2 double, 3 text, other unsigned).
    TagValue& Scratch(Operand operand, std::uint8_t kind);
    std::uint32_t GetStepLimit() const { return m_stepLimit; }
    // The step budget is shared by a run and every run nested in it, so that nesting cannot
    // multiply it. The outermost run starts it afresh.
    enum class Step { Go, Exhausted, AlreadyReported };
    void StartStepBudget()
    {
        m_stepsLeft = m_stepLimit;
        m_stepLimitReported = false;
        m_nestingReported = false;
    }
    Step TakeStep()
    {
        if (m_stepsLeft > 0) {
            --m_stepsLeft;
            return Step::Go;
        }
        return std::exchange(m_stepLimitReported, true) ? Step::AlreadyReported : Step::Exhausted;
    }
    void SetStepLimit(std::uint32_t limit) { m_stepLimit = limit == 0 ? kDefaultStepLimit : limit; }
    // Runs in progress, of every kind.
    std::uint32_t GetRunDepth() const { return m_runDepth; }

private:
    class NestingLevel;
    class RunGuard;

    void ReadTagsBeforeRun(const std::vector<std::uint32_t>& ids);
    std::uint32_t RunContext(ScriptContext& context, bool nested);
    std::uint32_t RunLoaded(ScriptContext& context, const std::vector<TagValue*>& marks);
    bool CopyArguments(std::uint16_t callKey, bool out);
    // The script's code from the open project file; null (the guard reports) when it lies
    // outside the file.
    std::unique_ptr<ScriptContext> BuildContext(ProjectStream& stream, std::uint16_t index, bool nested);
    bool LoadOne(std::uint16_t index, bool nested);
    void UnloadOne(std::uint16_t index);
    bool RefuseDeepRun(std::uint16_t index);
    RunFrame& CurrentFrame() { return m_frames[m_currentFrame]; }

    ScriptHost& m_host;
    std::vector<std::uint32_t>& m_timeMarks;
    ScriptTable m_table;
    std::vector<std::uint16_t> m_useCounts;
    std::unordered_map<std::uint16_t, std::vector<TagValue*>> m_armedReadTags;
    std::unordered_map<std::uint16_t, std::vector<TagValue*>> m_armedArgumentTags;
    std::unordered_map<std::uint16_t, std::unique_ptr<ScriptContext>> m_loaded;
    std::deque<RunFrame> m_frames;
    std::size_t m_currentFrame = 0;
    std::uint32_t m_depth = 0;    // RunEventScript levels in progress
    std::uint32_t m_runDepth = 0; // runs of every kind in progress
    bool m_gate = false;
    bool m_startup = false;
    bool m_screenChangeRequested = false;
    bool m_subscriptionsChanged = false;
    std::uint32_t m_stepLimit = kDefaultStepLimit;
    std::uint32_t m_stepsLeft = kDefaultStepLimit;
    bool m_stepLimitReported = false;
    bool m_nestingReported = false; // once per outermost run: a loop that recurses says it once
    std::array<std::unique_ptr<TagValue>, 8> m_scratch;
};
