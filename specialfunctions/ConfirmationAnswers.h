#pragma once
// The answer keys of a confirmation dialog: each runs the pending function again (as the
// operator, so the operator's permission applies) with the arguments of its first call, which
// then proceeds (Yes, OK) or stops (Cancel) and closes the dialog.
//
// 0x04AF Yes (answers 0), 0x048E OK and 0x048D Cancel (answer what the re-run answered); the
// variants 0x04C0, 0x04C1 and 0x04C2 then run script n (argument 1) when the re-run ran.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScriptRunner.h"

#include <cstdint>

namespace SF {

class SpecialFunctions;

class AnswerKey {
public:
    enum class Answer { Yes, Ok, Cancel };
    AnswerKey(SpecialFunctions* registry, ScriptRunner* scripts, Answer answer)
        : m_registry(registry), m_scripts(scripts), m_answer(answer)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    SpecialFunctions* m_registry;
    ScriptRunner* m_scripts;
    Answer m_answer;
};

} // namespace SF
