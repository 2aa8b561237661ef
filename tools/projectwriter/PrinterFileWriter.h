#pragma once
// Printer files (".pcl" in the project's "appl/" folder): one "#D<n># <value>" line per numeric
// setting and one "#T<n># <text>" line per text setting, written as UTF-16LE text with its mark.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ProjectWriter {

struct PrinterFile {
    std::string comment;                      // one "//" line at the top when not empty
    std::map<std::int32_t, std::int32_t> numbers; // D0 paper, D1 orientation, D2-D5 margins (mm), D6 colour, D7 quality
    std::map<std::int32_t, std::string> texts;    // T1 port

    // A plain printer: A4 portrait, 10 mm margins, colour, good quality, on "LPT1:".
    static PrinterFile Plain(std::string comment);

    // The file's text lines, CR LF after each.
    std::string Text() const;
    // The file's bytes: the UTF-16LE mark and the text.
    std::vector<std::uint8_t> Bytes() const;
    void Write(const std::filesystem::path& path) const;
};

} // namespace ProjectWriter
