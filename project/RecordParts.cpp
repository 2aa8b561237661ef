/*
 * Turns the fixed-size byte blocks of the shared record parts into plain values and supplies the
 * starting values for holders without a file record. Each Decode takes an array of exactly kSize
 * bytes, so the compiler refuses a buffer of another length.
 */
#include "project/RecordParts.h"

namespace {

// The file keeps spacing words 1, 3, 2, 4; the holders want them 1, 2, 3, 4.
std::array<std::uint32_t, 4> SpacingAt(const std::uint8_t* p)
{
    // File words 10, 30, 20, 40 come out as 10, 20, 30, 40.
    return {LoadU16(p), LoadU16(p + 4), LoadU16(p + 2), LoadU16(p + 6)};
}

} // namespace

RecordRect ReadHeaderRect(const std::uint8_t* words)
{
    return {LoadI16(words), LoadI16(words + 2), LoadI16(words + 4), LoadI16(words + 6)};
}

TextStyleRecord TextStyleRecord::Defaults()
{
    // hasFont stays false although a size is set, and colour1 keeps its zeros, alpha included.
    TextStyleRecord style;
    style.colour2 = {0, 0, 0, 255};
    style.colour3 = {255, 255, 255, 255};
    style.colour4 = {192, 192, 192, 255};
    style.font.size = 12;
    style.textByteB = 5;
    return style;
}

TextStyleRecord TextStyleRecord::Decode(const std::uint8_t (&bytes)[kSize])
{
    TextStyleRecord style;
    style.colour1 = Rgba::From(bytes);
    style.hasFont = true;
    style.font.index = bytes[4];
    style.textByteA = bytes[5];
    style.font.size = LoadU16(bytes + 6);
    style.colour2 = Rgba::From(bytes + 8);
    style.colour3 = Rgba::From(bytes + 12);
    style.colour4 = Rgba::From(bytes + 16);
    style.textByteB = bytes[20];
    style.flags = LoadU16(bytes + 22);
    // The three style bits are split out, but flags keeps the whole word for kFrameFlag and
    // kTextHolderFlag; 0x0018 gives bold and italic.
    style.font.bold = (style.flags & 0x0008) != 0;
    style.font.italic = (style.flags & 0x0010) != 0;
    style.font.thirdStyle = (style.flags & 0x0020) != 0;
    style.spacing = SpacingAt(bytes + 24);
    return style;
}

ControlStyleRecord ControlStyleRecord::Defaults()
{
    ControlStyleRecord style;
    style.styleBytes = {0, 0, 1, 5};
    style.colour1 = {192, 192, 192, 255};
    style.colour2 = {192, 192, 192, 255};
    style.colour3 = {255, 255, 255, 255};
    return style;
}

ControlStyleRecord ControlStyleRecord::Decode(const std::uint8_t (&bytes)[kSize])
{
    ControlStyleRecord style;
    style.image1 = LoadU16(bytes);
    style.image2 = LoadU16(bytes + 2);
    style.styleBytes = {bytes[4], bytes[5], bytes[6], bytes[7]};
    style.colour1 = Rgba::From(bytes + 8);
    style.colour2 = Rgba::From(bytes + 12);
    style.styleWordA = {bytes[16], bytes[17]};
    style.styleWordB = {bytes[18], bytes[19]};
    // Bit 0 is held twice, here and inside pictureFlags, so code that changes one must change the
    // other.
    style.imagePlayer = (bytes[20] & 0x01) != 0;
    style.pictureFlags = bytes[20];
    style.styleWordC = {bytes[22], bytes[23]};
    style.colour3 = Rgba::From(bytes + 24);
    style.spacing = SpacingAt(bytes + 28);
    return style;
}

FrameRecord FrameRecord::Decode(const std::uint8_t (&bytes)[kSize])
{
    return {Rgba::From(bytes), Rgba::From(bytes + 4), (bytes[8] & 0x01) != 0};
}
