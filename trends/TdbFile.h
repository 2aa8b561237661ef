#pragma once
// Continuous saving of a graph block: the TDB ring file that mirrors the block's sample ring, so
// that the samples outlive the runtime. The file is made at full size once ("GraphBlock_<id>.tdb"
// in the block's archive folder); after each sample one record and the two ring fields of the
// header are overwritten in place, the record first, so a killed process leaves the old or the
// new whole sample.
//
// Layout (little-endian, no padding): "TDB\0", block id (u16), tag count n (u8), low byte of the
// header size H = 20 + 4n, sample count (u32), oldest position (u32, byte offset of the oldest
// record), record size R = 8 + 8n (u16), 0 (u16), n tag ids (u32); then N records of R bytes
// (N the ring's capacity): time stamp (i64, ms since 1601 UTC, 0 never written), n doubles.
//
// TdbFile is the per-block record: the archive folder, the archive count and number, the file-name
// text operand and the lock that keeps the block's thread (appends) and the thread of set-up, start
// and stop (check, export) apart. The lock is local to the process.

#include "utility/TimedMutex.h"

#include <array>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>

class GraphBlock;
class TextOperand;

// The fixed 20 bytes at the start of a TDB file.
struct TdbHeader {
    static constexpr std::size_t Size = 20;
    bool magic = false;
    std::uint16_t blockId = 0;
    std::uint8_t tagCount = 0;
    std::uint32_t sampleCount = 0;
    std::uint32_t oldestPosition = 0;
    std::uint16_t recordSize = 0;

    std::uint32_t HeaderSize() const { return 20u + 4u * tagCount; }
    // Parses the bytes (a short file leaves the rest zero).
    static TdbHeader Parse(const std::array<std::uint8_t, Size>& bytes);
    // The file's own numbers agree with each other and with its size: size H + N x R with N >= 2,
    // the oldest position on a record inside the data area, at most N - 1 samples.
    bool FitsSize(std::uint64_t fileSize) const;
    std::uint32_t RecordCount(std::uint64_t fileSize) const;
};

class FileListSource;

class TdbFile {
public:
    static constexpr std::uint32_t LockTimeoutMs = 5000;

    TdbFile(GraphBlock& block, std::uint16_t archiveCount);
    TdbFile(const TdbFile&) = delete;
    TdbFile& operator=(const TdbFile&) = delete;

    // Computes and creates the folder (TdbFileName::GetFolder); then keeps the file-name operand.
    bool Prepare(const std::string& archivePath, bool dataFolder, const TextOperand* fileName);

    GraphBlock& Block() const { return m_block; }
    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    std::string PathOf(const std::string& name) const { return m_folder + name; }
    // The folder as the file calls (listings, the placement of names from outside) take it: the
    // folder is a path of this machine, which the device mapping would move below the device root
    // when it lies outside it.
    std::string FolderForFileCalls() const;
    std::uint32_t GetArchiveCount() const { return m_archiveCount; }
    std::uint16_t GetArchiveNumber() const { return m_archiveNumber; }
    void SetArchiveNumber(std::uint16_t number) { m_archiveNumber = number; }
    const TextOperand* GetFileNameOperand() const { return m_fileName; }
    KTN::Utility::TimedMutex& Mutex() { return m_mutex; }
    // The archives of the folder ("*.gdb", names with their extension) for the operator to pick.
    std::unique_ptr<FileListSource> CreateArchiveFileList(bool ascending, bool byName) const;
    // At least the bytes free in the folder, else "Not enough Diskspace available (<n> kB)".
    bool CheckFreeSpace(std::uint64_t required) const;

private:
    GraphBlock& m_block;
    std::string m_folder;
    std::uint32_t m_archiveCount;
    std::uint16_t m_archiveNumber;
    const TextOperand* m_fileName = nullptr;
    KTN::Utility::TimedMutex m_mutex;
};

namespace TdbFileName {
// The absolute folder ("/"-separated, trailing "/") of the archive path: below the data folder
// with the flag, else relative to the project, the data folder for an empty path. Creates it.
// A relative path that climbs out of its base is refused.
bool GetFolder(TdbFile& file, const std::string& archivePath, bool dataFolder);
// "GraphBlock_<id>.tdb".
std::string Make(std::uint16_t blockId);
} // namespace TdbFileName
