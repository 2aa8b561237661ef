// Writes the demo project into the folder given on the command line: the project the README's
// run command starts the runtime on.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <cstdio>
#include <exception>

namespace {

// The names of the demo's screens, a unit display format with a switchable alternative, and the
// texts of its start language.
void AddScreensAndTexts(ProjectWriter::ProjectFolder& demo)
{
    namespace Slot = ProjectWriter::Slot;
    auto screens = std::make_shared<ProjectWriter::ScreenNameSection>();
    screens->Add({1, "Overview.scr"});
    screens->Add({2, "Tanks.scr"});
    screens->Add({3, "Settings.scr"});
    demo.File().SetSection(Slot::ScreenNameTable, screens);
    demo.File().Set(ProjectWriter::Layout::StartScreenId, 1);

    constexpr uint32_t kCelsius = 0xFFFF0101;
    constexpr uint32_t kFahrenheit = 0xFFFF0102;
    demo.TagNames().Set(kCelsius, "\xC2\xB0" "C");
    demo.TagNames().Set(kFahrenheit, "\xC2\xB0" "F");
    auto formats = std::make_shared<ProjectWriter::DisplayFormatSection>();
    formats->Add({0, 0, 1, 0, 1, 1, 0, kCelsius});
    // Fahrenheit from tenths of a degree Celsius: value x 18 / 10 + 320 (in tenths).
    formats->Add({1, 0, 1, 0, 18, 10, 320, kFahrenheit});
    demo.File().SetSection(Slot::GroupRecords28, formats);
    auto groups = std::make_shared<ProjectWriter::FormatGroupSection>();
    groups->Add({0, 1});
    demo.File().SetSection(Slot::GroupEntries, groups);

    demo.SetLanguageTexts(0, {{1, "Overview"}, {2, "Tanks"}, {3, "Settings"}});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <project folder>\n");
        return 1;
    }
    try {
        ProjectWriter::ProjectFolder demo("Demo");
        demo.SetBuildCount(1);
        demo.SetDisplaySize(800, 480);
        demo.SetDataDirectory("data");
        demo.VrnIni().Set("Scheduler", "Strategy", "2");
        demo.VrnIni().Set("General", "WebcamTimeout", "10");
        // One simulated PLC with a few tags of each type.
        ProjectWriter::AddDemoCommunication(demo);
        AddScreensAndTexts(demo);
        demo.Write(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
