#pragma once
// The arithmetic of a gauge's dial: start and sweep as angles with the arc's extreme points, the
// room the dial needs around its centre, fitting it into a rectangle, the radii of its parts, the
// mapping of values to angles and the series of tick marks and labels. All of it in 16.16 fixed
// point (angles in radians, counter-clockwise from the positive x axis; a point at angle a and
// radius r lies at (cx + r cos a, cy - r sin a)), free of objects so that it can be checked alone.

#include <array>
#include <cmath>
#include <cstdint>

namespace GaugeMath {

constexpr int32_t kOne = 0x10000;
// pi / 180 in 16.16, truncated: degrees become radians by one 16.16 product with it.
constexpr int32_t kDegreeInRadians = 1143;
// Just under 2 pi in 16.16: a series over a shorter sweep gets its closing mark.
constexpr int32_t kFullSweep = 411774;

// The 64-bit product shifted right by 16 bits (rounding toward minus infinity).
constexpr int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} * b) >> 16); }
// The 16.16 quotient, truncated; 0 for a divisor of 0.
constexpr int32_t Div(int32_t a, int32_t b)
{
    return b == 0 ? 0 : static_cast<int32_t>((int64_t{a} << 16) / b);
}
constexpr int32_t DegreesToRadians(int32_t degrees) { return Mul(degrees, kDegreeInRadians); }
// A real number truncated toward zero; 0 for NaN, saturated beyond 32 bits.
int32_t Truncate(double value);
// A real number times 65536, truncated the same way.
inline int32_t ToFixed(double value) { return Truncate(value * 65536.0); }

struct Point {
    int32_t degrees = 0;
    int32_t radians = 0;
    int32_t sine = 0;
    int32_t cosine = 0;
};

enum Side { kLeft = 0, kRight = 1, kBelow = 2, kAbove = 3 };
using Room = std::array<int32_t, 4>; // left, right, below, above

struct Angles {
    Point start;
    Point end;
    int32_t sweepDegrees = 0;
    int32_t sweepRadians = 0;
    uint8_t direction = 0;
    // Largest sine, smallest sine, smallest cosine, largest cosine.
    std::array<Point, 4> extremes{};

    // False (nothing but the direction changed) for a start outside -32768..32767, a negative
    // sweep, or a start or sweep that is not a number.
    bool Set(float startDegrees, float sweep, uint8_t directionByte);
    void FindExtremePoints();
    // The angle of the scale's minimum, and +1 when values grow counter-clockwise, else -1.
    int32_t Base() const { return direction != 0 ? start.radians : end.radians; }
    int Sign() const { return direction != 0 ? 1 : -1; }
};

// Room of the arc and the needle's tail around the centre, in units of the radius.
Room ArcExtents(const Angles& angles, int32_t tailRatio);
// The sideways reach of a needle half `halfWidth` wide pointing at the point.
Room PointExtents(const Point& point, int32_t halfWidth);
// Room of the readout of width w and height h beside a hub of half diameter k, by position 0-3.
Room ReadoutRoom(uint8_t position, int32_t w, int32_t h, int32_t k);
// The readout's top left beside the hub at (cx, cy), fractions cleared.
void ReadoutPosition(uint8_t position, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t k, int32_t& x,
                     int32_t& y);

struct FitInput {
    int32_t x = 0, y = 0, width = 0, height = 0; // the rectangle to fit into
    int32_t halfNeedleWidth = 0;
    int32_t halfHub = 0;
    Room readout{};
    bool labelsOutside = false;
    int32_t labelHeight = 0, labelWidth = 0;
};
struct Fit {
    bool ok = false;
    int32_t radius = 0;
    int32_t cx = 0, cy = 0;
};
// Fits the largest dial into the rectangle; the extents may be raised to keep the wanted room.
// Fails when the dial's least room does not fit, when nothing is left after the label margins,
// or when the extents of an axis add up to 0.
Fit FitDial(const FitInput& in, const Angles& angles, Room& extents);

struct RadiiInput {
    int32_t fitted = 0;
    int32_t scaleArcWidth = 0;
    int32_t tickLength = 0; // the longest shown tick
    bool ticksInside = false;
    bool rangesInside = false;
    int32_t rangeWidth = 0;
    int32_t needleOverhang = 0;
    bool labelsShown = false;
    bool labelsInside = false;
    int32_t labelDistance = 0;
    int32_t labelHeight = 0;
    int32_t halfHub = 0;
};
struct Radii {
    int32_t scaleArc = 0, rangeArc = 0, tick = 0, label = 0, needle = 0;
};
// False when the parts do not fit inside the fitted radius or a radius comes out negative.
bool ComputeRadii(const RadiiInput& in, Radii& out);

// --- values to angles, in the gauge's precision P (float or double) ---

template <class P>
P ClampToRange(P v, P lo, P hi)
{
    const P raised = v < lo ? lo : v;
    return hi < raised ? hi : raised;
}

template <class P>
P SweepReal(int32_t sweepRadians)
{
    return static_cast<P>(static_cast<float>(sweepRadians) / 65536.0f);
}

// n(v): the angle's distance from the base, to be subtracted from it.
template <class P>
int32_t AngleTerm(P fromMinimum, int sign, P factor)
{
    return Truncate(static_cast<double>(fromMinimum * static_cast<P>(sign) * factor * static_cast<P>(-65536)));
}

// The needle angle for v between lo and hi (clamped; equal bounds put it at the base).
template <class P>
int32_t NeedleAngle(P lo, P hi, P v, const Angles& angles)
{
    v = ClampToRange(v, lo, hi);
    if (std::isinf(hi - lo)) {
        lo *= static_cast<P>(0.1);
        hi *= static_cast<P>(0.1);
        v *= static_cast<P>(0.1);
    }
    const P factor = hi == lo ? P(0) : SweepReal<P>(angles.sweepRadians) / (hi - lo);
    return angles.Base() - AngleTerm<P>(v - lo, angles.Sign(), factor);
}

struct RangeAngles {
    int32_t base = 0, low = 0, high = 0, end = 0;
    std::array<bool, 3> empty{true, true, true};
};

// The three range arcs between lo, the low limit, the high limit and hi.
template <class P>
RangeAngles ComputeRangeAngles(P lo, P hi, P lowLimit, P highLimit, const Angles& angles)
{
    RangeAngles out;
    if (!(lo < hi)) {
        return out;
    }
    P low = ClampToRange(lowLimit, lo, hi);
    P high = ClampToRange(highLimit, lo, hi);
    high = high < low ? low : high;
    out.base = angles.Base();
    if (std::isinf(hi - lo)) {
        lo *= static_cast<P>(0.1);
        hi *= static_cast<P>(0.1);
        low *= static_cast<P>(0.1);
        high *= static_cast<P>(0.1);
    }
    const P factor = hi == lo ? P(0) : SweepReal<P>(angles.sweepRadians) / (hi - lo);
    const int sign = angles.Sign();
    out.low = out.base - AngleTerm<P>(low - lo, sign, factor);
    out.high = out.low - AngleTerm<P>(high - low, sign, factor);
    out.end = out.high - AngleTerm<P>(hi - high, sign, factor);
    out.empty = {low <= lo, high <= low, hi <= high};
    return out;
}

struct MarkSeries {
    double firstValue = 0;
    int32_t firstAngle = 0;
    int32_t angleStep = 0;
    uint32_t count = 0;
    bool fits = true;
};

// The marks of step t from the first multiple of t not below lo up to hi, at most maxCount. A
// range with hi not above lo, or a step not above 0, has no marks and fits.
template <class P>
MarkSeries ComputeMarkSeries(P lo, P hi, P t, uint32_t maxCount, const Angles& angles)
{
    MarkSeries out;
    const P range = hi - lo;
    if (!(range > 0) || !(t > 0) || std::isinf(range)) {
        return out;
    }
    const P w = SweepReal<P>(angles.sweepRadians);
    const P sign = static_cast<P>(angles.Sign());
    const P k = P(1) / range;
    out.angleStep = Truncate(static_cast<double>(sign * k * w * t * P(65536)));
    const P f = static_cast<P>(std::fmod(static_cast<double>(lo), static_cast<double>(t)));
    P offset = 0;
    int32_t offsetAngle = 0;
    if (f > 0) {
        offset = t - f;
        offsetAngle = Truncate(static_cast<double>(sign * (t - f) * k * w * P(65536)));
    } else if (f < 0) {
        offset = -f;
        offsetAngle = Truncate(static_cast<double>(-sign * k * w * f * P(65536)));
    }
    const P q = (range - offset) / t;
    uint32_t count = q <= 0 ? 0u : q >= P(65535) ? 65535u : static_cast<uint32_t>(q);
    if (angles.sweepRadians < kFullSweep || offset != 0) {
        ++count;
    }
    if (count > maxCount) {
        out.fits = false;
        return out;
    }
    out.count = count;
    out.firstAngle = angles.Base() + offsetAngle;
    out.firstValue = static_cast<double>(lo + offset);
    return out;
}

// The cosine and sine of a 16.16 angle as 16.16 values (through float).
void CosSin(int32_t angle, int32_t& c, int32_t& s);

} // namespace GaugeMath
