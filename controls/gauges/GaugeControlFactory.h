#pragma once
// What the bar graph and gauge readers hand their records to. The runtime's factory makes the
// controls; the do-nothing variant makes an inert object of the record's rectangle.

#include "controls/gauges/GaugeRecords.h"
#include "objects/reading/InertScreenObject.h"

struct SerializedItemContext;

class GaugeControlFactoryAbs {
public:
    virtual ~GaugeControlFactoryAbs() = default;
    virtual MadeControl CreateBargraph(const SerializedItemContext& context, const BargraphRecord& record) = 0;
    virtual MadeControl CreateGauge(const SerializedItemContext& context, const GaugeRecord& record) = 0;
};

class GaugeControlFactoryNull : public GaugeControlFactoryAbs {
public:
    MadeControl CreateBargraph(const SerializedItemContext& context, const BargraphRecord&) override;
    MadeControl CreateGauge(const SerializedItemContext& context, const GaugeRecord&) override;
};

// Makes bar graphs and gauges. A bar graph takes value entry through the keyboard its keyboard
// table entry names and is Disabled without one.
class GaugeControlFactoryVRN final : public GaugeControlFactoryAbs {
public:
    MadeControl CreateBargraph(const SerializedItemContext& context, const BargraphRecord& record) override;
    MadeControl CreateGauge(const SerializedItemContext& context, const GaugeRecord& record) override;
};
