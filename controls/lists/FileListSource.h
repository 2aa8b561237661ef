#pragma once
// The files of one folder as the items of a selection list: the names that match any of the
// patterns (";"-separated, letter case ignored), sorted by name or by time, ascending or not. A
// folder that cannot be listed gives no items.

#include "controls/lists/ListItemSource.h"

#include <string>
#include <vector>

class FileListSource final : public ListItemSource {
public:
    FileListSource(const std::string& folder, const std::string& patterns, bool ascending, bool byName,
                   bool stemOnly);
    std::string ItemText(int index, int column) const override;

    // "*.htm;*.html" -> "*.htm", "*.html"; a trailing ";" adds an empty pattern.
    static std::vector<std::string> SplitPatterns(const std::string& patterns);
    // Wildcards "*" and "?", letters compared in ASCII lower case; an empty pattern matches nothing.
    static bool Matches(const std::string& pattern, const std::string& name);

private:
    std::vector<std::string> m_names;
};
