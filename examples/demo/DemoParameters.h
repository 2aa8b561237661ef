#pragma once
// The demo's parameter list: the screen "Parameters" shows eight of the simulated PLC's values
// as a table the operator sorts, filters by a search text and saves as "params.csv" in the data
// folder. The conveyor speed is locked while the motor runs; the pressure hides while the level
// warning is on.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>

namespace Demo {

constexpr std::uint16_t kParametersScreen = 27;
// The screen's title, which the button that leads there shows too.
constexpr std::uint32_t kParametersText = 470;

// The parameter definitions, the screen, its texts and the functions' permissions.
void AddDemoParameters(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);

} // namespace Demo
