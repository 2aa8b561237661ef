#pragma once
// The settings of one printer file (".pcl" in the project's "appl/" folder): numbered "D" lines
// (numbers) and "T" lines (texts). The first line of a kind and number wins; a setting the file
// does not give reads as 0 or empty.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace KTN::Print {

struct PrinterSettings {
    std::map<int32_t, int32_t> numbers;
    std::map<int32_t, std::string> texts;

    int32_t Number(int32_t id) const;
    std::string Text(int32_t id) const;
    void Clear();
};

// The meaning of the settings the device context applies.
enum PrinterSetting : int32_t {
    PaperSize = 0,
    Orientation = 1,
    LeftMargin = 2,
    RightMargin = 3,
    TopMargin = 4,
    BottomMargin = 5,
    Colour = 6,
    Quality = 7,
    PortText = 1,
};

// Reads one line into the settings. False when the line's kind is neither "D" nor "T" (the file
// is then not a printer file); comment lines and lines shorter than two characters are skipped.
bool ReadPrinterLine(std::string_view line, PrinterSettings& settings);

// Decimal number as the printer files write it: leading spaces, an optional sign, digits up to
// the first other character; no digits give 0. Out-of-range values saturate.
int32_t ParsePrinterNumber(std::string_view text);

} // namespace KTN::Print
