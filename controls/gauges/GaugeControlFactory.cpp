#include "controls/gauges/GaugeControlFactory.h"

MadeControl GaugeControlFactoryNull::CreateBargraph(const SerializedItemContext& context, const BargraphRecord&)
{
    return MakeInertControl(context);
}

MadeControl GaugeControlFactoryNull::CreateGauge(const SerializedItemContext& context, const GaugeRecord&)
{
    return MakeInertControl(context);
}
