#pragma once
// The demo's busy variant ("make_demo <folder> --busy"), for the crash loop and the load run:
// cyclic triggers keep every writer of the runtime at work without an operator. Alarms come,
// go and are acknowledged; notes go into the user action log, which is written out every few
// seconds; the alarm history is exported; a recipe entry is saved from the PLC's values; the
// unit switch changes "AppState"; both graph blocks record and stop (the tank's with continuous
// saving into its ring file, stops writing text archives).

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScriptTableWriter.h"
#include "tools/projectwriter/TriggerTableWriter.h"

namespace Demo {

// Appends the busy scripts to the script table and their triggers and actions to the trigger
// table; lets scripts run the special functions they call.
void AddBusyTriggers(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                     ProjectWriter::ScriptTableDefinition& scripts, ProjectWriter::TriggerTableDefinition& triggers);

} // namespace Demo
