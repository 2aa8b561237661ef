#pragma once
// What the demo shows of the screens as a whole: a screen larger than the display that scrolls,
// reached from Overview, with buttons that switch between the demo's two languages and that
// show a system message over the screen, with the unit switch and the motor picture of
// DemoUnits; and page buttons under the Settings pages.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstdint>
#include <vector>

namespace Demo {

// The object id of the Settings screen's sub-screen container, which its page buttons page.
constexpr uint32_t kSettingsPagesId = 570;

// The button on Overview that opens the screen "More".
ProjectWriter::ObjectRecord MoreScreenButton();
// Previous and next page under the Settings pages (y 392 to 418).
std::vector<ProjectWriter::ObjectRecord> SettingsPageButtons();
// The special functions the operator may run from these buttons.
std::vector<uint16_t> ScreenDemoFunctions();
// The screen "More" and the second language, whose untranslated texts are the first language's.
void AddScreenDemo(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);

} // namespace Demo
