/*
 * Computes row heights and cell rectangles from the measured column widths and line height. The
 * widths and lineHeight must be set first; FitTextColumn then settles textWidth or turns the text
 * column off, and LayoutColumns turns the result into cells relative to the row. Both count the
 * same margins, so a change to the spacing in one must be made in the other.
 */
#include "controls/lists/AlarmListLayout.h"

#include <algorithm>
#include <limits>

int32_t AlarmListLayout::RowLine() const
{
    if (rowLineHeight != 0 && rowLineHeight != kAutomaticTopMargin) {
        return rowLineHeight * kOne;
    }
    // An automatic line height gives a single-line row two extra pixels; lines of a taller row sit
    // tight.
    return linesPerRow <= 1 ? lineHeight + 2 * kOne : lineHeight;
}

// Three lines of 20 pixels with a 1-pixel grid make 61 pixels; a single-line row adds nothing for
// the grid.
int32_t AlarmListLayout::RowHeight(int32_t gridWidthPx) const
{
    // 255 lines of 254 pixels are beyond 16.16: such a row is cut to the largest height.
    const int64_t height = int64_t{linesPerRow} * RowLine() + (linesPerRow > 1 ? int64_t{gridWidthPx} * kOne : 0);
    return static_cast<int32_t>(std::min<int64_t>(height, std::numeric_limits<int32_t>::max()));
}

int32_t AlarmListLayout::WidthOf(std::uint32_t kind) const
{
    switch (kind) {
    case AlarmColumn::DateTime: return dateTimeWidth;
    case AlarmColumn::State: return stateWidth;
    case AlarmColumn::Number: return numberWidth;
    default: return textWidth;
    }
}

bool AlarmListLayout::FitTextColumn(int32_t availableWidth)
{
    if (!columnOn[AlarmColumn::Text]) {
        return true;
    }
    int64_t needed = 2 * int64_t{kCellMargin};
    const bool othersOn = columnOn[AlarmColumn::DateTime] || columnOn[AlarmColumn::State] || columnOn[AlarmColumn::Number];
    if (linesPerRow <= 1 && othersOn) {
        int columns = 0;
        int64_t widths = 0;
        for (std::uint32_t kind = 0; kind < 4; ++kind) {
            if (columnOn[kind]) {
                ++columns;
                widths += kind == AlarmColumn::Text ? 0 : WidthOf(kind);
            }
        }
        // With state 20 and number 40 pixels wide beside the text, this is 60 + 3 * 8 = 84 pixels,
        // so an inner width of 300 leaves 216 for the text. An exact fit passes with a text width
        // of 0.
        needed = widths + columns * 2 * int64_t{kCellMargin};
    }
    if (needed > availableWidth) {
        columnOn[AlarmColumn::Text] = false;
        return false;
    }
    textWidth = static_cast<int32_t>(availableWidth - needed);
    return true;
}

int32_t AlarmListLayout::TopOffset() const
{
    const int32_t automatic = linesPerRow <= 1 ? lineHeight + 2 * kOne : lineHeight;
    if (rowLineHeight == kAutomaticTopMargin) {
        // Dividing by kOne first cuts the margin to whole pixels: a 32-pixel line gives 3.
        return (automatic / kOne / 10) * kOne;
    }
    const int32_t line = rowLineHeight != 0 ? rowLineHeight * kOne : automatic;
    // Centres the text in its line: 20 pixels of text in a 30-pixel line start 5 down. A line
    // lower than the text gives a negative offset.
    return (line - lineHeight) / 2;
}

std::vector<AlarmColumn> AlarmListLayout::LayoutColumns() const
{
    std::vector<AlarmColumn> columns;
    int32_t x = kCellMargin;
    int32_t top = TopOffset();
    int32_t cellHeight = lineHeight;
    const bool othersOn = columnOn[AlarmColumn::DateTime] || columnOn[AlarmColumn::State] || columnOn[AlarmColumn::Number];
    for (std::uint8_t kind : order) {
        if (kind > AlarmColumn::Text) {
            break;
        }
        if (!columnOn[kind]) {
            continue;
        }
        if (kind == AlarmColumn::Text && linesPerRow >= 2) {
            // The text goes below the other cells and takes the remaining lines.
            x = kCellMargin;
            top += RowLine();
            cellHeight = lineHeight * (othersOn ? linesPerRow - 1 : linesPerRow);
        }
        const int32_t width = WidthOf(kind);
        columns.push_back({kind, CGUIRect(x, top, x + width, top + cellHeight)});
        // A margin on either side of each cell: a 20-pixel cell at 4 puts the next one at 32.
        x += width + 2 * kCellMargin;
    }
    return columns;
}
