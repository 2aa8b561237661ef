#pragma once
// Where the cells of an alarm list's row go: the text column takes what the other columns leave
// of the list's inner width, the columns follow the column order, and a row of several lines
// puts the text below the other cells. Plain arithmetic on 16.16 values, measured once by the
// list (MeasureColumns) and laid out again when the clock format changes the date width.

#include "platform/kit/CGUIRect.h"

#include <array>
#include <cstdint>
#include <vector>

struct AlarmColumn {
    enum Kind : std::uint32_t { DateTime = 0, State = 1, Number = 2, Text = 3 };
    std::uint32_t kind = DateTime;
    // Relative to the row's top left corner.
    CGUIRect cell;
};

struct AlarmListLayout {
    static constexpr int32_t kOne = 0x10000;
    static constexpr int32_t kCellMargin = 4 * kOne;
    static constexpr std::uint8_t kAutomaticTopMargin = 255;

    // Indexed by column kind.
    std::array<bool, 4> columnOn{};
    // Column kinds in display order; the first value above 3 ends it.
    std::array<std::uint8_t, 4> order{0, 1, 2, 3};
    std::uint8_t linesPerRow = 1;
    // Pixels; 0 automatic, 255 automatic with a top margin of a tenth.
    std::uint8_t rowLineHeight = 0;
    // 16.16.
    int32_t lineHeight = 0;
    int32_t stateWidth = 0;
    int32_t numberWidth = 0;
    int32_t dateTimeWidth = 0;
    int32_t textWidth = 0;

    // The height of one line of a row.
    int32_t RowLine() const;
    int32_t RowHeight(int32_t gridWidthPx) const;
    // The text column's width from the inner width; false (and the text column off) when the
    // other columns leave no room for it.
    bool FitTextColumn(int32_t availableWidth);
    std::vector<AlarmColumn> LayoutColumns() const;

private:
    int32_t TopOffset() const;
    int32_t WidthOf(std::uint32_t kind) const;
};
