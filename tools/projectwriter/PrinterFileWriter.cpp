/*
 * Composes a printer settings file as text lines and stores it as UTF-16LE. Numeric settings come
 * before text settings, each in ascending id order because they are kept in maps.
 */
#include "tools/projectwriter/PrinterFileWriter.h"

#include "tools/projectwriter/ProjectFolder.h"

#include <utility>

namespace ProjectWriter {

PrinterFile PrinterFile::Plain(std::string comment)
{
    PrinterFile file;
    file.comment = std::move(comment);
    // Ids 2 to 5 are the four margins, 10 mm each.
    file.numbers = {{0, 0}, {1, 0}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 1}, {7, 1}};
    file.texts = {{1, "LPT1:"}};
    return file;
}

std::string PrinterFile::Text() const
{
    std::string text;
    if (!comment.empty()) {
        text += "// " + comment + "\r\n";
    }
    for (const auto& [id, value] : numbers) {
        text += "#D" + std::to_string(id) + "# <" + std::to_string(value) + ">\r\n";
    }
    for (const auto& [id, value] : texts) {
        text += "#T" + std::to_string(id) + "# <" + value + ">\r\n";
    }
    return text;
}

std::vector<std::uint8_t> PrinterFile::Bytes() const
{
    // The settings are ASCII: each character is one UTF-16 unit.
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    for (const char c : Text()) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        // The zero is the high byte of the unit: "#" becomes 0x23 0x00.
        bytes.push_back(0);
    }
    return bytes;
}

void PrinterFile::Write(const std::filesystem::path& path) const
{
    // The folder has to exist before the file in it can be written.
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, Bytes());
}

} // namespace ProjectWriter
