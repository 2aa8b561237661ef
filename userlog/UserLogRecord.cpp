/*
 * Supplies the texts of a log line: category names, shortening and blanking. UserLogTruncate
 * counts UTF-8 characters by their first bytes, so a cut never falls inside a character, and its
 * result still fits the record's fixed fields.
 */
#include "userlog/UserLogRecord.h"

#include <algorithm>

const char* UserLogCategoryName(UserLogCategory category)
{
    switch (category) {
    case UserLogCategory::Info: return "<Info>";
    case UserLogCategory::TagChange: return "<Tag Change>";
    case UserLogCategory::TagLog: return "<Tag Log>";
    case UserLogCategory::Function: return "<Function>";
    case UserLogCategory::ErrorLog: return "<Error Log>";
    case UserLogCategory::WarningLog: return "<Warning Log>";
    case UserLogCategory::MessageLog: return "<Message Log>";
    default: return "<Unknown>";
    }
}

UserLogRecord UserLogRecord::NewFileMarker()
{
    // Time and texts stay empty: the writer acts on the category and writes no line for it.
    UserLogRecord marker;
    marker.category = UserLogCategory::NewFile;
    return marker;
}

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The byte length of the first `characters` characters of the text.
std::size_t BytesOfCharacters(std::string_view text, std::size_t characters)
{
    // Returns where character number `characters` starts: for "aéb" and 2 that is byte 3, as é
    // takes two bytes.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i])) {
            if (seen == characters) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

} // namespace

std::string UserLogTruncate(std::string_view text, std::size_t limit)
{
    if (text.size() < limit) {
        return std::string(text);
    }
    const std::string_view head = text.substr(0, limit);
    const auto characters = static_cast<std::size_t>(
        std::count_if(head.begin(), head.end(), [](char c) { return !IsContinuationByte(c); }));
    // Dropping three characters frees at least the three bytes of the ellipsis, so the result
    // never exceeds the limit. Thirty ASCII bytes at limit 30 keep 27 and end at 30 bytes.
    const std::size_t keep = characters > 3 ? characters - 3 : 0;
    return std::string(text.substr(0, BytesOfCharacters(text, keep))) + "\xE2\x80\xA6";
}

std::string UserLogField(std::string_view text)
{
    std::string field(text);
    // The cast matters: where char is signed, the bytes of a UTF-8 character are negative and
    // would be blanked too.
    std::replace_if(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    return field;
}
