#pragma once
// The texts a script error is made of, and the guard of the steps that read the project file:
// a step sets the kind to 1 before it opens or reads the file and to 0 once it succeeded; the
// guard posts "Can't find or read from file" with the project file's path when it goes while
// the kind is still 1.

#include <cstdint>
#include <string>

namespace ScriptTexts {

// The command groups as error texts name them; a group byte above 7 has the empty text.
const char* GroupName(std::uint8_t group);

inline constexpr char kBadGroup[] = "Group < ?? > ";
inline constexpr char kBadCommand[] = "Command < ?? > ";
inline constexpr char kBadTag[] = "Tag < ?? >";
inline constexpr char kBadOperand[] = "Operand < ?? >";
inline constexpr char kNotLoaded[] = "(Script  No. < ?? >)";
// A jump whose target lies outside the code, and an operand read beyond the code's end.
inline constexpr char kBadJump[] = "Jump < ?? > ";
inline constexpr char kCodeEnd[] = "Code < ?? > ";

// "Step limit < n > ": a run that executed more commands than the limit allows.
std::string StepLimit(std::uint32_t limit);
// "NAME (Nesting < n >)": a run refused because n runs are already in progress.
std::string NestingLimit(const std::string& scriptName, std::uint32_t limit);

} // namespace ScriptTexts

class ScriptError {
public:
    explicit ScriptError(std::string projectFilePath) : m_path(std::move(projectFilePath)) {}
    ~ScriptError() { Report(); }
    ScriptError(const ScriptError&) = delete;
    ScriptError& operator=(const ScriptError&) = delete;

    void SetKind(std::uint32_t kind) { m_kind = kind; }
    // Posts the file message once when the kind is 1.
    void Report();

private:
    std::string m_path;
    std::uint32_t m_kind = 0;
};
