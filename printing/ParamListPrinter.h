#pragma once
// The parameter list as text pages: per parameter its number, its description (one line per
// line of the text) and its value with the format's text, in three columns of the page.

#include "printing/TextPage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KTN::Print {

// One parameter as the printout needs it.
struct ParamListLine {
    uint32_t number = 0;
    std::string description;
    std::string value;
};

namespace ParamListPrinter {

// Lays out the page from parameter `index` on and moves `index` past what it placed; false when
// there is nothing (left) to print.
bool Print(const std::vector<ParamListLine>& lines, std::size_t& index, TextPage& page, const PrinterText& text);

} // namespace ParamListPrinter

} // namespace KTN::Print
