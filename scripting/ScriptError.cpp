/*
 * Builds the texts used to describe script errors and posts the message for an unreadable file.
 */
#include "scripting/ScriptError.h"

#include "utility/SystemMessagePosters.h"

namespace ScriptTexts {

const char* GroupName(std::uint8_t group)
{
    static constexpr const char* kNames[8] = {
        " Group < Intern > ",   " Group < Standard > ", " Group < Tag > ",     " Group < Recipe > ",
        " Group < Time > ",     " Group < SpecFunc > ", " Group < PlcText > ", " Group < User Management > ",
    };
    // A group above 7 gives an empty text instead of a read past the table.
    return group < 8 ? kNames[group] : "";
}

std::string StepLimit(std::uint32_t limit)
{
    return "Step limit < " + std::to_string(limit) + " > ";
}

std::string NestingLimit(const std::string& scriptName, std::uint32_t limit)
{
    return scriptName + " (Nesting < " + std::to_string(limit) + " >)";
}

} // namespace ScriptTexts

void ScriptError::Report()
{
    if (m_kind == 1) {
        // The kind is reset before posting, so another Report call does not post the same error
        // again; other kinds are left untouched.
        m_kind = 0;
        SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    }
}
