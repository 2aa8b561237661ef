/*
 * Reads a folder once, in the constructor, and keeps the matching names as list items. The listing
 * is sorted, then filtered against the split patterns, and the item count is set last from the
 * names kept; ItemText only looks them up. Later changes in the folder do not show until a new
 * source is made.
 */
#include "controls/lists/FileListSource.h"

#include "utility/DirectoryListing.h"
#include "utility/Path.h"
#include "utility/StringUtilities.h"

#include <algorithm>

std::vector<std::string> FileListSource::SplitPatterns(const std::string& patterns)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = patterns.find(';'); at != std::string::npos; at = patterns.find(';', start)) {
        pieces.push_back(patterns.substr(start, at - start));
        start = at + 1;
    }
    // The rest after the last separator is added even when empty, so an empty string gives one
    // empty pattern, which matches nothing.
    pieces.push_back(patterns.substr(start));
    return pieces;
}

namespace {

bool Glob(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n)
{
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            // Tries each length the star may cover, none included: for "*.htm" and "a.htm" the
            // rest fails at k = 0 and matches at k = 1.
            for (std::size_t k = n; k <= name.size(); ++k) {
                if (Glob(pattern, p + 1, name, k)) {
                    return true;
                }
            }
            return false;
        }
        if (n >= name.size() || (pattern[p] != '?' && pattern[p] != name[n])) {
            return false;
        }
        ++p;
        ++n;
    }
    // The name must be used up too, so "*.htm" does not match "a.html".
    return n == name.size();
}

} // namespace

bool FileListSource::Matches(const std::string& pattern, const std::string& name)
{
    return !pattern.empty() && Glob(KTN::Utility::StringToLower(pattern), 0, KTN::Utility::StringToLower(name), 0);
}

FileListSource::FileListSource(const std::string& folder, const std::string& patterns, bool ascending, bool byName,
                               bool stemOnly)
    : ListItemSource(nullptr, 1, 0)
{
    // The folder's entries are filtered here so that the letter case of names and patterns never
    // decides, whatever the file system does.
    KTN::Utility::DirectoryListing listing;
    if (!listing.Read(KTN::Utility::WithTrailingSlash(folder), {"*"}, false)) {
        return;
    }
    // Sorted before filtering, so the kept names come out in order.
    listing.Sort(ascending, byName);
    const std::vector<std::string> wanted = SplitPatterns(patterns);
    for (const KTN::Utility::DirectoryEntry& entry : listing.Entries()) {
        // A name that fits several patterns is still added once.
        const bool match = std::any_of(wanted.begin(), wanted.end(),
                                       [&](const std::string& pattern) { return Matches(pattern, entry.name); });
        if (match) {
            // Patterns see the full name; only the shown text loses its extension, so "a.htm" and
            // "a.html" can both appear as "a".
            m_names.push_back(stemOnly ? KTN::Utility::GetFileStem(entry.name) : entry.name);
        }
    }
    SetItemCount(static_cast<int>(m_names.size()));
}

std::string FileListSource::ItemText(int index, int) const
{
    return index >= 0 && index < ItemCount() ? m_names[static_cast<std::size_t>(index)] : std::string();
}
