#pragma once
// The record parts that screen object records share, decoded into plain values: rectangles of
// signed pixel coordinates, colours, the 32-byte text style, the 36-byte control style and the
// 12-byte frame record, with the defaults that holders made without a file record start from.
// Turning a font request into a font or an image number into an image is left to the objects
// that consume these values; this level only fixes where the fields stand and how they decode.

#include "shell/ProjectHeaderLayout.h"
#include "tags/SectionSource.h"

#include <array>
#include <cstdint>

// Little-endian numbers of a record in memory (LoadU16 and LoadU32 come with the section source).
inline std::int16_t LoadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }
// A field of a layout table (1, 2 or 4 bytes).
inline std::uint32_t LoadField(const std::uint8_t* base, ProjectHeaderLayout::Field field)
{
    const std::uint8_t* p = base + field.offset;
    return field.width == 1 ? p[0] : field.width == 2 ? LoadU16(p) : LoadU32(p);
}

// Bytes R, G, B, A in this order in the file.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    static Rgba From(const std::uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
    // The colour as the kit takes it: 0xAARRGGBB.
    std::uint32_t ToArgb() const
    {
        return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }
    bool operator==(const Rgba&) const = default;
};

// x1, y1, x2, y2 as signed pixels; the kit takes them in 16.16 fixed point.
struct RecordRect {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t FixedX1() const { return x1 * 65536; }
    std::int32_t FixedY1() const { return y1 * 65536; }
    std::int32_t FixedX2() const { return x2 * 65536; }
    std::int32_t FixedY2() const { return y2 * 65536; }
    bool operator==(const RecordRect&) const = default;
};

// Four signed words from the start of the given bytes.
RecordRect ReadHeaderRect(const std::uint8_t* words);

// The font the text style asks for; the font registry turns it into a font.
struct FontRequest {
    std::uint8_t index = 0;
    std::uint16_t size = 0;
    bool bold = false;
    bool italic = false;
    bool thirdStyle = false;
    bool operator==(const FontRequest&) const = default;
};

struct TextStyleRecord {
    static constexpr std::uint32_t kSize = 32;
    static constexpr std::uint16_t kFrameFlag = 0x0002;
    static constexpr std::uint16_t kTextHolderFlag = 0x0004;

    Rgba colour1, colour2, colour3, colour4;
    // Unset for a holder made without a file record: it has no font.
    bool hasFont = false;
    FontRequest font;
    std::uint8_t textByteA = 0;
    std::uint8_t textByteB = 0;
    std::uint16_t flags = 0;
    // In the order 1, 2, 3, 4 (the file keeps them as 1, 3, 2, 4).
    std::array<std::uint32_t, 4> spacing{};

    static TextStyleRecord Defaults();
    static TextStyleRecord Decode(const std::uint8_t (&bytes)[kSize]);
};

struct ControlStyleRecord {
    static constexpr std::uint32_t kSize = 36;

    // Project image numbers; the objects ask the runner for the image of each.
    std::uint16_t image1 = 0;
    std::uint16_t image2 = 0;
    std::array<std::uint8_t, 4> styleBytes{};
    Rgba colour1, colour2, colour3;
    std::array<std::uint8_t, 2> styleWordA{};
    std::array<std::uint8_t, 2> styleWordB{};
    std::array<std::uint8_t, 2> styleWordC{};
    bool imagePlayer = false;
    // The whole flag byte: bit 0 image player, bit 1 a stop keeps the frame, bit 2 the player
    // runs while its run tag is true.
    std::uint8_t pictureFlags = 0;
    std::array<std::uint32_t, 4> spacing{};

    static ControlStyleRecord Defaults();
    static ControlStyleRecord Decode(const std::uint8_t (&bytes)[kSize]);
};

struct FrameRecord {
    static constexpr std::uint32_t kSize = 12;

    Rgba colour1, colour2;
    bool frameFlag = false;

    static FrameRecord Decode(const std::uint8_t (&bytes)[kSize]);
};
