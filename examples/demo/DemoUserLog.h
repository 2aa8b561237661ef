#pragma once
// The demo's user action log: switched on, written below the project folder in "userlog/", and
// a "Log" screen with buttons that switch it, write it out, add a shift note and switch the
// simulated PLC off and on (remembered across restarts), and a value entry (the level setpoint)
// whose changes it records.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>

namespace Demo {

constexpr uint16_t kLogScreen = 21;
// The caption of the button that leads to the screen.
constexpr uint32_t kLogScreenText = 250;

// Call after the other screens and texts: it adds its texts and functions to theirs.
void AddUserLog(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);

} // namespace Demo
