#pragma once
// The broken-down local time through which the device clock is read and set, and the date and
// time formatting of the system's locale (screenshot names and the like).

#include <cstdint>
#include <string>

namespace KTN::Utility {

struct SystemTimeRecord {
    uint16_t milliseconds = 0;
    uint16_t second = 0;
    uint16_t minute = 0;
    uint16_t hour = 0;
    uint16_t day = 0;
    uint16_t weekday = 0; // 0 = Sunday, as the clock reports it
    uint16_t month = 0;
    uint16_t year = 0;

    void Clear();
    // The device's local clock; always true.
    bool ReadSystemClock();
    // Sets the device's local clock from all fields; false when the clock refuses the time.
    bool SetSystemClock() const;
    // Milliseconds 0 and the six fields; the weekday stays as it was.
    void FromParts(uint16_t second, uint16_t minute, uint16_t hour, uint16_t day, uint16_t month, uint16_t year);
};

// Date part (system picture such as "dd.MM.yyyy"), the separator when both parts are non-empty,
// then the time part ("HH.mm.ss"). A part that fails or has an empty pattern is empty; each part
// holds at most 99 characters.
std::string FormatSystemTimeWithPatterns(const SystemTimeRecord& record, const std::string& datePattern,
                                         const std::string& timePattern, const std::string& separator);
std::string FormatNowWithPatternsUtf8(const std::string& datePattern, const std::string& timePattern,
                                      const std::string& separator);

} // namespace KTN::Utility
