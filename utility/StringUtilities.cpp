/*
 * Builds new strings from borrowed views, so callers keep their input; only the extension and
 * placeholder functions edit a string in place. The two functions that read text between
 * delimiters share one search helper and differ in what they return when it fails: the whole text
 * or zero. The case functions go byte by byte through the ASCII helpers, and the caseless search
 * is built on the lowering one. Character counting is left to the UTF-8 module.
 */
#include "utility/StringUtilities.h"

#include "utility/Utf8Text.h"

#include <climits>
#include <cstdlib>

namespace KTN::Utility {

namespace {

// Plain range tests keep the result independent of the locale and leave the bytes of multi-byte
// UTF-8 characters intact.
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsPathFillCharacter(char c) {
    return c == '\\' || c == '/' || c == '.' || c == ' ';
}

// Positions of the first `opening` and the next `closing` after it, or false.
bool FindBetween(std::string_view text, char opening, char closing, std::size_t& begin, std::size_t& end) {
    const std::size_t open = text.find(opening);
    if (open == std::string_view::npos) {
        return false;
    }
    // Starting one past the opening lets both delimiters be the same character. For "a(b)c" the
    // opening is at 1 and the closing at 3, so begin becomes 2 and end 3.
    const std::size_t close = text.find(closing, open + 1);
    if (close == std::string_view::npos) {
        return false;
    }
    begin = open + 1;
    end = close;
    return true;
}

} // namespace

std::string StringToUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = AsciiUpper(c);
    }
    return result;
}

std::string StringToLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = AsciiLower(c);
    }
    return result;
}

std::string StringReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText,
                             std::size_t start) {
    std::string result(text);
    if (oldText.empty()) {
        // An empty pattern would match at every step and, with an empty replacement, never end.
        return result;
    }
    // A start beyond the end of the text finds nothing, so the copy comes back unchanged.
    std::size_t pos = result.find(oldText, start);
    while (pos != std::string::npos) {
        result.replace(pos, oldText.size(), newText);
        // Skipping the inserted text lets newText contain oldText without looping forever: "a" to
        // "aa" in "aba" gives "aabaa".
        pos = result.find(oldText, pos + newText.size());
    }
    return result;
}

std::string RemoveControlCharacters(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Other control codes, such as 0 and 11, pass through.
        if (c == 8 || c == 9 || c == 10 || c == 12 || c == 13) {
            c = ' ';
        }
    }
    return result;
}

std::string TrimSpaces(std::string_view text, bool trimLeading, bool trimTrailing) {
    if (trimLeading) {
        const std::size_t first = text.find_first_not_of(' ');
        // Text made only of spaces has no first other character, so the whole view is dropped.
        text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    }
    if (trimTrailing) {
        const std::size_t last = text.find_last_not_of(' ');
        text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    }
    return std::string(text);
}

std::string StringPartAroundChar(bool partAfter, std::string_view text, char character, std::size_t searchStart) {
    const std::size_t pos = text.rfind(character, searchStart);
    if (pos == std::string_view::npos) {
        return std::string(text);
    }
    if (!partAfter) {
        return std::string(text.substr(0, pos));
    }
    // With nothing after the match the character itself is returned: "a/b/" split at '/' gives "/"
    // after it and "a/b" before it.
    if (pos + 1 == text.size()) {
        return std::string(text.substr(pos));
    }
    return std::string(text.substr(pos + 1));
}

std::string TextBetweenChars(std::string_view text, char opening, char closing) {
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindBetween(text, opening, closing, begin, end)) {
        return std::string(text);
    }
    return TrimSpaces(text.substr(begin, end - begin), true, true);
}

int ParseIntBetweenChars(std::string_view text, char opening, char closing) {
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!FindBetween(text, opening, closing, begin, end)) {
        return 0;
    }
    const std::string inner(text.substr(begin, end - begin));
    // The copy ends where the closing character stood, so parsing cannot run past it. Digit runs
    // too long for long long saturate there first and are then clamped to int.
    const long long value = std::strtoll(inner.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

std::string WithTrailingSlash(std::string_view path) {
    std::string result(path);
    // The empty test must come first, because back() needs at least one character; it also keeps
    // an empty path from turning into the root.
    if (!result.empty() && result.back() != '/' && result.back() != '\\') {
        result.push_back('/');
    }
    return result;
}

int EnsureFileExtension(std::string& path, std::string_view extension) {
    if (extension.empty() || path.ends_with(extension)) {
        return 0;
    }
    // For "report. " and ".txt", keep falls from 8 to 6 and the result is "report.txt". The path
    // is not touched until keep is known to be above zero, so a -1 result leaves it as it was.
    std::size_t keep = path.size();
    while (keep > 0 && IsPathFillCharacter(path[keep - 1])) {
        --keep;
    }
    if (keep == 0) {
        return -1;
    }
    path.erase(keep);
    path.append(extension);
    return 1;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    // Bytes from 0x80 up must match exactly, so accented letters that differ in case do not match.
    return StringToLower(text).find(StringToLower(part)) != std::string::npos;
}

unsigned Utf8CharacterCount(std::string_view text) {
    return CountUtf8Characters(text);
}

std::string MakePasswordMask(std::string_view text) {
    // Parentheses choose the count-and-character constructor; braces would ask for a list of
    // characters.
    return std::string(CountUtf8Characters(text), '*');
}

bool ReplacePlaceholder(std::string& message, std::string_view value, unsigned n) {
    const std::string placeholder = "%" + std::to_string(n + 1);
    // This is a plain substring search, so "%1" is also found at the start of "%10"; that is why n
    // stays below 9.
    const std::size_t pos = message.find(placeholder);
    if (pos == std::string::npos) {
        message.append(value);
    } else {
        message.replace(pos, placeholder.size(), value);
    }
    return true;
}

} // namespace KTN::Utility
