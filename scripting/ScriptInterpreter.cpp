/*
 * Executes one script's byte code: Run resets the context, then reads a group byte and a command
 * byte per step and hands the context to that group's handler until the stop flag is set. Errors
 * found by the loop go to ReportBadCommand, which posts the message and sets that flag. The step
 * budget lives in the runtime, so a nested run draws on its caller's.
 */
#include "scripting/ScriptInterpreter.h"

#include "scripting/ScriptContext.h"
#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "shell/ConfigAbs.h"
#include "tags/TagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/SystemMessagePosters.h"

namespace {

// The runtime state is saved by the first periodic save after the run, not by each change.
class DeferredStateSaving {
public:
    explicit DeferredStateSaving(ConfigAbs* configuration) : m_configuration(configuration)
    {
        if (m_configuration != nullptr) {
            m_configuration->DeferAppStateSaving();
        }
    }
    // Runs on every way out of Run, the early return for a bad group included. The pointer was
    // kept at the start, so begin and end reach the same object.
    ~DeferredStateSaving()
    {
        if (m_configuration != nullptr) {
            m_configuration->EndDeferAppStateSaving();
        }
    }
    DeferredStateSaving(const DeferredStateSaving&) = delete;
    DeferredStateSaving& operator=(const DeferredStateSaving&) = delete;

private:
    ConfigAbs* m_configuration;
};

} // namespace

bool ScriptInterpreter::Run(ScriptContext& context)
{
    ScriptRuntime& runtime = context.Runtime();
    DeferredStateSaving deferred(runtime.Host().GetConfiguration());
    // A loaded script's context is used again for later runs, so the flag and position left by the
    // previous run have to be reset.
    context.stop = false;
    context.position = 0;
    // The runtime counts a run before it calls here: the outermost one sees depth 1 and gets a
    // full budget, a script called from it sees 2 and goes on with what is left.
    if (runtime.GetRunDepth() <= 1) {
        runtime.StartStepBudget();
    }
    try {
        while (!context.stop) {
            const ScriptRuntime::Step step = runtime.TakeStep();
            // With a limit of 1000000, the step after the millionth is Exhausted and posts the
            // message; the caller's own next step gets AlreadyReported and ends quietly.
            if (step == ScriptRuntime::Step::Exhausted) {
                ReportBadCommand(context, ScriptTexts::StepLimit(runtime.GetStepLimit()));
                break;
            }
            if (step == ScriptRuntime::Step::AlreadyReported) {
                context.stop = true; // a nested run used up the budget and said so
                break;
            }
            context.group = context.ReadByte();
            context.command = context.ReadByte();
            switch (context.group) {
            case 0: GroupIntern(context); break;
            case 1: GroupStandard(context); break;
            case 2: GroupTag(context); break;
            case 3: GroupRecipe(context); break;
            case 5: GroupSpecFunc(context); break;
            case 6: GroupPlcText(context); break;
            case 7: GroupUserManagement(context); break;
            // Group 4 and values above 7 end here. Only this error returns false, which keeps the
            // callers from copying call arguments back.
            default:
                ReportBadCommand(context, ScriptTexts::kBadGroup);
                return false;
            }
        }
    } catch (const ScriptCodeEnd&) {
        ReportBadCommand(context, ScriptTexts::kCodeEnd);
    }
    return true;
}

void ScriptInterpreter::ReportBadCommand(ScriptContext& context, const std::string& detail)
{
    const std::string text = context.Runtime().GetScriptName(context.scriptIndex) + " (" + detail +
                             ScriptTexts::GroupName(context.group) + " - Command: " +
                             std::to_string(context.command) + ")";
    context.stop = true;
    SystemMessage::PostScriptError(text, SystemMessage::Action::None);
}

bool ScriptInterpreter::IsNameTableParameterKind(std::uint8_t kind)
{
    return kind == 0 || kind == 10 || kind == 27 || kind == 34;
}

// The target's type picks the conversion. Integer targets do not go through double, which holds
// whole numbers exactly only up to 2^53.
void ScriptInterpreter::AssignTag(ScriptContext&, TagValue& target, const TagValue& source)
{
    if (!target.IsNumeric()) {
        SetTagValueFromText(target, FormatTagValueText(source));
    } else if (target.IsFloatingPoint()) {
        target.SetFromDouble(source.AsDouble());
    } else if (target.IsSigned()) {
        target.SetFromInt64(source.AsInt64());
    } else {
        target.SetFromUInt64(source.AsUInt64());
    }
}

void ScriptInterpreter::ChangeScreen(ScriptContext& context, std::uint16_t screenId, std::uint8_t flags)
{
    ScriptRuntime& runtime = context.Runtime();
    runtime.Host().ChangeScreen(screenId, flags);
    // Remembered only during the startup event, for IsScreenChangeRequested; the runtime has no
    // call that clears it.
    if (runtime.IsStartupEvent()) {
        runtime.SetScreenChangeRequested();
    }
}
