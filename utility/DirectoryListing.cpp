/*
 * Lists folders through the system's find-first/find-next search, converting UTF-8 paths on the
 * way in and found names back on the way out. Open and Read share Prepare, which clears the old
 * state and probes the folder; Read then lets AddMatches collect each pattern's hits into one
 * list. DeleteEntry works on the path kept by a successful Open or Read. GetFolderContentSize
 * recurses with a fresh listing for every folder.
 */
#include "utility/DirectoryListing.h"

#include <algorithm>
#include <exception>

#include "platform/os/FileCalls.h"
#include "platform/os/LastError.h"
#include "utility/CharsetConversion.h"
#include "utility/FileUtf8.h"
#include "utility/Handle.h"
#include "utility/StringUtilities.h"

namespace KTN::Utility {

namespace {

using FindHandle = Handle<Os::FindHandle, Os::InvalidFindHandle>;

void CloseSearch(Os::FindHandle search)
{
    Os::FindClose(search);
}

// A directory search on a UTF-8 pattern; the first entry goes to `data`.
FindHandle MakeFindFileHandle(const std::string& pattern, Os::FindData& data)
{
    std::optional<std::u16string> wide = PathForSystemCall(pattern);
    // A path that cannot be converted gives the null handle too, with the last error already set
    // by PathForSystemCall; FolderCanBeSearched reads that error.
    Os::FindHandle search = wide ? Os::FindFirstFile(*wide, &data) : Os::InvalidFindHandle;
    return FindHandle(search, &CloseSearch);
}

DirectoryEntry ToEntry(const Os::FindData& data, std::string name)
{
    DirectoryEntry entry;
    entry.isFolder = (data.attributes & Os::FileAttribute::Directory) != 0;
    // The size arrives in two 32-bit halves; the cast must precede the shift. High 1 and low 5
    // give 4294967301.
    entry.size = (static_cast<uint64_t>(data.sizeHigh) << 32) | data.sizeLow;
    entry.name = std::move(name);
    entry.lastWriteTimeLow = data.lastWriteTime.low;
    entry.lastWriteTimeHigh = data.lastWriteTime.high;
    return entry;
}

// folder + "\" + name; a folder that ends in a separator already ("\" itself) gets none more,
// so that the root never turns into the start of a network path.
std::string InFolder(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        return folder + name;
    }
    return folder + "\\" + name;
}

int CompareNames(const DirectoryEntry& a, const DirectoryEntry& b)
{
    return StringToLower(a.name).compare(StringToLower(b.name));
}

} // namespace

bool DirectoryExists(const std::string& path)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    if (!wide) {
        return false;
    }
    uint32_t attributes = Os::GetFileAttributes(*wide);
    // The failure value is ruled out first, since its bits would otherwise be read as attributes.
    return attributes != Os::InvalidFileAttributes && (attributes & Os::FileAttribute::Directory) != 0;
}

bool FolderCanBeSearched(const std::string& folder)
{
    Os::FindData data;
    FindHandle search = MakeFindFileHandle(InFolder(folder, "*"), data);
    // A null search with NoMoreFiles means the folder was readable but had no match, which still
    // counts as searchable.
    return !search.IsNull() || Os::GetLastError() == Os::Error::NoMoreFiles;
}

bool DirectoryListing::Prepare(const std::string& folder)
{
    Reset();
    m_path = folder;
    // On failure the path and this flag stay set, so IsFolder tells a missing folder from one that
    // cannot be searched.
    m_isFolder = DirectoryExists(m_path);
    if (!m_isFolder) {
        return false;
    }
    m_searchable = FolderCanBeSearched(m_path);
    return m_searchable;
}

bool DirectoryListing::Open(const std::string& folder)
{
    if (!Prepare(folder)) {
        return false;
    }
    m_ready = true;
    return true;
}

bool DirectoryListing::Read(const std::string& folder, const std::vector<std::string>& patterns, bool includeFolders)
{
    if (!Prepare(folder)) {
        return false;
    }
    for (const auto& pattern : patterns) {
        AddMatches(pattern, includeFolders);
    }
    m_ready = true;
    m_entriesRead = true;
    return true;
}

void DirectoryListing::AddMatches(const std::string& pattern, bool includeFolders)
{
    Os::FindData data;
    FindHandle search = MakeFindFileHandle(InFolder(m_path, pattern), data);
    // A pattern without matches is no error: Read goes on with the next one and still succeeds.
    if (search.IsNull()) {
        return;
    }
    do {
        std::optional<std::string> name = TryWideToUtf8(data.name);
        if (!name) {
            // In a do-while loop, continue jumps to the condition, so FindNextFile still advances
            // past the skipped entry.
            continue;
        }
        if (!includeFolders && (data.attributes & Os::FileAttribute::Directory) != 0) {
            continue;
        }
        if (*name == "." || *name == "..") {
            continue;
        }
        // Patterns may overlap: "a.tab" matches both "*.tab" and "a*" but is kept once.
        // DeleteEntry relies on this uniqueness when it erases a single entry.
        auto same = [&](const DirectoryEntry& entry) { return entry.name == *name; };
        if (std::any_of(m_entries.begin(), m_entries.end(), same)) {
            continue;
        }
        m_entries.push_back(ToEntry(data, std::move(*name)));
    } while (Os::FindNextFile(search.Get(), &data));
    search.Reset();
    Sort(true, true);
}

void DirectoryListing::Sort(bool ascending, bool byName)
{
    // Both directions compare strictly, as std::sort requires, so equal elements yield false.
    // Names differing only in ASCII case count as equal, and their relative order is unspecified.
    std::sort(m_entries.begin(), m_entries.end(), [&](const DirectoryEntry& a, const DirectoryEntry& b) {
        if (!byName && a.LastWriteTime() != b.LastWriteTime()) {
            return ascending ? a.LastWriteTime() < b.LastWriteTime() : a.LastWriteTime() > b.LastWriteTime();
        }
        int order = CompareNames(a, b);
        return ascending ? order < 0 : order > 0;
    });
}

bool DirectoryListing::GetNames(std::vector<std::string>& names) const
{
    try {
        // The names are gathered aside and moved over at the end, so an exception leaves the
        // caller's vector unchanged.
        std::vector<std::string> result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries) {
            result.push_back(entry.name);
        }
        names = std::move(result);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DirectoryListing::DeleteEntry(const std::string& name)
{
    if (!m_ready) {
        return false;
    }
    bool deleted = DeleteFileUtf8(InFolder(m_path, name));
    // After Open alone there are no entries to keep in step with the disk.
    if (deleted && m_entriesRead) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const DirectoryEntry& entry) { return entry.name == name; });
        if (it != m_entries.end()) {
            m_entries.erase(it);
        }
    }
    return deleted;
}

void DirectoryListing::Reset()
{
    m_isFolder = false;
    m_ready = false;
    m_searchable = false;
    m_entriesRead = false;
    m_path.clear();
    m_entries.clear();
}

uint64_t GetFolderContentSize(const std::string& folder, const std::vector<std::string>& patterns)
{
    if (folder.empty()) {
        return 0;
    }
    // With folder "a/b" the listing path becomes "a\b/", and a sub-folder c is passed on as
    // "a\b/c", which the next level turns into "a\b\c/".
    std::string listingPath = StringReplaceAll(folder, "/", "\\");
    if (folder.back() != '/') {
        listingPath += "/";
    }
    DirectoryListing listing;
    if (!listing.Read(listingPath, patterns, true)) {
        return 0;
    }
    uint64_t total = 0;
    for (const auto& entry : listing.Entries()) {
        // Sub-folders are entered only if their own name matches a pattern: with "*.tab" alone, a
        // folder "data" adds nothing. An unreadable sub-folder counts as 0 without failing the
        // total.
        total += entry.isFolder ? GetFolderContentSize(listingPath + entry.name, patterns) : entry.size;
    }
    return total;
}

} // namespace KTN::Utility
