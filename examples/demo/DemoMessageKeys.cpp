#include "examples/demo/DemoMessageKeys.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Demo {

namespace {

// The keys are 50 x 30 pixels; the pictures are drawn at that size.
constexpr int32_t kWidth = 50;
constexpr int32_t kHeight = 30;
// The first picture number after the trend menu's keys (4 to 12).
constexpr uint16_t kFirstImage = 13;
constexpr uint16_t kFirstStandard = 9;
// Where the header keeps standard picture n: a 32-bit picture number at 516 + 4n.
constexpr uint32_t kStandardTable = 516;

using Ink = std::function<bool(int32_t x, int32_t y)>;

struct KeyPicture {
    const char* name;
    std::array<uint8_t, 3> ink;
    Ink shape;
};

// A tick whose corner is at (x, y): a short stroke down to it and a long one up to the right.
bool InTick(int32_t x, int32_t y, int32_t cornerX, int32_t cornerY)
{
    const int32_t dx = x - cornerX;
    const int32_t dy = cornerY - y;
    const bool shortStroke = dx <= 0 && dx >= -7 && std::abs(dy + dx) <= 1;
    const bool longStroke = dx >= 0 && dx <= 14 && std::abs(dy - dx) <= 1;
    return shortStroke || longStroke;
}

bool InCross(int32_t x, int32_t y)
{
    const int32_t dx = x - kWidth / 2;
    const int32_t dy = y - kHeight / 2;
    return std::abs(dx) <= 9 && std::abs(dy) <= 9 && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);
}

const std::array<KeyPicture, 3>& Pictures()
{
    static const std::array<KeyPicture, 3> pictures = {{
        {"demo_key_confirm.bmp", {30, 140, 50}, [](int32_t x, int32_t y) { return InTick(x, y, 21, 22); }},
        {"demo_key_confirm_all.bmp", {30, 140, 50},
         [](int32_t x, int32_t y) { return InTick(x, y, 15, 22) || InTick(x, y, 27, 22); }},
        {"demo_key_close.bmp", {180, 40, 40}, [](int32_t x, int32_t y) { return InCross(x, y); }},
    }};
    return pictures;
}

// 24-bit, bottom-up rows padded to 4 bytes; y counts from the top. The ground is the keys' grey.
void WritePicture(const std::filesystem::path& path, const KeyPicture& picture)
{
    constexpr uint32_t kRow = (kWidth * 3 + 3) / 4 * 4;
    constexpr uint32_t kHeader = 14 + 40;
    std::vector<uint8_t> bytes(kHeader + kRow * kHeight, 0);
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
    put(18, kWidth, 4);
    put(22, kHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, kRow * kHeight, 4);
    constexpr std::array<uint8_t, 3> kGround = {192, 192, 192};
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const std::array<uint8_t, 3>& rgb = picture.shape(x, y) ? picture.ink : kGround;
            const std::size_t at =
                kHeader + static_cast<std::size_t>(kHeight - 1 - y) * kRow + static_cast<std::size_t>(x) * 3;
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

void AddMessageKeyPictures(ProjectWriter::ProjectFolder& demo)
{
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto image = static_cast<uint16_t>(kFirstImage + i);
        demo.ImageNames().Set(image, pictures[i].name);
        const auto standard = static_cast<uint32_t>(kFirstStandard + i);
        demo.File().Set(ProjectWriter::Layout::U32(kStandardTable + 4 * standard), image);
    }
}

void WriteMessageKeyPictures(const std::filesystem::path& project)
{
    for (const KeyPicture& picture : Pictures()) {
        WritePicture(project / "appl" / "bmp" / picture.name, picture);
    }
}

} // namespace Demo
