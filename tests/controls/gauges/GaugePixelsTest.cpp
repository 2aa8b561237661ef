// Bar graphs and gauges drawn on the headless display from a screen file: where the needle's
// pixels lie for values inside and outside the range, and which rows an upward bar fills.

#include "controls/gauges/Gauge.h"
#include "controls/gauges/GaugeReaders.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/objects/support/DrawnScreenFixture.h"
#include "tools/projectwriter/ControlRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace Controls = ProjectWriter::ControlRecords;

constexpr uint32_t kPixelsGaugeTag = 1;
constexpr uint32_t kPixelsBarTag = 2;
// At() is compared with these directly, so each is a full ARGB word with alpha 0xFF.
constexpr uint32_t kNeedleRed = 0xFFFF0000;
constexpr uint32_t kGaugeWhite = 0xFFFFFFFF;
constexpr uint32_t kBarBackground = 0xFF0000FF;
constexpr uint32_t kBarWithin = 0xFF00FF00;
constexpr uint32_t kBarAbove = 0xFFFFFF00;

class GaugePixelsTest : public ObjectsTest::DrawnScreenTest {
protected:
    GaugePixelsTest()
    {
        // The readers have to be in the table before a test calls Show(), which turns the written
        // records into objects.
        RegisterGaugeReaders(readers);
        gaugeTag = tags.Make(kPixelsGaugeTag, 0);
        barTag = tags.Make(kPixelsBarTag, 0);
        // The cast is unchecked and relies on tags.Make giving an int32 value. With limits 0 and
        // 80, a bar value of 50 counts as within, while 90, 100 and 150 count as above.
        static_cast<NumericValue<int32_t>*>(barTag)->SetHighLimit(80);
        static_cast<NumericValue<int32_t>*>(barTag)->SetLowLimit(0);
    }

    TagValue* gaugeTag = nullptr;
    TagValue* barTag = nullptr;
};

TEST_F(GaugePixelsTest, NeedlePointsAlongItsAngleAndStaysInsideTheRange)
{
    Controls::GaugeFields fields;
    fields.tagId = kPixelsGaugeTag;
    // With this start, sweep and direction a value v is expected at 225 - 2.7 * v degrees, counted
    // counterclockwise from the right: 0 at 225, 50 at 90 and 100 at -45, which is 315.
    fields.startAngle = 315;
    fields.sweep = 270;
    fields.direction = 0;
    fields.hubDiameter = 6;
    fields.needleWidth = 6;
    fields.needleColour = kNeedleRed;
    fields.hubColour = kNeedleRed;
    fields.background = kGaugeWhite;
    Controls::GaugeScaleFields scale;
    scale.minimum = 0;
    scale.maximum = 100;
    scale.labelStep = 10;
    fields.scales = {scale};
    ProjectWriter::ObjectRecord record = Controls::Gauge({0, 0, 120, 120}, fields);
    record.Header().frameStyle = 5;
    screen.Add(record);
    Show();
    auto& gauge = Object<Gauge>(0);
    ASSERT_FALSE(gauge.LayoutFailed());
    // The gauge holds its radii and centre in 16.16 fixed point, so dividing by 65536 gives
    // pixels.
    const double r = gauge.Radii().needle / 65536.0;
    const double cx = gauge.CentreX() / 65536.0;
    const double cy = gauge.CentreY() / 65536.0;
    struct Case {
        int32_t value;
        double degrees;
    };
    // 150 and -20 lie outside the scale and have to land on the same rays as 100 and 0.
    for (const Case& c : {Case{0, 225}, Case{50, 90}, Case{100, 315}, Case{150, 315}, Case{-20, 225}}) {
        SCOPED_TRACE(c.value);
        Set(gaugeTag, c.value);
        Draw();
        const double a = c.degrees * M_PI / 180.0;
        const auto x = static_cast<int32_t>(std::lround(cx + 0.7 * r * std::cos(a)));
        // Rows grow downwards while the angle grows counterclockwise, hence the minus. At 90
        // degrees the cosine is 0 and the sine 1, so the probe sits straight above the centre, at
        // 70% of the needle's length.
        const auto y = static_cast<int32_t>(std::lround(cy - 0.7 * r * std::sin(a)));
        EXPECT_EQ(At(x, y), kNeedleRed) << x << "," << y;
        // The opposite ray holds no needle (the needle has no tail).
        const auto ox = static_cast<int32_t>(std::lround(cx - 0.7 * r * std::cos(a)));
        const auto oy = static_cast<int32_t>(std::lround(cy + 0.7 * r * std::sin(a)));
        EXPECT_EQ(At(ox, oy), kGaugeWhite) << ox << "," << oy;
    }
}

TEST_F(GaugePixelsTest, UpwardBarEndsOnItsRowAndIsCutAtTheObject)
{
    Controls::BargraphFields bar;
    bar.tagId = kPixelsBarTag;
    bar.backgroundColour = kBarBackground;
    bar.colourWithin = kBarWithin;
    bar.colourAbove = kBarAbove;
    bar.colourBelow = kBarWithin;
    bar.keyboardIndex = 0xFFFF;
    // The object is 100 rows high, from 10 to 109, so a maximum of 100 makes one unit one row: the
    // bar for 50 starts at row 110 - 50 = 60.
    bar.maximum = 100;
    ProjectWriter::ObjectRecord record = Controls::Bargraph({150, 10, 190, 110}, bar);
    record.Header().frameStyle = 5;
    screen.Add(record);
    Show();
    struct Case {
        int32_t value;
        int32_t top; // the first row of the bar
        uint32_t colour;
    };
    // Uncut, the bar for 150 would start at row -40; it has to stop at row 10. The colour follows
    // the tag's high limit of 80, not the bar's maximum.
    for (const Case& c : {Case{50, 60, kBarWithin}, Case{100, 10, kBarAbove}, Case{150, 10, kBarAbove}}) {
        SCOPED_TRACE(c.value);
        Set(barTag, c.value);
        Draw();
        EXPECT_EQ(At(170, c.top + 1), c.colour);
        EXPECT_EQ(At(170, 109), c.colour);
        // A bar that reaches the object's top leaves no background to probe. Otherwise the probes
        // at top + 1 and top - 2 leave the edge rows themselves unchecked.
        if (c.top > 10) {
            EXPECT_EQ(At(170, c.top - 2), kBarBackground);
        }
        // Nothing outside the object changed.
        EXPECT_EQ(At(170, 8), 0xFF000000u);
        EXPECT_EQ(At(170, 112), 0xFF000000u);
    }
}

TEST_F(GaugePixelsTest, ABlinkingBarAlternatesEvery500MsWhileBackgroundAndScaleStay)
{
    Controls::BargraphFields bar;
    bar.tagId = kPixelsBarTag;
    bar.scalePosition = 1;
    bar.lineColour = 0xFF101010;
    bar.backgroundColour = kBarBackground;
    bar.colourWithin = kBarWithin;
    bar.colourAbove = kBarAbove;
    bar.blinkFlags = 0x01; // above
    bar.keyboardIndex = 0xFFFF;
    bar.maximum = 100;
    ProjectWriter::ObjectRecord record = Controls::Bargraph({150, 10, 190, 110}, bar);
    record.Header().frameStyle = 5;
    screen.Add(record);
    Show();
    // 90 is above the high limit of 80 but below the maximum, so the bar starts at row 20. Row 15
    // therefore shows background in both phases and row 100 lies inside the bar.
    Set(barTag, 90);
    Draw();
    std::vector<uint32_t> seen;
    // The pixel is read before the clock moves, so the four samples lie 500 ms apart and cover two
    // full blink cycles.
    for (int phase = 0; phase < 4; ++phase) {
        seen.push_back(At(180, 100));
        EXPECT_EQ(At(180, 15), kBarBackground) << phase;
        EXPECT_EQ(At(160, 10), 0xFF101010u) << "the scale's base line, phase " << phase;
        Tick(500);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
    // Either phase may come first; what counts is that the bar's colour gives way to the
    // background and not to some third colour.
    EXPECT_TRUE((seen[0] == kBarAbove && seen[1] == kBarBackground) ||
                (seen[1] == kBarAbove && seen[0] == kBarBackground));
    // Back within its limits it stops blinking.
    Set(barTag, 50);
    // Two samples 500 ms apart would fall into opposite blink phases, so equal colours show that
    // the blinking has ended.
    for (int phase = 0; phase < 2; ++phase) {
        Tick(500);
        EXPECT_EQ(At(180, 100), kBarWithin) << phase;
    }
}

} // namespace
