/*
 * Sets and reads the system clock and converts dates to counts and back. The setters check their
 * parts, build a SystemTimeRecord and end in SetClock. CompactDateTime counts seconds by stepping
 * through the years from a base year, while the millisecond functions count from 1601 through
 * DaysFrom1601 and CivilFromDays1601, which must stay exact inverses. Nothing is kept here between
 * calls.
 */
#include "utility/ClockFunctions.h"

#include "platform/os/Clock.h"
#include "utility/DateTimeClockModel.h"

namespace KTN::Utility {

namespace {

constexpr uint32_t SecondsPerDay = 86400;
// Days of the year before each month, common years first, then leap years. Entry [month] is thus
// also where the following month starts, and the last one is the year's length.
constexpr uint16_t DaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool IsLeap(uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1601-01-01 to the date (proleptic Gregorian calendar).
int64_t DaysFrom1601(int64_t year, int64_t month, int64_t day)
{
    // January and February count as months 10 and 11 of the year before, so the leap day ends the
    // counted year and shifts no later month.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // March is month 0 here, and (153 * m + 2) / 5 gives the days before month m: 0, 31, 61, 92.
    // For 1601-01-01 this is 306 in year 1600, so era 4 gives 584388 + 306 - 719468 = -134774, and
    // the final sum is 0.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t daysSince1970 = era * 146097 + dayOfEra - 719468;
    return daysSince1970 + 134774; // 1601-01-01 to 1970-01-01
}

void CivilFromDays1601(int64_t days, int64_t& year, uint32_t& month, uint32_t& day)
{
    const int64_t z = days - 134774 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of an era, 146096,
    // still gives year 399 and not 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<uint32_t>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

bool SetClock(const SystemTimeRecord& record)
{
    return ClockChangeReport::SetSystemClock(record);
}

} // namespace

void CompactDateTime::Clear()
{
    *this = CompactDateTime{};
}

uint32_t CompactDateTime::SecondsSinceYear(const CompactDateTime& record, uint16_t baseYear)
{
    uint32_t seconds = 0;
    for (uint32_t year = baseYear; year < record.year; ++year) {
        seconds += (IsLeap(year) ? 366u : 365u) * SecondsPerDay;
    }
    // A month outside 1 to 12 counts as January, which keeps the table index in range.
    const uint32_t monthIndex = record.month >= 1 && record.month <= 12 ? record.month - 1u : 0u;
    seconds += DaysBefore[IsLeap(record.year) ? 1 : 0][monthIndex] * SecondsPerDay;
    seconds += (record.day - 1u) * SecondsPerDay + record.hour * 3600u + record.minute * 60u + record.second;
    return seconds;
}

void CompactDateTime::SetFromSeconds(CompactDateTime& record, uint16_t baseYear, uint8_t weekdayOfJanuaryFirst,
                                     uint32_t seconds)
{
    uint32_t year = baseYear;
    uint32_t weekday = weekdayOfJanuaryFirst;
    uint32_t rest = seconds;
    for (;;) {
        const uint32_t length = (IsLeap(year) ? 366u : 365u) * SecondsPerDay;
        if (rest < length) {
            break;
        }
        rest -= length;
        // 365 days are 52 weeks and one day, so the weekday moves on by one, or by two after a
        // leap year.
        weekday += IsLeap(year) ? 2 : 1;
        ++year;
    }
    const auto& table = DaysBefore[IsLeap(year) ? 1 : 0];
    uint32_t month = 1;
    // With base 2000, first weekday 6 and 36720000 seconds, 2000 takes 366 days and leaves 59:
    // table[2] is 59, so the month becomes 3, the day 1 and the weekday (8 + 59 + 0) % 7 = 4.
    while (month < 12 && table[month] * SecondsPerDay <= rest) {
        ++month;
    }
    rest -= table[month - 1] * SecondsPerDay;
    record.year = static_cast<uint16_t>(year);
    record.month = static_cast<uint8_t>(month);
    record.day = static_cast<uint8_t>(rest / SecondsPerDay + 1);
    const uint32_t inDay = rest % SecondsPerDay;
    record.hour = static_cast<uint8_t>(inDay / 3600);
    record.minute = static_cast<uint8_t>(inDay % 3600 / 60);
    record.second = static_cast<uint8_t>(inDay % 60);
    record.weekday = static_cast<uint8_t>((weekday + table[month - 1] + rest / SecondsPerDay) % 7);
}

bool SetClockFromParts(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month, uint16_t year)
{
    if (second >= 60 || minute >= 60 || hour > 23 || day < 1 || day > 31 || month < 1 || month > 12) {
        return false;
    }
    SystemTimeRecord record;
    record.FromParts(second, minute, hour, day, month, year);
    record.weekday = 0;
    record.milliseconds = 500;
    return SetClock(record);
}

bool SetClockFromRecord(const CompactDateTime& record)
{
    return SetClockFromParts(record.second, record.minute, record.hour, record.day, record.month, record.year);
}

bool SetClockTimeOfDay(uint8_t second, uint8_t minute, uint8_t hour)
{
    if (second >= 60 || minute >= 60 || hour > 23) {
        return false;
    }
    SystemTimeRecord now;
    now.ReadSystemClock();
    const uint32_t secondOfDay = now.hour * 3600u + now.minute * 60u + now.second;
    if (secondOfDay >= 23 * 3600u + 59 * 60u + 56 || secondOfDay <= 4) {
        return false;
    }
    // Keeps the date and weekday just read; only the time of day is replaced.
    SystemTimeRecord record = now;
    record.hour = hour;
    record.minute = minute;
    record.second = second;
    record.milliseconds = 0;
    return SetClock(record);
}

void ReadClockParts(uint8_t& second, uint8_t& minute, uint8_t& hour, uint8_t& day, uint8_t& month, uint16_t& year)
{
    SystemTimeRecord now;
    now.ReadSystemClock();
    second = static_cast<uint8_t>(now.second);
    minute = static_cast<uint8_t>(now.minute);
    hour = static_cast<uint8_t>(now.hour);
    day = static_cast<uint8_t>(now.day);
    month = static_cast<uint8_t>(now.month);
    year = now.year;
}

void ReadClockIntoRecord(CompactDateTime& record)
{
    ReadClockParts(record.second, record.minute, record.hour, record.day, record.month, record.year);
}

void ReadClockTimeOfDay(uint8_t& second, uint8_t& minute, uint8_t& hour)
{
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
    ReadClockParts(second, minute, hour, day, month, year);
}

uint64_t CurrentTimeMilliseconds()
{
    Os::FileTime now;
    Os::GetSystemTimeAsFileTime(now);
    // A file time counts 100-nanosecond steps, 10000 to the millisecond; the remainder is dropped.
    return now.Value() / 10000;
}

void CurrentTimeMilliseconds(uint64_t& count)
{
    count = CurrentTimeMilliseconds();
}

void MillisecondsToSystemTime(uint64_t count, MillisecondTime& time, bool toLocal)
{
    int64_t ms = static_cast<int64_t>(count);
    if (toLocal) {
        // The bias is universal time minus local time in minutes, so it is subtracted: a bias of
        // -60 adds one hour.
        ms -= static_cast<int64_t>(Os::DeviceClock::Instance().StandardBiasMinutes()) * 60000;
    }
    const int64_t msPerDay = 86400000;
    int64_t days = ms / msPerDay;
    int64_t inDay = ms % msPerDay;
    // Division rounds towards zero, so a negative count has to borrow a day: count 0 with a bias
    // of 300 is -18000000 ms, which becomes day -1 at 68400000 ms, or 1600-12-31 19:00.
    if (inDay < 0) {
        inDay += msPerDay;
        --days;
    }
    int64_t year = 0;
    uint32_t month = 0;
    uint32_t day = 0;
    CivilFromDays1601(days, year, month, day);
    time.year = static_cast<uint16_t>(year);
    time.month = static_cast<uint8_t>(month);
    time.day = static_cast<uint8_t>(day);
    time.hour = static_cast<uint8_t>(inDay / 3600000);
    time.minute = static_cast<uint8_t>(inDay % 3600000 / 60000);
    time.second = static_cast<uint8_t>(inDay % 60000 / 1000);
    time.milliseconds = static_cast<uint16_t>(inDay % 1000);
}

void SystemTimeRecordToMilliseconds(uint64_t& count, const MillisecondTime& time)
{
    const int64_t days = DaysFrom1601(time.year, time.month, time.day);
    const int64_t ms = days * 86400000 + time.hour * 3600000LL + time.minute * 60000LL + time.second * 1000LL +
                       time.milliseconds;
    // A time before 1601 gives 0, since the count is unsigned.
    count = static_cast<uint64_t>(ms < 0 ? 0 : ms);
}

} // namespace KTN::Utility
