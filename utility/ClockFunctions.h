#pragma once
// Clock functions shared by the runtime: setting and reading the device clock from the PLC's
// date and time words, a compact 8-byte date-time record with second counts since a base year,
// and millisecond counts since 1601-01-01 (the system's file-time epoch).

#include <cstdint>

#include "utility/SystemTimeRecord.h"

namespace KTN::Utility {

// year, month, day, day of the week, hour, minute, second.
struct CompactDateTime {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t weekday = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    void Clear();
    // Seconds from 1 January of the base year, 00:00:00.
    static uint32_t SecondsSinceYear(const CompactDateTime& record, uint16_t baseYear);
    // The reverse; the day of the week counts on from that of 1 January of the base year, in the
    // caller's numbering (mod 7).
    static void SetFromSeconds(CompactDateTime& record, uint16_t baseYear, uint8_t weekdayOfJanuaryFirst,
                               uint32_t seconds);
};
static_assert(sizeof(CompactDateTime) == 8);

// The broken-down time of the millisecond conversions, in the order of the DateTime fields.
struct MillisecondTime {
    uint16_t milliseconds = 0;
    uint8_t second = 0;
    uint8_t minute = 0;
    uint8_t hour = 0;
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t year = 0;
};

// Sets the clock (milliseconds 500) unless second, minute, hour, day or month is out of range;
// the year is not checked here. The clock's answer otherwise.
bool SetClockFromParts(uint8_t second, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month, uint16_t year);
bool SetClockFromRecord(const CompactDateTime& record);
// Today's date with the given time (milliseconds 0); refused while the clock reads 23:59:56 to
// 00:00:04, so that the date cannot roll over between reading and setting.
bool SetClockTimeOfDay(uint8_t second, uint8_t minute, uint8_t hour);

void ReadClockParts(uint8_t& second, uint8_t& minute, uint8_t& hour, uint8_t& day, uint8_t& month, uint16_t& year);
// Fills everything but the day of the week.
void ReadClockIntoRecord(CompactDateTime& record);
void ReadClockTimeOfDay(uint8_t& second, uint8_t& minute, uint8_t& hour);

// Universal time in milliseconds since 1601-01-01.
uint64_t CurrentTimeMilliseconds();
void CurrentTimeMilliseconds(uint64_t& count);
// With toLocal the standard bias of the time zone is applied first (no daylight saving).
void MillisecondsToSystemTime(uint64_t count, MillisecondTime& time, bool toLocal);
// The reverse, without any time-zone change.
void SystemTimeRecordToMilliseconds(uint64_t& count, const MillisecondTime& time);

} // namespace KTN::Utility
