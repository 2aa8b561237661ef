#pragma once
// The lines and areas of a trend graph's curves are cut to the plot before they become pixels.
// A point far outside the plot (a zoomed axis, the joint over a long recording gap, a data-array
// position beyond the window) keeps its true place until then, so that the part of a line inside
// the plot has the slope of the data; only what is left inside is turned into 16.16 integers.
// Coordinates are 16.16 pixels held as doubles.

#include <cstdint>
#include <vector>

struct PlotBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    // The plot's left and bottom edge: pixels are counted from them as the graph's points are.
    std::int32_t originX = 0;
    std::int32_t originY = 0;

    // The plot (16.16) grown by `margin` on every side: a wide line ends beyond the plot's edge,
    // where the drawing's clip cuts it square, instead of at the edge with its own end.
    static PlotBox Around(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                          std::int32_t margin);

    // A coordinate inside the box as a pixel (16.16), its offset from the plot's edge truncated.
    std::int32_t PixelX(double x) const;
    std::int32_t PixelY(double y) const;
};

namespace PlotClip {

// Cuts the segment to the part inside the box; false when nothing of it is inside (or a
// coordinate is no finite number).
bool Segment(const PlotBox& box, double& x1, double& y1, double& x2, double& y2);
// Appends the part of the segment inside the box as x1, y1, x2, y2 pixels; nothing when none is.
void AppendSegment(std::vector<std::int32_t>& out, const PlotBox& box, double x1, double y1, double x2, double y2);
// The polygon (x, y pairs) cut to the box, as pixels in `out` (empty when nothing is inside).
// `points` and `scratch` are working room: both are left changed.
void Polygon(const PlotBox& box, std::vector<double>& points, std::vector<double>& scratch,
             std::vector<std::int32_t>& out);

} // namespace PlotClip
