/*
 * Turns the fixed-size byte records of the alarm list, parameter list and list box into their
 * structs, reading each field from a fixed offset and keeping a copy of the bytes in raw. Only the
 * fixed part is filled: the number bitmap, the parameter keys and row styles, and the list box's
 * style pairs and items keep their defaults here. The decoded counts and options say how much of
 * that data belongs to the record.
 */
#include "controls/lists/ListRecords.h"

#include <algorithm>
#include <cstring>

namespace {

TextStyleRecord ListTextStyleAt(const std::uint8_t* bytes)
{
    std::uint8_t style[TextStyleRecord::kSize];
    std::memcpy(style, bytes, sizeof style);
    return TextStyleRecord::Decode(style);
}

// A text of at most `maximum` characters, ended by a zero byte or the end of the field.
std::string ListFieldText(const std::uint8_t* field, std::size_t maximum)
{
    const auto* end = std::find(field, field + maximum, std::uint8_t{0});
    return std::string(field, end);
}

} // namespace

AlarmListRecord AlarmListRecord::Decode(const std::array<std::uint8_t, kSize>& bytes)
{
    const std::uint8_t* p = bytes.data();
    AlarmListRecord record;
    record.raw = bytes;
    record.dateFormatId = LoadU32(p);
    record.options = p[4];
    record.moreOptions = p[5];
    record.selectionDisplay = p[6];
    record.selectedNumberTag = LoadU32(p + 8);
    record.helpAvailableTag = LoadU32(p + 12);
    record.scrollRangeTag = LoadU32(p + 16);
    record.scrollPositionTag = LoadU32(p + 20);
    record.background = Rgba::From(p + 24);
    for (std::size_t i = 0; i < record.styles.size(); ++i) {
        // The four styles lie back to back from byte 28, and the next field at byte 156 leaves 32
        // bytes for each.
        record.styles[i] = ListTextStyleAt(p + 28 + i * TextStyleRecord::kSize);
    }
    record.numberCount = LoadU16(p + 156);
    record.rowLineHeight = p[158];
    record.linesPerRow = p[159];
    std::copy(p + 160, p + 164, record.columnOrder.begin());
    record.groupOfErrors = p[164];
    record.groupOfWarnings = p[165];
    record.groupOfMessages = p[166];
    record.filterTextTag = LoadU32(p + 168);
    record.filterActiveTag = LoadU32(p + 172);
    // 176 + 20 is the record size of 196, so a mask that fills its field has no zero byte and ends
    // with the record.
    record.numberMask = ListFieldText(p + 176, 20);
    return record;
}

ParameterListRecord ParameterListRecord::Decode(const std::array<std::uint8_t, kSize>& bytes)
{
    const std::uint8_t* p = bytes.data();
    ParameterListRecord record;
    record.raw = bytes;
    record.tagId = LoadU32(p);
    record.selectionMarking = p[4];
    // The first two widths are read as unsigned and the last two as signed, so these can be
    // negative; ParameterList raises such a width to 0 when it lays out the columns.
    record.columnWidths = {LoadU16(p + 6), LoadU16(p + 8), LoadI16(p + 10), LoadI16(p + 12)};
    record.options = p[14];
    record.moreOptions = p[15];
    record.rowHeight = p[16];
    record.idMask = ListFieldText(p + 20, 19);
    record.selectedParameterTag = LoadU32(p + 40);
    record.scrollRangeTag = LoadU32(p + 44);
    record.scrollPositionTag = LoadU32(p + 48);
    record.searchTextTag = LoadU32(p + 52);
    record.filterStateTag = LoadU32(p + 56);
    record.background = LoadU32(p + 60);
    record.keyCount = LoadU16(p + 64);
    return record;
}

ListBoxRecord ListBoxRecord::Decode(const std::array<std::uint8_t, kSize>& bytes, std::uint8_t contentType)
{
    const std::uint8_t* p = bytes.data();
    ListBoxRecord record;
    record.raw = bytes;
    record.contentType = contentType;
    record.indexTag = LoadU32(p);
    record.targetTag = LoadU32(p + 4);
    record.background = Rgba::From(p + 8);
    record.flags = p[12];
    record.visibleRows = p[13];
    record.highlightMode = p[14];
    record.rowHeight = p[15];
    record.initialIndex = LoadU16(p + 16);
    record.itemCount = LoadU16(p + 18);
    return record;
}
