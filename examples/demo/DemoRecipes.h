#pragma once
// The demo's recipe "Batch" over the simulated PLC's conveyor speed, level setpoint and batch
// name, and its screen "Recipes": two buttons load the morning or the evening batch into the
// PLC, the value fields follow, and "Save" stores the values into the current entry.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <filesystem>

namespace Demo {

constexpr std::uint16_t kRecipesScreen = 23;
// The screen's title, which the Overview's button shows too.
constexpr std::uint32_t kRecipesText = 450;

// The recipe section, the screen, its texts and permissions; the recipe's reference file, and
// its table where the project has none yet (an operator's saves survive a new demo build).
void AddDemoRecipes(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                    const std::filesystem::path& root);

} // namespace Demo
