/*
 * Picks the gauge class from the type code the registry holds for the record's tag, then assembles
 * the gauge. CreateForRecord collects the services from the reading environment and calls Build,
 * which chooses Create or CreateType2 by the record's gauge type; both end in the one switch of
 * CreateFor. The tag must already be in the registry when a record is built, since its type is
 * looked up at that moment and an unknown tag gives no gauge.
 */
#include "controls/gauges/GaugeFactory.h"

#include "controls/gauges/TypedGauge.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/reading/SerializedItem.h"
#include "project/ScreenReadContext.h"
#include "project/ControlDefaults.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

namespace GaugeFactory {

namespace {

// One switch serves both gauge types; takesBool is their only difference here and refuses a bool
// tag for type 2. A type code without a case gives null, which Build and CreateForRecord pass on
// as nothing made.
std::unique_ptr<Gauge> CreateFor(int code, bool takesBool, CGUICompositeObject* parent, TagBinderAbs* binder,
                                 const GaugeServices& services, const ObjectHeader& header, const GaugeRecord& record)
{
    switch (code) {
    case TagTypeBool:
        if (!takesBool) {
            return nullptr;
        }
        // A bool shares the int8_t gauge, so it has no instantiation of its own.
        return std::make_unique<TypedGauge<int8_t>>(parent, binder, services, header, record);
    case TagTypeInt8: return std::make_unique<TypedGauge<int8_t>>(parent, binder, services, header, record);
    case TagTypeInt16: return std::make_unique<TypedGauge<int16_t>>(parent, binder, services, header, record);
    case TagTypeInt32: return std::make_unique<TypedGauge<int32_t>>(parent, binder, services, header, record);
    case TagTypeInt64: return std::make_unique<TypedGauge<int64_t>>(parent, binder, services, header, record);
    case TagTypeUInt8: return std::make_unique<TypedGauge<uint8_t>>(parent, binder, services, header, record);
    case TagTypeUInt16: return std::make_unique<TypedGauge<uint16_t>>(parent, binder, services, header, record);
    case TagTypeUInt32: return std::make_unique<TypedGauge<uint32_t>>(parent, binder, services, header, record);
    case TagTypeUInt64: return std::make_unique<TypedGauge<uint64_t>>(parent, binder, services, header, record);
    case TagTypeFloat: return std::make_unique<TypedGauge<float>>(parent, binder, services, header, record);
    case TagTypeDouble: return std::make_unique<TypedGauge<double>>(parent, binder, services, header, record);
    default: return nullptr;
    }
}

int TypeOf(uint32_t tagId)
{
    const TagValue* tag = TagRegistry::Instance().Find(tagId);
    // An unknown tag becomes TagTypeNone, which has no case in CreateFor and so ends in its null
    // default.
    return tag != nullptr ? tag->GetTypeCode() : TagTypeNone;
}

} // namespace

std::unique_ptr<Gauge> Create(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                              const ObjectHeader& header, const GaugeRecord& record)
{
    return CreateFor(TypeOf(record.tagId), true, parent, binder, services, header, record);
}

std::unique_ptr<Gauge> CreateType2(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                                   const ObjectHeader& header, const GaugeRecord& record)
{
    return CreateFor(TypeOf(record.tagId), false, parent, binder, services, header, record);
}

std::unique_ptr<Gauge> Build(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                             const ObjectHeader& header, const GaugeRecord& record)
{
    // Only the value 2 selects the picture gauge; every other gauge type is treated as type 1,
    // here and at the background below.
    std::unique_ptr<Gauge> gauge = record.gaugeType == 2 ? CreateType2(parent, binder, services, header, record)
                                                         : Create(parent, binder, services, header, record);
    if (!gauge) {
        return nullptr;
    }
    for (const auto& bytes : record.labels) {
        gauge->AddScaleRecord(GaugeScaleRecord::Decode(bytes.data()));
    }
    if (record.gaugeType == 2) {
        gauge->BuildPictureBackground(header, record);
    } else {
        gauge->BuildColourBackground(header, record);
    }
    gauge->BuildParts(record);
    return gauge;
}

MadeControl CreateForRecord(const SerializedItemContext& context, const GaugeRecord& record)
{
    const ObjectReadEnvironment& environment = context.environment;
    GaugeServices services;
    services.formats = environment.texts != nullptr ? environment.texts->formats : nullptr;
    services.controlStyle = environment.controlDefaults;
    services.images = &PictureImagesOf(environment);
    services.pictureContext = PictureContextOf(environment);
    services.fontLookup = environment.fontLookup;
    std::unique_ptr<Gauge> gauge =
        Build(context.parent, context.tagBinder, services, MakeObjectHeader(context.read.header), record);
    if (!gauge) {
        return {};
    }
    // The same object goes out twice, through its common part and as the control, and no smart
    // pointer here holds it any longer. The last value is false for gauges, while a bar graph with
    // a keyboard passes true.
    Gauge* made = gauge.release();
    return {&made->Common(), made, false};
}

} // namespace GaugeFactory
