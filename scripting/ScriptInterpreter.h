#pragma once
// The byte-code interpreter: the loop that reads a command's two header bytes and dispatches it
// to its command group, the groups themselves, the tag-to-tag assignment and the error report
// that stops a run. A run never leaves its code (operands and jump targets are checked) and
// never runs longer than the runtime's step limit.

#include <cstdint>
#include <string>

class ScriptContext;
class TagValue;

class ScriptInterpreter {
public:
    // True when the run ended through its stop flag (also after a reported error); false when
    // the code named a command group that does not exist.
    static bool Run(ScriptContext& context);

    static void AssignTag(ScriptContext& context, TagValue& target, const TagValue& source);
    // "NAME (detail + group text - Command: n)" as script error; stops the run.
    static void ReportBadCommand(ScriptContext& context, const std::string& detail);
    // The special-function parameter kinds whose bytes hold a name-table text reference.
    static bool IsNameTableParameterKind(std::uint8_t kind);
    // The screen change of Standard 52 and 86.
    static void ChangeScreen(ScriptContext& context, std::uint16_t screenId, std::uint8_t flags);

    static void GroupIntern(ScriptContext& context);
    static void InternOperations(ScriptContext& context, TagValue* destination);
    // Operation group 4: the time conditions.
    static void GroupTime(ScriptContext& context, TagValue* destination);
    static void GroupStandard(ScriptContext& context);
    static void GroupTag(ScriptContext& context);
    static void GroupRecipe(ScriptContext& context);
    static void GroupSpecFunc(ScriptContext& context);
    static void GroupPlcText(ScriptContext& context);
    static void GroupUserManagement(ScriptContext& context);
};
