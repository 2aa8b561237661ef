#pragma once
// Text archives (".gdb"): the samples of one graph block as tab-separated text. Nine header lines
// ("Filename:", "Directory:", "No. of graphblock:", "Tag count:", the UTC line, "Starttime:",
// "Stoptime:", "No. of samples:", "#GA9"), the column line ("DD.MM.YYYY hh:mm:ss", then each tag's
// full name, each field followed by a tab) and one line per sample, oldest first (UTC time, then
// the values as a stream writes doubles by default, each followed by a tab). Files whose ninth
// line is not "#GA9" are of the older layout: block id on line 2, tag count on line 3, start time
// ("DD.MM.YY hh:mm.ss") on line 5, columns named by the part of the tag name after its last ".".
// Written in the C locale through a temporary file and a rename; readers drop a CR before the LF.

#include "utility/AtomicFile.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class GraphBlock;
class TdbFile;

struct ArchiveHeader {
    int version = 0;
    std::uint32_t blockId = 0;
    std::uint32_t tagCount = 0;
    std::uint32_t sampleCount = 0;
    std::string startText;
    std::string pattern;
};

// Collects an archive's lines and puts the whole file in place at Commit; nothing is visible at
// the path before, and a writer dropped without Commit leaves the old file as it was.
class TextArchiveWriter {
public:
    explicit TextArchiveWriter(const KTN::Utility::FileDestination& path);
    void Header(const std::string& name, const std::string& folder, std::uint16_t blockId, std::uint32_t tagCount,
                std::int64_t first, std::int64_t last, std::uint32_t samples);
    void Columns(const std::vector<std::string>& names);
    void Sample(std::int64_t time, const std::vector<double>& values);
    // False when a write, the flush or the rename failed.
    bool Commit();

private:
    void Flush();

    KTN::Utility::AtomicFileWriter m_file;
    std::string m_buffer;
    bool m_failed = false;
};

namespace TextArchive {
// The space an archive of `samples` lines of `tags` values may take, at least 1 MiB.
std::uint64_t RequiredSpace(std::uint64_t samples, std::uint32_t tags);
// The value as the archive writes it.
std::string FormatValue(double value);

// Writes the ring's samples from slot `first` to slot `last` (around the ring) to the path, with
// `name` as its file name line. False (nothing written) without space or on a failed write.
bool WriteFromBuffer(GraphBlock& block, TdbFile& file, const KTN::Utility::FileDestination& path, const std::string& name,
                     std::uint32_t first, std::uint32_t last);

// The nine header lines: 9 or 8 (the layout), -1 when the stream ended before.
int ReadHeader(std::istream& in, ArchiveHeader& header);

// Into the live ring (the block is stopped): 1 loaded, 0 refused after a system message, -1 the
// file cannot be read (the caller reports it).
int LoadIntoBuffer(GraphBlock& block, const KTN::Utility::FileDestination& path);
// Into the viewer buffer, only the columns a viewer graph shows; the live ring is not touched.
int LoadForViewing(GraphBlock& block, const KTN::Utility::FileDestination& path);
} // namespace TextArchive
