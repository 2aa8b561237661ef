#include "examples/demo/DemoFonts.h"

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Demo {

namespace {

constexpr const char* kFontFile = "DejaVuSans.ttf";
// Debian's fonts-dejavu-core, which the runtime's built-in font comes from too.
constexpr const char* kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

} // namespace

void AddDemoFonts(ProjectWriter::ProjectFolder& project)
{
    ProjectWriter::LanguageFonts fonts;
    ProjectWriter::FontDefinition sans;
    sans.id = 0;
    sans.faceName = "DejaVu Sans";
    sans.fileName = kFontFile;
    fonts.fonts.push_back(sans);
    project.SetLanguageFonts(std::move(fonts));
}

void CopyDemoFonts(const std::filesystem::path& projectFolder)
{
    const std::filesystem::path folder = projectFolder / "appl" / "fonts";
    std::filesystem::create_directories(folder);
    // The bytes only: a copy that also copied the mode failed on a stick that keeps no modes.
    std::ifstream in(kFontSource, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        throw std::runtime_error("cannot read the font " + std::string(kFontSource));
    }
    if (bytes.empty()) {
        throw std::runtime_error("cannot copy the font " + std::string(kFontSource) + ": it is missing or empty");
    }
    ProjectWriter::WriteFileBytes(folder / kFontFile, bytes);
}

} // namespace Demo
