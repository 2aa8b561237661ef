/*
 * Writes the style blocks shared by screen records into a ByteBuffer at offsets the caller gives.
 * Larger blocks are composed of smaller ones, with colours and spacing at fixed places inside text
 * and control styles. AppendItemPages puts whole blocks one after another at the buffer's end,
 * choosing them by item kind.
 */
#include "tools/projectwriter/ScreenRecordParts.h"

namespace ProjectWriter {

namespace {

// The two middle values swap places in the file: {1, 2, 3, 4} is written as 1, 3, 2, 4.
void PutSpacing(ByteBuffer& buffer, std::size_t offset, const std::array<uint16_t, 4>& spacing)
{
    buffer.PutU16(offset, spacing[0]);
    buffer.PutU16(offset + 2, spacing[2]);
    buffer.PutU16(offset + 4, spacing[1]);
    buffer.PutU16(offset + 6, spacing[3]);
}

} // namespace

void PutColour(ByteBuffer& buffer, std::size_t offset, const Colour& colour)
{
    buffer.PutU8(offset, colour.r);
    buffer.PutU8(offset + 1, colour.g);
    buffer.PutU8(offset + 2, colour.b);
    buffer.PutU8(offset + 3, colour.a);
}

void PutTextStyle(ByteBuffer& buffer, std::size_t offset, const TextStyle& style)
{
    PutColour(buffer, offset, style.colour1);
    buffer.PutU8(offset + 4, style.fontIndex);
    buffer.PutU8(offset + 5, style.textByteA);
    buffer.PutU16(offset + 6, style.fontSize);
    PutColour(buffer, offset + 8, style.colour2);
    PutColour(buffer, offset + 12, style.colour3);
    PutColour(buffer, offset + 16, style.colour4);
    buffer.PutU8(offset + 20, style.textByteB);
    buffer.PutU8(offset + 21, 0);
    buffer.PutU16(offset + 22, style.flags);
    PutSpacing(buffer, offset + 24, style.spacing);
}

void PutControlStyle(ByteBuffer& buffer, std::size_t offset, const ControlStyle& style)
{
    buffer.PutU16(offset, style.image1);
    buffer.PutU16(offset + 2, style.image2);
    for (std::size_t i = 0; i < 4; ++i) {
        buffer.PutU8(offset + 4 + i, style.styleBytes[i]);
    }
    PutColour(buffer, offset + 8, style.colour1);
    PutColour(buffer, offset + 12, style.colour2);
    buffer.PutU16(offset + 16, style.styleWordA);
    buffer.PutU16(offset + 18, style.styleWordB);
    // The image player occupies bit 0, so flags of 0x04 become 0x05 with it. Without it, a bit 0
    // already set in pictureFlags stays set.
    buffer.PutU8(offset + 20, static_cast<uint8_t>(style.pictureFlags | (style.imagePlayer ? 1 : 0)));
    buffer.PutU8(offset + 21, 0);
    buffer.PutU16(offset + 22, style.styleWordC);
    PutColour(buffer, offset + 24, style.colour3);
    PutSpacing(buffer, offset + 28, style.spacing);
}

void PutFrameStyle(ByteBuffer& buffer, std::size_t offset, const FrameStyle& frame)
{
    PutColour(buffer, offset, frame.colour1);
    PutColour(buffer, offset + 4, frame.colour2);
    buffer.PutU8(offset + 8, frame.frameFlag ? 1 : 0);
    // Brings the block to its full 12 bytes when it is written at the buffer's end, so a following
    // page starts in the right place.
    buffer.PutU8(offset + 11, 0);
}

void PutColourPart(ByteBuffer& buffer, std::size_t offset, const ColourPart& part)
{
    buffer.PutU8(offset, part.kind);
    buffer.PutU8(offset + 1, 0);
    buffer.PutU16(offset + 2, part.selectionTable);
    // Colour and tag id share the same four bytes, and the kind at the start tells a reader which
    // one they hold.
    if (part.kind == 0) {
        PutColour(buffer, offset + 4, part.colour);
    } else {
        buffer.PutU32(offset + 4, part.tagId);
    }
}

void AppendItemPages(ByteBuffer& buffer, uint8_t itemKind, const std::vector<ItemPage>& pages)
{
    for (const ItemPage& page : pages) {
        const std::size_t at = buffer.Size();
        switch (itemKind) {
        case 0: PutTextStyle(buffer, at, page.text); break;
        case 1: PutFrameStyle(buffer, at, page.frame); break;
        case 2: PutControlStyle(buffer, at, page.picture); break;
        case 5:
            PutControlStyle(buffer, at, page.picture);
            // The text follows directly, so ControlStyle::kSize must equal the 36 bytes
            // PutControlStyle writes.
            PutTextStyle(buffer, at + ControlStyle::kSize, page.text);
            break;
        case 6:
            PutControlStyle(buffer, at, page.picture);
            PutControlStyle(buffer, at + ControlStyle::kSize, page.secondPicture);
            break;
        // Other kinds have no page layout, so nothing is appended for them, however many pages are
        // passed.
        default: return;
        }
    }
}

} // namespace ProjectWriter
