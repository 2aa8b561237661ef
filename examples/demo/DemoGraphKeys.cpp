/*
 * Draws the nine 32 x 32 key pictures from small shape functions instead of loading image files.
 * One table holds each picture's file name, two colours and shape, and both public functions read
 * it, so the names entered in the project and the files written to disk agree. A picture's place
 * in the table also decides its numbers.
 */
#include "examples/demo/DemoGraphKeys.h"

#include "examples/demo/DemoBitmap.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace Demo {

namespace {

constexpr int32_t kSide = 32;
// The first picture number after the demo's other pictures (logo, motor off, motor on).
constexpr uint16_t kFirstImage = 4;
constexpr uint16_t kFirstStandard = 14;

using Ink = std::function<bool(int32_t x, int32_t y)>;

struct KeyPicture {
    const char* name;
    std::array<uint8_t, 3> ground;
    std::array<uint8_t, 3> ink;
    // True paints the pixel in the ink colour, false in the ground colour.
    Ink shape;
};

bool InDisc(int32_t x, int32_t y, int32_t radius)
{
    // Doubled coordinates keep the centre, which lies between pixels 15 and 16, in whole numbers:
    // x 15 gives -1 and x 16 gives 1. The radius is doubled to match, hence the 4 below.
    const int32_t dx = 2 * x + 1 - kSide;
    const int32_t dy = 2 * y + 1 - kSide;
    return dx * dx + dy * dy <= 4 * radius * radius;
}

// The right and bottom edges are exclusive: 7 to 25 covers 18 pixels.
bool InBox(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return x >= x1 && x < x2 && y >= y1 && y < y2;
}

// A triangle pointing left (dir -1) or right (dir 1) with its tip at tipX, 20 px high.
bool InArrow(int32_t x, int32_t y, int32_t tipX, int32_t dir)
{
    // Counts columns from the tip into the body, which extends to higher x for dir 1 and to lower
    // x for dir -1. With tip 12 and dir 1, column 12 inks only y 16 and column 21 inks y 7 to 25.
    const int32_t along = (x - tipX) * dir;
    return along >= 0 && along < 10 && std::abs(y - 16) <= along;
}

// Keep the order: a picture inserted in the middle renumbers those after it.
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

} // namespace

void AddGraphKeyPictures(ProjectWriter::ProjectFolder& demo)
{
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Both numbers advance together: the last entry, i = 8, becomes standard picture 22 and
        // image 12.
        SetStandardPicture(demo, static_cast<uint32_t>(kFirstStandard + i), static_cast<uint16_t>(kFirstImage + i),
                           pictures[i].name);
    }
}

void WriteGraphKeyPictures(const std::filesystem::path& project)
{
    for (const KeyPicture& picture : Pictures()) {
        WriteBitmap(project / "appl" / "bmp" / picture.name, kSide, kSide,
                    [&picture](int32_t x, int32_t y) { return picture.shape(x, y) ? picture.ink : picture.ground; });
    }
}

} // namespace Demo
