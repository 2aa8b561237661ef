/*
 * Turns table entries into the byte layouts of the project file's sections. Sections with records
 * of one fixed size fill a scratch buffer at set offsets, get room from NewRecord and copy the
 * buffer there with Put, so their bytes are ready as soon as an entry is added. Sections with
 * names, lists or bit fields of varying length keep their entries and lay them out when Bytes is
 * called. Of those, only the screen name table uses the position passed in, because its records
 * point to their texts by position.
 */
#include "tools/projectwriter/ProjectTableSections.h"

#include "tools/projectwriter/ByteBuffer.h"

#include <stdexcept>

namespace ProjectWriter {

namespace {

// Appends the buffer's bytes at the end of the section.
void Put(std::vector<uint8_t>& bytes, std::size_t at, const ByteBuffer& record)
{
    // The copy overwrites existing bytes and does not grow the vector, so the room from `at` on
    // must already hold the whole record; NewRecord provides it.
    std::copy(record.Bytes().begin(), record.Bytes().end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

// All records come first and the zero-terminated names follow. textPosition is where a name lies
// counted from the given position's origin, textOffset where it lies within this section, and both
// advance in step. At position 1000 with "Main" and "Log", the names are recorded at 1032 and 1037
// and stored at offsets 32 and 37, for 41 bytes in all. The result holds only for the position it
// was built with.
std::vector<uint8_t> ScreenNameSection::Bytes(uint32_t position) const
{
    constexpr uint32_t kRecordSize = 16;
    ByteBuffer out;
    uint32_t textPosition = position + kRecordSize * Count();
    std::size_t textOffset = std::size_t(kRecordSize) * m_entries.size();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // The stored length includes the terminating zero, so the longest name has 65534 bytes.
        if (e.name.size() + 1 > 0xFFFF) {
            throw std::length_error("screen name longer than its 16-bit length field");
        }
        const std::size_t at = i * kRecordSize;
        out.PutU32(at, e.id);
        out.PutU32(at + 4, textPosition);
        out.PutU16(at + 8, static_cast<uint16_t>(e.name.size() + 1));
        out.PutU16(at + 10, static_cast<uint16_t>(e.prefetchCount));
        out.PutU32(at + 12, static_cast<uint32_t>(e.prefetchOffset));
        out.PutBytes(textOffset, e.name.data(), e.name.size());
        out.PutU8(textOffset + e.name.size(), 0);
        textPosition += static_cast<uint32_t>(e.name.size() + 1);
        textOffset += e.name.size() + 1;
    }
    return out.Take();
}

// Returns the offset of the new zeroed record, which is the old size: with two 4-byte records
// present it returns 8 and the section grows to 12 bytes.
std::size_t RecordSection::NewRecord()
{
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + m_recordSize, 0);
    ++m_count;
    return at;
}

void KeyboardSection::AddKeyboard(uint16_t screenId, uint16_t optionIndex)
{
    ByteBuffer r(4);
    r.PutU16(0, screenId);
    r.PutU16(2, optionIndex);
    // Put takes m_bytes by reference and asks for its start only after NewRecord has resized it,
    // so the move of the storage does no harm.
    Put(m_bytes, NewRecord(), r);
}

void KeyboardOptionSection::AddOptions(uint8_t optionBits, uint8_t placement)
{
    ByteBuffer r(4);
    r.PutU8(0, optionBits);
    r.PutU8(1, placement);
    Put(m_bytes, NewRecord(), r);
}

void HelpSection::Add(const Entry& e)
{
    // The scratch buffer has the length of a whole record, so it must agree with the record size
    // the section was set up with.
    ByteBuffer r(44);
    r.PutU32(0, e.firstTextId);
    r.PutU32(4, e.secondTextId);
    r.PutU16(10, e.videoId);
    r.PutU16(12, e.helpScreenId);
    r.PutU16(14, e.pictureId);
    r.PutU16(16, e.referenceWidth);
    r.PutU16(18, e.referenceHeight);
    r.PutU32(24, e.pictureColour);
    r.PutU8(28, e.pictureMode);
    r.PutU8(29, e.markerFlag);
    r.PutU8(30, e.markerShape);
    r.PutU8(31, e.markerLineWidth);
    r.PutU32(32, e.markerColour);
    for (int i = 0; i < 4; ++i) {
        // The four marker values fill offsets 36 to 43, the end of the record.
        r.PutU16(36 + 2 * i, e.marker[i]);
    }
    Put(m_bytes, NewRecord(), r);
}

// Records vary in length, so a reader has to step through them by their frame counts: one with
// three frames takes 8 + 12 = 20 bytes.
std::vector<uint8_t> ImageSequenceSection::Bytes(uint32_t) const
{
    ByteBuffer out;
    for (const auto& [base, frames] : m_records) {
        out.AppendU32(base);
        out.AppendU32(static_cast<uint32_t>(frames.size()));
        for (const uint32_t frame : frames) {
            out.AppendU32(frame);
        }
    }
    return out.Take();
}

void TagDisplayFormatSection::Add(uint32_t tagId, uint16_t formatIndex, uint8_t numberFormatKind)
{
    ByteBuffer r(8);
    r.PutU32(0, tagId);
    r.PutU16(4, formatIndex);
    r.PutU8(6, numberFormatKind);
    Put(m_bytes, NewRecord(), r);
}

void DisplayFormatSection::Add(const Format& f)
{
    ByteBuffer r(28);
    r.PutU32(0, f.firstWord);
    r.PutU16(4, static_cast<uint16_t>(f.secondWord));
    r.PutU8(6, f.scalingKind);
    r.PutU8(7, f.width);
    r.PutU8(8, f.decimals);
    r.PutU8(9, f.flags);
    r.PutU32(12, f.multiplier);
    r.PutU32(16, f.divisor);
    // A negative offset is stored as its two's-complement bits, so -5 becomes 0xFFFFFFFB.
    r.PutU32(20, static_cast<uint32_t>(f.offset));
    r.PutU32(24, f.unitTextId);
    Put(m_bytes, NewRecord(), r);
}

std::vector<uint8_t> FormatGroupSection::Bytes(uint32_t) const
{
    ByteBuffer out;
    for (const auto& formats : m_groups) {
        if (formats.size() > 0xFF) {
            throw std::length_error("format group with more than 255 formats");
        }
        const std::size_t at = out.Size();
        // Writing the last byte of the 8-byte head first extends the buffer over all of it, so the
        // indexes appended below start right behind. A group of three formats takes 8 + 6 = 14
        // bytes, an empty one just the head.
        out.PutU8(at + 7, 0);
        out.PutU8(at + 6, static_cast<uint8_t>(formats.size()));
        for (const uint16_t index : formats) {
            out.AppendU16(index);
        }
    }
    return out.Take();
}

void PermissionSection::Add(uint16_t functionId, uint16_t modeMask)
{
    ByteBuffer r(4);
    r.PutU16(0, functionId);
    r.PutU16(2, modeMask);
    Put(m_bytes, NewRecord(), r);
}

void ParameterDefinitionSection::Add(const Definition& d, std::optional<uint8_t> lockCount,
                                     std::optional<uint8_t> hideCount)
{
    // The record has four tag slots for each kind of condition. Checking before NewRecord means a
    // refused definition adds nothing to the section.
    if (d.lockConditions.size() > 4 || d.hideConditions.size() > 4) {
        throw std::length_error("parameter definition with more than four conditions of a kind");
    }
    ByteBuffer r(60);
    r.PutU16(0, d.keyboardNumber);
    r.PutU8(2, d.numberFormatKind);
    r.PutU32(4, d.valueTagId);
    // Lock condition i and hide condition i share flag byte i, the first using bit 0x40 and the
    // second 0x80. If both at index 0 have their trigger state set, the byte is 0xC0.
    uint8_t flags[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < d.lockConditions.size(); ++i) {
        r.PutU32(8 + 4 * i, d.lockConditions[i].tagId);
        flags[i] = static_cast<uint8_t>(flags[i] | (d.lockConditions[i].triggerState ? 0x40 : 0));
    }
    for (std::size_t i = 0; i < d.hideConditions.size(); ++i) {
        r.PutU32(24 + 4 * i, d.hideConditions[i].tagId);
        flags[i] = static_cast<uint8_t>(flags[i] | (d.hideConditions[i].triggerState ? 0x80 : 0));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        r.PutU8(40 + i, flags[i]);
    }
    // A count passed by the caller is written as given, even if it differs from the number of
    // conditions stored above.
    r.PutU8(44, lockCount.value_or(static_cast<uint8_t>(d.lockConditions.size())));
    r.PutU8(45, hideCount.value_or(static_cast<uint8_t>(d.hideConditions.size())));
    r.PutU16(46, d.formatIndex);
    r.PutU32(48, d.parameterId);
    r.PutU32(52, d.descriptionTextId);
    r.PutU16(56, d.parameterKey);
    r.PutU16(58, d.pictureNumber);
    Put(m_bytes, NewRecord(), r);
}

// The section's one record is added during construction, with the same 28 bytes as the size handed
// to the base class.
UserSettingsSection::UserSettingsSection(const Settings& s) : RecordSection(28)
{
    ByteBuffer r(28);
    r.PutU16(0, s.settingsWord);
    r.PutU16(2, s.logoutScreenId);
    r.PutU32(4, static_cast<uint32_t>(s.currentUserTagId));
    r.PutU32(8, static_cast<uint32_t>(s.currentGroupTagId));
    r.PutU8(12, s.optionBits);
    r.PutU16(14, s.passwordKeyboard);
    r.PutU16(16, s.userNameKeyboard);
    r.PutU16(18, s.changePasswordKeyboard);
    r.PutU16(20, s.minimumPasswordLength);
    r.PutU8(22, s.settingsByte);
    r.PutU32(24, s.noGroupValue);
    Put(m_bytes, NewRecord(), r);
}

std::vector<uint8_t> DynamicPasswordSection::Bytes(uint32_t) const
{
    // The limit applies to the pairs held, even when m_count replaces the number that is written.
    if (m_pairs.size() > 0xFFFF) {
        throw std::length_error("more dynamic passwords than the 16-bit count holds");
    }
    ByteBuffer out;
    out.AppendU16(m_count.value_or(static_cast<uint16_t>(m_pairs.size())));
    out.AppendU16(0);
    for (const auto& [userId, tagId] : m_pairs) {
        out.AppendU32(static_cast<uint32_t>(userId));
        out.AppendU32(static_cast<uint32_t>(tagId));
    }
    return out.Bytes();
}

namespace {

// Bit n of the flags at bit n % 32 of word n / 32, `words` words.
void AppendBits(ByteBuffer& out, const std::vector<bool>& bits, std::size_t words, bool invert)
{
    // Flag 33 lands in word 1 at bit 1. Flags beyond the given words are dropped, and positions
    // without a flag count as 0 before inversion. The flags 1, 0, 1 in one word give 5, or
    // 0xFFFFFFFA inverted.
    for (std::size_t w = 0; w < words; ++w) {
        uint32_t word = 0;
        for (std::size_t b = 0; b < 32 && w * 32 + b < bits.size(); ++b) {
            word |= bits[w * 32 + b] ? (1u << b) : 0u;
        }
        out.AppendU32(invert ? ~word : word);
    }
}

} // namespace

// An 8-byte head is followed by the state tag ids and then the groups, whose records all have one
// length: 32 bytes plus their bit words. With 3 groups and 40 state tags a group takes 32 + 4 + 8
// = 44 bytes and the section 8 + 160 + 132 = 300.
std::vector<uint8_t> UserGroupSection::Bytes(uint32_t) const
{
    if (m_groups.size() > 0xFF || m_stateTags.size() > 0xFFFF) {
        throw std::length_error("more groups or state tags than their counts hold");
    }
    // Rounds up to whole words: 32 groups need one word, 33 need two, none need zero.
    const std::size_t adminWords = (m_groups.size() + 31) / 32;
    const std::size_t stateWords = (m_stateTags.size() + 31) / 32;
    ByteBuffer out;
    out.AppendU16(static_cast<uint16_t>(m_stateTags.size()));
    out.AppendU16(0);
    out.PutU8(4, static_cast<uint8_t>(m_groups.size()));
    out.PutU8(5, static_cast<uint8_t>(m_asTheyApply ? 1 : 0));
    out.PutU16(6, 0);
    for (const int32_t id : m_stateTags) {
        out.AppendU32(static_cast<uint32_t>(id));
    }
    for (const Group& g : m_groups) {
        const std::size_t at = out.Size();
        out.PutU16(at, g.number);
        out.PutU16(at + 2, g.id);
        out.PutU32(at + 4, g.nameId);
        for (std::size_t i = 0; i < 4; ++i) {
            out.PutU8(at + 8 + i, g.settings[i].flags);
            out.PutU32(at + 12 + 4 * i, g.settings[i].value);
        }
        out.PutU8(at + 28, g.rightMask);
        // These zeros complete the 32 bytes of the group's fixed part, so that the bit words are
        // appended right behind it.
        out.PutU8(at + 29, 0);
        out.PutU16(at + 30, 0);
        AppendBits(out, g.administers, adminWords, false);
        // The form of the state bits has to agree with byte 5 of the head: 1 goes with the bits as
        // held, 0 with their complement, in which unused positions of the last word become 1.
        AppendBits(out, g.stateBits, stateWords, !m_asTheyApply);
    }
    return out.Bytes();
}

} // namespace ProjectWriter
