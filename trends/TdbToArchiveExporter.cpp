/*
 * Turns a block's binary ring file into a text archive under the record's lock. The header is
 * checked against the file's size first, since the offsets used later come from its numbers. The
 * first and last time stamps then give the archive's name, the file's tag ids are turned into tag
 * names, and the records go one by one from the oldest to a TextArchiveWriter. Commit runs only
 * when the reads have succeeded, so a failure on the way puts nothing in place.
 */
#include "trends/TdbToArchiveExporter.h"

#include "trends/ArchiveFileName.h"
#include "trends/GraphBlock.h"
#include "trends/GraphBlockSettings.h"
#include "trends/TdbFile.h"
#include "trends/TextArchive.h"
#include "platform/os/LastError.h"
#include "utility/Logging.h"
#include "utility/SystemErrorText.h"
#include "utility/SystemMessagePosters.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The lowest byte comes first in the file: bytes 78 56 34 12 (hex) give 0x12345678. Without the
// cast a signed char of 0x80 or more would fill the upper bits with ones.
std::uint32_t ExportU32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    }
    return v;
}

std::int64_t ExportI64(const char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    }
    return static_cast<std::int64_t>(v);
}

bool ExportReadAt(std::ifstream& in, std::uint64_t offset, char* out, std::size_t size)
{
    // A failed read leaves the stream in a state where seekg has no effect, so the state is
    // cleared before each seek.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

// The system's text of the error that kept the file closed.
std::string OpenErrorText(int errnoValue)
{
    const std::uint32_t code = Os::LastErrorFromErrno(errnoValue);
    std::string text = "Unknown file error.";
    if (code != Os::Error::Success) {
        FormatSystemError(code, text);
    }
    return text;
}

} // namespace

bool TdbToArchiveExporter(TdbFile& file, const std::string& tdbName)
{
    std::unique_lock<KTN::Utility::TimedMutex> lock(file.Mutex(), std::chrono::milliseconds(TdbFile::LockTimeoutMs));
    if (!lock.owns_lock()) {
        return false;
    }
    const std::string path = file.PathOf(tdbName);
    std::error_code error;
    std::ifstream in;
    int openError = EISDIR;
    if (!std::filesystem::is_directory(path, error)) {
        // Cleared so that an older error is not taken for this open's.
        errno = 0;
        in.open(path, std::ios::binary);
        openError = errno;
    }
    if (!in) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "FileManager")) {
            LogLine(lq::Logger::Log::Error, "FileManager") << OpenErrorText(openError) << "\n";
        }
        return false;
    }
    std::array<std::uint8_t, TdbHeader::Size> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const TdbHeader header = TdbHeader::Parse(head);
    const std::uint64_t size = std::filesystem::file_size(path, error);
    // The numbers are checked before any offset is computed from them.
    if (error || !header.FitsSize(size)) {
        return false;
    }
    const std::uint32_t n = header.tagCount;
    if (!file.CheckFreeSpace(TextArchive::RequiredSpace(header.sampleCount, n))) {
        return false;
    }
    if (header.sampleCount == 0) {
        return true;
    }
    const std::uint32_t h = header.HeaderSize();
    const std::uint32_t records = header.RecordCount(size);
    const std::uint32_t oldestSlot = (header.oldestPosition - h) / header.recordSize;
    // Wraps around the ring: with 5 records and oldest slot 3, positions 0 to 4 are slots 3, 4, 0,
    // 1, 2. The product is formed in 64 bits.
    const auto recordAt = [&](std::uint32_t position) {
        return h + static_cast<std::uint64_t>((oldestSlot + position) % records) * header.recordSize;
    };
    std::vector<char> record(header.recordSize);
    std::vector<char> ids(4u * n);
    if (!ExportReadAt(in, 20, ids.data(), ids.size()) || !ExportReadAt(in, recordAt(0), record.data(), 8)) {
        return false;
    }
    const std::int64_t first = ExportI64(record.data());
    if (!ExportReadAt(in, recordAt(header.sampleCount - 1), record.data(), 8)) {
        return false;
    }
    const std::int64_t last = ExportI64(record.data());
    const std::string name = ArchiveFileName::Make(file, first, last);
    if (name.empty()) {
        SystemMessage::PostError("File creation failed", SystemMessage::Action::None);
        return false;
    }
    GraphBlock& block = file.Block();
    std::vector<std::string> names;
    // The names are gathered in the order of the file's ids, not of the block's samplers, because
    // the values below are written in the file's column order.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t tagId = ExportU32(&ids[4 * i]);
        for (const auto& sampler : block.LiveSamplers()) {
            if (sampler && sampler->GetTagId() == tagId) {
                names.push_back(block.GetSettings().GetTagName(static_cast<std::uint32_t>(sampler->GetNameId())));
                break;
            }
        }
    }
    bool written = !std::filesystem::is_directory(file.PathOf(name), error);
    if (written) {
        try {
            TextArchiveWriter writer(file.PathOf(name));
            writer.Header(name, file.GetFolder(), block.GetId(), n, first, last, header.sampleCount);
            writer.Columns(names);
            std::vector<double> values(n);
            for (std::uint32_t position = 0; position < header.sampleCount && written; ++position) {
                // After a failed read the line below is still added, but the loop ends and Commit
                // is skipped, so it never reaches the archive's name.
                written = ExportReadAt(in, recordAt(position), record.data(), record.size());
                for (std::uint32_t i = 0; i < n; ++i) {
                    // Column i starts at byte 8 + 8 * i, behind the time stamp: column 2 at byte
                    // 24. The byte copy needs no alignment.
                    std::memcpy(&values[i], &record[8 + 8 * i], sizeof(double));
                }
                writer.Sample(ExportI64(record.data()), values);
            }
            written = written && writer.Commit();
        } catch (const std::exception&) {
            written = false;
        }
    }
    if (!written) {
        SystemMessage::PostError("Graph: Cannot write to file: " + name, SystemMessage::Action::None);
    }
    return written;
}
