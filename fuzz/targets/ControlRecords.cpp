// A screen file read into screen objects through the readers of the control records (lists, bar
// graphs and gauges, trend graphs, help and scroll screens, the deserialization factory's kinds),
// whose factories leave inert objects: every count these records carry must be refused before it
// sizes anything that the record cannot hold. The input is the whole screen file.

#include "controls/gauges/GaugeReaders.h"
#include "controls/lists/ListReaders.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "objects/ControlReaders.h"
#include "objects/ScreenObjectFactory.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"

HMI_FUZZ_TARGET(control_records)
{
    const std::string path = Fuzz::WriteScratchFile("screens/Controls.mgf", data, size);
    ObjectReaderTable readers;
    RegisterListReaders(readers);
    RegisterGaugeReaders(readers);
    RegisterControlReaders(readers);
    ScreenObjectFactory factory(readers, ObjectReadEnvironment{});
    ProjectStream stream;
    if (!stream.Open(path)) {
        return;
    }
    ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
    if (reader.Read(stream)) {
        Fuzz::Check(reader.RecordsLeft() == 0, "a screen read whole has no records left");
    }
    // The screen and its objects go with the container the reader made.
    reader.TakeContainer();
}
