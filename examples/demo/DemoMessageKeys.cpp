#include "examples/demo/DemoMessageKeys.h"

#include "examples/demo/DemoBitmap.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace Demo {

namespace {

// The keys are 50 x 30 pixels; the pictures are drawn at that size.
constexpr int32_t kWidth = 50;
constexpr int32_t kHeight = 30;
// The first picture number after the trend menu's keys (4 to 12).
constexpr uint16_t kFirstImage = 13;
constexpr uint16_t kFirstStandard = 9;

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

} // namespace

void AddMessageKeyPictures(ProjectWriter::ProjectFolder& demo)
{
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SetStandardPicture(demo, static_cast<uint32_t>(kFirstStandard + i), static_cast<uint16_t>(kFirstImage + i),
                           pictures[i].name);
    }
}

void WriteMessageKeyPictures(const std::filesystem::path& project)
{
    for (const KeyPicture& picture : Pictures()) {
        // The ground is the keys' grey.
        WriteBitmap(project / "appl" / "bmp" / picture.name, kWidth, kHeight, [&picture](int32_t x, int32_t y) {
            return picture.shape(x, y) ? picture.ink : Rgb{192, 192, 192};
        });
    }
}

} // namespace Demo
