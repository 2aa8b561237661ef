/*
 * Cuts lines and polygons in double precision and turns only the result into integer pixels. A
 * segment is cut in one pass that narrows a parameter range against all four sides; a polygon goes
 * through one pass per side, each working on the output of the one before. Both paths end in
 * PixelX and PixelY, which clamp once more and truncate. Nothing is kept between calls, and a
 * coordinate that is not finite yields no output.
 */
#include "trends/PlotClip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

enum class Edge { Left, Top, Right, Bottom };

// A point exactly on the edge counts as inside. Top is the smaller y, as y grows downwards.
bool Inside(const PlotBox& box, Edge edge, double x, double y)
{
    switch (edge) {
    case Edge::Left: return x >= box.left;
    case Edge::Right: return x <= box.right;
    case Edge::Top: return y >= box.top;
    case Edge::Bottom: return y <= box.bottom;
    }
    return false;
}

// Where the line from (x1, y1) to (x2, y2), whose ends lie on the two sides of the edge, meets it.
// Counted from the end nearer to the edge, so that a far end does not cost the near one its
// precision.
void Crossing(const PlotBox& box, Edge edge, double x1, double y1, double x2, double y2, double& x, double& y)
{
    const bool vertical = edge == Edge::Left || edge == Edge::Right;
    const double at = edge == Edge::Left ? box.left : edge == Edge::Right ? box.right : edge == Edge::Top ? box.top : box.bottom;
    double a1 = vertical ? x1 : y1;
    double b1 = vertical ? y1 : x1;
    double a2 = vertical ? x2 : y2;
    double b2 = vertical ? y2 : x2;
    // With the edge at 0 and ends at -1e9 and 10 the ends are swapped, so the small step is taken
    // from 10.
    if (std::abs(at - a2) < std::abs(at - a1)) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // The divisor is never zero: one end passes Inside and the other fails it, so a1 and a2
    // differ. For an edge at 100 and a line from (90, 0) to (130, 40) this gives 0 + 10 / 40 * 40
    // = 10.
    const double b = b1 + (at - a1) / (a2 - a1) * (b2 - b1);
    x = vertical ? at : b;
    y = vertical ? b : at;
}

void ClipAgainst(const PlotBox& box, Edge edge, const std::vector<double>& in, std::vector<double>& out)
{
    out.clear();
    const std::size_t n = in.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        // The corner before the first is the last one, which closes the polygon; adding n first
        // keeps the unsigned index from wrapping below zero.
        const std::size_t j = (i + n - 1) % n;
        const double cx = in[2 * i];
        const double cy = in[2 * i + 1];
        const double px = in[2 * j];
        const double py = in[2 * j + 1];
        const bool current = Inside(box, edge, cx, cy);
        // The crossing goes out before the corner to keep the order around the polygon. A side
        // coming in yields crossing and corner, one going out only the crossing.
        if (current != Inside(box, edge, px, py)) {
            double x = 0.0;
            double y = 0.0;
            Crossing(box, edge, px, py, cx, cy, x, y);
            out.insert(out.end(), {x, y});
        }
        if (current) {
            out.insert(out.end(), {cx, cy});
        }
    }
}

} // namespace

PlotBox PlotBox::Around(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::int32_t margin)
{
    // A negative margin counts as none, and the sums are done in doubles so that they cannot
    // overflow 32 bits.
    const double m = std::max(0.0, static_cast<double>(margin));
    return {static_cast<double>(left) - m, static_cast<double>(top) - m, static_cast<double>(right) + m,
            static_cast<double>(bottom) + m, left, bottom};
}

std::int32_t PlotBox::PixelX(double x) const
{
    // Truncation is towards the origin on both sides: with originX 100, 102.7 becomes 102 and 97.3
    // becomes 98.
    return originX + static_cast<std::int32_t>(std::clamp(x, left, right) - originX);
}

std::int32_t PlotBox::PixelY(double y) const
{
    // Counted upwards from the bottom: with originY 200, 190.6 is 9.4 above it and becomes 191.
    return originY - static_cast<std::int32_t>(originY - std::clamp(y, top, bottom));
}

namespace PlotClip {

bool Segment(const PlotBox& box, double& x1, double& y1, double& x2, double& y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Testing the differences also covers the second end, and a difference that overflows.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    // The parameters (0 at the first end, 1 at the second) where the segment enters and leaves.
    double enter = 0.0;
    double leave = 1.0;
    // Each side demands t * towards <= room. A negative `towards` means the segment is coming in
    // over that side, a positive one that it is going out.
    const std::array<double, 4> towards{-dx, dx, -dy, dy};
    const std::array<double, 4> room{x1 - box.left, box.right - x1, y1 - box.top, box.bottom - y1};
    for (std::size_t i = 0; i < towards.size(); ++i) {
        // Parallel to this side: wholly outside it, or not limited by it at all.
        if (towards[i] == 0.0) {
            if (room[i] < 0.0) {
                return false;
            }
            continue;
        }
        // From x = -50 to 150 in a box from 0 to 100, the left side gives -50 / -200 = 0.25 and
        // the right 150 / 200 = 0.75.
        const double t = room[i] / towards[i];
        if (towards[i] < 0.0) {
            if (t > leave) {
                return false;
            }
            enter = std::max(enter, t);
        } else {
            if (t < enter) {
                return false;
            }
            leave = std::min(leave, t);
        }
    }
    // Each point from the end it lies nearer to.
    const double ox1 = x1;
    const double oy1 = y1;
    const double ox2 = x2;
    const double oy2 = y2;
    const auto at = [&](double t, double& x, double& y) {
        x = t <= 0.5 ? ox1 + t * dx : ox2 - (1.0 - t) * dx;
        y = t <= 0.5 ? oy1 + t * dy : oy2 - (1.0 - t) * dy;
        // Rounding may leave a point a hair outside the box.
        x = std::clamp(x, box.left, box.right);
        y = std::clamp(y, box.top, box.bottom);
    };
    at(enter, x1, y1);
    at(leave, x2, y2);
    return true;
}

void AppendSegment(std::vector<std::int32_t>& out, const PlotBox& box, double x1, double y1, double x2, double y2)
{
    if (Segment(box, x1, y1, x2, y2)) {
        out.insert(out.end(), {box.PixelX(x1), box.PixelY(y1), box.PixelX(x2), box.PixelY(y2)});
    }
}

void Polygon(const PlotBox& box, std::vector<double>& points, std::vector<double>& scratch,
             std::vector<std::int32_t>& out)
{
    // Cleared before the checks, so that an early return leaves no pixels of an earlier polygon.
    out.clear();
    if (std::any_of(points.begin(), points.end(), [](double v) { return !std::isfinite(v); })) {
        return;
    }
    for (const Edge edge : {Edge::Left, Edge::Top, Edge::Right, Edge::Bottom}) {
        ClipAgainst(box, edge, points, scratch);
        // The swap makes this pass's output the next one's input without copying it.
        points.swap(scratch);
        if (points.empty()) {
            return;
        }
    }
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        out.insert(out.end(), {box.PixelX(points[i]), box.PixelY(points[i + 1])});
    }
}

} // namespace PlotClip
