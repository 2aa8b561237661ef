/*
 * Keeps a calendar time as separate fields plus one flag byte, and converts it to and from history
 * seconds, 1601-based milliseconds, system time records and patterned text. The static
 * constructors start from a record that skips the clock, fill in the fields and compute the day of
 * the week; the default constructor reads the clock instead. Formatting and parsing both work by
 * position, so a token stands at the same offset in pattern and text. The process-wide US flag is
 * copied into a record when it is built, and later changes to it leave existing records alone.
 * Setters and parsing store values unchecked, so IsValidForFormatting decides whether digits or
 * question marks are printed.
 */
#include "utility/DateTime.h"

#include <cstdlib>
#include <ctime>

#include "utility/ClockFunctions.h"

namespace KTN::Utility {

std::atomic<uint8_t> DateTime::s_usFormat{0};

namespace {

// A token ends at one of these characters or at the end of the pattern, and FormatByPattern copies
// the character itself to the output.
constexpr const char* Separators = ".: ,;/-_\\";
// Counts for a common year; DayOfYear adds the leap day from March on.
constexpr uint16_t DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Overwrites in place from the last digit backwards, so `out` must already reach at + width. Short
// values get leading zeros (7 in width 2 gives "07") and higher digits are dropped.
void WriteDigits(std::string& out, size_t at, uint32_t value, size_t width)
{
    for (size_t i = width; i > 0; --i) {
        out[at + i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// The decimal value of `width` characters at `at` (C library parsing: blanks, sign, digits).
int ParseAt(const std::string& text, size_t at, size_t width)
{
    // atoi stops at the first character that does not fit, so " 7" gives 7 and text without a
    // number gives 0. `at` must not lie beyond the end, or substr throws.
    return std::atoi(text.substr(at, width).c_str());
}

} // namespace

// Bit 0x08 holds the US flag and the low three bits the day of the week, which starts at 0 here,
// as do the time fields.
DateTime::DateTime(NoClock) : m_flags(static_cast<uint8_t>(s_usFormat.load() != 0 ? 0x08 : 0)) {}

DateTime::DateTime() : DateTime(NoClock{})
{
    SystemTimeRecord now;
    now.ReadSystemClock();
    m_milliseconds = now.milliseconds;
    m_second = static_cast<uint8_t>(now.second);
    m_minute = static_cast<uint8_t>(now.minute);
    m_hour = static_cast<uint8_t>(now.hour);
    m_day = static_cast<uint8_t>(now.day);
    m_month = static_cast<uint8_t>(now.month);
    m_year = now.year;
    SetWeekday(static_cast<uint8_t>(now.weekday));
}

bool DateTime::ProcessUsFormat()
{
    return s_usFormat.load() != 0;
}

void DateTime::SetProcessUsFormat(bool on)
{
    s_usFormat.store(on ? 1 : 0);
}

// Each field is cut out by remainder, which works because the history year is exactly twelve
// history months. 2678400 gives 1997 + 0, month 1 + 1 and day 0 + 1, so 1 February 1997. A count
// can also land on a day such as 31 February, which is kept as it is.
DateTime DateTime::ConstructFromSeconds(uint32_t count)
{
    DateTime record{NoClock{}};
    record.m_year = static_cast<uint16_t>(count / SecondsPerHistoryYear + 1997);
    record.m_month = static_cast<uint8_t>(count % SecondsPerHistoryYear / SecondsPerHistoryMonth + 1);
    record.m_day = static_cast<uint8_t>(count % SecondsPerHistoryMonth / 86400 + 1);
    record.m_hour = static_cast<uint8_t>(count % 86400 / 3600);
    record.m_minute = static_cast<uint8_t>(count % 3600 / 60);
    record.m_second = static_cast<uint8_t>(count % 60);
    record.SetWeekday(record.ComputeWeekday());
    return record;
}

// Nothing is range-checked; milliseconds stay 0.
DateTime DateTime::ConstructFromParts(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month,
                                      uint16_t year)
{
    DateTime record{NoClock{}};
    record.m_second = second;
    record.m_minute = minute;
    record.m_hour = hour;
    record.m_day = day;
    record.m_month = month;
    record.m_year = year;
    record.SetWeekday(record.ComputeWeekday());
    return record;
}

// The record's milliseconds and its own day of the week are not taken over; the day is computed
// from the date.
DateTime DateTime::ConstructFromSystemTime(const SystemTimeRecord& time)
{
    return ConstructFromParts(static_cast<uint8_t>(time.second), static_cast<uint8_t>(time.minute),
                              static_cast<uint8_t>(time.hour), static_cast<uint8_t>(time.day),
                              static_cast<uint8_t>(time.month), time.year);
}

// Inverse of ConstructFromSeconds. 1 March 1998 gives (1 * 12 + 2) * 31 = 434 days, or 37497600
// seconds. Years before 1997 count as 1997 and a zero month or day as 1, so the unsigned
// subtractions cannot wrap. The result fits 32 bits through the end of 2129.
uint32_t DateTime::ToSortableSeconds() const
{
    const uint32_t year = m_year < 1997 ? 1997u : m_year;
    const uint32_t month = m_month == 0 ? 1u : m_month;
    const uint32_t day = m_day == 0 ? 1u : m_day;
    return (((((year - 1997) * 12 + (month - 1)) * 31 + (day - 1)) * 24 + m_hour) * 60 + m_minute) * 60 + m_second;
}

// The US flag stays too, and no observer is told.
void DateTime::SetFromMilliseconds(uint64_t milliseconds, bool toLocal)
{
    MillisecondTime time;
    MillisecondsToSystemTime(milliseconds, time, toLocal);
    m_milliseconds = time.milliseconds;
    m_second = time.second;
    m_minute = time.minute;
    m_hour = time.hour;
    m_day = time.day;
    m_month = time.month;
    m_year = time.year;
}

void DateTime::ToMilliseconds(uint64_t& milliseconds) const
{
    MillisecondTime time;
    time.milliseconds = m_milliseconds;
    time.second = m_second;
    time.minute = m_minute;
    time.hour = m_hour;
    time.day = m_day;
    time.month = m_month;
    time.year = m_year;
    SystemTimeRecordToMilliseconds(milliseconds, time);
}

// Copies field by field because the fresh record carries the process-wide US flag, which may
// differ from this record's own. The virtual NotifyObservers comes last, so an override sees the
// complete new time.
void DateTime::SetToNow()
{
    const bool us = IsUsFormat();
    DateTime now;
    m_milliseconds = now.m_milliseconds;
    m_second = now.m_second;
    m_minute = now.m_minute;
    m_hour = now.m_hour;
    m_day = now.m_day;
    m_month = now.m_month;
    m_year = now.m_year;
    SetWeekday(now.Weekday());
    SetUsFormat(us);
    NotifyObservers();
}

// Day 31 passes in every month, so a 31 February from a history count still prints.
bool DateTime::IsValidForFormatting() const
{
    return m_year > 1996 && m_month >= 1 && m_month <= 12 && m_day >= 1 && m_day <= 31 && m_minute < 60 &&
           m_second < 60;
}

// `out` gets the pattern's length first and each token is overwritten at its own offset. 5 March
// 2024 14:07 in "DD.MM.YYYY hh:mm" gives "05.03.2024 14:07", or "03.05.2024 02:07 pm" in US mode.
// `out` must not be the pattern string itself, as it is cleared before the pattern is read.
void DateTime::FormatByPattern(std::string& out, const std::string& pattern, bool fixedFormat) const
{
    const bool us = IsUsFormat() && !fixedFormat;
    const bool valid = IsValidForFormatting();
    out.assign(pattern.size(), '\0');
    bool hasTime = false;
    size_t cursor = 0;
    while (cursor < pattern.size()) {
        size_t end = pattern.find_first_of(Separators, cursor);
        if (end == std::string::npos) {
            end = pattern.size();
        }
        const std::string token = pattern.substr(cursor, end - cursor);
        auto two = [&](uint32_t value) {
            if (valid) {
                WriteDigits(out, cursor, value % 100, 2);
            } else {
                out.replace(cursor, 2, "??");
            }
        };
        if (token == "ss") {
            two(m_second);
            hasTime = true;
        } else if (token == "mm") {
            two(m_minute);
            hasTime = true;
        } else if (token == "hh") {
            uint32_t hour = m_hour;
            if (us) {
                // Midnight (0) and noon (12) both show as 12, and 13 becomes 1; the suffix tells
                // them apart.
                hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
            }
            two(hour);
            hasTime = true;
        } else if (token == "DD") {
            two(us ? m_month : m_day);
        } else if (token == "MM") {
            two(us ? m_day : m_month);
        } else if (token == "YY") {
            two(m_year % 100);
        } else if (token == "YYYY") {
            if (valid) {
                WriteDigits(out, cursor, m_year % 10000, 4);
            } else {
                out.replace(cursor, 4, "????");
            }
        }
        cursor = end;
        if (cursor < pattern.size()) {
            // Stepping over the separator keeps the loop moving; without it the next search would
            // stop at the same place forever.
            out[cursor] = pattern[cursor];
            ++cursor;
        }
    }
    // The suffix makes the text three characters longer than the pattern, so ParseInto would
    // refuse it with that same pattern.
    if (us && hasTime) {
        out += m_hour > 11 ? " pm" : " am";
    }
}

// Tokens are found by search, not by splitting at separators, and the US flag plays no part: "DD"
// is the day here in either mode. The day of the week is left as it was. A result of 0 is
// ambiguous, as 1997-01-01 00:00:00 also counts 0.
uint32_t DateTime::ParseInto(const std::string& text, const std::string& pattern, bool keepMissing)
{
    // Equal lengths also guarantee that an offset found in the pattern exists in the text.
    if (text.empty() || text.size() != pattern.size()) {
        return 0;
    }
    auto field = [&](const char* token, size_t width, int& value) {
        size_t at = pattern.find(token);
        if (at == std::string::npos) {
            return false;
        }
        value = ParseAt(text, at, width);
        return true;
    };
    int value = 0;
    // "YYYY" must be tried first: a search for "YY" also hits inside it and would read only the
    // "20" of "2024".
    if (field("YYYY", 4, value)) {
        m_year = static_cast<uint16_t>(value);
    } else if (field("YY", 2, value)) {
        m_year = static_cast<uint16_t>(value + 1900 < 1997 ? value + 2000 : value + 1900);
    } else if (!keepMissing) {
        m_year = 1997;
    }
    if (field("MM", 2, value)) {
        m_month = static_cast<uint8_t>(value);
    } else if (!keepMissing) {
        m_month = 1;
    }
    if (field("DD", 2, value)) {
        m_day = static_cast<uint8_t>(value);
    } else if (!keepMissing) {
        m_day = 1;
    }
    if (field("hh", 2, value)) {
        m_hour = static_cast<uint8_t>(value);
    } else if (!keepMissing) {
        m_hour = 0;
    }
    if (field("mm", 2, value)) {
        m_minute = static_cast<uint8_t>(value);
    } else if (!keepMissing) {
        m_minute = 0;
    }
    if (field("ss", 2, value)) {
        m_second = static_cast<uint8_t>(value);
    } else if (!keepMissing) {
        m_second = 0;
    }
    if (!keepMissing) {
        m_milliseconds = 0;
    }
    return ToSortableSeconds();
}

uint32_t DateTime::ParseByPattern(const std::string& text, const std::string& pattern)
{
    return ParseInto(text, pattern, false);
}

uint32_t DateTime::ParseFieldsByPattern(const std::string& text, const std::string& pattern)
{
    return ParseInto(text, pattern, true);
}

// The day of the week goes out as stored, not computed from the date.
SystemTimeRecord DateTime::ToSystemTimeRecord() const
{
    SystemTimeRecord record;
    record.milliseconds = m_milliseconds;
    record.second = m_second;
    record.minute = m_minute;
    record.hour = m_hour;
    record.day = m_day;
    record.weekday = Weekday();
    record.month = m_month;
    record.year = m_year;
    return record;
}

// The record's US flag is not passed on; the two patterns alone are handed over.
void DateTime::FormatParts(std::string& out, const std::string& datePattern, const std::string& timePattern,
                           const std::string& separator) const
{
    out = FormatSystemTimeWithPatterns(ToSystemTimeRecord(), datePattern, timePattern, separator);
}

bool DateTime::IsLeapYear(uint16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Sums month, day, year and century keys modulo 7, where 0 is Saturday and 1 Sunday, then shifts
// to Monday = 1. For 5 March 2024: (3 + 5) % 7 + 6 + 24 + 0 = 31, 31 % 7 = 3, so 2, a Tuesday.
uint8_t DateTime::ComputeWeekday() const
{
    static constexpr int CenturyKeys[4] = {0, 5, 3, 1};
    static constexpr int MonthKeys[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    const int year = m_year;
    const int yy = year % 100;
    const int monthKey = m_month >= 1 && m_month <= 12 ? MonthKeys[m_month - 1] : 0;
    int w = (monthKey + m_day) % 7 + yy / 4 + yy % 28 + CenturyKeys[(year / 100) % 4];
    // yy / 4 already counts this year's leap day, which January and February have not reached yet.
    if (IsLeapYear(m_year) && (m_month == 1 || m_month == 2)) {
        w -= 1;
    }
    w %= 7; // may be -1 (7 January 2000)
    return static_cast<uint8_t>(w <= 1 ? w + 6 : w - 1);
}

// Counts from 1: 1 March 2024 is 59 + 1 + 1 = 61.
uint16_t DateTime::DayOfYear() const
{
    const uint16_t before = m_month >= 1 && m_month <= 12 ? DaysBeforeMonth[m_month - 1] : 0;
    return static_cast<uint16_t>(before + m_day + (IsLeapYear(m_year) && m_month > 2 ? 1 : 0));
}

// Adds whole years, then the day within this one: 1 January 1998 is 365 + 1 = 366. For a year
// before 1997 only the day of the year remains.
uint32_t DateTime::DaysSince1997() const
{
    uint32_t days = 0;
    for (uint32_t year = 1997; year < m_year; ++year) {
        days += IsLeapYear(static_cast<uint16_t>(year)) ? 366 : 365;
    }
    return days + DayOfYear();
}

// A year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year, as 2020 did.
uint8_t DateTime::WeeksInIsoYear(uint16_t year)
{
    const uint8_t januaryFirst = ConstructFromParts(0, 0, 0, 1, 1, year).ComputeWeekday();
    return (januaryFirst == 4 || (januaryFirst == 3 && IsLeapYear(year))) ? 53 : 52;
}

uint8_t DateTime::IsoWeekNumber() const
{
    // The calendar's day of the week: a record read from the clock may carry Sunday as 0.
    const int week = (DayOfYear() - ComputeWeekday() + 10) / 7;
    // The first days of January may belong to the old year's last week: Friday 1 January 2021
    // gives (1 - 5 + 10) / 7 = 0, so week 53 of 2020.
    if (week == 0) {
        return WeeksInIsoYear(static_cast<uint16_t>(m_year - 1));
    }
    // The last days of December may belong to the next year: Tuesday 31 December 2024 gives (366 -
    // 2 + 10) / 7 = 53, but 2024 has 52 weeks, so week 1.
    if (week == 53 && WeeksInIsoYear(m_year) == 52) {
        return 1;
    }
    return static_cast<uint8_t>(week);
}

// timegm and gmtime_r treat the fields as UTC, so the step is exactly 3600 seconds; a local
// conversion could add the zone's own summer-time shift. Back from 00:30 on 1 March 2024 gives
// 23:30 on 29 February. Milliseconds stay.
void DateTime::StepHour(bool forward)
{
    std::tm tm{};
    tm.tm_year = m_year - 1900;
    tm.tm_mon = m_month - 1;
    tm.tm_mday = m_day;
    tm.tm_hour = m_hour;
    tm.tm_min = m_minute;
    tm.tm_sec = m_second;
    time_t seconds = ::timegm(&tm) + (forward ? 3600 : -3600);
    std::tm moved{};
    ::gmtime_r(&seconds, &moved);
    m_year = static_cast<uint16_t>(moved.tm_year + 1900);
    m_month = static_cast<uint8_t>(moved.tm_mon + 1);
    m_day = static_cast<uint8_t>(moved.tm_mday);
    m_hour = static_cast<uint8_t>(moved.tm_hour);
    m_minute = static_cast<uint8_t>(moved.tm_min);
    m_second = static_cast<uint8_t>(moved.tm_sec);
    SetWeekday(ComputeWeekday());
}

} // namespace KTN::Utility
