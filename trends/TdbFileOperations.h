#pragma once
// The operations on a block's TDB ring file (layout in TdbFile.h). The path of the file is the
// record's folder followed by the file name. The writer and the importer run on the thread of
// the set-up; the appender on the block's thread; the checker and the exporter take the record's
// lock, as the appender does.

#include <cstdint>
#include <string>

class TdbFile;

// Creates the file at full size, written aside and renamed. Without `withRing` the file is empty
// (sample count 0, oldest position H); with it the ring's samples are written in ring order from
// slot 0 (the ring's oldest sample must be at slot 0, as after an import).
bool TdbFileWriter(TdbFile& file, const std::string& name, bool withRing = false);

// Writes the record of ring slot `slot` (the time stamp and every live sampler's value there),
// then the sample count and the oldest position in one 8-byte write. False without a report when
// the lock or the file cannot be had or the slot lies outside the file.
bool TdbFileAppender(TdbFile& file, const std::string& name, std::uint32_t slot, std::int64_t timeStamp,
                     std::uint32_t sampleCount, std::uint32_t oldestSlot);

enum class TdbCheck {
    Accepted, // the file fits the block
    Rejected, // the file did not fit and was deleted, after a system message
    Unchecked // the lock or the file could not be had: the file is kept as it is
};

// Whether an existing file fits the block: magic and a header whose numbers agree with the file's
// size ("Cannot load TDB file: file is corrupt. The file will be deleted."), the block's tag count,
// record size and tag ids in any order ("Cannot load TDB file: Tags in file are different from
// current graph block. The file will be deleted.").
TdbCheck TdbFileChecker(TdbFile& file, const std::string& name);

// Loads the valid records into the ring, oldest first at slot 0; columns go to the live sampler
// of the same tag id. False when there is nothing to load (no sample, more samples than the ring
// holds: the file is kept), or after a system message when no column has a tag or the file is
// corrupt (then deleted).
bool TdbFileImporter(TdbFile& file, const std::string& name);

// Whether the file's size is the size the block's ring needs.
bool TdbFileFitsRing(const TdbFile& file, const std::string& name);
