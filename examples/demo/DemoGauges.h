#pragma once
// The demo's bar graph and gauge: the tank's level as a bar inside the tank and the line
// pressure as a round gauge with its limits as coloured ranges.

#include "tools/projectwriter/ScreenFile.h"

#include <cstdint>

namespace Demo {

// A bar rising from 0 to 100 with a scale on its left, green between the tag's limits, orange
// below and red above, blinking above the high limit. Display only: it opens no keyboard.
ProjectWriter::ObjectRecord TankLevelBar(ProjectWriter::PixelRect rect, uint32_t tagId);

// A 270-degree gauge over 0 to 10 (the scale of format entry `scaleId`, the entry the format
// group `formatIndex` selects), with range arcs from the tag's limits, labels every 2, ticks
// every 1 and 0.5 inside the scale arc, the ranges outside it, and a readout of the value below the hub.
ProjectWriter::ObjectRecord PressureGauge(ProjectWriter::PixelRect rect, uint32_t tagId, uint16_t formatIndex,
                                          uint16_t scaleId);

} // namespace Demo
