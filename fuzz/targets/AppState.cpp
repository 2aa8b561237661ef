// "AppState", the runtime's own state file: loaded and checked against a project header as the
// project read does, asked for every value, changed and saved. The input starts with the header
// fields the check compares (recipe, graph block and conversion counts, start language, alarm
// priority); the rest is the file.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/ConfigurationFiles.h"

HMI_FUZZ_TARGET(appstate)
{
    Fuzz::Input input(data, size);
    ProjectSectionHeader header;
    header.SetU32(16, 7); // build count
    // Counts up to 255: every list lookup parses its whole list, so counts near 65535 only
    // slow the search down without reaching other code.
    header.SetU16(188, input.U16() % 256);
    header.SetU16(190, input.U16() % 256);
    header.SetU16(494, input.U16() % 256);
    header.SetU8(341, input.U8());
    header.SetU8(132, input.U8());

    static const ConfigurationSource source = Fuzz::ScratchProject("appstate");
    auto store = std::make_unique<Fuzz::AppStateInMemory>();
    Fuzz::AppStateInMemory& memory = *store;
    Configuration configuration(source, std::move(store));
    Fuzz::WriteScratchFile("appstate/data/AppState", input.RestData(), input.Remaining());
    bool reset = false;
    Fuzz::Check(configuration.LoadAppState("fuzz", header, reset), "AppState loads or is rebuilt");
    Fuzz::AskEverySetting(configuration);

    // What the runtime changes while it runs, then the save at the end.
    configuration.SetCurrentConversions(3);
    configuration.SetCurrentConversionsEntry(2, 9);
    configuration.SetKeyboardPos(1, 10, 20);
    configuration.SetGraphsRunning(1, true);
    configuration.SetRecipes(0, 4);
    configuration.SetSdoNodeOff(126, 1);
    configuration.SetLanguage(2);
    configuration.SaveAppStateIfChanged();
    Fuzz::Check(!memory.Written().empty(), "a loaded AppState can be written again");
}
