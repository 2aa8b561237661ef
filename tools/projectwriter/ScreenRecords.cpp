/*
 * Turns plain description structs into screen object records, writing the fields of each object
 * kind at fixed offsets in the record body. Kinds with item pages fill a buffer of their own full
 * size first, then pass it to a shared helper that sets the header's item kind and puts the pages
 * behind those bytes. The filled shapes share a second helper for their common first 32 bytes.
 * Nothing is kept between calls, and each record is returned by value.
 */
#include "tools/projectwriter/ScreenRecords.h"

#include <algorithm>

namespace ProjectWriter::ScreenRecords {

namespace {

// The pages start wherever the own bytes end, so a caller must size its buffer to the kind's full
// length, including bytes it never sets. A 12-byte own part puts the first page at body offset 12.
ObjectRecord WithPages(uint16_t typeId, PixelRect rect, ByteBuffer own, uint8_t itemKind,
                       const std::vector<ItemPage>& pages)
{
    ObjectRecord record(typeId, rect);
    // The header and the page layout must agree on the item kind, so both take it from the same
    // argument.
    record.Header().itemKind = itemKind;
    // This assignment replaces the whole body, so it has to come before the pages are appended.
    record.Body() = std::move(own);
    AppendItemPages(record.Body(), itemKind, pages);
    return record;
}

// The common part ends at byte 32 (24 plus 8 object bytes). A larger size leaves room behind it
// for fields that the calling builder writes itself.
ByteBuffer Shape(const ShapeRecord& shape, std::size_t size)
{
    ByteBuffer own(size);
    own.PutU8(0, shape.flags);
    own.PutU32(4, shape.lineWidth);
    PutColourPart(own, 8, shape.colour1);
    PutColourPart(own, 16, shape.colour2);
    own.PutBytes(24, shape.objectBytes.data(), shape.objectBytes.size());
    return own;
}

} // namespace

ObjectRecord Line(PixelRect rect, const LineRecord& line)
{
    ObjectRecord record(2, rect);
    ByteBuffer& own = record.Body();
    own.PutU8(0, line.flags);
    own.PutU8(1, line.lineByte);
    own.PutU8(2, line.nibbles);
    own.PutU32(4, line.width);
    PutColourPart(own, 8, line.colour);
    own.PutU32(16, line.value);
    // The end points are signed; the cast keeps their two's-complement bits, so -1 is stored as
    // 0xFFFF.
    own.PutU16(20, static_cast<uint16_t>(line.x1));
    own.PutU16(22, static_cast<uint16_t>(line.y1));
    own.PutU16(24, static_cast<uint16_t>(line.x2));
    own.PutU16(26, static_cast<uint16_t>(line.y2));
    return record;
}

ObjectRecord Rectangle(PixelRect rect, const ShapeRecord& shape, bool rounded)
{
    // The type id and the body size change together: the plain form has 32 bytes, the rounded one
    // 36, with the two corner words in the extra four.
    ObjectRecord record(rounded ? 4 : 3, rect);
    record.Body() = Shape(shape, rounded ? 36 : 32);
    if (rounded) {
        record.Body().PutU16(32, static_cast<uint16_t>(shape.cornerWidth));
        record.Body().PutU16(34, static_cast<uint16_t>(shape.cornerHeight));
    }
    return record;
}

ObjectRecord Ellipse(PixelRect rect, const ShapeRecord& shape)
{
    ObjectRecord record(5, rect);
    record.Body() = Shape(shape, 32);
    return record;
}

ObjectRecord Polygon(PixelRect rect, const ShapeRecord& shape, const std::vector<Point>& points)
{
    ObjectRecord record(6, rect);
    // The size of 34 covers the common 32 bytes and the point count, so the first appended point
    // lands at offset 34. Each point takes 4 bytes: a triangle gives 34 + 3 * 4 = 46 bytes.
    record.Body() = Shape(shape, 34);
    record.Body().PutU16(32, static_cast<uint16_t>(points.size()));
    for (const Point& point : points) {
        record.Body().AppendU16(static_cast<uint16_t>(point.x));
        record.Body().AppendU16(static_cast<uint16_t>(point.y));
    }
    return record;
}

ObjectRecord TextBox(PixelRect rect, const TextStyle& style)
{
    ObjectRecord record(7, rect);
    // The style is the entire body here; this kind gets no item pages, and its header's item kind
    // is not set.
    PutTextStyle(record.Body(), 0, style);
    return record;
}

ObjectRecord AnimatedPicture(PixelRect rect, uint32_t pictureWord, const ControlStyle& style)
{
    ObjectRecord record(8, rect);
    record.Body().PutU32(0, pictureWord);
    // The 36-byte style follows the picture word directly, so the two fill bytes 0 to 39.
    PutControlStyle(record.Body(), 4, style);
    return record;
}

ObjectRecord ScreenChangePicture(PixelRect rect, uint16_t target, uint8_t transition, uint8_t itemKind,
                                 const std::vector<ItemPage>& pages)
{
    ByteBuffer own(4);
    own.PutU16(0, target);
    own.PutU8(2, transition);
    return WithPages(1000, rect, std::move(own), itemKind, pages);
}

ObjectRecord HelpPicture(PixelRect rect, uint16_t helpEntry, uint8_t itemKind, const std::vector<ItemPage>& pages)
{
    ByteBuffer own(4);
    own.PutU16(0, helpEntry);
    return WithPages(1012, rect, std::move(own), itemKind, pages);
}

ObjectRecord MessageScreenPicture(PixelRect rect, uint16_t messageScreen, uint8_t edge, uint8_t flags, uint8_t itemKind,
                                  const std::vector<ItemPage>& pages)
{
    ByteBuffer own(4);
    own.PutU16(0, messageScreen);
    own.PutU8(2, edge);
    own.PutU8(3, flags);
    return WithPages(1019, rect, std::move(own), itemKind, pages);
}

ObjectRecord PopupPicture(PixelRect rect, const PopupRecord& popup, uint8_t itemKind, const std::vector<ItemPage>& pages)
{
    // The last field ends at byte 9, but the buffer is 12 bytes long, which keeps the pages
    // starting at offset 12.
    ByteBuffer own(12);
    own.PutU16(0, popup.screenId);
    own.PutU8(2, popup.placement);
    own.PutU8(3, popup.flags);
    own.PutU16(4, popup.rangeLow);
    own.PutU16(6, popup.rangeHigh);
    own.PutU16(8, popup.dialogParameter);
    return WithPages(1025, rect, std::move(own), itemKind, pages);
}

ObjectRecord ValuePicture(PixelRect rect, const ValueRecord& value, bool entry, uint8_t itemKind,
                          const std::vector<ItemPage>& pages)
{
    ByteBuffer own(12);
    own.PutU32(0, value.tagId);
    own.PutU8(4, value.layoutCode);
    own.PutU16(6, value.keyboard);
    own.PutU16(8, value.formatIndex);
    own.PutU8(10, value.numberFormatKind);
    // Both forms share one layout; the entry flag changes nothing but the type id.
    return WithPages(entry ? 1005 : 1004, rect, std::move(own), itemKind, pages);
}

ObjectRecord InputPicture(PixelRect rect, uint32_t tagId, uint16_t keyboard, uint8_t itemKind,
                          const std::vector<ItemPage>& pages)
{
    ByteBuffer own(12);
    own.PutU32(0, tagId);
    own.PutU16(4, keyboard);
    return WithPages(1010, rect, std::move(own), itemKind, pages);
}

ObjectRecord Slider(PixelRect rect, uint32_t tagId, const std::vector<uint8_t>& rest, uint8_t itemKind,
                    const std::vector<ItemPage>& pages)
{
    ByteBuffer own(32);
    own.PutU32(0, tagId);
    // At most 28 bytes are copied, which with the tag id fills the 32-byte part exactly. From a
    // 40-byte list the last 12 are dropped; a shorter list sets just the bytes it has.
    own.PutBytes(4, rest.data(), std::min<std::size_t>(rest.size(), 28));
    return WithPages(1016, rect, std::move(own), itemKind, pages);
}

ObjectRecord BitPicture(PixelRect rect, const BitPictureRecord& bit, uint8_t itemKind,
                        const std::vector<ItemPage>& pages)
{
    ByteBuffer own(8);
    own.PutU32(0, bit.tagId);
    own.PutU8(4, bit.mode);
    own.PutU8(5, bit.bit);
    return WithPages(1001, rect, std::move(own), itemKind, pages);
}

ObjectRecord StepPicture(PixelRect rect, const StepPictureRecord& step, uint8_t itemKind,
                         const std::vector<ItemPage>& pages)
{
    ByteBuffer own(24);
    own.PutU32(0, step.tagId);
    own.PutU8(4, step.modeByte);
    own.PutU8(5, step.countOrBit);
    // Each 64-bit value is stored as two 32-bit halves, low half first. For 0x100000002, offset 8
    // gets 2 and offset 12 gets 1.
    own.PutU32(8, static_cast<uint32_t>(step.value1));
    own.PutU32(12, static_cast<uint32_t>(step.value1 >> 32));
    own.PutU32(16, static_cast<uint32_t>(step.value2));
    own.PutU32(20, static_cast<uint32_t>(step.value2 >> 32));
    return WithPages(1002, rect, std::move(own), itemKind, pages);
}

ObjectRecord StatePicture(PixelRect rect, const StatePictureRecord& state, uint8_t itemKind,
                          const std::vector<ItemPage>& pages)
{
    ByteBuffer own(12);
    own.PutU32(0, state.tagId);
    own.PutU8(4, state.flags);
    // This number comes from the caller's struct and is not derived from the page list, unlike the
    // button's count, so the caller has to keep the two in step.
    own.PutU32(8, state.pages);
    return WithPages(1003, rect, std::move(own), itemKind, pages);
}

ObjectRecord Button(PixelRect rect, const ButtonRecord& button, uint8_t itemKind, const std::vector<ItemPage>& pages)
{
    ByteBuffer own(16);
    own.PutU16(0, button.functionId);
    own.PutU8(2, button.argument1Unnamed ? 1 : 0);
    own.PutU8(3, button.argument2Unnamed ? 1 : 0);
    own.PutU32(4, button.argument1);
    own.PutU32(8, button.argument2);
    // The count is taken from the list that is appended below, so the two cannot be set apart by a
    // caller; the field is one byte wide.
    own.PutU8(12, static_cast<uint8_t>(pages.size()));
    return WithPages(2000, rect, std::move(own), itemKind, pages);
}

ObjectRecord SubScreen(PixelRect rect, const SubScreenRecord& subScreen)
{
    ObjectRecord record(1020, rect);
    ByteBuffer& own = record.Body();
    own.PutU32(0, subScreen.colour);
    own.PutU16(4, subScreen.flags);
    own.PutU16(6, 0); // the child count, written when the file is built
    own.PutU32(8, subScreen.scrollTag1);
    own.PutU32(12, subScreen.scrollTag2);
    return record;
}

ObjectRecord BackgroundComposite(PixelRect rect, uint32_t colour)
{
    ObjectRecord record(1024, rect);
    record.Body().PutU32(0, colour);
    // The placeholder is a 32-bit field at offset 4, whereas the sub-screen keeps its own as 16
    // bits at offset 6.
    record.Body().PutU32(4, 0); // the child count, written when the file is built
    return record;
}

ObjectRecord DateTimeText(PixelRect rect, uint32_t patternId, uint8_t itemKind, const ItemPage& page)
{
    ByteBuffer own(4);
    own.PutU32(0, patternId);
    // The single page is wrapped in a one-element list so that it goes through the same path as
    // the other paged kinds.
    return WithPages(1011, rect, std::move(own), itemKind, {page});
}

ObjectRecord Raw(uint16_t typeId, PixelRect rect, const std::vector<uint8_t>& body)
{
    ObjectRecord record(typeId, rect);
    // The bytes go in unchanged, and the header's item kind is left alone; a body that contains
    // pages needs it set on the returned record.
    record.Body().Append(body);
    return record;
}

} // namespace ProjectWriter::ScreenRecords
