#pragma once
// What the bar graph and gauge readers hand their records to. The controls implement it when
// they come; until then the do-nothing variant makes an inert object of the record's rectangle.

#include "controls/gauges/GaugeRecords.h"
#include "objects/InertScreenObject.h"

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
