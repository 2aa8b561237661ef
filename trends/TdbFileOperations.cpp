/*
 * Creates, updates, checks and loads the TDB file that mirrors a graph block's sample ring.
 * TdbFileWriter lays the file out at full size, so TdbFileAppender can later overwrite single
 * records in place without growing it. TdbFileChecker decides whether an existing file belongs to
 * the block and deletes it if not; TdbFileImporter copies its records back into the ring, oldest
 * first. Appender and checker hold the file's mutex while they work, and the importer locks the
 * block's buffer while it fills it.
 */
#include "trends/TdbFileOperations.h"

#include "trends/GraphBlock.h"
#include "trends/TdbFile.h"
#include "utility/AtomicFile.h"
#include "utility/SystemMessagePosters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

const char* const kTdbCorrupt = "Cannot load TDB file: file is corrupt. The file will be deleted.";
const char* const kTdbDifferentTags =
    "Cannot load TDB file: Tags in file are different from current graph block. The file will be deleted.";
const char* const kTdbNoTags = "Cannot load TDB file: No tags found to import. The file will be deleted.";

// Writes the least significant byte first whatever the host's order: the 16-bit value 0x1234
// becomes 34 12. Signed values go through their two's complement bits.
template <class T>
void TdbPut(std::string& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

void TdbPutDouble(std::string& out, double value)
{
    // Copies the bit pattern, so NaN and negative zero survive the round trip through
    // TdbGetDouble.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    TdbPut<std::uint64_t>(out, bits);
}

std::int64_t TdbGetI64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    // Starts at the most significant byte, which is stored last.
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return static_cast<std::int64_t>(v);
}

double TdbGetDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(TdbGetI64(p));
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t TdbGetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A whole file read; false when it cannot be opened or read.
bool TdbReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // Opening a directory as a stream can succeed on POSIX systems, so it is ruled out beforehand.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

TdbHeader TdbHeaderOf(const std::vector<std::uint8_t>& bytes)
{
    // A file shorter than the header leaves zeros behind it; a file without the mark parses with
    // magic false.
    std::array<std::uint8_t, TdbHeader::Size> head{};
    if (!bytes.empty()) {
        std::memcpy(head.data(), bytes.data(), std::min(bytes.size(), head.size()));
    }
    return TdbHeader::Parse(head);
}

void TdbDelete(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw; a file that is already gone or cannot be removed is
    // passed over.
    std::filesystem::remove(path, error);
}

// The live sampler column of a tag id, or -1.
int TdbColumnOf(const GraphBlock& block, std::uint32_t tagId)
{
    const auto& samplers = block.LiveSamplers();
    for (std::size_t i = 0; i < samplers.size(); ++i) {
        // Empty sampler entries are skipped, so a returned index refers to an existing sampler.
        if (samplers[i] && samplers[i]->GetTagId() == tagId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Owns a file descriptor and closes it on every return path of the appender. A negative descriptor
// from a failed open is allowed and is not closed.
class TdbDescriptor {
public:
    explicit TdbDescriptor(int fd) : m_fd(fd) {}
    ~TdbDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor twice.
    TdbDescriptor(const TdbDescriptor&) = delete;
    TdbDescriptor& operator=(const TdbDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool TdbWriteAt(int fd, const std::string& bytes, std::uint64_t offset)
{
    // Writes at an explicit offset without moving the file position; a short write counts as
    // failure.
    return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
}

} // namespace

// Builds the complete file in memory and hands it over in one call. With withRing the current
// samples are included, otherwise the file starts with an empty ring.
bool TdbFileWriter(TdbFile& file, const std::string& name, bool withRing)
{
    GraphBlock& block = file.Block();
    const std::uint8_t n = block.GetTagCount();
    const auto& samplers = block.LiveSamplers();
    if (samplers.size() < n) {
        return false;
    }
    const std::uint32_t h = 20u + 4u * n;
    // Even 255 tags give 2048 bytes, so the record size fits 16 bits.
    const std::uint16_t r = static_cast<std::uint16_t>(8u * (n + 1u));
    const std::uint32_t capacity = block.GetCapacity();
    // One slot stays free, as FitsSize demands; the test for 0 keeps capacity - 1 from wrapping.
    const std::uint32_t count = withRing ? std::min(block.GetSampleCount(), capacity == 0 ? 0 : capacity - 1) : 0;
    std::string bytes;
    bytes.reserve(h + static_cast<std::size_t>(capacity) * r);
    // The length 4 includes the literal's terminating zero, which is part of the mark.
    bytes.append("TDB", 4);
    TdbPut<std::uint16_t>(bytes, block.GetId());
    TdbPut<std::uint8_t>(bytes, n);
    TdbPut<std::uint8_t>(bytes, static_cast<std::uint8_t>(h & 0xFF));
    TdbPut<std::uint32_t>(bytes, count);
    // The oldest record is declared to be the first one, so a ring written with its samples must
    // start at slot 0, as it does after TdbFileImporter.
    TdbPut<std::uint32_t>(bytes, h);
    TdbPut<std::uint16_t>(bytes, r);
    TdbPut<std::uint16_t>(bytes, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!samplers[i]) {
            return false;
        }
        TdbPut<std::uint32_t>(bytes, samplers[i]->GetTagId());
    }
    for (std::uint32_t slot = 0; slot < capacity; ++slot) {
        if (slot < count) {
            TdbPut<std::int64_t>(bytes, block.GetTimeStamp(slot));
            for (std::size_t i = 0; i < n; ++i) {
                TdbPutDouble(bytes, samplers[i]->GetAt(slot));
            }
        } else {
            // Unused slots are written as zeros, a time stamp of 0 meaning never written. This
            // gives the file its final size: 28 + 10 x 24 = 268 bytes for 2 tags and 10 slots.
            bytes.append(r, '\0');
        }
    }
    try {
        KTN::Utility::WriteFileAtomically(file.PathOf(name), bytes);
    } catch (const std::exception&) {
        // Callers get false instead of the exception when writing fails.
        return false;
    }
    return true;
}

// Saves one sample: first its record, then the count and oldest position in the header. Any
// failure returns false, and a missing file is not created here.
bool TdbFileAppender(TdbFile& file, const std::string& name, std::uint32_t slot, std::int64_t timeStamp,
                     std::uint32_t sampleCount, std::uint32_t oldestSlot)
{
    std::unique_lock<KTN::Utility::TimedMutex> lock(file.Mutex(), std::chrono::milliseconds(TdbFile::LockTimeoutMs));
    // After 5 seconds without the lock the sample is not saved, so the sampling thread is not held
    // up without end.
    if (!lock.owns_lock()) {
        return false;
    }
    // O_NOFOLLOW makes the open fail when the name is a symbolic link; O_CLOEXEC keeps the
    // descriptor from programs started meanwhile.
    const TdbDescriptor fd(::open(file.PathOf(name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) {
        return false;
    }
    std::array<std::uint8_t, TdbHeader::Size> head{};
    struct stat info {};
    if (::pread(fd.Get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) || ::fstat(fd.Get(), &info) != 0) {
        return false;
    }
    const TdbHeader header = TdbHeader::Parse(head);
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::uint32_t records = header.RecordCount(size);
    // The limits come from the file's own record count, not from the block's capacity, so a file
    // made for a smaller ring is not written past its end.
    if (!header.magic || header.recordSize != 8u * (header.tagCount + 1u) || slot >= records || oldestSlot >= records ||
        sampleCount >= records) {
        return false;
    }
    const auto& samplers = file.Block().LiveSamplers();
    std::string record;
    TdbPut<std::int64_t>(record, timeStamp);
    // The file's tag count sets the record's length, so it matches recordSize exactly. Value i
    // comes from sampler i, which is the order in which TdbFileWriter lists the tag ids; a missing
    // sampler gives 0.0.
    for (std::size_t i = 0; i < header.tagCount; ++i) {
        TdbPutDouble(record, i < samplers.size() && samplers[i] ? samplers[i]->GetAt(slot) : 0.0);
    }
    const std::uint32_t h = header.HeaderSize();
    // With 2 tags, slot 3 starts at 28 + 3 x 24 = 100. The product is taken in 64 bits.
    if (!TdbWriteAt(fd.Get(), record, h + static_cast<std::uint64_t>(slot) * header.recordSize)) {
        return false;
    }
    // Count and oldest position together: a kill between the two writes leaves the old ring.
    std::string ring;
    TdbPut<std::uint32_t>(ring, sampleCount);
    TdbPut<std::uint32_t>(ring, h + oldestSlot * header.recordSize);
    // Offset 8 is the sample count, directly followed by the oldest position, so one write of 8
    // bytes covers both.
    return TdbWriteAt(fd.Get(), ring, 8);
}

// Unchecked means that the lock or the file could not be had, and the file is left alone; Rejected
// means that it has been reported and deleted.
TdbCheck TdbFileChecker(TdbFile& file, const std::string& name)
{
    std::unique_lock<KTN::Utility::TimedMutex> lock(file.Mutex(), std::chrono::milliseconds(TdbFile::LockTimeoutMs));
    if (!lock.owns_lock()) {
        return TdbCheck::Unchecked;
    }
    const std::string path = file.PathOf(name);
    std::vector<std::uint8_t> bytes;
    if (!TdbReadWhole(path, bytes)) {
        return TdbCheck::Unchecked;
    }
    const GraphBlock& block = file.Block();
    const TdbHeader header = TdbHeaderOf(bytes);
    const char* refusal = nullptr;
    // The mark is tested first, then the tag layout, then the size, so a sound file of another tag
    // set is reported as different tags and not as corrupt.
    if (bytes.size() < TdbHeader::Size || !header.magic) {
        refusal = kTdbCorrupt;
    } else if (header.tagCount != block.GetTagCount() ||
               header.recordSize != static_cast<std::uint16_t>((block.GetTagCount() + 1u) * 8u)) {
        refusal = kTdbDifferentTags;
    } else if (!header.FitsSize(bytes.size())) {
        refusal = kTdbCorrupt;
    } else {
        // FitsSize has passed here, so the id table lies inside the bytes read.
        for (std::size_t i = 0; i < header.tagCount && refusal == nullptr; ++i) {
            if (TdbColumnOf(block, TdbGetU32(&bytes[20 + 4 * i])) < 0) {
                refusal = kTdbDifferentTags;
            }
        }
    }
    if (refusal == nullptr) {
        return TdbCheck::Accepted;
    }
    SystemMessage::PostError(refusal, SystemMessage::Action::None);
    TdbDelete(path);
    return TdbCheck::Rejected;
}

// Loads the file into the live ring. Unlike the checker it is content with a single matching tag.
bool TdbFileImporter(TdbFile& file, const std::string& name)
{
    const std::string path = file.PathOf(name);
    std::vector<std::uint8_t> bytes;
    if (!TdbReadWhole(path, bytes)) {
        return false;
    }
    GraphBlock& block = file.Block();
    const TdbHeader header = TdbHeaderOf(bytes);
    const std::uint32_t capacity = block.GetCapacity();
    // Everything below divides by recordSize and indexes with the header's numbers, so this check
    // has to come first.
    if (!header.FitsSize(bytes.size())) {
        SystemMessage::PostError(kTdbCorrupt, SystemMessage::Action::None);
        TdbDelete(path);
        return false;
    }
    const auto& samplers = block.LiveSamplers();
    // Nothing to load, or more samples than the ring takes: returns false but keeps the file.
    if (header.sampleCount == 0 || samplers.empty() || capacity == 0 || header.sampleCount > capacity - 1) {
        return false;
    }
    // Maps each value column of the file to a live sampler; -1 marks a tag that the block does not
    // have.
    std::vector<int> columns(header.tagCount, -1);
    bool any = false;
    for (std::size_t i = 0; i < header.tagCount; ++i) {
        columns[i] = TdbColumnOf(block, TdbGetU32(&bytes[20 + 4 * i]));
        any = any || columns[i] >= 0;
    }
    if (!any) {
        SystemMessage::PostError(kTdbNoTags, SystemMessage::Action::None);
        TdbDelete(path);
        return false;
    }
    const std::uint32_t h = header.HeaderSize();
    const std::uint32_t records = header.RecordCount(bytes.size());
    // Turns the byte offset into a record number: with 2 tags, offset 100 gives (100 - 28) / 24 =
    // 3.
    const std::uint32_t oldest = (header.oldestPosition - h) / header.recordSize;
    {
        block.LockBuffer(true);
        // Releases the buffer at the end of the scope, also when an exception leaves it.
        struct Unlock {
            GraphBlock& block;
            ~Unlock() { block.LockBuffer(false); }
        } unlock{block};
        for (std::uint32_t position = 0; position < header.sampleCount; ++position) {
            const std::uint8_t* record =
                &bytes[h + static_cast<std::size_t>((oldest + position) % records) * header.recordSize];
            block.SetTimeStamp(position, TdbGetI64(record));
            for (std::size_t i = 0; i < header.tagCount; ++i) {
                // Values of unknown tags are dropped; samplers whose tag is not in the file are
                // not written.
                if (columns[i] >= 0) {
                    samplers[static_cast<std::size_t>(columns[i])]->SetValue(position, TdbGetDouble(record + 8 + 8 * i));
                }
            }
        }
        // The samples now fill slots 0 to count - 1. The earlier check against capacity - 1 keeps
        // the write index inside the ring.
        block.SetOldestIndex(0);
        block.SetSampleCount(header.sampleCount);
        block.SetWriteIndex(header.sampleCount);
    }
    // Runs after the scope above has released the buffer.
    block.NotifyGraphsSampled();
    block.ClearSegmentStartFlag();
    return true;
}

// Compares sizes only and reads no content. With 2 tags and 10 slots it wants 20 + 8 + 240 = 268
// bytes; a missing file sets the error and gives false.
bool TdbFileFitsRing(const TdbFile& file, const std::string& name)
{
    const GraphBlock& block = file.Block();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file.PathOf(name), error);
    const std::uint64_t wanted =
        20u + 4u * block.GetTagCount() + static_cast<std::uint64_t>(block.GetCapacity()) * 8u * (block.GetTagCount() + 1u);
    return !error && size == wanted;
}
