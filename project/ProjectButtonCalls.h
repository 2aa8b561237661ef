#pragma once
// The special-function calls the project's screens hold on their buttons, read from the screen
// files without making any object: the function and the texts its two arguments name in the
// project's name table. The runtime keeps the programs and libraries they name for itself from
// the project's load, long before any screen is shown.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class ProjectRoot;
class ProjectStream;

struct ButtonFunctionCall {
    std::uint16_t id = 0;
    std::string first;  // empty when the argument is no text of the name table
    std::string second;
};

// The calls of the functions `ids` on every button of every screen the project names; a screen
// file that cannot be read is passed over (its reader reports it when the screen is shown).
std::vector<ButtonFunctionCall> ReadButtonFunctionCalls(const ProjectRoot& root, const std::set<std::uint16_t>& ids);
// The same for the one open screen file, with `text` for the name table; the records up to the
// first one that cannot be read.
void ReadScreenButtonCalls(ProjectStream& stream, const std::set<std::uint16_t>& ids,
                           const std::function<std::string(std::uint32_t)>& text,
                           std::vector<ButtonFunctionCall>& calls);
