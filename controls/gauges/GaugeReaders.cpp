/*
 * Turns bar graph and gauge records from the project stream into screen objects. Each reader takes
 * in the fixed-size part, decodes it, adds the value type found through the tag registry and
 * checks the result before the factory sees it. Read errors end in Fail, and values without a
 * matching control end in Skip. Registration puts one creating function per type id into the
 * table, and both share one factory.
 */
#include "controls/gauges/GaugeReaders.h"

#include "objects/reading/ObjectReaderTable.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <algorithm>

namespace {

// The value type code of the tag; none for a tag the registry does not know.
int GaugeValueTypeOf(std::uint32_t tagId)
{
    const TagValue* tag = TagRegistry::Instance().Find(tagId);
    return tag != nullptr ? tag->GetTypeCode() : TagTypeNone;
}

// The range test relies on the order of the type codes: a code placed between these two would be
// accepted as well.
bool BargraphHasClass(int valueType) { return valueType >= TagTypeInt8 && valueType <= TagTypeDouble; }

// Type 1 shows bool values with its signed 8-bit class; type 2 has no class for them.
bool GaugeHasClass(std::uint8_t gaugeType, int valueType)
{
    const int lowest = gaugeType == 1 ? TagTypeBool : TagTypeInt8;
    return valueType >= lowest && valueType <= TagTypeDouble;
}

} // namespace

SerializedBargraph::SerializedBargraph(const SerializedItemContext& context, GaugeControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedBargraph::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, BargraphRecord::kSize> bytes{};
    if (!ReadRecordBytes(stream, bytes.data(), BargraphRecord::kSize)) {
        return Fail();
    }
    BargraphRecord record = BargraphRecord::Decode(bytes);
    // A record without a tag is a normal case, so it returns null through neither Fail nor Skip,
    // and before the registry is asked.
    if (record.tagId == BargraphRecord::kNoBargraph) {
        return nullptr;
    }
    record.valueType = GaugeValueTypeOf(record.tagId);
    if (!BargraphHasClass(record.valueType)) {
        return Skip(kUnsupportedDataType);
    }
    // From here on the factory can count on a direction of 0 to 3 and, after the next check, a
    // scale position of 0 to 2.
    if (record.direction >= BargraphRecord::kDirections) {
        return Skip(kInvalidDirection);
    }
    if (record.scalePosition >= BargraphRecord::kScalePositions) {
        return Skip(kInvalidScalePosition);
    }
    return Finish(m_factory.CreateBargraph(Context(), record), kUnsupportedDataType);
}

SerializedGauge::SerializedGauge(const SerializedItemContext& context, GaugeControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

bool SerializedGauge::ReadLabels(ProjectStream& stream, GaugeRecord& record)
{
    // The count comes straight from the stream, so it is checked before the resize allocates
    // memory for it; 1000 labels would take 36000 bytes.
    if (!FitsInRecord(stream, record.labelCount, GaugeRecord::kLabelSize)) {
        return false;
    }
    record.labels.resize(record.labelCount);
    for (auto& label : record.labels) {
        if (!stream.Read(label.data(), GaugeRecord::kLabelSize)) {
            return false;
        }
        const std::uint16_t id = LoadU16(label.data());
        // Every label is kept, but its id is listed once: ids 5, 7, 5 give three labels and the id
        // list 5, 7.
        if (std::find(record.labelIds.begin(), record.labelIds.end(), id) == record.labelIds.end()) {
            record.labelIds.push_back(id);
        }
    }
    return true;
}

ScreenObjectInterface* SerializedGauge::Deserialize(ProjectStream& stream)
{
    const std::uint8_t gaugeType = RecordHeader().itemKind;
    // This must come before the size is chosen, because RecordSize treats any type other than 1 as
    // type 2.
    if (!GaugeRecord::KnownType(gaugeType)) {
        return Skip(kUnknownGaugeType);
    }
    std::vector<std::uint8_t> bytes(GaugeRecord::RecordSize(gaugeType));
    if (!ReadRecordBytes(stream, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
        return Fail();
    }
    GaugeRecord record = GaugeRecord::Decode(gaugeType, bytes);
    record.valueType = GaugeValueTypeOf(record.tagId);
    if (!GaugeHasClass(gaugeType, record.valueType)) {
        return Skip(kUnsupportedDataType);
    }
    // The labels follow the fixed part in the stream, and their count is known only once that part
    // is decoded.
    if (!ReadLabels(stream, record)) {
        return Fail();
    }
    return Finish(m_factory.CreateGauge(Context(), record), kUnsupportedDataType);
}

namespace {

template <class Reader>
void AddGaugeReader(ObjectReaderTable& table, std::uint16_t typeId,
                    const std::shared_ptr<GaugeControlFactoryAbs>& factory)
{
    // The function holds its own shared pointer, which keeps the factory alive as long as the
    // table keeps the function. The reader gets only a reference, so it must not outlive the last
    // owner of the factory.
    table.Add(typeId, [factory](const SerializedItemContext& context) -> std::unique_ptr<SerializedItem> {
        return std::make_unique<Reader>(context, *factory);
    });
}

} // namespace

void RegisterGaugeReaders(ObjectReaderTable& table, std::shared_ptr<GaugeControlFactoryAbs> factory)
{
    if (!factory) {
        factory = std::make_shared<GaugeControlFactoryVRN>();
    }
    AddGaugeReader<SerializedBargraph>(table, ScreenObjectType::Bargraph, factory);
    AddGaugeReader<SerializedGauge>(table, ScreenObjectType::Gauge, factory);
}
