#pragma once
// The alarm history as text pages: per entry its state letter, its number, its time and its
// message, on one line when the page is wide enough, else the message on a line of its own.

#include "printing/TextPage.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace KTN::Print {

// One entry of the history as the printout needs it.
struct HistoryLine {
    std::string state;      // "X", "1", "0" or "?"
    bool systemEntry = false;
    uint32_t number = 0;    // the system message number, or the entry's running number
    std::time_t time = 0;
    std::string message;
};

namespace TextReportPrinter {

// Lays out the page from entry `index` on and moves `index` past what it placed; false when
// there is nothing (left) to print. `characterLimit` decides when the message takes a line of
// its own.
bool Print(const std::vector<HistoryLine>& entries, std::size_t& index, TextPage& page, const PrinterText& text,
           uint32_t characterLimit);

} // namespace TextReportPrinter

} // namespace KTN::Print
