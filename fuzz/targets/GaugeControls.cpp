// Bar graphs and gauges built from a screen file by the runtime's own factory, over tags of every
// value type (ids 1 to 12: bool, the ten numeric types in type-code order, a string; the int16
// tag's limits name other tags): the records' angles, widths, steps, counts and colours must
// not lead the layout into a crash, an overflow or an allocation beyond the object's size. Each
// tag is then changed once, so that every control refreshes. The input is the whole screen file.

#include "controls/gauges/GaugeReaders.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "utility/GuiCallQueue.h"

namespace {

void RegisterGaugeFuzzTags()
{
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(1, 12);
    auto put = [](std::uint32_t id, std::unique_ptr<TagValue> value) {
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
    };
    put(1, MakeNumericValueBool(true));
    put(2, MakeNumericValueS8(-5));
    auto linked = MakeNumericValueS16(50);
    put(4, MakeNumericValueS32(70000));
    put(5, MakeNumericValueS64(-1));
    put(6, MakeNumericValueU8(200));
    put(7, MakeNumericValueU16(7));
    put(8, MakeNumericValueU32(4000000000u));
    put(9, MakeNumericValueU64(~0ull));
    put(10, MakeNumericValueFloat(3.0e38f));
    put(11, MakeNumericValueDouble(-1e300));
    put(12, CreateLocalStringValue(8, DataModel::StrEncoding::Type{}));
    auto& limits = linked->GetLimits();
    limits[NumericValueBase<std::int16_t>::SlotMaximum] = {0, TagRegistry::Instance().Find(4), true};
    limits[NumericValueBase<std::int16_t>::SlotHighLimit] = {0, TagRegistry::Instance().Find(2), true};
    put(3, std::move(linked));
}

} // namespace

HMI_FUZZ_TARGET(gauge_controls)
{
    RegisterGaugeFuzzTags();
    const std::string path = Fuzz::WriteScratchFile("screens/Gauges.mgf", data, size);
    ObjectReaderTable readers;
    RegisterGaugeReaders(readers);
    ScreenObjectFactory factory(readers, ObjectReadEnvironment{});
    ProjectStream stream;
    if (stream.Open(path)) {
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind, nullptr, 0);
        reader.Read(stream);
        auto container = reader.TakeContainer();
        for (std::uint32_t id = 1; id <= 11; ++id) {
            TagRegistry::Instance().Find(id)->SetFromDouble(static_cast<double>(id) * 7.0);
        }
        GuiCallQueue::Instance().RunAll();
    }
    GuiCallQueue::Instance().Clear();
    TagRegistry::DestroyInstance();
}
