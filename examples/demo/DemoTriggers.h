#pragma once
// The demo's event triggers: a cyclic trigger counts the seconds the panel runs (Overview), two
// comparisons on the tank level raise a warning above 90 and clear it below 80 (Tanks), and an
// hourly trigger at minute 0 writes the time of the last full hour into the tag "Last full hour".

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenFile.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "tools/projectwriter/TriggerTableWriter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Demo {

// Appends the triggers' scripts to the script table and writes the action and trigger tables.
// `more` adds triggers of its own to the table before it is written.
void AddTriggers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                 ProjectWriter::ScriptTableDefinition& scripts, std::map<uint32_t, std::string>& texts,
                 const std::function<void(ProjectWriter::TriggerTableDefinition&)>& more = {});

// Overview: "Seconds running" below the process values.
void AddRunningFields(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);

// Tanks: the level warning near the top.
void AddLevelWarning(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);

} // namespace Demo
