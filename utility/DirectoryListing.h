#pragma once
// Lists one folder: its files and optionally its sub-folders, filtered by wildcard patterns,
// free of duplicates and sorted. The only way the runtime enumerates folders.

#include <cstdint>
#include <string>
#include <vector>

namespace KTN::Utility {

struct DirectoryEntry {
    bool isFolder = false;
    uint64_t size = 0;
    std::string name;
    // 100-ns intervals since 1601-01-01, as the system's find data holds it.
    uint32_t lastWriteTimeLow = 0;
    uint32_t lastWriteTimeHigh = 0;

    uint64_t LastWriteTime() const { return (static_cast<uint64_t>(lastWriteTimeHigh) << 32) | lastWriteTimeLow; }
};

class DirectoryListing {
public:
    // Prepares the listing of a folder without reading entries.
    bool Open(const std::string& folder);
    // Prepares and fills the listing: the matches of each pattern in turn ("*", "*.tab", ...),
    // each name once (byte-exact), sorted by name after every pattern.
    bool Read(const std::string& folder, const std::vector<std::string>& patterns, bool includeFolders);
    // By name (lower-cased ASCII, byte order) or by last-write time (equal times by name, in the
    // same direction).
    void Sort(bool ascending, bool byName);
    bool GetNames(std::vector<std::string>& names) const;
    // Deletes the file path + "\" + name; after Read also drops its entry.
    bool DeleteEntry(const std::string& name);
    void Reset();

    bool IsFolder() const { return m_isFolder; }
    bool IsReady() const { return m_ready; }
    bool IsSearchable() const { return m_searchable; }
    bool EntriesRead() const { return m_entriesRead; }
    const std::string& Path() const { return m_path; }
    const std::vector<DirectoryEntry>& Entries() const { return m_entries; }

private:
    bool Prepare(const std::string& folder);
    void AddMatches(const std::string& pattern, bool includeFolders);

    bool m_isFolder = false;
    bool m_ready = false;
    bool m_searchable = false;
    bool m_entriesRead = false;
    std::string m_path;
    std::vector<DirectoryEntry> m_entries;
};

// The path names an existing folder.
bool DirectoryExists(const std::string& path);
// A search in the folder can be started (an empty folder can).
bool FolderCanBeSearched(const std::string& folder);
// The sizes of the files matching the patterns, in the folder and in matching sub-folders,
// modulo 2^64; 0 for an empty path or a folder that cannot be read.
uint64_t GetFolderContentSize(const std::string& folder, const std::vector<std::string>& patterns);

} // namespace KTN::Utility
