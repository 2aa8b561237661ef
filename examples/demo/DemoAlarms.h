#pragma once
// The demo's alarms: the screen "Alarms" (id 20) with a bit picture that raises "Tank level
// high", two more for a warning and a message, a lamp of the alarm-pending tag, the buttons
// that acknowledge all alarms and export the history to "data/hist.csv", and the alarm list
// with its buttons (line up and down, acknowledge, history, priority order); the alarm texts,
// the alarm settings, and the message that is kept in the history when a file cannot be written.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <cstdint>
#include <map>
#include <string>

namespace Demo {

constexpr uint16_t kAlarmsScreen = 20;
// The screen's title, also the text of the button that leads to it.
constexpr uint32_t kAlarmsText = 200;

// Adds the screen, its texts (into `texts`, the language's standard texts) and the permissions
// of its functions.
void AddAlarms(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
               ProjectWriter::PermissionSection& permissions, std::map<uint32_t, std::string>& texts);

} // namespace Demo
