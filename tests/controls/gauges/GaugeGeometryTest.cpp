// The gauge's arithmetic alone: angles of values and range arcs, the arc's extreme points and
// extents, the series of marks, the fit of the dial, the radii of its parts and the readout's
// place beside the hub.

#include "controls/gauges/GaugeGeometry.h"
#include "controls/gauges/GaugeParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace GaugeMath;

// Degrees become radians through the truncated 16.16 value of pi / 180: an angle near 600 degrees
// comes out up to half a degree short.
constexpr double kDegreeSlack = 0.5;

// A 16.16 radian angle as degrees in 0..360.
double DegreesOf(int32_t angle)
{
    // fmod keeps the sign of its first operand, so -90 stays -90 and needs the 360 added below to
    // become 270. As an example, 102943 / 65536 is about pi / 2 and gives 90.
    const double degrees = std::fmod(angle / 65536.0 * 180.0 / M_PI, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

Angles MakeAngles(float start, float sweep, uint8_t direction)
{
    Angles angles;
    // A function that returns a value cannot use ASSERT_TRUE, so a refused pair is reported as a
    // failure and the test goes on with whatever the angles hold.
    EXPECT_TRUE(angles.Set(start, sweep, direction));
    return angles;
}

TEST(GaugeGeometryTest, ValuesBecomeAnglesClampedToTheirRange)
{
    struct Case {
        float start, sweep;
        uint8_t direction;
        double lo, hi, value;
        double degrees;
    };
    // Direction 1 puts the minimum at the start angle, direction 0 at the end of the sweep. With
    // start 315 and sweep 270, direction 0 begins at 585, which is 225, and value 50 lies at 585 -
    // 135 = 450, which is 90. Values of 150 and -20 stop at the ends, and the equal bounds 5 and 5
    // give the start angle.
    const Case cases[] = {
        {315, 270, 0, 0, 100, 0, 225},   {315, 270, 0, 0, 100, 50, 90},  {315, 270, 0, 0, 100, 100, 315},
        {315, 270, 0, 0, 100, 150, 315}, {315, 270, 0, 0, 100, -20, 225}, {30, 240, 0, 0, 10, 0, 270},
        {30, 240, 0, 0, 10, 10, 30},     {0, 180, 1, 0, 100, 25, 45},     {0, 180, 1, 5, 5, 7, 0},
        {-10, 90, 1, -50, 50, 0, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.sweep << "/" << int(c.direction) << " v " << c.value);
        const Angles angles = MakeAngles(c.start, c.sweep, c.direction);
        // Each case runs in both number types, since the mapping is a template and float has less
        // room for its intermediate results.
        EXPECT_NEAR(DegreesOf(NeedleAngle<float>(float(c.lo), float(c.hi), float(c.value), angles)), c.degrees, kDegreeSlack);
        EXPECT_NEAR(DegreesOf(NeedleAngle<double>(c.lo, c.hi, c.value, angles)), c.degrees, kDegreeSlack);
    }
    // A range too wide for a float is scaled by 0.1 first and still maps.
    const Angles half = MakeAngles(0, 180, 1);
    // The difference of the bounds is 6.0e38, above the largest float of about 3.4e38, and would
    // become infinite. Zero is the middle of the range, hence half of the 180 degrees.
    EXPECT_NEAR(DegreesOf(NeedleAngle<float>(-3.0e38f, 3.0e38f, 0.0f, half)), 90.0, kDegreeSlack);
}

TEST(GaugeGeometryTest, RangeArcsRunBetweenTheLimits)
{
    const Angles angles = MakeAngles(0, 180, 1);
    struct Case {
        double low, high;
        // One flag for each arc in order: below the low limit, between the limits, above the high
        // limit.
        std::array<bool, 3> empty;
        double lowDegrees, highDegrees;
    };
    // 180 degrees for 100 units are 1.8 degrees per unit: 20 gives 36, 60 gives 108 and 80 gives
    // 144. Limits outside the range stop at its ends, so a high limit of 200 gives 180 and leaves
    // nothing for the last arc.
    const Case cases[] = {
        {20, 80, {false, false, false}, 36, 144},
        {-50, 80, {true, false, false}, 0, 144},  // low limit below the minimum
        {60, 40, {false, true, false}, 108, 108}, // high below low: raised to it
        {20, 200, {false, false, true}, 36, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        const RangeAngles r = ComputeRangeAngles<double>(0, 100, c.low, c.high, angles);
        EXPECT_EQ(r.empty, c.empty);
        EXPECT_NEAR(DegreesOf(r.low), c.lowDegrees, kDegreeSlack);
        EXPECT_NEAR(DegreesOf(r.high), c.highDegrees, kDegreeSlack);
        EXPECT_NEAR(DegreesOf(r.end), 180.0, kDegreeSlack);
    }
    // Equal and reversed bounds both mean that there is no range, and then all three arcs are
    // empty.
    for (double hi : {0.0, -10.0}) {
        const RangeAngles none = ComputeRangeAngles<double>(0, hi, 20, 80, angles);
        EXPECT_EQ(none.empty, (std::array<bool, 3>{true, true, true}));
    }
}

TEST(GaugeGeometryTest, StartAndSweepGiveTheArcsExtremePoints)
{
    struct Case {
        float start, sweep;
        int32_t startDegrees, endDegrees;
        std::array<int32_t, 4> extremeDegrees; // largest sine, smallest sine, smallest cosine, largest cosine
    };
    // An axis direction counts only if the arc passes it. From 45 to 135 the sine peaks at 90
    // inside the arc, while the other extremes are end points; 45 and 135 tie for the smallest
    // sine and the start wins. From 350 to 380 the arc passes 360, so the largest cosine is
    // reported at 0. A start of -10 becomes 350 and a sweep of 400 is cut to 360.
    const Case cases[] = {
        {0, 360, 0, 360, {90, 270, 180, 0}},
        {45, 90, 45, 135, {90, 45, 135, 45}},
        {350, 30, 350, 380, {380, 350, 380, 0}},
        {-10, 30, 350, 380, {380, 350, 380, 0}},
        {0, 400, 0, 360, {90, 270, 180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.sweep);
        const Angles angles = MakeAngles(c.start, c.sweep, 1);
        EXPECT_EQ(angles.start.degrees, c.startDegrees * kOne);
        EXPECT_EQ(angles.end.degrees, c.endDegrees * kOne);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(angles.extremes[i].degrees, c.extremeDegrees[i] * kOne) << i;
        }
    }
    const Angles full = MakeAngles(0, 360, 1);
    // In 16.16, pi / 2 is 102943.7 and 3 * pi / 2 is 308831.1. The expected integers lie about one
    // unit or less below these and are compared without slack.
    EXPECT_EQ(full.extremes[0].radians, 102943);
    EXPECT_EQ(full.extremes[1].radians, 308830);
    // A full circle of radius one reaches exactly one in each of the four directions.
    EXPECT_EQ(ArcExtents(full, kOne), (Room{kOne, kOne, kOne, kOne}));

    Angles refused;
    // A start of 40000 does not fit 16.16 degrees, which end just below 32768. NaN needs a refusal
    // of its own kind, because every ordered comparison with it is false and converting it to an
    // integer is undefined.
    for (auto [start, sweep] : {std::pair{40000.0f, 10.0f}, std::pair{0.0f, -1.0f},
                                std::pair{std::nanf(""), 90.0f}, std::pair{0.0f, std::nanf("")}}) {
        EXPECT_FALSE(refused.Set(start, sweep, 1)) << start << " " << sweep;
    }
}

TEST(GaugeGeometryTest, MarksStartAtTheFirstMultipleOfTheStep)
{
    struct Case {
        double lo, hi, step;
        float sweep;
        uint32_t maxCount;
        uint32_t count;
        double first;
        bool fits;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // From -7 with step 5 the first multiple is -5, and -5, 0, 5, 10, 15, 20 make six marks; from
    // 7 the marks are 10, 15 and 20. Both ends count, so 0..100 in tens has eleven.
    const Case cases[] = {
        {0, 100, 10, 270, 100, 11, 0, true},  {0, 100, 10, 360, 100, 11, 0, true},
        {-7, 20, 5, 270, 100, 6, -5, true},   {7, 20, 5, 270, 100, 3, 10, true},
        {0, 100, 5, 270, 20, 0, 0, false},    // 21 due, 20 allowed
        {100, 100, 10, 270, 100, 0, 0, true}, // no range: no marks, no warning
        {100, 0, 10, 270, 100, 0, 0, true},   {0, 100, 0, 270, 100, 0, 0, true},
        {0, 100, -5, 270, 100, 0, 0, true},   {0, 100, nan, 270, 100, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " step " << c.step << " over " << c.sweep);
        const Angles angles = MakeAngles(0, c.sweep, 1);
        for (const MarkSeries& s : {ComputeMarkSeries<double>(c.lo, c.hi, c.step, c.maxCount, angles),
                                    ComputeMarkSeries<float>(float(c.lo), float(c.hi), float(c.step), c.maxCount,
                                                             angles)}) {
            // A series that does not fit has no marks at all rather than the first maxCount of
            // them; fits tells this apart from a range or step that calls for none.
            EXPECT_EQ(s.count, c.count);
            EXPECT_EQ(s.fits, c.fits);
            // The first value has a meaning only when there is a mark to carry it.
            if (s.count > 0) {
                EXPECT_DOUBLE_EQ(s.firstValue, c.first);
            }
        }
    }
    // Over the full circle the mark at 100 lies just before the one at 0.
    const MarkSeries full = ComputeMarkSeries<double>(0, 100, 10, 100, MakeAngles(0, 360, 1));
    // Ten steps of 41148 make 411480, while a full turn is 2 * pi * 65536, about 411774. The
    // missing 294 units are about a quarter of a degree, which keeps the last mark from falling on
    // the first; an even tenth of the turn would be 41177.
    EXPECT_EQ(full.angleStep, 41148);
}

TEST(GaugeGeometryTest, DialFitFailsWithoutRoomAndFitsTheLargestDial)
{
    const Angles angles = MakeAngles(0, 360, 1);
    struct Case {
        const char* name;
        int32_t width, height, halfHub, labelWidth;
        bool ok;
    };
    // In the fitting case the height is the tighter side: 80 / 2 gives the radius 40, centred at
    // 50, 40. The hub is 2 * 5 = 10 wide and does not fit into 8, and labels of 50 on both sides
    // use up the width of 100.
    const Case cases[] = {
        {"room", 100 * kOne, 80 * kOne, 5 * kOne, 0, true},
        {"smaller than the hub", 8 * kOne, 100 * kOne, 5 * kOne, 0, false},
        {"label margins take all the width", 100 * kOne, 100 * kOne, 2 * kOne, 50 * kOne, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitInput in;
        in.width = c.width;
        in.height = c.height;
        in.halfHub = c.halfHub;
        // A label width above zero also switches the outside labels on, so one number describes
        // the whole case.
        in.labelsOutside = c.labelWidth > 0;
        in.labelWidth = c.labelWidth;
        Room extents = ArcExtents(angles, 0);
        const Fit fit = FitDial(in, angles, extents);
        EXPECT_EQ(fit.ok, c.ok);
        // A failed fit promises nothing about its radius and centre here, so only ok is compared.
        if (c.ok) {
            EXPECT_EQ(fit.radius, 40 * kOne);
            EXPECT_EQ(fit.cx, 50 * kOne);
            EXPECT_EQ(fit.cy, 40 * kOne);
        }
    }
}

TEST(GaugeGeometryTest, PolygonNeedleShapesAreBuiltOncePerLength)
{
    GaugeRecord record;
    record.needleWidth = 10;
    record.needleShape = 0;
    GaugePolygonNeedle needle(nullptr, CGUIRect(0, 0, 10, 10), record);
    needle.SetLength(100 * kOne);
    // The same length again must not rebuild the shape, which the count of 1 checks.
    needle.SetLength(100 * kOne);
    EXPECT_EQ(needle.BuildCount(), 1);
    // Pairs of x and y with the hub at 0, 0 and the tip on the x axis. Half the width of 10 is 5
    // to each side, and the last 20 pixels taper to the tip.
    const std::vector<double> want = {100, 0, 80, 5, 0, 5, 0, -5, 80, -5};
    ASSERT_EQ(needle.Points().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(needle.Points()[i] / 65536.0, want[i], 0.01) << i;
    }
    record.needleShape = 2;
    GaugePolygonNeedle triangle(nullptr, CGUIRect(0, 0, 10, 10), record);
    triangle.SetLength(50 * kOne);
    // The triangle has only the tip and the two corners at the hub, 5 to each side.
    EXPECT_EQ(triangle.Points(), (std::vector<int32_t>{50 * kOne, 0, 0, 5 * kOne, 0, -5 * kOne}));
    record.needleShape = 9;
    GaugePolygonNeedle none(nullptr, CGUIRect(0, 0, 10, 10), record);
    none.SetLength(50 * kOne);
    // An unknown shape number gives an empty outline, not an exception.
    EXPECT_TRUE(none.Points().empty());
    // The rotation of a needle pointing straight up.
    needle.SetAngle(102943);
    // At pi / 2 the cosine is 0 and the sine 1, so the whole rotation sits in these two elements,
    // with opposite signs.
    EXPECT_NEAR(needle.Rotation().m12 / 65536.0, 1.0, 1e-4);
    EXPECT_NEAR(needle.Rotation().m21 / 65536.0, -1.0, 1e-4);
}

TEST(GaugeGeometryTest, PictureNeedleTurnsThePictureFromUpright)
{
    GaugeRecord record;
    record.needleShape = GaugeRecord::kPictureNeedle;
    record.needleWidth = 20;
    GaugePictureNeedle needle(nullptr, CGUIRect(0, 0, 10, 10), record, 10 * kOne, 100 * kOne, 0);
    needle.SetAngle(102943); // pi / 2: upright
    // The picture's turn is 450 degrees minus the needle's angle: 450 - 90 = 360 leaves it
    // upright, and angle 0 gives 450, a quarter turn further.
    EXPECT_NEAR(needle.RotationDegrees() / 65536.0, 360.0, 0.01);
    needle.SetAngle(0);
    EXPECT_NEAR(needle.RotationDegrees() / 65536.0, 450.0, 0.01);
    // A picture 10 x 100 drawn 20 wide over 50 would be stretched: its width is scaled down.
    EXPECT_EQ(needle.PictureScale(50 * kOne, 20 * kOne), 5 * kOne);
    // Keeping the proportions, length 50 allows a width of 50 * 10 / 100 = 5, less than the 20
    // asked for. Length 500 would allow 50, so the requested 20 stands.
    EXPECT_EQ(needle.PictureScale(500 * kOne, 20 * kOne), 20 * kOne);
}

// Radii are measured from the scale arc's outer edge: parts outside push the arc in, parts
// inside lie at negative offsets from it. Half the label diagonal of a 10-pixel label is
// 3620 * 128 (the 16-bit root of 2 x 10^2 in 16.16).
TEST(GaugeGeometryTest, RadiiPlaceThePartsInsideOrOutsideTheScaleArc)
{
    constexpr int32_t P = 65536;
    constexpr int32_t halfDiagonal = 3620 * 128;
    // In the first case 100 - 8 - 10 = 82 leaves room for the outer parts, and 82 + 6 = 88. In the
    // second, 100 - 3 = 97, 97 - 4 = 93 and 93 - 5 = 88, from which the half diagonal is taken.
    // The last case still adds the half diagonal to 50 although it has no labels.
    const struct {
        const char* what;
        RadiiInput in;
        bool ok;
        Radii out;
    } cases[] = {
        {"everything outside",
         {100 * P, 4 * P, 10 * P, false, false, 6 * P, 0, true, false, 8 * P, 10 * P, 5 * P},
         true,
         {82 * P, 88 * P, 82 * P, 100 * P + halfDiagonal, 82 * P}},
        {"everything inside, the needle over the arc",
         {100 * P, 4 * P, 10 * P, true, true, 6 * P, 3 * P, true, true, 5 * P, 10 * P, 5 * P},
         true,
         {97 * P, 93 * P, 93 * P, 88 * P - halfDiagonal, 100 * P}},
        {"no labels",
         {50 * P, 2 * P, 0, false, false, 0, 0, false, false, 9 * P, 10 * P, 0},
         true,
         {50 * P, 50 * P, 50 * P, 50 * P + halfDiagonal, 50 * P}},
    };
    for (const auto& c : cases) {
        Radii out;
        EXPECT_EQ(ComputeRadii(c.in, out), c.ok) << c.what;
        EXPECT_EQ(out.scaleArc, c.out.scaleArc) << c.what;
        EXPECT_EQ(out.rangeArc, c.out.rangeArc) << c.what;
        EXPECT_EQ(out.tick, c.out.tick) << c.what;
        EXPECT_EQ(out.label, c.out.label) << c.what;
        EXPECT_EQ(out.needle, c.out.needle) << c.what;
    }

    // The parts need 22 pixels across the arc: a 10-pixel dial cannot hold them; a negative hub
    // fails a dial that would fit.
    Radii out;
    // The 22 pixels are 4 + 8 + 10.
    EXPECT_FALSE(ComputeRadii({10 * P, 4 * P, 10 * P, false, false, 0, 0, true, false, 8 * P, 10 * P, 0}, out));
    EXPECT_FALSE(ComputeRadii({100 * P, 4 * P, 0, false, false, 0, 0, false, false, 0, 0, -P}, out));
}

TEST(GaugeGeometryTest, TheReadoutLiesBesideTheHubOnWholePixels)
{
    constexpr int32_t P = 65536;
    // The half pixel in cx and the odd height of 11 make the plain results fractional, so the
    // rounding down shows: 100.5 - 15 = 85.5 becomes 85 and 80 - 5.5 = 74.5 becomes 74.
    const int32_t cx = 100 * P + P / 2, cy = 80 * P, w = 30 * P, h = 11 * P, k = 5 * P;
    const struct {
        uint8_t position;
        int32_t x, y;
        // The rows show the order left, right, below, above. Beside the hub it is 30 + 5 = 35,
        // above or below it 11 + 5 = 16. Unlike the position, the room is not rounded: half the
        // height stays 5.5.
        Room room;
    } cases[] = {{0, 85 * P, 64 * P, {15 * P, 15 * P, 0, 16 * P}},
                 {1, 85 * P, 85 * P, {15 * P, 15 * P, 16 * P, 0}},
                 {2, 65 * P, 74 * P, {35 * P, 0, 11 * P / 2, 11 * P / 2}},
                 {3, 105 * P, 74 * P, {0, 35 * P, 11 * P / 2, 11 * P / 2}},
                 {4, 0, 0, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        // Starting from -1 shows that position 4, which has no readout place, still writes 0 to
        // both results.
        int32_t x = -1, y = -1;
        ReadoutPosition(c.position, cx, cy, w, h, k, x, y);
        EXPECT_EQ(x, c.x) << int{c.position};
        EXPECT_EQ(y, c.y) << int{c.position};
        EXPECT_EQ(ReadoutRoom(c.position, w, h, k), c.room) << int{c.position};
    }
}

} // namespace
