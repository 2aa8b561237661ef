/*
 * Decodes an axis's flag word and its four step bytes into plain fields; nothing is kept between
 * calls, and the fields for secondary lines stay at their defaults.
 */
#include "trends/AxisConfig.h"

#include <cmath>
#include <cstring>

AxisConfig AxisConfig::FromFlags(AxisSide side, uint16_t flags, const uint8_t* step, bool timeBased)
{
    AxisConfig config;
    config.side = side;
    config.lineShown = (flags & kLine) != 0;
    config.ticksShown = (flags & kTicks) != 0;
    config.labelsShown = (flags & kLabels) != 0;
    config.lineOutside = (flags & kLineOutside) != 0;
    config.labelsInside = (flags & kLabelsInside) != 0;
    config.autoScale = (flags & kAutoScale) != 0;
    config.percent = side != AxisSide::Horizontal && (flags & kAbsolute) == 0;
    // Copying the bytes lets `step` lie at any alignment, but four must be readable. A time axis
    // given 5 keeps 5000; NaN and infinity end as 0.
    if ((flags & kFixedStep) != 0 && step != nullptr) {
        double value = 0.0;
        if ((flags & kFloatStep) != 0) {
            float f = 0.0F;
            std::memcpy(&f, step, sizeof f);
            value = std::isfinite(f) ? f : 0.0;
        } else {
            int32_t i = 0;
            std::memcpy(&i, step, sizeof i);
            value = i;
        }
        // A step of no length or pointing backwards cannot count ticks: the step is chosen.
        config.fixedStep = value > 0.0 ? value * (timeBased ? 1000.0 : 1.0) : 0.0;
    }
    return config;
}
