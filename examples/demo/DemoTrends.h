#pragma once
// The demo's trend recording: the screen "Trends" with two graph blocks, one over "Tank level"
// and "Temperature" that the operator starts and stops, one started by the motor and stopped five
// samples after the motor stops; and the screen "Arrays" beside it, the recipe's values as a curve
// over their positions.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <map>
#include <string>

namespace Demo {

constexpr uint16_t kTrendsScreen = 22;
// The caption of the button that leads to the screen.
constexpr uint32_t kTrendsText = 400;

// Adds the screen, the graph blocks, their texts (ids 400-449) and the permissions they need.
void AddTrends(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
               ProjectWriter::PermissionSection& permissions, std::map<uint32_t, std::string>& texts);

} // namespace Demo
