/*
 * Thins a curve to what a pixel column can show: Add gathers neighbouring points of one column,
 * and Flush appends a link from the previous column and a vertical line over the column's
 * extremes. EndPiece must follow the last point, or its column stays undrawn.
 */
#include "trends/ColumnReducer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPixel = 65536.0;

} // namespace

void ColumnReducer::Add(double x, double y, bool breakBefore)
{
    const double column = std::floor(x / kPixel);
    if (breakBefore) {
        EndPiece();
    } else if (m_haveColumn && column == m_column) {
        m_min = std::min(m_min, y);
        m_max = std::max(m_max, y);
        m_last = y;
        return;
    }
    Flush();
    m_haveColumn = true;
    m_pieceColumns = std::min(m_pieceColumns + 1, 2);
    m_column = column;
    m_x = x;
    m_first = m_last = m_min = m_max = y;
}

void ColumnReducer::EndPiece()
{
    // A lone flat column would leave no segment, so it becomes a dash one pixel wide.
    if (m_haveColumn && m_pieceColumns == 1 && m_min == m_max) {
        PlotClip::AppendSegment(m_segments, m_box, m_x - kPixel / 2, m_min, m_x + kPixel / 2, m_min);
    }
    Flush();
    m_havePrevious = false;
    m_pieceColumns = 0;
}

void ColumnReducer::Flush()
{
    if (!m_haveColumn) {
        return;
    }
    if (m_havePrevious) {
        PlotClip::AppendSegment(m_segments, m_box, m_previousX, m_previousY, m_x, m_first);
    }
    if (m_min != m_max) {
        PlotClip::AppendSegment(m_segments, m_box, m_x, m_min, m_x, m_max);
    }
    m_previousX = m_x;
    m_previousY = m_last;
    m_havePrevious = true;
    m_haveColumn = false;
}
