/*
 * Turns the binary tables of the project file into the tables the program works with. A reader
 * typically accepts a count or position of 0 as "nothing stored", checks that the records lie in
 * the file, reads them in one block and decodes fixed byte offsets, low byte first. Failure is
 * reported as false, with a text in problem if the caller passed one. Tags, group names and
 * keyboard options come from lookups and tables handed in, so those must be filled beforehand.
 * Some readers collect everything before touching the output; others add row by row and can leave
 * it partly filled.
 */
#include "project/ProjectTableReaders.h"

#include "project/ProjectRoot.h"
#include "project/UserManagementRecords.h"
#include "tags/TagValue.h"
#include "shell/ConfigAbs.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"

namespace ProjectTables {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// bytes 0x34 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Places the number in the upper 16 bits, leaving the lower 16 as a fraction of zero: 3 becomes
// 0x00030000. Inputs from 0x8000 upwards come out negative.
int32_t Fixed(uint16_t value) { return static_cast<int32_t>(uint32_t(value) << 16); }

// The result is always false, so a reader can store its message and fail in a single return
// statement. A null problem simply drops the text.
bool Refuse(std::string* problem, std::string text)
{
    if (problem) {
        *problem = std::move(text);
    }
    return false;
}

// Only a count of exactly 1 takes the singular; 0 gives "0 screen names".
std::string Counted(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Reads `count` records of `size` bytes at `position`, after checking that they lie in the file.
bool ReadRecords(ProjectStream& stream, uint64_t position, uint64_t count, uint64_t size, const char* one,
                 const char* many, std::vector<uint8_t>& bytes, std::string* problem)
{
    // Asked before the buffer is sized, so a corrupt count ends in a message and not in a huge
    // allocation.
    if (!stream.Contains(position, count, size)) {
        return Refuse(problem, "the file ends before the " + Counted(count, one, many) + " the header counts (" +
                                   std::to_string(count * size) + " bytes needed at position " +
                                   std::to_string(position) + "; the file has " + std::to_string(stream.Size()) +
                                   " bytes)");
    }
    bytes.assign(static_cast<std::size_t>(count * size), 0);
    if (!stream.ReadAt(bytes.data(), static_cast<uint32_t>(bytes.size()), position)) {
        return Refuse(problem, "it cannot be read at position " + std::to_string(position));
    }
    return true;
}

} // namespace

// The 16-byte records hold only where each name is, so every non-empty name costs a second read
// elsewhere in the file. Rows go into the table one at a time; if a later name cannot be read, the
// earlier rows stay there although the result is false.
bool ReadScreenNameTable(ScreenNameTable& table, ProjectStream& stream, uint32_t position, uint16_t count,
                         std::string* problem)
{
    constexpr uint32_t kRecordSize = 16;
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, count, kRecordSize, "screen name", "screen names", bytes, problem)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + i * kRecordSize;
        const uint32_t id = U32(r);
        const uint32_t textPosition = U32(r + 4);
        const uint16_t length = U16(r + 8);
        // A length of 0 has no terminator to drop: it is read as an empty name.
        const uint32_t textLength = length == 0 ? 0 : length - 1u;
        // The stored length counts the terminator: 6 reads 5 characters. Lengths 0 and 1 both give
        // an empty name, and then the text position is not looked at.
        std::string name(textLength, '\0');
        if (textLength != 0 && (!stream.Contains(textPosition, textLength, 1) ||
                                !stream.ReadAt(name.data(), textLength, textPosition))) {
            return Refuse(problem, "the name of screen " + std::to_string(id) + " (" + std::to_string(textLength) +
                                       " bytes at position " + std::to_string(textPosition) +
                                       ") lies outside the file (" + std::to_string(stream.Size()) + " bytes)");
        }
        table.Insert(id, {std::move(name), static_cast<int16_t>(U16(r + 10)), static_cast<int32_t>(U32(r + 12))});
    }
    return true;
}

// Decodes into a local list and assigns it at the end, so a failed read leaves the table as it
// was. A count of 0 also leaves it alone; it does not empty it.
bool Read44ByteSection(HelpEntryTable& table, ProjectStream& stream, uint32_t position, uint16_t count,
                       std::string* problem)
{
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, count, HelpEntryTable::kRecordSize, "help entry", "help entries", bytes,
                     problem)) {
        return false;
    }
    std::vector<HelpEntry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        entries.push_back(HelpEntryTable::Decode(bytes.data() + i * HelpEntryTable::kRecordSize));
    }
    table.Assign(std::move(entries));
    return true;
}

// The records vary in length: an 8-byte head with an image id and a frame count, then 4 bytes per
// frame. A record with 3 frames takes 20 bytes, so the start of each one is known only after the
// one before it has been read.
bool ReadWordListSection(std::vector<ImageSequenceRecord>& records, ProjectStream& stream, uint32_t position,
                         uint16_t count, std::string* problem)
{
    if (count == 0) {
        return true;
    }
    // Every record has at least its two words: the count cannot promise more records than that.
    if (!stream.Contains(position, count, 8)) {
        return Refuse(problem, "the file ends before the " + Counted(count, "image sequence", "image sequences") +
                                   " the header counts (at least " + std::to_string(uint64_t(count) * 8) +
                                   " bytes needed at position " + std::to_string(position) + "; the file has " +
                                   std::to_string(stream.Size()) + " bytes)");
    }
    // Filled on the side and moved into records after the last sequence, so the caller keeps its
    // old list on any failure.
    std::vector<ImageSequenceRecord> read(count);
    uint64_t at = position;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t head[8];
        if (!stream.ReadAt(head, sizeof head, at)) {
            return Refuse(problem, "image sequence " + std::to_string(i) + " cannot be read at position " +
                                       std::to_string(at));
        }
        const uint32_t frames = U32(head + 4);
        at += sizeof head;
        // The frame count is a raw 32-bit number from the file; this test has to precede the
        // allocation of words.
        if (!stream.Contains(at, frames, 4)) {
            // The min keeps the unsigned subtraction from wrapping to an enormous number if the
            // position is past the end of the file.
            return Refuse(problem, "image sequence " + std::to_string(i) + " counts " + std::to_string(frames) +
                                       " frames, more than the " + std::to_string(stream.Size() - std::min(at, stream.Size())) +
                                       " bytes left in the file at position " + std::to_string(at) + " hold");
        }
        std::vector<uint8_t> words(std::size_t(frames) * 4);
        if (frames != 0 && !stream.ReadAt(words.data(), static_cast<uint32_t>(words.size()), at)) {
            return Refuse(problem, "image sequence " + std::to_string(i) + " cannot be read at position " +
                                       std::to_string(at));
        }
        at += words.size();
        read[i].images = {U32(head)};
        read[i].frames.resize(frames);
        for (uint32_t f = 0; f < frames; ++f) {
            read[i].frames[f] = U32(words.data() + f * 4);
        }
    }
    records = std::move(read);
    return true;
}

// The map is keyed by the address of the tag, so its entries mean something only while those tag
// objects live. Entries already in the map are kept too, since emplace does not overwrite.
bool ReadTagReferenceSection(std::map<const TagValue*, TagDisplayFormat>& formats, const TagLookup& findTag,
                             ProjectStream& stream, uint32_t position, uint32_t count, std::string* problem)
{
    constexpr uint32_t kRecordSize = 8;
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, count, kRecordSize, "tag display format", "tag display formats", bytes,
                     problem)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + std::size_t(i) * kRecordSize;
        // Tags the registry does not know are passed over; the first record of a tag counts.
        if (const TagValue* tag = findTag(U32(r))) {
            formats.emplace(tag, TagDisplayFormat{U16(r + 4), r[6]});
        }
    }
    return true;
}

// Expects 28 readable bytes at r; the caller checks that. Bytes 10 and 11 are not taken over.
DisplayFormat DecodeDisplayFormat(const uint8_t* r)
{
    DisplayFormat format;
    format.firstWord = U32(r);
    format.secondWord = static_cast<int16_t>(U16(r + 4));
    format.scalingKind = r[6];
    format.minimumWidth = r[7];
    format.decimals = r[8];
    // Only the lowest bit counts: 3 switches this on, 2 does not.
    format.leadingZeros = r[9] & 1u;
    format.numerator = U32(r + 12);
    format.denominator = U32(r + 16);
    format.offset = static_cast<int32_t>(U32(r + 20));
    format.unitTextId = U32(r + 24);
    return format;
}

// Works in two stages, first the formats and then the groups that list format ids. The formats are
// appended before the groups are examined, so a fault in the groups returns false with the new
// formats already in the table. The configuration may be null; the groups then start at position
// 0.
bool Read28ByteGroupSection(FormatTable& table, ConfigAbs* configuration, ProjectStream& stream,
                            const ProjectSectionHeader& header, std::string* problem)
{
    namespace Slot = ProjectHeaderLayout::Slot;
    constexpr uint32_t kRecordSize = 28;
    const uint32_t formatCount = header.Count(Slot::GroupRecords28);
    if (formatCount != 0) {
        std::vector<uint8_t> bytes;
        if (!ReadRecords(stream, header.Position(Slot::GroupRecords28), formatCount, kRecordSize, "display format",
                         "display formats", bytes, problem)) {
            return false;
        }
        table.formats.reserve(table.formats.size() + formatCount);
        for (uint32_t i = 0; i < formatCount; ++i) {
            // Each format is allocated on its own, so its address stays the same when the vector
            // grows.
            table.formats.push_back(std::make_unique<DisplayFormat>(DecodeDisplayFormat(bytes.data() + i * kRecordSize)));
        }
    }
    const uint32_t groupCount = header.Count(Slot::GroupEntries);
    if (groupCount == 0) {
        return true;
    }
    uint64_t at = header.Position(Slot::GroupEntries);
    // Every group has at least its 8-byte entry.
    if (!stream.Contains(at, groupCount, 8)) {
        return Refuse(problem, "the file ends before the " + Counted(groupCount, "format group", "format groups") +
                                   " the header counts (at least " + std::to_string(uint64_t(groupCount) * 8) +
                                   " bytes needed at position " + std::to_string(at) + "; the file has " +
                                   std::to_string(stream.Size()) + " bytes)");
    }
    std::vector<std::unique_ptr<FormatGroup>> groups;
    groups.reserve(groupCount);
    uint16_t conversions = 0;
    for (uint32_t i = 0; i < groupCount; ++i) {
        uint8_t entry[8];
        if (!stream.ReadAt(entry, sizeof entry, at)) {
            return Refuse(problem, "format group " + std::to_string(i) + " cannot be read at position " +
                                       std::to_string(at));
        }
        at += sizeof entry;
        // The id count is a single byte, so a group lists at most 255 formats. The ids follow
        // directly, 2 bytes each: a group of 3 takes 8 + 6 = 14 bytes.
        const uint8_t n = entry[6];
        std::vector<uint8_t> words(std::size_t(n) * 2);
        if (!stream.Contains(at, n, 2) || (n != 0 && !stream.ReadAt(words.data(), static_cast<uint32_t>(words.size()), at))) {
            return Refuse(problem, "format group " + std::to_string(i) + " lists " + std::to_string(n) +
                                       " formats that lie outside the file (" + std::to_string(stream.Size()) +
                                       " bytes)");
        }
        at += words.size();
        std::vector<uint16_t> ids(n);
        for (uint32_t w = 0; w < n; ++w) {
            ids[w] = U16(words.data() + w * 2);
        }
        std::size_t position = 0;
        // Saved positions are numbered by kept groups only, not by group index. If groups 0 and 2
        // are kept and group 1 is not, they use entries 0 and 1. Changing the order of the groups
        // or the test for keeping one would therefore pair groups with the wrong saved positions.
        if (DisplayFormatTable::IsKeptGroup(ids.size())) {
            if (configuration) {
                position = configuration->GetCurrentConversionsEntry(conversions);
            }
            // Counted even without a configuration.
            ++conversions;
        }
        groups.push_back(std::make_unique<FormatGroup>(std::move(ids), position));
    }
    // The groups join the table only now that all of them have been read, so a failure adds none.
    for (auto& group : groups) {
        table.selectors.push_back(std::move(group));
    }
    if (configuration) {
        // Reports the number of kept groups, not of all groups. A file without groups returns
        // earlier and reports nothing.
        configuration->SetCurrentConversions(conversions);
    }
    return true;
}

// Each 4-byte record is a key and its value. The first one wins: records (5, 1) and (5, 2) leave 5
// mapped to 1, and a key already in the map keeps its value.
bool ReadPairSection(std::map<uint16_t, uint16_t>& permissions, ProjectStream& stream, uint32_t position,
                     uint16_t count, std::string* problem)
{
    constexpr uint32_t kRecordSize = 4;
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, count, kRecordSize, "permission record", "permission records", bytes,
                     problem)) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + i * kRecordSize;
        permissions.emplace(U16(r), U16(r + 2));
    }
    return true;
}

namespace {

// Bytes 44 and 45 must have been checked before this call. The lock tags fill bytes 8 to 23, the
// hide tags 24 to 39 and the flags 40 to 43; a fifth condition would read its tag id and flag from
// the neighbouring fields.
ParameterDefinition DecodeParameterDefinition(const uint8_t* r, const KeyboardTable& keyboards,
                                              const FormatTable* formats, const MutableTagLookup& findTag)
{
    ParameterDefinition d;
    d.keyboardNumber = U16(r);
    d.numberFormatKind = r[2];
    d.valueTagId = U32(r + 4);
    d.formatIndex = U16(r + 46);
    d.parameterId = U32(r + 48);
    d.descriptionTextId = U32(r + 52);
    d.parameterKey = U16(r + 56);
    d.pictureNumber = U16(r + 58);
    // The options are copied here, so the keyboard table has to be read first and later changes to
    // it do not reach this definition.
    d.keyboardOption3 = keyboards.GetOption3(d.keyboardNumber);
    d.keyboardOption4 = keyboards.GetOption4(d.keyboardNumber);
    // Both lists share the flag bytes: byte 40 + i serves hide condition i with bit 0x80 and lock
    // condition i with bit 0x40. Unknown tags are left out, so a list can be shorter than its
    // count, but the flag is still found by the index in the record: if the second tag is unknown,
    // the third still uses byte 42.
    const auto conditions = [&](std::vector<ParameterCondition>& into, uint8_t used, std::size_t first, uint8_t bit) {
        for (uint8_t i = 0; i < used; ++i) {
            if (TagValue* tag = findTag(U32(r + first + 4u * i))) {
                into.push_back({tag, static_cast<uint8_t>((r[40 + i] & bit) != 0)});
            }
        }
    };
    conditions(d.hideConditions, r[45], 24, 0x80);
    conditions(d.lockConditions, r[44], 8, 0x40);
    // Unlike in the conditions, the lookup result is passed on even when it is null.
    d.value = std::make_unique<DisplayableValue>(findTag(d.valueTagId), d.numberFormatKind, formats, d.formatIndex,
                                                 uint8_t{0});
    // The keyboard's options 3 and 4 hide the value as it is typed and shown.
    d.value->SetPasswordMode(d.keyboardOption3 != 0, d.keyboardOption4 != 0);
    return d;
}

} // namespace

// Appends to the definitions the model already has. Those decoded before a bad record remain in
// the model when the result is false.
bool ReadParameterDefinitions(ParameterListModel& model, const KeyboardTable& keyboards, const FormatTable* formats,
                              const MutableTagLookup& findTag, ProjectStream& stream, uint32_t position,
                              uint16_t count, std::string* problem)
{
    constexpr uint32_t kRecordSize = 60;
    if (count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, count, kRecordSize, "parameter definition", "parameter definitions", bytes,
                     problem)) {
        return false;
    }
    std::vector<ParameterDefinition>& definitions = model.GetDefinitions();
    definitions.reserve(definitions.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + i * kRecordSize;
        // Tests both counts before the record is decoded, because the decoder relies on them to
        // stay inside the condition arrays.
        for (const auto& [at, kind] : {std::pair{44, "lock"}, std::pair{45, "hide"}}) {
            if (r[at] > ParameterDefinition::MaxConditions) {
                return Refuse(problem, "parameter definition " + std::to_string(i) + " names " +
                                           std::to_string(r[at]) + " " + kind +
                                           " conditions; its record has room for 4");
            }
        }
        definitions.push_back(DecodeParameterDefinition(r, keyboards, formats, findTag));
    }
    return true;
}

// Position 0 means the file has no such record: the result is true but the settings and their read
// mark stay untouched, so callers must look at that mark to tell the two cases apart.
bool ReadUserSettings(UserSettingsRecord& settings, ProjectStream& stream, uint32_t position, std::string* problem)
{
    constexpr uint32_t kRecordSize = 28;
    if (position == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadRecords(stream, position, 1, kRecordSize, "settings record", "settings records", bytes, problem)) {
        return false;
    }
    const uint8_t* r = bytes.data();
    settings.settingsWord = U16(r);
    settings.logoutScreenId = U16(r + 2);
    settings.currentUserTagId = static_cast<int32_t>(U32(r + 4));
    settings.currentGroupTagId = static_cast<int32_t>(U32(r + 8));
    settings.optionBits = r[12];
    settings.passwordKeyboard = U16(r + 14);
    settings.userNameKeyboard = U16(r + 16);
    settings.changePasswordKeyboard = U16(r + 18);
    settings.minimumPasswordLength = U16(r + 20);
    settings.settingsByte = r[22];
    settings.noGroupValue = U32(r + 24);
    // Set last, after every field has been taken over.
    settings.read = true;
    return true;
}

// A 4-byte lead holds the count in its first two bytes, and the pairs of tag ids follow. With 3
// pairs at position 0x1000, the pairs start at 0x1004 and take 24 bytes.
bool ReadDynamicPasswords(DynamicPasswordList& list, const MutableTagLookup& findTag, ProjectStream& stream,
                          uint32_t position, std::string* problem)
{
    constexpr uint32_t kLeadBytes = 4;
    constexpr uint32_t kPairSize = 8;
    if (position == 0) {
        return true;
    }
    std::vector<uint8_t> lead;
    if (!ReadRecords(stream, position, 1, kLeadBytes, "count", "counts", lead, problem)) {
        return false;
    }
    const uint16_t count = U16(lead.data());
    std::vector<uint8_t> bytes;
    // A count of 0 skips the read but is still a valid section: the list ends up empty and marked
    // as read.
    if (count != 0 && !ReadRecords(stream, uint64_t(position) + kLeadBytes, count, kPairSize, "password tag",
                                   "password tags", bytes, problem)) {
        return false;
    }
    list.position = position;
    // Emptied only after both reads have succeeded, so a failed read keeps the former entries.
    list.entries.clear();
    list.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + i * kPairSize;
        DynamicPasswordList::Entry entry{static_cast<int32_t>(U32(r)), static_cast<int32_t>(U32(r + 4)), nullptr};
        entry.tag = findTag(static_cast<uint32_t>(entry.tagId));
        if (entry.tag) {
            // This changes the tag object itself, so it affects every user of the tag and not just
            // this list.
            entry.tag->SetFlag(TagValue::FlagLogChanges, false);
        }
        // Entries whose tag is unknown are kept with a null pointer; code that walks the list must
        // test for it.
        list.entries.push_back(entry);
    }
    list.read = true;
    return true;
}

namespace {

// Inversion flips whole words, including bits beyond the last one in use: 0x00000005 becomes
// 0xFFFFFFFA.
std::vector<uint32_t> Words(const uint8_t* r, uint32_t count, bool invert)
{
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count; ++i) {
        words[i] = invert ? ~U32(r + 4 * i) : U32(r + 4 * i);
    }
    return words;
}

} // namespace

// The section is an 8-byte header, then the ids of the state tags, then the groups. All groups
// have the same size, which depends on both counts, so it must be worked out before anything after
// the header can be located.
bool ReadUserGroups(UserGroupRecords& records, const MutableTagLookup& findTag, const NameLookup& nameOf,
                    ProjectStream& stream, uint32_t position, std::string* problem)
{
    constexpr uint32_t kLeadBytes = 8;
    constexpr uint32_t kGroupRecordSize = 32;
    if (position == 0) {
        return true;
    }
    std::vector<uint8_t> lead;
    if (!ReadRecords(stream, position, 1, kLeadBytes, "group header", "group headers", lead, problem)) {
        return false;
    }
    const uint16_t stateTagCount = U16(lead.data());
    const uint8_t groupCount = lead[4];
    // A clear bit means the state bits are stored complemented and must be flipped on reading. The
    // administration words are never flipped.
    const bool invert = (lead[5] & 1u) == 0;
    // Rounds up to whole 32-bit words: 1 to 32 groups need one word, 33 need two, and 0 need none.
    const uint32_t adminWords = (groupCount + 31u) / 32u;
    const uint32_t stateWords = (stateTagCount + 31u) / 32u;
    const uint64_t groupSize = kGroupRecordSize + 4ull * (adminWords + stateWords);
    // With 3 groups and 40 state tags, a group takes 32 + 4 * (1 + 2) = 44 bytes and the block 160
    // + 132 = 292. Even the largest counts stay below 3 million bytes, so the 32-bit cast at the
    // read loses nothing.
    const uint64_t size = 4ull * stateTagCount + groupSize * groupCount;
    const uint64_t start = uint64_t(position) + kLeadBytes;
    if (!stream.Contains(start, 1, size)) {
        return Refuse(problem, "the file ends before the " + Counted(groupCount, "group", "groups") + " and " +
                                   Counted(stateTagCount, "state tag", "state tags") + " its header counts (" +
                                   std::to_string(size) + " bytes needed at position " + std::to_string(start) +
                                   "; the file has " + std::to_string(stream.Size()) + " bytes)");
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size), 0);
    if (size != 0 && !stream.ReadAt(bytes.data(), static_cast<uint32_t>(size), start)) {
        return Refuse(problem, "it cannot be read at position " + std::to_string(start));
    }
    // The old contents go only after the whole block is in memory; an earlier failure leaves the
    // records unchanged.
    records.stateTagIds.clear();
    records.stateTags.clear();
    records.groups.clear();
    for (uint32_t k = 0; k < stateTagCount; ++k) {
        const auto id = static_cast<int32_t>(U32(bytes.data() + 4 * k));
        records.stateTagIds.push_back(id);
        // A null is stored for an unknown tag, which keeps this list in step with the list of ids,
        // index for index.
        records.stateTags.push_back(findTag(static_cast<uint32_t>(id)));
    }
    const uint8_t* r = bytes.data() + 4u * stateTagCount;
    for (uint32_t g = 0; g < groupCount; ++g, r += groupSize) {
        UserGroupRecords::Group group;
        group.number = U16(r);
        group.id = U16(r + 2);
        group.nameId = U32(r + 4);
        group.name = nameOf(group.nameId);
        // The record has room for four settings: flags in bytes 8 to 11, values in bytes 12 to 27.
        // A longer array would run into the right mask at byte 28.
        for (std::size_t i = 0; i < group.settings.size(); ++i) {
            UserGroupRecords::Setting& setting = group.settings[i];
            setting.flags = r[8 + i];
            setting.value = U32(r + 12 + 4 * i);
            // Flags and value are stored before this test. The value counts as a tag id only for a
            // setting that is present and marked as a tag; otherwise no lookup is made.
            if (setting.IsPresent() && setting.IsTag()) {
                setting.tag = findTag(setting.value);
            }
        }
        group.rightMask = r[28];
        group.administration = Words(r + kGroupRecordSize, adminWords, false);
        // The state words follow the administration words, so their start moves with the number of
        // groups: byte 36 with up to 32 groups, byte 40 with 33.
        group.stateBits = Words(r + kGroupRecordSize + 4 * adminWords, stateWords, invert);
        records.groups.push_back(std::move(group));
    }
    records.read = true;
    return true;
}

} // namespace ProjectTables

// Reads from a record of 44 bytes whose presence the caller has checked; bytes 8 and 9 are not
// used. The helpers it borrows live in an unnamed namespace, so this definition has to stay in the
// same source file.
HelpEntry HelpEntryTable::Decode(const uint8_t* r)
{
    HelpEntry e;
    e.firstTextId = ProjectTables::U32(r);
    e.secondTextId = ProjectTables::U32(r + 4);
    e.videoId = ProjectTables::U16(r + 10);
    e.helpScreenId = ProjectTables::U16(r + 12);
    e.pictureId = ProjectTables::U16(r + 14);
    // Sizes and marker coordinates are whole numbers in the file and fixed-point here: 640 becomes
    // 0x02800000.
    e.referenceWidth = ProjectTables::Fixed(ProjectTables::U16(r + 16));
    e.referenceHeight = ProjectTables::Fixed(ProjectTables::U16(r + 18));
    e.value = ProjectTables::U32(r + 20);
    e.pictureColour = ProjectTables::U32(r + 24);
    e.pictureMode = r[28];
    e.markerFlag = r[29];
    e.markerShape = r[30];
    // The line width is a single byte but gets the same scaling, so it can be combined with the
    // marker's other measures.
    e.markerLineWidth = static_cast<int32_t>(uint32_t(r[31]) << 16);
    e.markerColour = ProjectTables::U32(r + 32);
    e.markerX = ProjectTables::Fixed(ProjectTables::U16(r + 36));
    e.markerY = ProjectTables::Fixed(ProjectTables::U16(r + 38));
    e.markerWidth = ProjectTables::Fixed(ProjectTables::U16(r + 40));
    e.markerHeight = ProjectTables::Fixed(ProjectTables::U16(r + 42));
    return e;
}
