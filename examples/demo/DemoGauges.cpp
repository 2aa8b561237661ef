#include "examples/demo/DemoGauges.h"

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ControlRecords.h"

namespace Demo {

namespace Controls = ProjectWriter::ControlRecords;

namespace {

// No keyboard table entry: the bar graph takes no entry.
constexpr uint16_t kNoKeyboard = 0xFFFF;
// A plain frame without a border.
constexpr uint8_t kPlainFrame = 5;

ProjectWriter::ObjectRecord Plain(ProjectWriter::ObjectRecord record)
{
    record.Header().frameStyle = kPlainFrame;
    return record;
}

} // namespace

ProjectWriter::ObjectRecord TankLevelBar(ProjectWriter::PixelRect rect, uint32_t tagId)
{
    Controls::BargraphFields bar;
    bar.tagId = tagId;
    bar.direction = 0;     // up
    bar.scalePosition = 1; // left of the bar
    bar.divisionCount = 10;
    bar.lineColour = 0xFF282828;
    bar.backgroundColour = 0xFFB4D2F0; // the tank's own fill
    bar.colourAbove = 0xFFD02020;
    bar.colourWithin = 0xFF2E9E4A;
    bar.colourBelow = 0xFFF0A020;
    bar.keyboardIndex = kNoKeyboard;
    bar.blinkFlags = 0x01; // above the high limit
    bar.minimum = 0;
    bar.base = 0;
    bar.maximum = 100;
    return Plain(Controls::Bargraph(rect, bar));
}

ProjectWriter::ObjectRecord PressureGauge(ProjectWriter::PixelRect rect, uint32_t tagId, uint16_t formatIndex,
                                          uint16_t scaleId)
{
    Controls::GaugeFields gauge;
    gauge.gaugeType = 1;
    gauge.tagId = tagId;
    gauge.formatIndex = formatIndex;
    // The upper half of a dial: the needle stays above its hub and never crosses the readout below
    // it.
    gauge.startAngle = 0;
    gauge.sweep = 180;
    gauge.direction = 0; // the minimum at the left, growing clockwise
    gauge.scaleArcShown = true;
    gauge.scaleArcWidth = 2;
    gauge.scaleArcColour = 0xFF303030;
    gauge.rangeArcWidth = 6;
    gauge.rangesOutside = true;
    gauge.rangeArcShown = {true, true, true};
    gauge.rangeArcColour = {0xFFF0A020, 0xFF2E9E4A, 0xFFD02020};
    gauge.style1 = TextOf(0, {30, 30, 30, 255}, 12);
    gauge.labelsShown = true;
    gauge.labelsOutside = false;
    gauge.labelDistance = 4;
    gauge.ticks[0] = {true, 10, 2, 0xFF303030};
    gauge.ticks[1] = {true, 5, 1, 0xFF606060};
    gauge.ticksOutside = false;
    gauge.readoutShown = true;
    gauge.readoutPosition = 1; // below the hub
    // The style says left; the gauge's own alignment centres the value in its box (sized for the
    // widest value of the tag).
    gauge.style2 = TextOf(0, {20, 20, 120, 255}, 16, kLeftMiddle);
    gauge.readoutAlignment = 3;
    gauge.hubDiameter = 12;
    gauge.hubColour = 0xFF404040;
    gauge.needleShape = 0;
    gauge.needleWidth = 6;
    gauge.needleOverhang = -6;
    gauge.percentage = 0; // no tail below the hub
    gauge.needleColour = 0xFFC03020;
    gauge.background = 0xFFF5F5EB;
    Controls::GaugeScaleFields scale;
    scale.id = scaleId;
    scale.flags = 0;
    scale.decimals = 0;
    scale.minimum = Controls::DoubleBits(0.0);
    scale.maximum = Controls::DoubleBits(10.0);
    scale.labelStep = 2;
    scale.tickSteps = {1, 0.5f, 0};
    gauge.scales = {scale};
    return Plain(Controls::Gauge(rect, gauge));
}

} // namespace Demo
