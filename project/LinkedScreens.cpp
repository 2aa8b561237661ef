/*
 * Looks up the entry range of a main screen in the name table and decodes those entries from the
 * companion file. The file is opened and its header checked once, on the first request, and that
 * result serves later requests. The mutex covers the whole lookup because the stream and the two
 * state flags are shared.
 */
#include "project/LinkedScreens.h"

#include "project/RecordParts.h"
#include "project/ScreenNameTable.h"
#include "project/ScreenTypeTables.h"
#include "shell/ProjectStream.h"
#include "utility/BinaryFileHeader.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPrefetchFileKind = 5;
constexpr std::uint32_t kEntrySize = 4;
constexpr std::uint16_t kMarkerId = 0xFFFF;
constexpr std::uint32_t kMaxLinked = 255;

bool HasPrefetchHeader(ProjectStream& stream)
{
    std::uint8_t header[32];
    if (!stream.ReadAt(header, sizeof header, 0)) {
        return false;
    }
    std::uint32_t formatVersion = 0;
    std::string detail;
    return KTN::Utility::EvaluateBinaryFileHeader(header, stream.Size(), kPrefetchFileKind, formatVersion, detail) ==
           KTN::Utility::HeaderCheck::Valid;
}

PreloadItem EntryAt(const std::uint8_t* p)
{
    return {LoadU16(p), ProjectTypeToValueType(p[2]), p[3]};
}

} // namespace

PrefetchFile::PrefetchFile(std::string path) : m_path(std::move(path)) {}

bool PrefetchFile::EnsureRead()
{
    // A failed first attempt is remembered as well, so a file that appears later is not picked up.
    // Call this with m_mutex held.
    if (!m_tried) {
        m_tried = true;
        m_usable = m_stream.Open(m_path) && HasPrefetchHeader(m_stream);
    }
    return m_usable;
}

bool PrefetchFile::ReadLinkedScreens(const ScreenNameTable& names, std::uint16_t screenId,
                                     const PreloadLimits& limits, LinkedScreens& result)
{
    // Cleared first, so each failing return leaves an empty result.
    result = {};
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!EnsureRead()) {
        return false;
    }
    ProjectStream& stream = m_stream;
    std::int16_t storedCount = 0;
    std::int32_t storedOffset = 0;
    if (!names.GetPrefetchRange(screenId, storedCount, storedOffset)) {
        return false;
    }
    // Tested after the range lookup: a screen without an entry gives false even when preloading is
    // off.
    if (!limits.enabled) {
        return true;
    }
    // The count is taken as unsigned 16 bits: a stored -1 means 65535, which the limits below then
    // cut.
    std::uint32_t count = static_cast<std::uint16_t>(storedCount);
    if (limits.maximum >= 0) {
        count = std::min(count, static_cast<std::uint32_t>(limits.maximum));
    }
    // The screen keeps its count in 8 bits: a longer list is cut, never wrapped round.
    count = std::min(count, kMaxLinked);
    if (count == 0) {
        return true;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(storedOffset);
    std::vector<std::uint8_t> bytes(count * kEntrySize);
    if (!stream.Contains(offset, count, kEntrySize) ||
        !stream.ReadAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), offset)) {
        return false;
    }
    std::uint32_t first = 0;
    const PreloadItem head = EntryAt(bytes.data());
    // The marker takes one of the counted entries: with a maximum of 5 it leaves room for 4 items.
    if (head.screenId == kMarkerId) {
        result.previousPriority = head.priority;
        first = 1;
    }
    for (std::uint32_t i = first; i < count; ++i) {
        result.items.push_back(EntryAt(bytes.data() + i * kEntrySize));
    }
    return true;
}
