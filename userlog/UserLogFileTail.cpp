/*
 * Examines the start and the end of a log file to tell whether and how it can be continued. The
 * functions share no state: each opens the path itself and closes it on return. ReadShape finds
 * the encoding from the byte-order mark, and the line-end check and the text check build on it.
 * Only UserLogEndTornLine writes to the file, so a caller that wants a damaged file left as it is
 * has to ask UserLogHasDamagedMark and UserLogOverstatedSize first.
 */
#include "userlog/UserLogFileTail.h"

#include "utility/LowLevelFile.h"
#include "utility/StreamFile.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using KTN::Utility::LowLevelFile;
namespace Mode = KTN::Utility::LowLevelMode;

constexpr std::array<uint8_t, 2> Utf16Mark{0xFF, 0xFE};
constexpr std::array<uint8_t, 3> Utf8Mark{0xEF, 0xBB, 0xBF};

struct Shape {
    uint64_t size = 0;
    uint32_t markLength = 0;
    bool utf16 = false;
};

bool ReadShape(LowLevelFile& file, Shape& shape)
{
    if (!file.GetSize(shape.size)) {
        return false;
    }
    std::array<uint8_t, 3> head{};
    // Short files are read only as far as they go; the rest of head stays zero, and the size
    // checks below keep those zeros from counting as file content.
    if (shape.size > 0 && !file.ReadAt(head.data(), static_cast<uint32_t>(std::min<uint64_t>(shape.size, 3)), 0)) {
        return false;
    }
    if (shape.size >= 2 && head[0] == Utf16Mark[0] && head[1] == Utf16Mark[1]) {
        shape.utf16 = true;
        shape.markLength = 2;
    } else if (shape.size >= 3 && head == Utf8Mark) {
        shape.markLength = 3;
    }
    return true;
}

// A file too short for a line end, or one that cannot be read, gives false, which makes the caller
// add a line end.
bool EndsWithLineEnd(LowLevelFile& file, const Shape& shape)
{
    if (shape.utf16) {
        std::array<uint8_t, 4> tail{};
        return shape.size >= shape.markLength + 4u && file.ReadAt(tail.data(), 4, shape.size - 4) &&
               tail == std::array<uint8_t, 4>{0x0D, 0x00, 0x0A, 0x00};
    }
    std::array<uint8_t, 2> tail{};
    return shape.size >= shape.markLength + 2u && file.ReadAt(tail.data(), 2, shape.size - 2) &&
           tail == std::array<uint8_t, 2>{0x0D, 0x0A};
}

} // namespace

bool UserLogEndTornLine(const std::string& path)
{
    LowLevelFile file;
    if (!file.Open(path, Mode::Read | Mode::Write | Mode::OpenExisting)) {
        return false;
    }
    Shape shape;
    if (!ReadShape(file, shape)) {
        return false;
    }
    std::string ending;
    // The zero byte completes the half character. The size is counted up as if it were already
    // written: a 5-byte file (mark, one character, one stray byte) counts as 6.
    if (shape.utf16 && shape.size % 2 != 0) {
        ending.push_back('\0');
        ++shape.size;
    }
    const bool hasText = shape.size > shape.markLength;
    // After padding, the end is not checked: the zero byte is not in the file yet, and a read up
    // to the new size would pass its end. The 5-byte file gets 1 + 4 bytes and ends at 10.
    if (hasText && (!ending.empty() || !EndsWithLineEnd(file, shape))) {
        // The length is given because the text holds zero bytes; without it the string would stop
        // after CR.
        ending += shape.utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
    }
    if (ending.empty()) {
        return true;
    }
    return file.SeekToEnd() && file.WriteAll(ending.data(), static_cast<uint32_t>(ending.size()));
}

uint32_t UserLogCountDataLines(const std::string& path)
{
    KTN::Utility::StreamFile file;
    if (!file.Open(path, KTN::Utility::StreamFile::ModeRead)) {
        return 0;
    }
    uint32_t lines = 0;
    std::string line;
    while (file.ReadLine(line)) {
        ++lines;
    }
    // Ten lines give 6 data lines, exactly four give 0, and three give 3.
    return lines >= 4 ? lines - 4 : lines;
}

bool UserLogFileHasText(const std::string& path)
{
    LowLevelFile file;
    Shape shape;
    return file.Open(path, Mode::Read | Mode::OpenExisting | Mode::ShareRead) && ReadShape(file, shape) &&
           shape.size > shape.markLength;
}

bool UserLogHasDamagedMark(const std::string& path)
{
    // Enough of the start to hold a few UTF-16 characters of the header's first line.
    constexpr uint32_t Probe = 64;
    LowLevelFile file;
    uint64_t size = 0;
    if (!file.Open(path, Mode::Read | Mode::OpenExisting | Mode::ShareRead) || !file.GetSize(size)) {
        return false;
    }
    std::array<uint8_t, Probe> head{};
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(size, Probe));
    if (length == 0) {
        return false;
    }
    if (!file.ReadAt(head.data(), length, 0)) {
        return false;
    }
    const auto startsWith = [&](std::initializer_list<uint8_t> bytes) {
        return length >= bytes.size() && std::equal(bytes.begin(), bytes.end(), head.begin());
    };
    // Whole marks are ruled out first, since the next test takes a leading FF or EF BB as a broken
    // one.
    if (startsWith({Utf16Mark[0], Utf16Mark[1]}) || startsWith({Utf8Mark[0], Utf8Mark[1], Utf8Mark[2]})) {
        return false;
    }
    // EF counts as damage only when it is alone or followed by BB; before other bytes it can be a
    // letter of 8-bit text.
    if (head[0] == Utf16Mark[0] || head[0] == Utf16Mark[1] || (head[0] == Utf8Mark[0] && length == 1) ||
        startsWith({Utf8Mark[0], Utf8Mark[1]})) {
        return true;
    }
    // The search stops at length: behind it head holds its own zeros, which would make a short
    // 8-bit file look damaged.
    return std::find(head.begin(), head.begin() + length, uint8_t{0}) != head.begin() + length;
}

std::optional<uint64_t> UserLogFileSize(const std::string& path)
{
    LowLevelFile file;
    uint64_t size = 0;
    if (!file.Open(path, Mode::Read | Mode::OpenExisting | Mode::ShareRead) || !file.GetSize(size)) {
        return std::nullopt;
    }
    return size;
}

std::optional<uint64_t> UserLogOverstatedSize(const std::string& path)
{
    LowLevelFile file;
    uint64_t size = 0;
    if (!file.Open(path, Mode::Read | Mode::OpenExisting | Mode::ShareRead) || !file.GetSize(size) || size == 0) {
        return std::nullopt;
    }
    uint8_t last = 0;
    uint32_t got = 0;
    // A read that fails outright gives none as well; only one that succeeds with zero bytes shows
    // the size to be overstated.
    if (!file.Seek(size - 1) || !file.Read(&last, 1, &got) || got != 0) {
        return std::nullopt;
    }
    return size;
}
