/*
 * Interprets the fixed header of a TDB file and works out where a graph block's files live.
 * TdbHeader::Parse only decodes the bytes; FitsSize has to accept the result before its positions
 * are used to index the file. TdbFile::Prepare hands the archive path to TdbFileName::GetFolder,
 * which creates the folder and stores it back through SetFolder. The paths and the free-space
 * check build on that folder, so Prepare comes first.
 */
#include "trends/TdbFile.h"

#include "controls/lists/FileListSource.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockSettings.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Assembled byte by byte, so neither host byte order nor alignment matters: 0x34 0x12 gives
// 0x1234.
std::uint16_t TdbU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t TdbU32(const std::uint8_t* p)
{
    // The casts come before the shifts because a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Normalizing first leaves ".." in front only when the path really leaves its base: "a/../b"
// becomes "b" and passes, "a/../../b" becomes "../b" and is refused.
bool TdbClimbsOut(const std::filesystem::path& relative)
{
    const std::filesystem::path normal = relative.lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

} // namespace

TdbHeader TdbHeader::Parse(const std::array<std::uint8_t, Size>& b)
{
    TdbHeader header;
    header.magic = b[0] == 'T' && b[1] == 'D' && b[2] == 'B' && b[3] == 0;
    // Byte 7 is skipped: it holds just the low byte of the header size, which HeaderSize computes
    // from the tag count instead. With 60 tags the size is 260 and that byte would be 4.
    header.blockId = TdbU16(&b[4]);
    header.tagCount = b[6];
    header.sampleCount = TdbU32(&b[8]);
    header.oldestPosition = TdbU32(&b[12]);
    header.recordSize = TdbU16(&b[16]);
    return header;
}

std::uint32_t TdbHeader::RecordCount(std::uint64_t fileSize) const
{
    // Guards the division and keeps the unsigned subtraction from wrapping for a file shorter than
    // its header.
    if (recordSize == 0 || fileSize <= HeaderSize()) {
        return 0;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((fileSize - HeaderSize()) / recordSize, 0xFFFFFFFFu));
}

// Example with 2 tags: H = 28 and R = 24, so 10 records need 268 bytes, the oldest position is one
// of 28, 52, ..., 244, and at most 9 samples are allowed.
bool TdbHeader::FitsSize(std::uint64_t fileSize) const
{
    const std::uint32_t h = HeaderSize();
    if (!magic || recordSize != 8u * (tagCount + 1u) || fileSize < h) {
        return false;
    }
    const std::uint64_t data = fileSize - h;
    const std::uint32_t records = RecordCount(fileSize);
    // The last comparison fails when RecordCount had to cap its result at 32 bits.
    if (data % recordSize != 0 || records < 2 || data / recordSize != records) {
        return false;
    }
    if (oldestPosition < h || (oldestPosition - h) % recordSize != 0 || oldestPosition - h >= data) {
        return false;
    }
    return sampleCount <= records - 1;
}

TdbFile::TdbFile(GraphBlock& block, std::uint16_t archiveCount)
    : m_block(block),
      m_archiveCount(archiveCount == 0 ? 1 : archiveCount),
      m_archiveNumber(block.GetSettings().GetGraphsArchiveNo(block.GetBlockIndex()))
{
}

bool TdbFile::Prepare(const std::string& archivePath, bool dataFolder, const TextOperand* fileName)
{
    if (!TdbFileName::GetFolder(*this, archivePath, dataFolder)) {
        return false;
    }
    m_fileName = fileName;
    return true;
}

bool TdbFile::CheckFreeSpace(std::uint64_t required) const
{
    // At least 1 MiB is demanded even for small files, so a request for 10 bytes reports 1024 kB
    // when space is short.
    required = std::max<std::uint64_t>(required, 1048576);
    if (m_block.GetSettings().GetFreeBytes(m_folder) >= required) {
        return true;
    }
    SystemMessage::PostDiskSpaceLow(static_cast<std::uint32_t>(std::min<std::uint64_t>(required / 1024, 0xFFFFFFFFu)),
                                    SystemMessage::Action::None);
    return false;
}

namespace TdbFileName {

bool GetFolder(TdbFile& file, const std::string& archivePath, bool dataFolder)
{
    const GraphBlockSettingsAbs& settings = file.Block().GetSettings();
    std::string p = archivePath;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string text;
    if (dataFolder || p.empty()) {
        // Below the data folder an absolute path is refused as well as one that climbs out.
        if (!p.empty() && (p.front() == '/' || TdbClimbsOut(p))) {
            return false;
        }
        // The empty path without the flag uses the project's "data/", except in simulation, where
        // it is the data folder itself.
        text = (dataFolder || settings.IsSimulation()) ? settings.GetDataFolder() + p : settings.GetProjectDirectory() + "data/";
    } else if (p.front() == '/') {
        text = settings.IsSimulation() ? settings.GetDataFolder() + p : p;
    } else {
        if (TdbClimbsOut(p)) {
            return false;
        }
        text = settings.GetProjectDirectory() + p;
    }
    // A failure of absolute() leaves an empty path, which the next check refuses.
    std::error_code error;
    std::string folder = std::filesystem::absolute(text, error).lexically_normal().generic_string();
    if (folder.empty() || folder.front() != '/') {
        return false;
    }
    // PathOf appends file names directly, so the slash must be there.
    if (folder.back() != '/') {
        folder += '/';
    }
    std::filesystem::create_directories(folder, error);
    // The outcome decides, not the error of the creation: a folder that exists already is fine.
    if (!std::filesystem::is_directory(folder, error)) {
        return false;
    }
    file.SetFolder(folder);
    return true;
}

std::string Make(std::uint16_t blockId)
{
    return "GraphBlock_" + std::to_string(blockId) + ".tdb";
}

} // namespace TdbFileName

std::string TdbFile::FolderForFileCalls() const
{
    // For a folder ending in "/", parent_path only strips that slash. An empty result falls back
    // to the plain folder.
    const std::string form = KTN::Utility::FormTheFileCallsKeep(std::filesystem::path(m_folder).parent_path());
    return form.empty() ? m_folder : KTN::Utility::WithTrailingSlash(form);
}

std::unique_ptr<FileListSource> TdbFile::CreateArchiveFileList(bool ascending, bool byName) const
{
    return std::make_unique<FileListSource>(FolderForFileCalls(), "*.gdb", ascending, byName, false);
}
