#pragma once
// The demo's "Special" screen, reached from the Log screen: a key that starts a small program
// the demo ships (it writes "external-run.txt" beside itself), keys that move the panel's clock
// an hour on or back through a script, and a note typed on the text keyboard, whose word keys
// move the cursor. Each leaves its line in the user action log.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tools/projectwriter/ScriptTableWriter.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace Demo {

constexpr uint16_t kSpecialScreen = 41;
// The program the screen starts, relative to the project folder.
constexpr const char* kSpecialProgram = "tools/write-stamp.sh";

// The script indexes of the clock keys.
struct SpecialScripts {
    uint16_t clockOn = 0;
    uint16_t clockBack = 0;
};

// Adds the clock scripts to the script table being built.
SpecialScripts AddSpecialScripts(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                                 ProjectWriter::ScriptTableDefinition& table);
// The screen, its texts (into texts) and its functions.
void AddSpecialScreen(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags,
                      const SpecialScripts& scripts, std::map<uint32_t, std::string>& texts);
// The key that leads to the screen.
ProjectWriter::ObjectRecord SpecialScreenButton(ProjectWriter::PixelRect rect);
// The program, written executable below the project folder.
void WriteSpecialProgram(const std::filesystem::path& projectFolder);

} // namespace Demo
