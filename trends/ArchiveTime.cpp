/*
 * Converts between archive times and calendar text by way of Unix seconds. Both formatters shift
 * the epoch, split the time into calendar fields with the C library and print them with strftime.
 * Parse goes the other way in UTC, so it reverses FormatUtc to the second, but not FormatLocal.
 * Nothing is kept between calls.
 */
#include "trends/ArchiveTime.h"

#include <ctime>

namespace ArchiveTime {

namespace {

// The 134774 days from 1601-01-01 to 1970-01-01, times 86400 seconds.
constexpr std::int64_t kArchiveUnixFrom1601Seconds = 11644473600;

std::time_t ArchiveUnixSeconds(std::int64_t ms1601)
{
    std::int64_t seconds = ms1601 / 1000;
    // Division truncates toward zero, so negative times are corrected to round down: -1 ms belongs
    // to second -1, not to second 0.
    if (ms1601 % 1000 < 0) {
        --seconds;
    }
    return static_cast<std::time_t>(seconds - kArchiveUnixFrom1601Seconds);
}

std::string ArchiveFormat(const std::tm& parts, const char* pattern)
{
    char text[64] = {};
    // strftime returns 0 when the result does not fit into the 64 bytes with its terminator, and
    // the text is then empty.
    const std::size_t length = std::strftime(text, sizeof text, pattern, &parts);
    return std::string(text, length);
}

// The digits of a field at the position of its token; false when the token is absent or the
// text holds other characters there.
bool ArchiveField(const std::string& text, const std::string& pattern, const char* token, int& value)
{
    // The search is case-sensitive, which keeps the month "MM" apart from the minute "mm".
    const std::size_t at = pattern.find(token);
    if (at == std::string::npos) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + std::char_traits<char>::length(token); ++i) {
        // Uses the pattern's index on the text, which stays in range only because Parse has
        // compared the two lengths first.
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string FormatUtc(std::int64_t ms1601)
{
    const std::time_t seconds = ArchiveUnixSeconds(ms1601);
    std::tm parts{};
    if (gmtime_r(&seconds, &parts) == nullptr) {
        return "??.??.???? ??:??:??";
    }
    return ArchiveFormat(parts, "%d.%m.%Y %H:%M:%S");
}

std::string FormatLocal(std::int64_t ms1601, const char* pattern)
{
    const std::time_t seconds = ArchiveUnixSeconds(ms1601);
    std::tm parts{};
    // Fails when the year does not fit into the calendar structure; the caller then gets an empty
    // text, whereas FormatUtc returns question marks.
    if (localtime_r(&seconds, &parts) == nullptr) {
        return {};
    }
    return ArchiveFormat(parts, pattern);
}

bool Parse(const std::string& text, const std::string& pattern, std::int64_t& ms1601)
{
    if (text.size() != pattern.size()) {
        return false;
    }
    int day = 0;
    int month = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ArchiveField(text, pattern, "DD", day) || !ArchiveField(text, pattern, "MM", month) || !ArchiveField(text, pattern, "hh", hour) ||
        !ArchiveField(text, pattern, "mm", minute) || !ArchiveField(text, pattern, "ss", second)) {
        return false;
    }
    // The four-digit form must be tried first, since "YY" is also found inside "YYYY" and would
    // read 20 from 2024.
    if (!ArchiveField(text, pattern, "YYYY", year)) {
        if (!ArchiveField(text, pattern, "YY", year)) {
            return false;
        }
        // 96 would be 1996, before 1997, and becomes 2096; 97 becomes 1997.
        year += year + 1900 < 1997 ? 2000 : 1900;
    }
    // Hour, minute and second need no lower bound, because the fields accept digits only and
    // cannot be negative.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    std::tm parts{};
    parts.tm_mday = day;
    parts.tm_mon = month - 1;
    parts.tm_year = year - 1900;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC, to match gmtime_r in FormatUtc; mktime would apply the local
    // time zone.
    const std::time_t seconds = timegm(&parts);
    ms1601 = (static_cast<std::int64_t>(seconds) + kArchiveUnixFrom1601Seconds) * 1000;
    return true;
}

} // namespace ArchiveTime
