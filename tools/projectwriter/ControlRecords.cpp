/*
 * Turns field structs into the binary bodies of screen controls, one builder per kind of control.
 * Each builder fills a fixed-size part by absolute offset, appends any variable parts such as
 * keys, items, scales or curves behind it, and hands the buffer to WithBody, which joins it to a
 * record header with the type id and rectangle. Offsets not written stay zero. The order of the
 * appended parts is part of the format, because nothing in the body says where a later part
 * begins.
 */
#include "tools/projectwriter/ControlRecords.h"

#include <algorithm>
#include <bit>

namespace ProjectWriter::ControlRecords {

namespace {

// The body is moved in whole, so it must be complete by now; only header fields such as the item
// kind are adjusted by callers afterwards.
ObjectRecord WithBody(uint16_t typeId, PixelRect rect, ByteBuffer body)
{
    ObjectRecord record(typeId, rect);
    record.Body() = std::move(body);
    return record;
}

// The bytes given, cut or padded with zeros to size.
ByteBuffer Sized(const std::vector<uint8_t>& bytes, std::size_t size)
{
    ByteBuffer buffer(size);
    buffer.PutBytes(0, bytes.data(), std::min(bytes.size(), size));
    return buffer;
}

// Stores the low word first: 0x1122334455667788 puts 0x55667788 at offset and 0x11223344 four
// bytes later. Doubles are passed in as their bit pattern.
void PutU64(ByteBuffer& buffer, std::size_t offset, uint64_t value)
{
    buffer.PutU32(offset, static_cast<uint32_t>(value));
    buffer.PutU32(offset + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace

ObjectRecord AlarmList(PixelRect rect, const AlarmListFields& list)
{
    ByteBuffer own(196);
    own.PutU32(0, list.dateFormatId);
    own.PutU8(4, list.options);
    own.PutU8(5, list.moreOptions);
    own.PutU8(6, list.selectionDisplay);
    own.PutU32(8, list.selectedNumberTag);
    own.PutU32(12, list.helpAvailableTag);
    own.PutU32(16, list.scrollRangeTag);
    own.PutU32(20, list.scrollPositionTag);
    PutColour(own, 24, list.background);
    // The four styles fill bytes 28 to 155, up to the number count at 156, so a change to the
    // style size would make them overlap the fields behind.
    for (std::size_t i = 0; i < list.styles.size(); ++i) {
        PutTextStyle(own, 28 + i * TextStyle::kSize, list.styles[i]);
    }
    own.PutU16(156, list.numberCount);
    own.PutU8(158, list.rowLineHeight);
    own.PutU8(159, list.linesPerRow);
    for (std::size_t i = 0; i < list.columnOrder.size(); ++i) {
        own.PutU8(160 + i, list.columnOrder[i]);
    }
    own.PutU8(164, list.groupOfErrors);
    own.PutU8(165, list.groupOfWarnings);
    own.PutU8(166, list.groupOfMessages);
    own.PutU32(168, list.filterTextTag);
    own.PutU32(172, list.filterActiveTag);
    // The mask may use its whole 20-byte field, which ends the fixed part; the bitmap words follow
    // from offset 196.
    own.PutText(176, list.numberMask.substr(0, 20), 20);
    for (uint32_t word : list.numberBitmap) {
        own.AppendU32(word);
    }
    return WithBody(1009, rect, std::move(own));
}

ObjectRecord ParameterList(PixelRect rect, const ParameterListFields& list)
{
    ByteBuffer own(66);
    own.PutU32(0, list.tagId);
    own.PutU8(4, list.selectionMarking);
    for (std::size_t i = 0; i < list.columnWidths.size(); ++i) {
        own.PutU16(6 + 2 * i, static_cast<uint16_t>(list.columnWidths[i]));
    }
    own.PutU8(14, list.options);
    own.PutU8(15, list.moreOptions);
    own.PutU8(16, list.rowHeight);
    // One byte less than the field is taken, so the last of its 20 bytes is never part of the
    // mask.
    own.PutText(20, list.idMask.substr(0, 19), 20);
    own.PutU32(40, list.selectedParameterTag);
    own.PutU32(44, list.scrollRangeTag);
    own.PutU32(48, list.scrollPositionTag);
    own.PutU32(52, list.searchTextTag);
    own.PutU32(56, list.filterStateTag);
    own.PutU32(60, list.background);
    // An override changes only this number; the keys written below stay the same.
    own.PutU16(64, list.keyCountOverride.value_or(static_cast<uint16_t>(list.parameterKeys.size())));
    for (uint16_t id : list.parameterKeys) {
        own.AppendU16(id);
    }
    // The styles come after the keys, so their place depends on how many were written: three keys
    // end at 66 + 2 * 3 = 72, where the first style starts. Size is read again on each pass
    // because each style extends the buffer.
    for (const TextStyle& style : list.styles) {
        PutTextStyle(own, own.Size(), style);
    }
    return WithBody(1014, rect, std::move(own));
}

ObjectRecord ListBox(PixelRect rect, const ListBoxFields& list)
{
    ByteBuffer own(20);
    own.PutU32(0, list.indexTag);
    own.PutU32(4, list.targetTag);
    PutColour(own, 8, list.background);
    own.PutU8(12, list.flags);
    own.PutU8(13, list.visibleRows);
    own.PutU8(14, list.highlightMode);
    own.PutU8(15, list.rowHeight);
    own.PutU16(16, list.initialIndex);
    own.PutU16(18, list.itemCountOverride.value_or(static_cast<uint16_t>(list.items.size())));
    for (const ListBoxStyles& pair : list.pairs) {
        // The pair's control style is skipped entirely for other content types, which makes their
        // pairs shorter rather than leaving a gap.
        if (list.contentType == 5) {
            PutControlStyle(own, own.Size(), pair.control);
        }
        PutTextStyle(own, own.Size(), pair.text);
    }
    for (double item : list.items) {
        // Flag bit 1 sets the width of every item. Without it a value is narrowed to a float, so 5
        // is stored as 0x40A00000, and whole numbers are certain to stay exact only up to
        // 16777216.
        if ((list.flags & 0x02) != 0) {
            PutU64(own, own.Size(), std::bit_cast<uint64_t>(item));
        } else {
            own.AppendU32(std::bit_cast<uint32_t>(static_cast<float>(item)));
        }
    }
    ObjectRecord record = WithBody(1022, rect, std::move(own));
    // The content type has no place in the body; it travels in the header, and it determines
    // whether control styles are present.
    record.Header().itemKind = list.contentType;
    return record;
}

ObjectRecord RecipeList(PixelRect rect, const std::vector<uint8_t>& record)
{
    return WithBody(1008, rect, Sized(record, 52));
}

// Builds the same record type as RecipeList from named fields: 20 bytes and the text style
// appended behind them.
ObjectRecord RecipeEntryList(PixelRect rect, const RecipeListFields& list)
{
    ByteBuffer own(20);
    own.PutU16(0, list.recipeId);
    own.PutU8(2, list.options);
    own.PutU8(3, list.columns);
    own.PutU32(4, list.selectedEntryTag);
    own.PutU32(8, list.scrollRangeTag);
    own.PutU32(12, list.scrollPositionTag);
    own.PutU8(16, list.rowHeight);
    own.PutU8(17, list.highlightStyle);
    PutTextStyle(own, own.Size(), list.style);
    return WithBody(1008, rect, std::move(own));
}

ObjectRecord Bargraph(PixelRect rect, const BargraphFields& bargraph)
{
    ByteBuffer own(60);
    own.PutU32(0, bargraph.tagId);
    own.PutU8(4, bargraph.direction);
    own.PutU8(5, bargraph.scalePosition);
    own.PutU8(6, bargraph.divisionCount);
    own.PutU32(8, bargraph.lineColour);
    own.PutU32(12, bargraph.backgroundColour);
    own.PutU32(16, bargraph.colourAbove);
    own.PutU32(20, bargraph.colourWithin);
    own.PutU32(24, bargraph.colourBelow);
    own.PutU16(28, bargraph.keyboardIndex);
    own.PutU8(30, bargraph.blinkFlags);
    own.PutU8(31, bargraph.limitFlags);
    // The three operands are stored as raw 64-bit words without conversion. The limit flags tell
    // whether each is a tag id or a constant, so the caller has to keep flags and operands in step
    // and pass doubles through DoubleBits.
    PutU64(own, 32, bargraph.minimum);
    PutU64(own, 40, bargraph.base);
    PutU64(own, 48, bargraph.maximum);
    own.PutU32(56, bargraph.formatId);
    return WithBody(1006, rect, std::move(own));
}

// Reinterprets the bits instead of converting the number: 1.0 gives 0x3FF0000000000000, not 1.
uint64_t DoubleBits(double value) { return std::bit_cast<uint64_t>(value); }

namespace {

void PutFloat(ByteBuffer& buffer, std::size_t offset, float value)
{
    buffer.PutU32(offset, std::bit_cast<uint32_t>(value));
}

// Fills a 36-byte record relative to at; the last of the three tick steps takes bytes 32 to 35.
void PutGaugeScale(ByteBuffer& buffer, std::size_t at, const GaugeScaleFields& scale)
{
    buffer.PutU16(at, scale.id);
    buffer.PutU8(at + 2, scale.flags);
    buffer.PutU8(at + 3, scale.decimals);
    PutU64(buffer, at + 4, scale.minimum);
    PutU64(buffer, at + 12, scale.maximum);
    PutFloat(buffer, at + 20, scale.labelStep);
    for (std::size_t i = 0; i < scale.tickSteps.size(); ++i) {
        PutFloat(buffer, at + 24 + 4 * i, scale.tickSteps[i]);
    }
}

uint8_t Flag(bool on) { return on ? 1 : 0; }

} // namespace

ObjectRecord Gauge(PixelRect rect, const GaugeFields& gauge)
{
    // Both sizes share the layout up to offset 172, where type 2 holds a control style and the
    // others a single colour word. Scale records start right after the fixed part, so the size
    // chosen here also sets their position.
    ByteBuffer own(gauge.gaugeType == 2 ? 208 : 184);
    own.PutU32(0, gauge.tagId);
    own.PutU16(6, gauge.formatIndex);
    PutFloat(own, 8, gauge.startAngle);
    PutFloat(own, 12, gauge.sweep);
    own.PutU8(16, gauge.direction);
    own.PutU8(20, Flag(gauge.scaleArcShown));
    own.PutU8(21, gauge.scaleArcWidth);
    own.PutU32(24, gauge.scaleArcColour);
    own.PutU8(28, gauge.rangeArcWidth);
    own.PutU8(29, Flag(gauge.rangesOutside));
    // One pass fills three separate tables: shown flags from 32, arc colours from 36 and 8-byte
    // tick entries from 84. For i = 2 these are offsets 34, 44 and 100, with the tick's colour at
    // 104.
    for (std::size_t i = 0; i < 3; ++i) {
        own.PutU8(32 + i, Flag(gauge.rangeArcShown[i]));
        own.PutU32(36 + 4 * i, gauge.rangeArcColour[i]);
        const GaugeTickFields& tick = gauge.ticks[i];
        own.PutU8(84 + 8 * i, Flag(tick.shown));
        own.PutU8(85 + 8 * i, tick.length);
        own.PutU8(86 + 8 * i, tick.width);
        own.PutU32(88 + 8 * i, tick.colour);
    }
    PutTextStyle(own, 48, gauge.style1);
    own.PutU8(80, Flag(gauge.labelsShown));
    own.PutU8(81, Flag(gauge.labelsOutside));
    // A negative distance keeps its two's complement byte, so -3 is stored as 0xFD.
    own.PutU8(82, static_cast<uint8_t>(gauge.labelDistance));
    own.PutU8(108, Flag(gauge.ticksOutside));
    own.PutU8(112, Flag(gauge.readoutShown));
    own.PutU8(113, gauge.readoutPosition);
    own.PutU8(114, gauge.readoutAlignment);
    PutTextStyle(own, 116, gauge.style2);
    own.PutU16(148, gauge.hubDiameter);
    own.PutU32(152, gauge.hubColour);
    own.PutU8(156, gauge.needleShape);
    own.PutU8(157, gauge.needleWidth);
    own.PutU8(158, static_cast<uint8_t>(gauge.needleOverhang));
    own.PutU8(159, gauge.percentage);
    own.PutU32(160, gauge.needleColour);
    own.PutU32(164, gauge.needlePicture);
    // Scales and bare labels share one count because both are written as 36-byte records, scales
    // first: two scales and three label ids give 5.
    const auto count = static_cast<uint32_t>(gauge.scales.size() + gauge.labelIds.size());
    own.PutU32(168, gauge.labelCountOverride.value_or(count));
    if (gauge.gaugeType == 2) {
        PutControlStyle(own, 172, gauge.backgroundStyle);
    } else {
        own.PutU32(172, gauge.background);
    }
    for (const GaugeScaleFields& scale : gauge.scales) {
        const std::size_t at = own.Size();
        // Writing the last byte first extends the buffer by a full record, which PutGaugeScale
        // then fills.
        own.PutU8(at + 35, 0);
        PutGaugeScale(own, at, scale);
    }
    for (uint16_t id : gauge.labelIds) {
        const std::size_t at = own.Size();
        own.PutU16(at, id);
        // Only the id is set, but the record must still reach 36 bytes; otherwise the next one
        // would start two bytes after this one.
        own.PutU8(at + 35, 0);
    }
    ObjectRecord record = WithBody(1017, rect, std::move(own));
    // The header's item kind has to agree with the size and background form chosen above.
    record.Header().itemKind = gauge.gaugeType;
    return record;
}

// Produces the 40-byte form that TrendGraphFields::curves takes. If the graph uses short curves,
// TrendGraph cuts it to 32 bytes and the sample limit and visibility tag are lost.
std::vector<uint8_t> TrendCurveFields::Bytes() const
{
    ByteBuffer curve(40);
    curve.PutU32(0, tagId);
    curve.PutU32(4, rulerValueTag);
    curve.PutU8(8, flags);
    curve.PutU8(10, lineWidth);
    curve.PutU8(11, markerKind);
    curve.PutU8(12, markerSize);
    curve.PutU8(13, 255);
    // An unset threshold colour falls back to the curve colour, so the field always holds a usable
    // colour word.
    curve.PutU32(16, lowColour.value_or(colour));
    curve.PutU32(20, colour);
    curve.PutU32(24, highColour.value_or(colour));
    curve.PutU32(28, nameText);
    curve.PutU32(32, sampleLimit);
    curve.PutU32(36, visibilityTagId);
    return curve.Bytes();
}

ObjectRecord TrendGraph(PixelRect rect, const TrendGraphFields& trend)
{
    ByteBuffer own(256);
    own.PutU16(0, trend.blockId);
    // Bit 0 comes from shortCurves alone, whatever the caller put in flags, so it cannot disagree
    // with the record size used below. Flags 0x05 with long curves are stored as 0x04.
    own.PutU8(4, static_cast<uint8_t>((trend.flags & ~1u) | (trend.shortCurves ? 1u : 0u)));
    own.PutU8(5, trend.graphKind);
    own.PutU8(6, trend.menuButtons);
    own.PutU8(7, trend.chartType);
    own.PutU8(8, trend.valueAxes);
    own.PutU32(12, trend.windowSeconds);
    own.PutU32(20, trend.plotColour);
    own.PutU32(24, trend.backgroundColour);
    own.PutU32(28, trend.menuColour);
    // Each range end is a tag id or a constant; bytes 32, 33 and 34 say which for the horizontal,
    // left and right axis (bits 0/2 tag, bits 1/3 a double, else a 64-bit integer).
    const double bounds[] = {trend.xMin, trend.xMax, trend.leftMin, trend.leftMax, trend.rightMin, trend.rightMax};
    // The entries must stay in the same order as bounds, since one index selects the constant, its
    // tag and its place in the record.
    const uint32_t boundTags[] = {trend.xMinTag,    trend.xMaxTag,     trend.leftMinTag,
                                  trend.leftMaxTag, trend.rightMinTag, trend.rightMaxTag};
    // Each end has 8 bytes from offset 36, and two ends share a flag byte. The left maximum, i =
    // 3, goes to offset 60 with its flags in byte 33: 0x04 for a tag, 0x08 for a double.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t flagsAt = 32 + i / 2;
        const uint8_t isTag = i % 2 == 0 ? 0x01 : 0x04;
        if (boundTags[i] != 0xFFFFFFFF) {
            own.PutU32(36 + 8 * i, boundTags[i]);
            // The byte is read back and combined, because a plain write at the maximum would erase
            // the bit set for the minimum.
            own.PutU8(flagsAt, static_cast<uint8_t>(own.Bytes()[flagsAt] | isTag));
        } else if (i < 2 && trend.xIntegers) {
            // Integer ends apply to the horizontal axis only. The fraction is dropped, so 2.9
            // becomes 2, and no flag bit is set, which is itself the mark of an integer.
            const auto whole = static_cast<int64_t>(bounds[i]);
            own.PutBytes(36 + 8 * i, &whole, sizeof whole);
        } else {
            own.PutBytes(36 + 8 * i, &bounds[i], sizeof(double));
            own.PutU8(flagsAt, static_cast<uint8_t>(own.Bytes()[flagsAt] | (isTag << 1)));
        }
    }
    own.PutU32(204, trend.tickColours[0]);
    own.PutU32(208, trend.tickColours[1]);
    // The flag words take 84, 86 and 88, leaving 90 for the label mode, and the steps follow at
    // 92, 96 and 100.
    for (std::size_t i = 0; i < 3; ++i) {
        own.PutU16(84 + 2 * i, trend.axisFlags[i]);
        own.PutU32(92 + 4 * i, trend.axisSteps[i]);
    }
    own.PutU16(90, trend.labelMode);
    own.PutU32(212, trend.firstPosition);
    own.PutU32(216, trend.positionStep);
    own.PutU32(200, trend.indicatorColour);
    own.PutU8(220, trend.secondaryLines);
    own.PutU8(9, trend.endMarginPercent);
    own.PutU32(240, trend.rulerSaveTag);
    own.PutU32(244, trend.rulerEnableTag);
    own.PutU8(248, trend.rulerMode);
    own.PutU8(249, trend.rulerWidth);
    own.PutU32(252, trend.rulerColour);
    own.PutU8(10, trend.curveCountOverride.value_or(static_cast<uint8_t>(trend.curves.size())));
    const std::size_t curveSize = trend.shortCurves ? 32 : 40;
    for (const auto& curve : trend.curves) {
        // Every curve is brought to the same size, so curve n starts at 256 + n * curveSize even
        // when the bytes given were too short or too long.
        own.Append(Sized(curve, curveSize).Bytes());
    }
    return WithBody(1007, rect, std::move(own));
}

ObjectRecord HelpScreen(PixelRect rect, const std::vector<uint8_t>& record, const TextStyle& style)
{
    // Sizing the record first fixes the style's start at offset 12, however many bytes were given.
    ByteBuffer own = Sized(record, 12);
    PutTextStyle(own, own.Size(), style);
    return WithBody(1013, rect, std::move(own));
}

ObjectRecord ScrollScreen(PixelRect rect, const ScrollScreenFields& scroll)
{
    ByteBuffer own(8);
    own.PutU32(0, scroll.value);
    own.PutU8(4, scroll.byteValue);
    own.PutU8(5, scroll.flag ? 1 : 0);
    PutTextStyle(own, own.Size(), scroll.style);
    return WithBody(1027, rect, std::move(own));
}

ObjectRecord FactoryControl(uint16_t typeId, PixelRect rect, const std::vector<uint8_t>& record)
{
    // Any type id other than 1015 and 1021 gets the 8-byte size, not just 1023.
    const std::size_t size = typeId == 1015 ? 24 : typeId == 1021 ? 12 : 8;
    return WithBody(typeId, rect, Sized(record, size));
}

} // namespace ProjectWriter::ControlRecords
