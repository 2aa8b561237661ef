#include "examples/demo/DemoGraphKeys.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Demo {

namespace {

constexpr int32_t kSide = 32;
// The first picture number after the demo's other pictures (logo, motor off, motor on).
constexpr uint16_t kFirstImage = 4;
constexpr uint16_t kFirstStandard = 14;
// Where the header keeps standard picture n: a 32-bit picture number at 516 + 4n.
constexpr uint32_t kStandardTable = 516;

using Ink = std::function<bool(int32_t x, int32_t y)>;

struct KeyPicture {
    const char* name;
    std::array<uint8_t, 3> ground;
    std::array<uint8_t, 3> ink;
    Ink shape;
};

bool InDisc(int32_t x, int32_t y, int32_t radius)
{
    const int32_t dx = 2 * x + 1 - kSide;
    const int32_t dy = 2 * y + 1 - kSide;
    return dx * dx + dy * dy <= 4 * radius * radius;
}

bool InBox(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return x >= x1 && x < x2 && y >= y1 && y < y2;
}

// A triangle pointing left (dir -1) or right (dir 1) with its tip at tipX, 20 px high.
bool InArrow(int32_t x, int32_t y, int32_t tipX, int32_t dir)
{
    const int32_t along = (x - tipX) * dir;
    return along >= 0 && along < 10 && std::abs(y - 16) <= along;
}

const std::array<KeyPicture, 9>& Pictures()
{
    static const std::array<KeyPicture, 9> pictures = {{
        {"demo_key_rec_off.bmp", {230, 230, 230}, {120, 120, 120}, [](int32_t x, int32_t y) { return InDisc(x, y, 9); }},
        {"demo_key_rec_on.bmp", {230, 230, 230}, {210, 30, 30}, [](int32_t x, int32_t y) { return InDisc(x, y, 9); }},
        {"demo_key_file.bmp", {230, 230, 230}, {60, 90, 160},
         [](int32_t x, int32_t y) { return InBox(x, y, 7, 8, 25, 25) && !InBox(x, y, 9, 12, 23, 23); }},
        {"demo_key_clear.bmp", {230, 230, 230}, {60, 60, 60},
         [](int32_t x, int32_t y) { return InBox(x, y, 7, 7, 25, 25) && (std::abs(x - y) <= 1 || std::abs(x + y - 31) <= 1); }},
        {"demo_key_oldest.bmp", {230, 230, 230}, {40, 40, 40},
         [](int32_t x, int32_t y) { return InBox(x, y, 8, 6, 11, 26) || InArrow(x, y, 12, 1); }},
        {"demo_key_newest.bmp", {230, 230, 230}, {40, 40, 40},
         [](int32_t x, int32_t y) { return InBox(x, y, 21, 6, 24, 26) || InArrow(x, y, 20, -1); }},
        {"demo_key_autoscale.bmp", {230, 230, 230}, {40, 120, 60},
         [](int32_t x, int32_t y) {
             return InBox(x, y, 14, 6, 18, 26) || InBox(x, y, 10, 6, 22, 9) || InBox(x, y, 10, 23, 22, 26);
         }},
        {"demo_key_scroll_off.bmp", {230, 230, 230}, {120, 120, 120},
         [](int32_t x, int32_t y) { return InArrow(x, y, 24, -1) || InBox(x, y, 6, 14, 15, 18); }},
        {"demo_key_scroll_on.bmp", {60, 90, 160}, {255, 255, 255},
         [](int32_t x, int32_t y) { return InArrow(x, y, 24, -1) || InBox(x, y, 6, 14, 15, 18); }},
    }};
    return pictures;
}

// 24-bit, bottom-up rows; y counts from the top.
void WritePicture(const std::filesystem::path& path, const KeyPicture& picture)
{
    constexpr uint32_t kRow = kSide * 3; // a multiple of 4: no row padding
    constexpr uint32_t kHeader = 14 + 40;
    std::vector<uint8_t> bytes(kHeader + kRow * kSide, 0);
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
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, kRow * kSide, 4);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const std::array<uint8_t, 3>& rgb = picture.shape(x, y) ? picture.ink : picture.ground;
            const std::size_t at = kHeader + static_cast<std::size_t>(kSide - 1 - y) * kRow + static_cast<std::size_t>(x) * 3;
            bytes[at] = rgb[2];
            bytes[at + 1] = rgb[1];
            bytes[at + 2] = rgb[0];
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

void AddGraphKeyPictures(ProjectWriter::ProjectFolder& demo)
{
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto image = static_cast<uint16_t>(kFirstImage + i);
        demo.ImageNames().Set(image, pictures[i].name);
        const auto standard = static_cast<uint32_t>(kFirstStandard + i);
        demo.File().Set(ProjectWriter::Layout::U32(kStandardTable + 4 * standard), image);
    }
}

void WriteGraphKeyPictures(const std::filesystem::path& project)
{
    for (const KeyPicture& picture : Pictures()) {
        WritePicture(project / "appl" / "bmp" / picture.name, picture);
    }
}

} // namespace Demo
