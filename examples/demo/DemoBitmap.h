#pragma once
// The demo's small pictures: drawn in code and written as uncompressed 24-bit BMP files, and
// the project header's table of standard pictures that the runtime's own keys take.

#include "tools/projectwriter/ProjectFolder.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Demo {

using Rgb = std::array<uint8_t, 3>;
// The colour of the pixel at (x, y), counted from the top left.
using PixelColour = std::function<Rgb(int32_t x, int32_t y)>;

// Throws std::runtime_error when the file cannot be written.
void WriteBitmap(const std::filesystem::path& path, int32_t width, int32_t height, const PixelColour& colour);

// Picture `image` of the project, from the file `name`, becomes standard picture `standard`.
void SetStandardPicture(ProjectWriter::ProjectFolder& demo, uint32_t standard, uint16_t image, const std::string& name);

} // namespace Demo
