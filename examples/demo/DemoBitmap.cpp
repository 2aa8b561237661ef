/*
 * Draws a picture pixel by pixel through a callback into a BMP image held in memory and writes it
 * in one go, and enters pictures in the project header's table of standard pictures.
 */
#include "examples/demo/DemoBitmap.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace Demo {

namespace {

// Where the header keeps standard picture n: a 32-bit picture number at 516 + 4n.
constexpr uint32_t kStandardTable = 516;

} // namespace

void WriteBitmap(const std::filesystem::path& path, int32_t width, int32_t height, const PixelColour& colour)
{
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // With a width of 5 a row has 15 bytes of colour: (15 + 3) / 4 * 4 gives 16, one byte of
    // padding.
    const uint32_t row = (w * 3 + 3) / 4 * 4; // rows padded to 4 bytes
    constexpr uint32_t kHeader = 14 + 40;
    // The zero fill also supplies the padding and the header fields not set below, among them the
    // compression field, where 0 means uncompressed.
    std::vector<uint8_t> bytes(kHeader + row * h, 0);
    const auto put = [&](std::size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, kHeader, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * h, 4);
    // Bottom-up rows, blue first.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Rgb rgb = colour(x, y);
            // The callback counts from the top but the file starts at the bottom: with a height of
            // 4, y = 0 lands in row 3, the last one stored.
            const std::size_t at = kHeader + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
            bytes[at] = rgb[2];
            bytes[at + 1] = rgb[1];
            bytes[at + 2] = rgb[0];
        }
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void SetStandardPicture(ProjectWriter::ProjectFolder& demo, uint32_t standard, uint16_t image, const std::string& name)
{
    demo.ImageNames().Set(image, name);
    // Standard picture 3, for example, is stored at 516 + 4 * 3 = 528.
    demo.File().Set(ProjectWriter::Layout::U32(kStandardTable + 4 * standard), image);
}

} // namespace Demo
