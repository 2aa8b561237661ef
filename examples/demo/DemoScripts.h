#pragma once
// The demo's scripts: "Start batch" on Overview runs STARTBATCH (the conveyor speed taken from
// the level setpoint, the start time written as text, then the Tanks screen), the Tanks screen's
// open script counts how often it was shown, in a field near its top right, and "Close all" on
// the Details dialog runs CLOSEALL, which closes the pop-ups. "Loaded?" on Recipes runs
// RECIPELOADED: once after each load of a "Batch" entry it opens the Details dialog at the
// bottom left of the screen.

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenFile.h"

#include "tools/projectwriter/ScriptTableWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Demo {

// The script table, the scripts' names, the button's permission and its text; `more` appends
// the scripts of other demo parts to the table before it is written.
void AddScripts(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                uint16_t tanksScreen, ProjectWriter::PermissionSection& permissions,
                std::map<uint32_t, std::string>& texts,
                const std::function<void(ProjectWriter::ScriptTableDefinition&)>& more = {});

// The button that runs STARTBATCH.
ProjectWriter::ObjectRecord StartBatchButton(PixelRect rect);

// The button that runs CLOSEALL: the script closes every pop-up (the dialog it lies on).
ProjectWriter::ObjectRecord CloseAllButton(PixelRect rect);

// The button that runs RECIPELOADED.
ProjectWriter::ObjectRecord RecipeLoadedButton(PixelRect rect);

// The Tanks screen's open script and the field that shows its count.
void AddShowingsCounter(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags,
                        PixelRect rect);

} // namespace Demo
