// A screen file read into screen objects through the readers of the control records (lists, bar
// graphs and gauges, trend graphs, help and scroll screens, the deserialization factory's kinds),
// whose factories leave inert objects (the help screen and the list box are the real ones, the
// help screen over a help entry with a text and a marked picture): every count these records
// carry must be refused before it sizes anything that the record cannot hold. The input is the
// whole screen file.

#include "controls/gauges/GaugeReaders.h"
#include "controls/lists/ListReaders.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "objects/reading/ControlReaders.h"
#include "objects/periphery/HelpScreenFactory.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "project/ScreenDeserializer.h"
#include "project/HelpEntryTable.h"
#include "shell/ProjectStream.h"

namespace {

// Help entry 0: texts, and a picture with a rectangle marker scaled to fit, whose design height is
// 0.
const HelpEntryTable& FuzzHelpEntries()
{
    static const HelpEntryTable table = [] {
        HelpEntry entry;
        entry.firstTextId = 1;
        entry.secondTextId = 2;
        entry.pictureMode = 2;
        entry.markerFlag = 1;
        entry.markerShape = 1;
        entry.referenceWidth = 100 << 16;
        entry.markerWidth = 10 << 16;
        entry.markerHeight = 10 << 16;
        entry.markerLineWidth = 3 << 16;
        HelpEntryTable entries;
        entries.Assign({entry});
        return entries;
    }();
    return table;
}

} // namespace

HMI_FUZZ_TARGET(control_records)
{
    const std::string path = Fuzz::WriteScratchFile("screens/Controls.mgf", data, size);
    ObjectReaderTable readers;
    RegisterListReaders(readers, std::make_shared<ListControlFactoryVRN>());
    RegisterGaugeReaders(readers);
    HelpScreenSources help;
    help.entries = &FuzzHelpEntries();
    help.text = [](std::uint32_t id) { return std::string(id, 'w') + " help text that wraps over several lines"; };
    RegisterControlReaders(readers, std::make_shared<HelpScreenControlFactory>(help));
    ScreenObjectFactory factory(readers, ObjectReadEnvironment{});
    ProjectStream stream;
    if (!stream.Open(path)) {
        return;
    }
    ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind, nullptr, 0);
    if (reader.Read(stream)) {
        Fuzz::Check(reader.RecordsLeft() == 0, "a screen read whole has no records left");
    }
    // The screen and its objects go with the container the reader made.
    reader.TakeContainer();
}
