#pragma once
// The device clock. The panel keeps its own local time; here it is virtual: the system's time
// plus an offset kept by the stand-in, so that setting the clock needs no privileges and never
// disturbs the machine. Every read and set of "now" in the runtime goes through it, and file
// times are shifted by the same offset, so that all of them agree.
//
// [Clock] section of the device configuration:
//   TimeZone=CET-1CEST,M3.5.0,M10.5.0/3   a fixed POSIX TZ for local time (else the process's)
//   StandardBias=-60     minutes, UTC = local standard time + bias (else from the time zone)
//   Offset=0             milliseconds added to the system time at start
//   OffsetFile=/path     where a set offset is kept across restarts (else it is not kept)
//   SettingDisabled=1    every set is refused (last error 5)
//   RealClock=1          sets go to the real system clock when the process may set it
// Tests use manual time (a frozen instant they advance by hand).

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace Os {

// The system's broken-down time, in the system's field order.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0; // 0 = Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// 100-ns intervals since 1601-01-01 UTC, as two halves.
struct FileTime {
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t Value() const { return (static_cast<uint64_t>(high) << 32) | low; }
    static FileTime FromValue(uint64_t value)
    {
        return {static_cast<uint32_t>(value & 0xFFFFFFFFu), static_cast<uint32_t>(value >> 32)};
    }
};

// Seconds between 1601-01-01 and 1970-01-01.
inline constexpr int64_t FileTimeEpochOffsetSeconds = 11644473600LL;

class DeviceClock {
public:
    static DeviceClock& Instance();

    // Unix milliseconds of the device clock (UTC).
    int64_t NowUtcMilliseconds();

    // The device's local time; always succeeds.
    void GetLocalTime(SystemTime& time);
    // Sets the device's local time. Refused with last error 87 for an impossible date or time
    // (31 February, hour 24, millisecond 1000) and with 5 while setting is disabled.
    bool SetLocalTime(const SystemTime& time);

    // Minutes with UTC = local standard time + bias; no daylight saving in it.
    int32_t StandardBiasMinutes();

    // A Unix instant (seconds, nanoseconds) of the real system, such as a file's modification
    // time, as the device sees it (shifted by the clock's offset).
    FileTime ToDeviceFileTime(const timespec& realTime);
    // Broken-down local time of a device-clock Unix instant in milliseconds.
    SystemTime ToLocal(int64_t unixMilliseconds);

    // Switches for start-up and tests.
    int64_t OffsetMilliseconds();
    void SetOffsetMilliseconds(int64_t offset);
    void SetSettingDisabled(bool disabled);
    // While set, the system time is this frozen Unix instant (ms) instead of the real clock.
    void UseManualTime(std::optional<int64_t> unixMilliseconds);
    void AdvanceManualTime(int64_t milliseconds);
    // A fixed POSIX TZ (empty: keep the process's) and, optionally, an explicit standard bias.
    // Changes process-wide state: call at start-up or from tests only.
    void SetTimeZone(const std::string& tz, std::optional<int32_t> standardBiasMinutes);
    // Back to the device configuration's [Clock] settings (offset, switches, time zone).
    void ApplyConfiguration();

private:
    DeviceClock();
    int64_t BaseMillisecondsLocked() const;
    void StoreOffsetLocked();

    std::mutex m_mutex;
    int64_t m_offset = 0;
    bool m_settingDisabled = false;
    bool m_realClock = false;
    std::optional<int64_t> m_manual;
    std::optional<int32_t> m_bias;
    std::string m_offsetFile;
};

// The system calls of the clock, on the device clock.
void GetLocalTime(SystemTime& time);
bool SetLocalTime(const SystemTime& time);
void GetSystemTimeAsFileTime(FileTime& time);

// Whether the fields name a real date and time (the year 1601 to 30827).
bool IsValidSystemTime(const SystemTime& time);

} // namespace Os
