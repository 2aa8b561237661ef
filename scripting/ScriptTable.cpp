/*
 * Loads the script records, tag lists, external numbers and call records of a project file and
 * answers lookups on them. Read takes counts and positions from the section header and runs the
 * three private readers in order, stopping at the first that fails, so a failed load can leave the
 * table partly filled. The readers fetch raw bytes through ReadBlock, which checks the range
 * first, and decode them as little-endian numbers. The Find methods then search the maps that the
 * readers built.
 */
#include "scripting/ScriptTable.h"

#include "shell/ProjectHeaderLayout.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "utility/SystemMessagePosters.h"

namespace {

namespace Layout = ProjectHeaderLayout;

// Little-endian: bytes 78 56 34 12 give 0x12345678 whatever the host's byte order. Each byte is
// widened before its shift, because a plain byte becomes a signed int and a shift by 24 could
// reach the sign bit.
std::uint32_t U32At(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t U16At(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// `count` records of `size` bytes at `position`; false when they do not lie inside the file, so
// a damaged count never makes a large allocation.
bool ReadBlock(ProjectStream& stream, std::uint32_t position, std::uint32_t count, std::uint32_t size,
               std::vector<std::uint8_t>& bytes)
{
    if (!stream.Contains(position, count, size)) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(count) * size);
    // An empty block succeeds without a read once Contains has accepted its position.
    return bytes.empty() || stream.ReadAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), position);
}

// T must be a 16-bit or 32-bit unsigned type, since its size is both the entry size in the file
// and the choice of decoder.
template <class T>
bool ReadList(ProjectStream& stream, std::uint32_t position, std::uint32_t count, std::vector<T>& list)
{
    list.clear();
    // An empty list succeeds before its position is looked at, so a record may hold any position
    // for it.
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadBlock(stream, position, count, sizeof(T), bytes)) {
        return false;
    }
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(i) * sizeof(T);
        if constexpr (sizeof(T) == 4) {
            list.push_back(U32At(at));
        } else {
            list.push_back(U16At(at));
        }
    }
    return true;
}

} // namespace

bool ScriptTable::Read(ProjectStream& stream, const ProjectSectionHeader& header)
{
    m_count = header.Count(Layout::Slot::ScriptRecords);
    m_namePosition = header.Position(Layout::Slot::ScriptNames);
    m_callCount = header.Count(Layout::Slot::ScriptCallRecords);
    m_callPosition = header.Position(Layout::Slot::ScriptCallRecords);
    if (m_count != 0 && !ReadRecords(stream, header.Position(Layout::Slot::ScriptRecords))) {
        SystemMessage::PostFileNotReadable(stream.Path(), SystemMessage::Action::None);
        return false;
    }
    return ReadExternalNumbers(stream, header.Position(Layout::Slot::ScriptExternalNumbers),
                               header.Count(Layout::Slot::ScriptExternalNumbers)) &&
           ReadCallRecords(stream);
}

bool ScriptTable::ReadRecords(ProjectStream& stream, std::uint32_t position)
{
    m_records.clear();
    m_readTags.clear();
    m_watchedTags.clear();
    m_calledScripts.clear();
    std::vector<std::uint8_t> bytes;
    if (!ReadBlock(stream, position, m_count, ScriptRecord::kSize, bytes)) {
        return false;
    }
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(i) * ScriptRecord::kSize;
        // The eight words fill ScriptRecord in declaration order; reordering its fields would
        // silently swap counts and positions.
        m_records.push_back({U32At(at), U32At(at + 4), U32At(at + 8), U32At(at + 12), U32At(at + 16),
                             U32At(at + 20), U32At(at + 24), U32At(at + 28)});
    }
    for (const ScriptRecord& record : m_records) {
        std::vector<std::uint32_t> read;
        std::vector<std::uint32_t> watched;
        std::vector<std::uint16_t> called;
        if (!ReadList(stream, record.readPosition, record.readCount, read) ||
            !ReadList(stream, record.watchedPosition, record.watchedCount, watched) ||
            !ReadList(stream, record.calledPosition, record.calledCount, called)) {
            return false;
        }
        // The three lists are stored together only after all of them were read, so one index fits
        // all three. If the third of five scripts fails, five records but two entries per list
        // remain, which is why RecordCount and ListCount can differ.
        m_readTags.push_back(std::move(read));
        m_watchedTags.push_back(std::move(watched));
        m_calledScripts.push_back(std::move(called));
    }
    return true;
}

bool ScriptTable::ReadExternalNumbers(ProjectStream& stream, std::uint32_t position, std::uint32_t count)
{
    if (count == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadBlock(stream, position, count, 4, bytes)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(i) * 4;
        // An entry holds the script index first and the external number second, so bytes 03 00 64
        // 00 map number 100 to script 3.
        m_externalNumbers.emplace(U16At(at + 2), U16At(at)); // the first entry of a number stays
    }
    return true;
}

// The fixed 4-byte call records come first, then for each record in the same order a binding count
// and its bindings. The blocks vary in length and have no positions of their own, so they must be
// walked from the start.
bool ScriptTable::ReadCallRecords(ProjectStream& stream)
{
    if (m_callCount == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadBlock(stream, m_callPosition, m_callCount, 4, bytes)) {
        return false;
    }
    m_calls.clear();
    for (std::uint32_t i = 0; i < m_callCount; ++i) {
        const std::uint8_t* at = bytes.data() + static_cast<std::size_t>(i) * 4;
        m_calls.push_back({U16At(at), U16At(at + 2)});
    }
    // Kept in 64 bits so that damaged counts cannot wrap it. With records at 1000 and three calls
    // the first block starts at 1012; two bindings there put the next at 1012 + 4 + 24 = 1040.
    std::uint64_t position = std::uint64_t{m_callPosition} + 4ull * m_callCount;
    m_bindings.clear();
    for (std::uint32_t i = 0; i < m_callCount; ++i) {
        std::vector<std::uint8_t> countBytes;
        // The limit is tested before the cast, which would otherwise cut the position down to a
        // wrong place in the file.
        if (position > 0xFFFFFFFFull || !ReadBlock(stream, static_cast<std::uint32_t>(position), 1, 4, countBytes)) {
            return false;
        }
        const std::uint32_t n = U32At(countBytes.data());
        position += 4;
        std::vector<std::uint8_t> bindingBytes;
        // ReadBlock checks n against the file before the reserve below uses it.
        if (position > 0xFFFFFFFFull ||
            !ReadBlock(stream, static_cast<std::uint32_t>(position), n, ScriptBinding::kSize, bindingBytes)) {
            return false;
        }
        position += std::uint64_t{n} * ScriptBinding::kSize;
        std::vector<ScriptBinding> bindings;
        bindings.reserve(n);
        for (std::uint32_t b = 0; b < n; ++b) {
            const std::uint8_t* at = bindingBytes.data() + static_cast<std::size_t>(b) * ScriptBinding::kSize;
            // The step is the file's 12 bytes, not sizeof(ScriptBinding); any nonzero byte at
            // offset 8 means write back, and the last three bytes are ignored.
            bindings.push_back({U32At(at), U32At(at + 4), at[8] != 0});
        }
        m_bindings.push_back(std::move(bindings));
        // Entered only once the bindings are stored, so after a failure the calls from the failing
        // one on are in m_calls but were not added to the maps.
        m_keyToRecord[m_calls[i].key] = i;
        m_keyToScript[m_calls[i].key] = m_calls[i].script;
    }
    return true;
}

std::uint16_t ScriptTable::FindScriptIndex(std::uint16_t externalNumber) const
{
    const auto it = m_externalNumbers.find(externalNumber);
    return it != m_externalNumbers.end() ? it->second : kNoScript;
}

std::uint16_t ScriptTable::FindCallScript(std::uint32_t key) const
{
    const auto it = m_keyToScript.find(key);
    return it != m_keyToScript.end() ? it->second : kNoScript;
}

// The pointer leads into m_bindings and is good only until the next Read refills it. A call
// without bindings yields an empty list, not null.
const std::vector<ScriptBinding>* ScriptTable::FindBindings(std::uint32_t key) const
{
    const auto it = m_keyToRecord.find(key);
    if (it == m_keyToRecord.end() || it->second >= m_bindings.size()) {
        return nullptr;
    }
    return &m_bindings[it->second];
}

bool ScriptTable::GetCallArguments(std::uint32_t key, std::vector<std::uint32_t>& ids) const
{
    const std::vector<ScriptBinding>* bindings = FindBindings(key);
    if (bindings == nullptr) {
        return false;
    }
    for (const ScriptBinding& binding : *bindings) {
        ids.push_back(binding.argument);
    }
    return true;
}

// Searches the call records one by one, so the cost grows with their number.
bool ScriptTable::IsCallTarget(std::uint16_t index) const
{
    for (const ScriptCallRecord& call : m_calls) {
        if (call.script == index) {
            return true;
        }
    }
    return false;
}
