#pragma once
// The readers of bar graph (type id 1006) and gauge (1017) records. Each reads its record, finds
// the value type of the tag it shows, hands both to the gauge control factory and places what it
// made. A record whose control has no class (an unknown gauge type, a value type without a bar
// graph or gauge class, a direction or scale position out of range) is skipped with its log line.

#include "controls/gauges/GaugeControlFactory.h"
#include "objects/reading/ControlReaderBase.h"

#include <memory>

class ObjectReaderTable;

class SerializedBargraph final : public ControlReaderBase {
public:
    static constexpr const char* kUnsupportedDataType = "SerializedBargraph::Deserialize: Unsupported data type";
    static constexpr const char* kInvalidDirection = "BargraphFactory: Invalid direction value";
    static constexpr const char* kInvalidScalePosition = "BargraphFactory: Invalid scale position value";

    SerializedBargraph(const SerializedItemContext& context, GaugeControlFactoryAbs& factory);
    // Null without a tag (tag id 0xFFFFFFFF): no bar graph is made.
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    GaugeControlFactoryAbs& m_factory;
};

class SerializedGauge final : public ControlReaderBase {
public:
    static constexpr const char* kUnknownGaugeType = "SerializedGauge::Deserialize: Unknown gauge type";
    static constexpr const char* kUnsupportedDataType = "SerializedGauge::Deserialize: Unsupported data type";

    SerializedGauge(const SerializedItemContext& context, GaugeControlFactoryAbs& factory);
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    bool ReadLabels(ProjectStream& stream, GaugeRecord& record);

    GaugeControlFactoryAbs& m_factory;
};

// Registers the two readers; without a factory the runtime's factory makes the controls.
void RegisterGaugeReaders(ObjectReaderTable& table, std::shared_ptr<GaugeControlFactoryAbs> factory = nullptr);
