/*
 * Keeps a device clock as a base time plus an offset in milliseconds, the base being the system's
 * real time or a frozen manual instant. Setting the local time converts it to a Unix instant and
 * stores its distance from the base as the new offset, or moves the machine's clock if the
 * configuration asks for that and the process may do it. One mutex guards the members, and methods
 * ending in Locked expect the caller to hold it. The time zone is process-wide, set through TZ and
 * applied by the C library's conversions. The free functions at the end forward to the single
 * instance.
 */
#include "platform/os/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "platform/os/DeviceConfig.h"
#include "platform/os/LastError.h"

namespace Os {

namespace {

int64_t RealUnixMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Floor division, so that instants before 1970 split correctly.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    // Integer division truncates toward zero, so -1500 / 1000 gives -1 with a remainder; the signs
    // differ, and the result is lowered to -2. An exact division such as -2000 / 1000 stays -2.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

std::tm ToTm(const SystemTime& time)
{
    std::tm tm {};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // A negative value lets mktime decide from the time zone whether daylight saving applies at
    // that date.
    tm.tm_isdst = -1;
    return tm;
}

// Writes to a temporary name beside the target and renames it over the target, so a reader finds
// the old content or the new, not a part of it. On failure the temporary file is removed and false
// returned.
bool WriteWholeFile(const std::string& path, const std::string& text)
{
    // What lies at the temporary name (a left-over, or a link planted there) is removed, never
    // opened.
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // A short write counts as a failure. The data is synced before the rename, so that the final
    // name does not come to stand for content that has not reached the disk.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when the write
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool IsValidSystemTime(const SystemTime& time)
{
    // The day has no upper bound here because the month's length decides it; dayOfWeek is not
    // checked at all.
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.hour > 23 || time.minute > 59 || time.second > 59 || time.milliseconds > 999) {
        return false;
    }
    // The calendar decides the rest: a round trip through timegm keeps only real dates.
    std::tm tm = ToTm(time);
    tm.tm_isdst = 0;
    // timegm normalises impossible dates instead of refusing them: 31 February 2023 becomes 3
    // March, so the month read back differs and the date is rejected.
    time_t seconds = ::timegm(&tm);
    std::tm back {};
    ::gmtime_r(&seconds, &back);
    return back.tm_year == time.year - 1900 && back.tm_mon == time.month - 1 && back.tm_mday == time.day &&
           back.tm_hour == time.hour && back.tm_min == time.minute && back.tm_sec == time.second;
}

DeviceClock::DeviceClock()
{
    ApplyConfiguration();
    // The listener fetches the clock through Instance when it is called, and applies the settings
    // anew on a reload.
    DeviceConfig::Instance().AddReloadListener([] { DeviceClock::Instance().ApplyConfiguration(); });
}

DeviceClock& DeviceClock::Instance()
{
    // Allocated once and never destroyed, so code that runs during process exit can still read the
    // clock.
    static DeviceClock* clock = new DeviceClock();
    return *clock;
}

void DeviceClock::ApplyConfiguration()
{
    DeviceConfig& config = DeviceConfig::Instance();
    std::optional<std::string> tz = config.Find("Clock", "TimeZone");
    std::optional<std::string> bias = config.Find("Clock", "StandardBias");
    // This must come before the lock below: SetTimeZone takes m_mutex itself, and a std::mutex
    // cannot be locked twice by one thread.
    if (tz || bias) {
        SetTimeZone(tz.value_or(""), bias ? std::optional<int32_t>(std::atoi(bias->c_str())) : std::nullopt);
    }
    std::lock_guard lock(m_mutex);
    m_offset = std::strtoll(config.Get("Clock", "Offset", "0").c_str(), nullptr, 10);
    m_settingDisabled = config.GetFlag("Clock", "SettingDisabled");
    m_realClock = config.GetFlag("Clock", "RealClock");
    m_offsetFile = config.Get("Clock", "OffsetFile");
    // An offset stored by an earlier set takes precedence over the configured one. If the file is
    // missing or holds no number, the configured offset stays.
    if (!m_offsetFile.empty()) {
        std::ifstream in(m_offsetFile);
        long long stored = 0;
        if (in >> stored) {
            m_offset = stored;
        }
    }
}

int64_t DeviceClock::BaseMillisecondsLocked() const
{
    return m_manual ? *m_manual : RealUnixMilliseconds();
}

int64_t DeviceClock::NowUtcMilliseconds()
{
    std::lock_guard lock(m_mutex);
    return BaseMillisecondsLocked() + m_offset;
}

SystemTime DeviceClock::ToLocal(int64_t unixMilliseconds)
{
    time_t seconds = static_cast<time_t>(FloorDiv(unixMilliseconds, 1000));
    std::tm tm {};
    ::localtime_r(&seconds, &tm);
    SystemTime time;
    time.year = static_cast<uint16_t>(tm.tm_year + 1900);
    time.month = static_cast<uint16_t>(tm.tm_mon + 1);
    time.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    time.day = static_cast<uint16_t>(tm.tm_mday);
    time.hour = static_cast<uint16_t>(tm.tm_hour);
    time.minute = static_cast<uint16_t>(tm.tm_min);
    time.second = static_cast<uint16_t>(tm.tm_sec);
    // The remainder is taken from the floored second, so it lies in 0 to 999 even before 1970: -1
    // ms is second -1 plus 999 ms.
    time.milliseconds = static_cast<uint16_t>(unixMilliseconds - FloorDiv(unixMilliseconds, 1000) * 1000);
    return time;
}

void DeviceClock::GetLocalTime(SystemTime& time)
{
    time = ToLocal(NowUtcMilliseconds());
}

bool DeviceClock::SetLocalTime(const SystemTime& time)
{
    // Checked before the switch, so an impossible time reports InvalidParameter even while setting
    // is disabled.
    if (!IsValidSystemTime(time)) {
        SetLastError(Error::InvalidParameter);
        return false;
    }
    std::tm tm = ToTm(time);
    // mktime reads the fields as local time in the process's zone. Milliseconds have no place in
    // std::tm and are added afterwards.
    time_t seconds = ::mktime(&tm);
    const int64_t target = static_cast<int64_t>(seconds) * 1000 + time.milliseconds;
    std::lock_guard lock(m_mutex);
    if (m_settingDisabled) {
        SetLastError(Error::AccessDenied);
        return false;
    }
    // Manual time rules this branch out, so a frozen clock never moves the machine's own.
    if (m_realClock && !m_manual) {
        timespec value {};
        value.tv_sec = static_cast<time_t>(FloorDiv(target, 1000));
        value.tv_nsec = static_cast<long>((target - FloorDiv(target, 1000) * 1000) * 1000000);
        if (::clock_settime(CLOCK_REALTIME, &value) == 0) {
            // The machine's clock now carries the new time itself; a remaining offset would be
            // added on top of it.
            m_offset = 0;
            StoreOffsetLocked();
            SetLastError(Error::Success);
            return true;
        }
        // Without the right to set the machine's clock the virtual clock takes the time.
    }
    // The offset is replaced, not accumulated: with a base of 1000000 and a target of 1060000 it
    // becomes 60000, whatever it was before.
    m_offset = target - BaseMillisecondsLocked();
    StoreOffsetLocked();
    SetLastError(Error::Success);
    return true;
}

// The caller holds m_mutex. If the write fails, the offset still applies to the running process.
void DeviceClock::StoreOffsetLocked()
{
    if (!m_offsetFile.empty()) {
        WriteWholeFile(m_offsetFile, std::to_string(m_offset) + "\n");
    }
}

int32_t DeviceClock::StandardBiasMinutes()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bias) {
            return *m_bias;
        }
    }
    ::tzset();
    // The C library's timezone holds seconds west of UTC without daylight saving: for CET, -3600 /
    // 60 gives -60.
    return static_cast<int32_t>(::timezone / 60);
}

FileTime DeviceClock::ToDeviceFileTime(const timespec& realTime)
{
    int64_t offset = OffsetMilliseconds();
    // 100-ns units; the offset is whole milliseconds.
    int64_t units = (static_cast<int64_t>(realTime.tv_sec) + FileTimeEpochOffsetSeconds) * 10000000LL +
                    realTime.tv_nsec / 100 + offset * 10000;
    // Instants before 1601 are clamped to 0, since a negative count would turn into a huge
    // unsigned one.
    return FileTime::FromValue(units < 0 ? 0 : static_cast<uint64_t>(units));
}

int64_t DeviceClock::OffsetMilliseconds()
{
    std::lock_guard lock(m_mutex);
    return m_offset;
}

// Changes the offset in memory only; unlike SetLocalTime it does not write the offset file.
void DeviceClock::SetOffsetMilliseconds(int64_t offset)
{
    std::lock_guard lock(m_mutex);
    m_offset = offset;
}

void DeviceClock::SetSettingDisabled(bool disabled)
{
    std::lock_guard lock(m_mutex);
    m_settingDisabled = disabled;
}

// An empty value returns to the real clock. The offset is left alone and is added to the manual
// instant too.
void DeviceClock::UseManualTime(std::optional<int64_t> unixMilliseconds)
{
    std::lock_guard lock(m_mutex);
    m_manual = unixMilliseconds;
}

void DeviceClock::AdvanceManualTime(int64_t milliseconds)
{
    std::lock_guard lock(m_mutex);
    if (m_manual) {
        *m_manual += milliseconds;
    }
}

void DeviceClock::SetTimeZone(const std::string& tz, std::optional<int32_t> standardBiasMinutes)
{
    if (!tz.empty()) {
        ::setenv("TZ", tz.c_str(), 1);
    }
    ::tzset();
    std::lock_guard lock(m_mutex);
    // Replaced on each call: passing no bias drops an earlier explicit one, and
    // StandardBiasMinutes derives it from the zone again.
    m_bias = standardBiasMinutes;
}

void GetLocalTime(SystemTime& time)
{
    DeviceClock::Instance().GetLocalTime(time);
}

bool SetLocalTime(const SystemTime& time)
{
    return DeviceClock::Instance().SetLocalTime(time);
}

void GetSystemTimeAsFileTime(FileTime& time)
{
    int64_t ms = DeviceClock::Instance().NowUtcMilliseconds();
    // Moves the start from 1970 to 1601, then turns milliseconds into 100-ns units, 10000 to each:
    // Unix time 0 gives 116444736000000000.
    time = FileTime::FromValue(static_cast<uint64_t>((ms + FileTimeEpochOffsetSeconds * 1000) * 10000));
}

} // namespace Os
