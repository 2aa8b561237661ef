#pragma once
// The runtime's date and time value: milliseconds to year, a day of the week and the 12-hour
// (US) display flag. It converts to and from the history time, formats itself by a small pattern
// language ("DD.MM.YYYY hh:mm:ss") and parses text written in such a pattern.
//
// History time: u32 seconds since 1997-01-01 in a calendar of twelve 31-day months; it sorts in
// time order but a difference of two counts is no real duration.

#include <atomic>
#include <cstdint>
#include <string>

#include "utility/SystemTimeRecord.h"

namespace KTN::Utility {

class DateTime {
public:
    static constexpr uint32_t SecondsPerHistoryYear = 32140800;
    static constexpr uint32_t SecondsPerHistoryMonth = 2678400;

    // The device's current local time (milliseconds and day of the week as the clock reports).
    DateTime();
    virtual ~DateTime() = default;
    DateTime(const DateTime&) = default;
    DateTime& operator=(const DateTime&) = default;

    static DateTime ConstructFromSeconds(uint32_t historyTime);
    static DateTime ConstructFromParts(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month,
                                       uint16_t year);
    static DateTime ConstructFromSystemTime(const SystemTimeRecord& record);

    uint32_t ToSortableSeconds() const;
    // Milliseconds since 1601-01-01; with toLocal the standard time-zone bias is applied. The
    // day of the week stays as it was.
    void SetFromMilliseconds(uint64_t milliseconds, bool toLocal);
    void ToMilliseconds(uint64_t& milliseconds) const;
    // Milliseconds to year and the day of the week from the device clock; the US flag stays.
    void SetToNow();

    // Pattern tokens "ss", "mm", "hh", "DD", "MM", "YY", "YYYY" between the separators
    // ".: ,;/-_\". In US mode (US flag set and not fixedFormat) the hour is 12-hour, day and month
    // change places and " am"/" pm" follows a time. An invalid record gives "??" and "????".
    // Unknown tokens leave zero bytes in their place.
    void FormatByPattern(std::string& out, const std::string& pattern, bool fixedFormat) const;
    // Parses text written in the pattern (same length) into every field (missing tokens give the
    // defaults 1997, 1, 1, 0, 0, 0) and returns the history time; 0 and no change on a length
    // mismatch. Two-digit years 97..99 are 1997..1999, 00..96 are 2000..2096.
    uint32_t ParseByPattern(const std::string& text, const std::string& pattern);
    // The same, but fields without a token stay as they are.
    uint32_t ParseFieldsByPattern(const std::string& text, const std::string& pattern);
    // The system's locale formatting (picture syntax "dd.MM.yyyy", "HH:mm:ss").
    void FormatParts(std::string& out, const std::string& datePattern, const std::string& timePattern,
                     const std::string& separator) const;

    // 1 = Monday ... 7 = Sunday.
    uint8_t ComputeWeekday() const;
    uint16_t DayOfYear() const;
    // 1997-01-01 is day 1.
    uint32_t DaysSince1997() const;
    uint8_t IsoWeekNumber() const;
    static uint8_t WeeksInIsoYear(uint16_t year);
    static bool IsLeapYear(uint16_t year);

    // Year > 1996, month 1-12, day 1-31, minute and second below 60.
    bool IsValidForFormatting() const;

    uint16_t Milliseconds() const { return m_milliseconds; }
    uint8_t Second() const { return m_second; }
    uint8_t Minute() const { return m_minute; }
    uint8_t Hour() const { return m_hour; }
    uint8_t Day() const { return m_day; }
    uint8_t Month() const { return m_month; }
    uint16_t Year() const { return m_year; }
    uint8_t Weekday() const { return m_flags & 0x07; }
    bool IsUsFormat() const { return (m_flags & 0x08) != 0; }

    void SetMilliseconds(uint16_t value) { m_milliseconds = value; }
    void SetSecond(uint8_t value) { m_second = value; }
    void SetMinute(uint8_t value) { m_minute = value; }
    void SetHour(uint8_t value) { m_hour = value; }
    void SetDay(uint8_t value) { m_day = value; }
    void SetMonth(uint8_t value) { m_month = value; }
    void SetYear(uint16_t value) { m_year = value; }
    void SetWeekday(uint8_t value) { m_flags = static_cast<uint8_t>((m_flags & ~0x07) | (value & 0x07)); }
    void SetUsFormat(bool on) { m_flags = static_cast<uint8_t>(on ? (m_flags | 0x08) : (m_flags & ~0x08)); }
    // Moves the record by one hour forwards or backwards with full calendar arithmetic
    // (23:30 becomes 00:30 of the next day); the day of the week follows.
    void StepHour(bool forward);

    // The record as the clock takes it.
    SystemTimeRecord ToSystemTimeRecord() const;

    // The process-wide US-format flag every new record starts with.
    static bool ProcessUsFormat();
    static void SetProcessUsFormat(bool on);

protected:
    struct NoClock {};
    explicit DateTime(NoClock);
    // Refreshes what shows the clock; nothing for a plain value.
    virtual void NotifyObservers() {}

private:
    uint32_t ParseInto(const std::string& text, const std::string& pattern, bool keepMissing);

    uint8_t m_flags = 0;
    uint16_t m_milliseconds = 0;
    uint8_t m_second = 0;
    uint8_t m_minute = 0;
    uint8_t m_hour = 0;
    uint8_t m_day = 0;
    uint8_t m_month = 0;
    uint16_t m_year = 0;

    static std::atomic<uint8_t> s_usFormat;
};

} // namespace KTN::Utility
