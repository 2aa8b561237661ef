/*
 * Works out where a gauge's dial and its parts lie. Angles::Set normalises the start and finds the
 * arc's extreme points, ArcExtents turns those into room per side in units of the radius, FitDial
 * derives a radius and centre from that room, and ComputeRadii divides the radius among scale,
 * ticks, ranges, labels and needle. Set has to succeed first, because ArcExtents and FitDial read
 * the extreme points.
 */
#include "controls/gauges/GaugeGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

namespace GaugeMath {

namespace {

constexpr int32_t kFullTurnDegrees = 360 * kOne;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// A sum that stays within 32 bits: a record's hub or readout may be absurdly large.
int32_t Sum(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

int32_t SineOf(int32_t radians) { return ToFixed(std::sin(static_cast<double>(static_cast<float>(radians) / 65536.0f))); }
int32_t CosineOf(int32_t radians) { return ToFixed(std::cos(static_cast<double>(static_cast<float>(radians) / 65536.0f))); }

Point MakePoint(int32_t degrees, int32_t radians)
{
    return {degrees, radians, SineOf(radians), CosineOf(radians)};
}

// A bitwise square root over 16 result bits.
uint32_t SquareRoot(uint32_t v)
{
    // Tries each bit from the highest down and keeps it while the square stays within v, so the
    // root is rounded down: 50 keeps 4, then 2 (36), then 1 (49) and gives 7.
    uint32_t root = 0;
    for (uint32_t bit = 1u << 15; bit != 0; bit >>= 1) {
        const uint32_t trial = root | bit;
        if (uint64_t{trial} * trial <= v) {
            root = trial;
        }
    }
    return root;
}

} // namespace

int32_t Truncate(double scaled)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // values outside 32 bits.
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(scaled);
}

bool Angles::Set(float startDegrees, float sweep, uint8_t directionByte)
{
    direction = directionByte;
    // Written as negated ranges so that NaN, which fails every ordered comparison, is refused too.
    if (!(startDegrees >= -32768.0f && startDegrees <= 32767.0f) || !(sweep >= 0.0f)) {
        return false;
    }
    const int32_t startFixed = static_cast<int32_t>(startDegrees * 65536.0f);
    sweepDegrees = static_cast<int32_t>(std::min(sweep, 360.0f) * 65536.0f);
    // Brings the start to at least 0 and below 360 degrees; the added turn is needed because %
    // keeps the sign, so -90 becomes 270.
    const int32_t normalised = ((startFixed % kFullTurnDegrees) + kFullTurnDegrees) % kFullTurnDegrees;
    sweepRadians = DegreesToRadians(sweepDegrees);
    start = MakePoint(normalised, DegreesToRadians(normalised));
    // The end is not wrapped: a start of 270 with a sweep of 180 ends at 450. That is why
    // FindExtremePoints also tries each axis angle one turn later, finding 90 as 450.
    end = MakePoint(normalised + sweepDegrees, start.radians + sweepRadians);
    FindExtremePoints();
    return true;
}

void Angles::FindExtremePoints()
{
    const bool startHigher = start.sine >= end.sine;
    extremes[0] = startHigher ? start : end; // largest sine
    extremes[1] = startHigher ? end : start; // smallest sine
    const bool endRighter = start.cosine < end.cosine;
    extremes[3] = endRighter ? end : start; // largest cosine
    extremes[2] = endRighter ? start : end; // smallest cosine
    auto contains = [this](int32_t degrees) {
        const int32_t t = degrees * kOne;
        return (start.degrees <= t && t <= end.degrees) ||
               (start.degrees <= t + kFullTurnDegrees && t + kFullTurnDegrees <= end.degrees);
    };
    // An axis direction inside the arc beats both end points. Its values are written out because
    // 90 degrees through DegreesToRadians would give 102870, a little short of the quarter turn.
    if (contains(90)) {
        extremes[0] = {90 * kOne, 102943, kOne, 0};
    }
    if (contains(180)) {
        extremes[2] = {180 * kOne, 205887, 0, -kOne};
    }
    if (contains(270)) {
        extremes[1] = {270 * kOne, 308830, -kOne, 0};
    }
    // An arc starting at 0 touches the right-hand axis without reaching 360, so contains alone
    // would miss it.
    if (start.degrees == 0 || contains(360)) {
        extremes[3] = {0, 0, 0, kOne};
    }
}

Room ArcExtents(const Angles& a, int32_t t)
{
    const Point& largestSine = a.extremes[0];
    const Point& smallestSine = a.extremes[1];
    const Point& smallestCosine = a.extremes[2];
    const Point& largestCosine = a.extremes[3];
    return {std::max(std::max(-smallestCosine.cosine, 0), Abs(Mul(t, largestCosine.cosine))),
            std::max(std::max(largestCosine.cosine, 0), Abs(Mul(t, smallestCosine.cosine))),
            std::max(std::max(-smallestSine.sine, 0), Abs(Mul(t, largestSine.sine))),
            std::max(std::max(largestSine.sine, 0), Abs(Mul(t, smallestSine.sine)))};
}

Room PointExtents(const Point& point, int32_t e)
{
    const int32_t across = Abs(Mul(e, point.sine));
    const int32_t along = Abs(Mul(e, point.cosine));
    return {across, across, along, along};
}

Room ReadoutRoom(uint8_t position, int32_t w, int32_t h, int32_t k)
{
    switch (position) {
    case 0: return {w / 2, w / 2, 0, Sum(h, k)};
    case 1: return {w / 2, w / 2, Sum(h, k), 0};
    case 2: return {Sum(w, k), 0, h / 2, h / 2};
    case 3: return {0, Sum(w, k), h / 2, h / 2};
    default: return {0, 0, 0, 0};
    }
}

void ReadoutPosition(uint8_t position, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t k, int32_t& x,
                     int32_t& y)
{
    switch (position) {
    case 0: x = Sum(cx, -int64_t{w} / 2); y = Sum(int64_t{cy} - h, -int64_t{k}); break;
    case 1: x = Sum(cx, -int64_t{w} / 2); y = Sum(cy, k); break;
    case 2: x = Sum(int64_t{cx} - w, -int64_t{k}); y = Sum(cy, -int64_t{h} / 2); break;
    case 3: x = Sum(cx, k); y = Sum(cy, -int64_t{h} / 2); break;
    default: x = 0; y = 0; break;
    }
    x &= ~0xFFFF;
    y &= ~0xFFFF;
}

Fit FitDial(const FitInput& in, const Angles& angles, Room& extents)
{
    Fit fit;
    Room least{in.halfHub, in.halfHub, in.halfHub, in.halfHub};
    for (const Point& point : angles.extremes) {
        const Room room = PointExtents(point, in.halfNeedleWidth);
        for (int side = 0; side < 4; ++side) {
            least[side] = std::max(least[side], room[side]);
        }
    }
    if (int64_t{in.width} < int64_t{least[kLeft]} + least[kRight] ||
        int64_t{in.height} < int64_t{least[kBelow]} + least[kAbove]) {
        return fit;
    }
    Room wanted;
    for (int side = 0; side < 4; ++side) {
        wanted[side] = std::max(in.readout[side], least[side]);
    }
    // If the readout's room does not fit an axis, both sides of that axis fall back to the least
    // room and the dial is still fitted.
    if (int64_t{in.width} < int64_t{wanted[kLeft]} + wanted[kRight]) {
        wanted[kLeft] = least[kLeft];
        wanted[kRight] = least[kRight];
    }
    if (int64_t{in.height} < int64_t{wanted[kBelow]} + wanted[kAbove]) {
        wanted[kBelow] = least[kBelow];
        wanted[kAbove] = least[kAbove];
    }
    const int32_t width = Sum(in.width, in.labelsOutside ? -2 * int64_t{in.labelWidth} : 0);
    const int32_t height = Sum(in.height, in.labelsOutside ? -2 * int64_t{in.labelHeight} : 0);
    // Reads extents by reference, so the second call below works with the raised values.
    auto radius = [&]() -> int32_t {
        const int32_t across = Sum(extents[kLeft], extents[kRight]);
        const int32_t along = Sum(extents[kBelow], extents[kAbove]);
        if (width <= 0 || height <= 0 || across <= 0 || along <= 0) {
            return 0;
        }
        return std::min(Div(width, across), Div(height, along));
    };
    int32_t x = radius();
    if (x <= 0) {
        return fit;
    }
    bool raised = false;
    for (int side = 0; side < 4; ++side) {
        if (Mul(extents[side], x) < wanted[side]) {
            extents[side] = Div(wanted[side], x);
            raised = true;
        }
    }
    if (raised) {
        x = radius();
        if (x <= 0) {
            return fit;
        }
    }
    fit.ok = true;
    fit.radius = x;
    const int64_t left = Mul(x, extents[kLeft]);
    const int64_t above = Mul(x, extents[kAbove]);
    // Space left over is halved to centre the dial. A width of 200 with outside labels 20 wide and
    // extents of 1 and 1 gives a radius of 80 if the height allows, 40 left over and a centre at x
    // + 100.
    fit.cx = Sum(in.x + (int64_t{in.width} - Mul(x, extents[kRight]) - left) / 2, left);
    fit.cy = Sum(in.y + (int64_t{in.height} - Mul(x, extents[kBelow]) - above) / 2, above);
    return fit;
}

bool ComputeRadii(const RadiiInput& in, Radii& out)
{
    // Offsets are relative to the scale arc's radius. With fitted 100, arc width 5, outside ticks
    // of 10, inside ranges of 8 and no labels or overhang, outer is 10 and inner -13, so scale and
    // ticks get 90 and the ranges 85.
    int32_t inner = -in.scaleArcWidth;
    int32_t outer = 0;
    int32_t tickOffset = 0;
    if (in.ticksInside) {
        tickOffset = -in.scaleArcWidth;
        inner = std::min(inner - in.tickLength, inner);
    } else {
        outer = std::max(in.tickLength, 0);
    }
    int32_t rangeOffset = 0;
    if (in.rangesInside) {
        rangeOffset = -in.scaleArcWidth;
        inner = std::min(inner, -in.scaleArcWidth - in.rangeWidth);
    } else {
        rangeOffset = in.rangeWidth;
        outer = std::max(outer, in.rangeWidth);
    }
    outer = std::max({outer, in.needleOverhang, 0});
    int32_t labelOffset = 0;
    if (in.labelsShown) {
        if (in.labelsInside) {
            labelOffset = inner + in.labelDistance;
            inner = std::min(inner, labelOffset);
            outer = std::max(outer, labelOffset);
        } else {
            labelOffset = outer + in.labelDistance;
            inner = std::min(inner, labelOffset);
            outer = outer + std::max(in.labelDistance, 0);
        }
    }
    const int32_t s = in.fitted - outer;
    out.scaleArc = s;
    out.tick = s + tickOffset;
    out.rangeArc = s + rangeOffset;
    out.needle = s + in.needleOverhang;
    const double pixels = static_cast<double>(in.labelHeight) / 65536.0;
    // Leads to half the diagonal of a square whose side is the label height: for 10 the root is
    // 3620, and times 128 that is 463360, about 7.07 in 16.16. The clamp keeps the cast within 32
    // bits.
    const auto squared = static_cast<uint32_t>(std::clamp(pixels * pixels * 65536.0 * 2.0, 0.0, 4294967295.0));
    const auto halfDiagonal = static_cast<int32_t>(SquareRoot(squared) * 128u);
    out.label = s + labelOffset + (in.labelsInside ? -halfDiagonal : halfDiagonal);
    // By now out is filled even when the result is false, so its values count only on true.
    return !(in.fitted < outer - inner || s < 0 || out.rangeArc < 0 || out.tick < 0 || out.label < 0 ||
             out.needle < 0 || in.fitted < 0 || in.halfHub < 0);
}

void CosSin(int32_t angle, int32_t& c, int32_t& s)
{
    const float a = static_cast<float>(angle) / 65536.0f;
    c = static_cast<int32_t>(static_cast<float>(std::cos(static_cast<double>(a))) * 65536.0f);
    s = static_cast<int32_t>(static_cast<float>(std::sin(static_cast<double>(a))) * 65536.0f);
}

} // namespace GaugeMath
