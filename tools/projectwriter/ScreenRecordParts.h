#pragma once
// The record parts that screen object records share, in their file layout: colours, the 32-byte
// text style, the 36-byte control style, the 12-byte frame record, the 8-byte colour part of the
// shapes, and the item pages built from them.

#include "tools/projectwriter/ByteBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ProjectWriter {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct TextStyle {
    static constexpr std::size_t kSize = 32;
    Colour colour1{0, 0, 0, 255}, colour2{0, 0, 0, 255}, colour3{255, 255, 255, 255}, colour4{192, 192, 192, 255};
    uint8_t fontIndex = 0;
    uint8_t textByteA = 0;
    uint16_t fontSize = 12;
    uint8_t textByteB = 5;
    uint16_t flags = 0; // bit 1 frame, bit 3 bold, bit 4 italic, bit 5 third style
    // In the order 1, 2, 3, 4; written as the file keeps them (1, 3, 2, 4).
    std::array<uint16_t, 4> spacing{};
};

struct ControlStyle {
    static constexpr std::size_t kSize = 36;
    uint16_t image1 = 0;
    uint16_t image2 = 0;
    std::array<uint8_t, 4> styleBytes{0, 0, 1, 5};
    Colour colour1{192, 192, 192, 255}, colour2{192, 192, 192, 255}, colour3{255, 255, 255, 255};
    uint16_t styleWordA = 0;
    uint16_t styleWordB = 0;
    uint16_t styleWordC = 0;
    bool imagePlayer = false;
    // Further bits of the same flag byte (bit 1 a stop keeps the frame, bit 2 run while true).
    uint8_t pictureFlags = 0;
    std::array<uint16_t, 4> spacing{};
};

struct FrameStyle {
    static constexpr std::size_t kSize = 12;
    Colour colour1, colour2;
    bool frameFlag = false;
};

// A shape's colour: a constant, or a tag's value mapped through a selection table.
struct ColourPart {
    static constexpr std::size_t kSize = 8;
    uint8_t kind = 0; // 0 constant; otherwise the colour follows the tag
    uint16_t selectionTable = 0xFFFF;
    Colour colour;
    uint32_t tagId = 0;
};

// One item page; which of its parts are written depends on the record header's item kind:
// 0 text style, 1 frame, 2 picture, 5 picture and text style, 6 picture and second picture.
struct ItemPage {
    TextStyle text;
    FrameStyle frame;
    ControlStyle picture;
    ControlStyle secondPicture;
};

void PutColour(ByteBuffer& buffer, std::size_t offset, const Colour& colour);
void PutTextStyle(ByteBuffer& buffer, std::size_t offset, const TextStyle& style);
void PutControlStyle(ByteBuffer& buffer, std::size_t offset, const ControlStyle& style);
void PutFrameStyle(ByteBuffer& buffer, std::size_t offset, const FrameStyle& frame);
void PutColourPart(ByteBuffer& buffer, std::size_t offset, const ColourPart& part);
// Appends the pages in the layout of the item kind (nothing for a kind without pages).
void AppendItemPages(ByteBuffer& buffer, uint8_t itemKind, const std::vector<ItemPage>& pages);

} // namespace ProjectWriter
