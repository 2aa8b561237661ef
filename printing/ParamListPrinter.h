#pragma once
// The parameter list as text pages, laid out like the list control that asked for them: per
// parameter its picture, its number through the control's digit mask, its description (one line
// per line of the text) and its value (with the format's text when the control shows it), in the
// control's four columns scaled from the control's width to the page's.

#include "printing/TextPage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Print {

// What the printout takes over from the list control when the job starts.
struct ParamListPrintSpec {
    // The control's width and its picture, number, description and value columns (pixels).
    int32_t controlWidth = 0;
    std::array<int32_t, 4> columnWidths{};
    // The control's id, which keys its rows in the parameter-list model.
    uint32_t listId = 0;
    bool showFormatText = false;
    // "#" marks a digit of the number; empty: the number as it is.
    std::string digitMask;
    // The header's title.
    std::string title;
};

// One parameter as the printout needs it.
struct ParamListLine {
    uint32_t number = 0;
    std::string description;
    std::string value;
    // The value's unit or label; printed after the value when the control shows it.
    std::string formatText;
    // The parameter's project picture; none without one.
    std::shared_ptr<const PrintPicture> picture;
};

namespace ParamListPrinter {

// Lays out the page from parameter `index` on and moves `index` past what it placed; false when
// there is nothing (left) to print.
bool Print(const ParamListPrintSpec& layout, const std::vector<ParamListLine>& lines, std::size_t& index,
           TextPage& page, const PrinterText& text);

} // namespace ParamListPrinter

} // namespace KTN::Print
