/*
 * Turns a time stamp into text by one of a fixed set of formats. The constructor replaces an
 * unknown text by the default, so Format can walk m_text without checking it. FromText adds only
 * the message to the operator; the fallback is the same with or without it.
 */
#include "trends/GraphTimeFormat.h"

#include "utility/SystemMessagePosters.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace {

// Matched whole and with case: MM is the month, mm the minute.
constexpr std::array<const char*, 13> kFormats = {
    "hh:mm:ss",          "hh:mm.ss",          "hh:mm",          "DD.MM.YY",
    "DD.MM.YY hh:mm",    "DD.MM.YY hh:mm:ss", "DD.MM.YY hh:mm.ss", "DD.MM.YYYY",
    "DD.MM.YYYY hh:mm",  "DD.MM.YYYY hh:mm:ss", "DD.MM.YYYY hh:mm.ss", "YY/MM/DD",
    "YY-MM-DD",
};

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifferenceS = 11644473600LL;

// Keeps the last two digits, so the year 2024 gives 24 and the hour 7 gives 07.
std::string Two(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

} // namespace

GraphTimeFormat::GraphTimeFormat(const std::string& text) : m_text(IsKnown(text) ? text : kDefault) {}

bool GraphTimeFormat::IsKnown(const std::string& text)
{
    for (const char* format : kFormats) {
        if (text == format) {
            return true;
        }
    }
    return false;
}

GraphTimeFormat GraphTimeFormat::FromText(const std::string& text, bool report)
{
    if (!IsKnown(text) && report) {
        SystemMessage::PostError("Graph time format not found. Using hh:mm:ss instead.", SystemMessage::Action::None);
    }
    return GraphTimeFormat(text);
}

std::string GraphTimeFormat::Format(std::int64_t msSince1601) const
{
    // Milliseconds are dropped, then the epoch is moved: 11644473605500 becomes 11644473605 and
    // then 5, five seconds into 1970 UTC.
    const std::int64_t seconds = msSince1601 / 1000 - kEpochDifferenceS;
    const std::time_t unix = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time the C library cannot break down gives an empty text.
    if (localtime_r(&unix, &local) == nullptr) {
        return {};
    }
    // Walk the format text: each letter pair becomes its field, anything else is copied.
    std::string out;
    const std::string& f = m_text;
    for (std::size_t i = 0; i < f.size();) {
        // Must be tested before YY, or a four-digit year would come out as the short year twice,
        // 2424 for 2024.
        if (f.compare(i, 4, "YYYY") == 0) {
            out += std::to_string(local.tm_year + 1900);
            i += 4;
        } else if (f.compare(i, 2, "YY") == 0) {
            out += Two(local.tm_year + 1900);
            i += 2;
        } else if (f.compare(i, 2, "MM") == 0) {
            out += Two(local.tm_mon + 1);
            i += 2;
        } else if (f.compare(i, 2, "DD") == 0) {
            out += Two(local.tm_mday);
            i += 2;
        } else if (f.compare(i, 2, "hh") == 0) {
            out += Two(local.tm_hour);
            i += 2;
        } else if (f.compare(i, 2, "mm") == 0) {
            out += Two(local.tm_min);
            i += 2;
        } else if (f.compare(i, 2, "ss") == 0) {
            out += Two(local.tm_sec);
            i += 2;
        } else {
            // Separators such as the colon, dot, slash and blank pass through.
            out += f[i];
            ++i;
        }
    }
    return out;
}
