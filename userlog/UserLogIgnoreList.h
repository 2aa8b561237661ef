#pragma once
// The reader of the two ignore lists of the user action log ("ignoretag.txt" with tag path
// names, "ignorefunc.txt" with event names). One entry per line, compared whole and without
// regard to ASCII case; blanks count. A line ends at CR LF or at a lone LF.

#include <set>
#include <string>

struct UserLogIgnoreList {
    static constexpr std::size_t MaxLines = 1000;

    std::set<std::string> entries;
    // The file could be opened.
    bool read = false;

    bool Contains(const std::string& name) const;

    // A missing file is no error: the list stays empty. After more than MaxLines lines the
    // message "Too many ignore entries" is posted and reading stops.
    static UserLogIgnoreList Read(const std::string& path);
};
