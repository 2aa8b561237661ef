#pragma once
// Turns the points of a curve into line segments with at most a handful per pixel column: the
// samples that fall into one column become one vertical stroke from their lowest to their
// highest row, joined to the neighbouring columns, which draws the same pixels as every sample's
// segment would while a window holds many more samples than the plot has columns. A point that
// nothing joins (a run of one sample between breaks) becomes a dot one pixel wide, so that every
// sample shows.

#include "trends/PlotClip.h"

#include <cstdint>
#include <vector>

class ColumnReducer {
public:
    // Appends x1, y1, x2, y2 (16.16) per segment to `segments`, cut to the box.
    ColumnReducer(std::vector<std::int32_t>& segments, const PlotBox& box) : m_segments(segments), m_box(box) {}

    // A point (16.16 as doubles); with `breakBefore` it is not joined to the point before.
    void Add(double x, double y, bool breakBefore);
    void Finish() { EndPiece(); }

private:
    void Flush();
    // The points since the last break are done.
    void EndPiece();

    std::vector<std::int32_t>& m_segments;
    const PlotBox& m_box;
    double m_column = 0.0;
    double m_x = 0.0;
    double m_first = 0.0, m_last = 0.0, m_min = 0.0, m_max = 0.0;
    double m_previousX = 0.0, m_previousY = 0.0;
    bool m_haveColumn = false;
    bool m_havePrevious = false;
    // Columns of the piece since the last break, counted up to 2.
    int m_pieceColumns = 0;
};
