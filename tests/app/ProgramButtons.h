#pragma once
// Programs a project names, for the tests of what the runtime starts and keeps: buttons on a
// screen that is never shown, with one button per call and its texts in the project's name table,
// and a start named through tags.

#include "gui/SpecialFunctionsAbs.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct ButtonCall {
    std::uint16_t function = 0;
    std::string first;
    std::optional<std::string> second; // none: the argument is a plain value
};

// The texts take the name-table ids from `firstText` on.
void AddProgramButtons(ProjectWriter::ProjectFolder& folder, std::uint16_t screenId, std::uint32_t firstText,
                       const std::vector<ButtonCall>& calls);

// Starts the program named through two text tags (0x00D1), as a PLC's or a script's call does,
// with the tags made for it in the running registry; the function's answer.
int StartByTags(SF::SpecialFunctionsAbs& functions, const std::string& program, const std::string& arguments);

} // namespace TestSupport
