#pragma once
// The demo's list controls: on the Settings screen a list box and a dropdown of products, each
// writing the chosen product's index and its name ("Batch name") to the simulated PLC.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ScreenFile.h"

#include <cstdint>
#include <map>
#include <string>

namespace Demo {

// Adds the list box, the dropdown and their caption to the screen.
void AddSettingsLists(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);
// The texts they show, by text id.
std::map<uint32_t, std::string> ListTexts();

} // namespace Demo
