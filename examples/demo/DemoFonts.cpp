#include "examples/demo/DemoFonts.h"

#include <stdexcept>
#include <string>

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
    std::error_code error;
    std::filesystem::copy_file(kFontSource, folder / kFontFile,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        throw std::runtime_error("cannot copy the font " + std::string(kFontSource) + ": " +
                                 error.message());
    }
}

} // namespace Demo
