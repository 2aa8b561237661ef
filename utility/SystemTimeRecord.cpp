/*
 * Moves a broken-down local time between the record and the operating system's clock, and renders
 * it as text. Both formatting functions share one path: each pattern is formatted on its own and
 * the two results are then joined. They differ only in whether the time comes from a record or
 * from the clock.
 */
#include "utility/SystemTimeRecord.h"

#include "platform/os/ClockFormat.h"
#include "utility/CharsetConversion.h"

namespace KTN::Utility {

namespace {

// The weekday is copied as stored and not derived from the date, so it is only as current as
// whoever filled the record left it.
Os::SystemTime ToSystem(const SystemTimeRecord& record)
{
    Os::SystemTime time;
    time.year = record.year;
    time.month = record.month;
    time.dayOfWeek = record.weekday;
    time.day = record.day;
    time.hour = record.hour;
    time.minute = record.minute;
    time.second = record.second;
    time.milliseconds = record.milliseconds;
    return time;
}

using Formatter = int (*)(uint32_t, uint32_t, const Os::SystemTime*, std::u16string_view, char16_t*, int);

// Date and time formatting share this signature, so one helper handles the buffer and failures for
// both.
std::string FormatPart(Formatter formatter, const Os::SystemTime* time, const std::string& pattern)
{
    if (pattern.empty()) {
        return {};
    }
    char16_t buffer[100] = {};
    int written = formatter(Os::LocaleUserDefault, 0, time, Utf8ToWide(pattern), buffer, 100);
    // The count includes the terminating null: "dd.MM.yyyy" gives 11, of which 10 characters are
    // kept. 0 means failure and 1 an empty result; both become an empty string.
    if (written <= 1) {
        return {};
    }
    return WideToUtf8(std::u16string_view(buffer, static_cast<size_t>(written - 1)));
}

// With "_" as separator, "01.02.2024" and "10.30.00" give "01.02.2024_10.30.00"; if one part is
// empty, the other stands alone without a stray separator.
std::string Combine(const std::string& date, const std::string& time, const std::string& separator)
{
    if (!date.empty() && !time.empty()) {
        return date + separator + time;
    }
    return date + time;
}

} // namespace

void SystemTimeRecord::Clear()
{
    *this = SystemTimeRecord{};
}

bool SystemTimeRecord::ReadSystemClock()
{
    Os::SystemTime time;
    Os::GetLocalTime(time);
    milliseconds = time.milliseconds;
    second = time.second;
    minute = time.minute;
    hour = time.hour;
    day = time.day;
    weekday = time.dayOfWeek;
    month = time.month;
    year = time.year;
    return true;
}

bool SystemTimeRecord::SetSystemClock() const
{
    return Os::SetLocalTime(ToSystem(*this));
}

void SystemTimeRecord::FromParts(uint16_t second_, uint16_t minute_, uint16_t hour_, uint16_t day_, uint16_t month_,
                                 uint16_t year_)
{
    milliseconds = 0;
    second = second_;
    minute = minute_;
    hour = hour_;
    day = day_;
    month = month_;
    year = year_;
}

std::string FormatSystemTimeWithPatterns(const SystemTimeRecord& record, const std::string& datePattern,
                                         const std::string& timePattern, const std::string& separator)
{
    Os::SystemTime time = ToSystem(record);
    return Combine(FormatPart(&Os::GetDateFormat, &time, datePattern),
                   FormatPart(&Os::GetTimeFormat, &time, timePattern), separator);
}

std::string FormatNowWithPatternsUtf8(const std::string& datePattern, const std::string& timePattern,
                                      const std::string& separator)
{
    // One reading of the clock for both parts, so that they cannot straddle a second.
    Os::SystemTime now;
    Os::GetLocalTime(now);
    return Combine(FormatPart(&Os::GetDateFormat, &now, datePattern),
                   FormatPart(&Os::GetTimeFormat, &now, timePattern), separator);
}

} // namespace KTN::Utility
