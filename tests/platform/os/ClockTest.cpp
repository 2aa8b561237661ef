/*
 * Checks the device clock and the date and time pictures against a fixed instant. A manual clock
 * stands in for the system time, so local time is that instant plus the zone and the offset that
 * SetLocalTime changes. The clock is a process-wide singleton whose offset and configuration
 * outlast a single call, so the tests keep the manual clock in scope while they read it. The
 * picture test needs no clock, as it formats a time built by hand.
 */
#include <gtest/gtest.h>

#include "platform/os/Clock.h"
#include "platform/os/ClockFormat.h"
#include "platform/os/LastError.h"
#include "tests/fixtures/files/DeviceSandbox.h"

namespace {

// Leaves dayOfWeek unset and checks nothing, so it can also build the impossible times that the
// clock has to refuse.
Os::SystemTime Make(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                    uint16_t ms = 0)
{
    Os::SystemTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.milliseconds = ms;
    return time;
}

// 2026-12-13 06:45:02.250 UTC
constexpr int64_t Instant = 1797144302250;

} // namespace

TEST(DeviceClock, ReadsSystemTimePlusOffsetInTheDeviceZone)
{
    // POSIX zone text counts west as positive, so CET-1 is one hour ahead of UTC. Summer time runs
    // from the last Sunday in March to the last Sunday in October, which leaves December at 06:45
    // + 1 h = 07:45.
    TestSupport::ManualClock manual(Instant, "CET-1CEST,M3.5.0,M10.5.0/3");
    Os::SystemTime now;
    Os::GetLocalTime(now);
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 13);
    EXPECT_EQ(now.hour, 7); // CET in winter
    EXPECT_EQ(now.minute, 45);
    EXPECT_EQ(now.second, 2);
    EXPECT_EQ(now.milliseconds, 250);
    EXPECT_EQ(now.dayOfWeek, 0); // a Sunday
    // The bias is what is added to local time to get UTC, hence negative east of Greenwich.
    EXPECT_EQ(Os::DeviceClock::Instance().StandardBiasMinutes(), -60);
}

TEST(DeviceClock, SetMovesTheOffsetWithoutPrivileges)
{
    TestSupport::ManualClock manual(Instant);
    // 2030 is no leap year, so 23:59:58.500 on 28 February plus the 2000 ms below gives
    // 00:00:00.500 on 1 March.
    ASSERT_TRUE(Os::SetLocalTime(Make(2030, 2, 28, 23, 59, 58, 500)));
    manual.Advance(2000);
    Os::SystemTime now;
    Os::GetLocalTime(now);
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.milliseconds, 500);
    Os::FileTime fileTime;
    Os::GetSystemTimeAsFileTime(fileTime);
    // File time counts 100 ns units, 10000 to the millisecond. Both sides can be equal because the
    // manual clock stands still between the two reads.
    EXPECT_EQ(fileTime.Value() / 10000, static_cast<uint64_t>(Os::DeviceClock::Instance().NowUtcMilliseconds() +
                                                               Os::FileTimeEpochOffsetSeconds * 1000));
}

TEST(DeviceClock, RefusesImpossibleTimesAndDisabledSetting)
{
    TestSupport::ManualClock manual(Instant);
    const Os::SystemTime refused[] = {Make(2026, 2, 31, 0, 0, 0), Make(2026, 1, 1, 24, 0, 0),
                                      Make(2025, 2, 29, 0, 0, 0), Make(2026, 13, 1, 0, 0, 0),
                                      Make(2026, 1, 1, 0, 60, 0), Make(2026, 1, 1, 0, 0, 0, 1000),
                                      Make(2026, 1, 0, 0, 0, 0)};
    for (const auto& time : refused) {
        EXPECT_FALSE(Os::SetLocalTime(time));
        EXPECT_EQ(Os::GetLastError(), Os::Error::InvalidParameter);
    }
    // 29 February passes in 2024 and was refused in 2025, so the day limit depends on the year.
    EXPECT_TRUE(Os::SetLocalTime(Make(2024, 2, 29, 12, 0, 0)));
    Os::DeviceClock::Instance().SetSettingDisabled(true);
    EXPECT_FALSE(Os::SetLocalTime(Make(2024, 3, 1, 12, 0, 0)));
    EXPECT_EQ(Os::GetLastError(), Os::Error::AccessDenied);
    // Still the 29th: the call refused for the disabled setting did not move the clock to 1 March.
    Os::SystemTime now;
    Os::GetLocalTime(now);
    EXPECT_EQ(now.day, 29);
}

TEST(DeviceClock, KeepsASetOffsetInItsFile)
{
    TestSupport::DeviceSandbox device;
    const std::string file = (device.Root() / "clock-offset").string();
    Os::DeviceConfig::Instance().LoadFromText("[Clock]\nOffsetFile=" + file + "\n");
    {
        TestSupport::ManualClock manual(Instant);
        // Applied before the time is set, so that the clock knows the offset file by then.
        Os::DeviceClock::Instance().ApplyConfiguration();
        ASSERT_TRUE(Os::SetLocalTime(Make(2026, 12, 13, 7, 45, 2, 250)));
    }
    // Clears the offset in memory, so the hour found below (07:45:02.250 less 06:45:02.250) must
    // have come from the file.
    Os::DeviceClock::Instance().SetOffsetMilliseconds(0);
    Os::DeviceClock::Instance().ApplyConfiguration(); // as at the next start
    EXPECT_EQ(Os::DeviceClock::Instance().OffsetMilliseconds(), 3600 * 1000);
    // The configuration is shared by the process; emptying it keeps later tests from using this
    // offset file.
    Os::DeviceConfig::Instance().LoadFromText("");
}

TEST(ClockFormat, SystemPicturesAndBufferLimits)
{
    const Os::SystemTime time = Make(2026, 12, 13, 6, 45, 2);
    char16_t buffer[100];
    struct Case {
        std::u16string_view picture;
        bool date;
        std::u16string_view expected;
    };
    // The number of letters picks the form: d is the bare number, dd pads to two digits, ddd is
    // the short name and dddd the full one. Quoted text is copied as it stands, so the d and y in
    // 'day' are not replaced.
    const Case cases[] = {
        {u"dd.MM.yyyy", true, u"13.12.2026"},
        {u"d/M/yy", true, u"13/12/26"},
        {u"dddd, MMMM d", true, u"Sunday, December 13"},
        {u"ddd MMM", true, u"Sun Dec"},
        {u"'day' d", true, u"day 13"},
        {u"HH.mm.ss", false, u"06.45.02"},
        {u"h:mm tt", false, u"6:45 AM"},
        {u"H:m:s", false, u"6:45:2"},
    };
    for (const auto& c : cases) {
        int written = c.date ? Os::GetDateFormat(Os::LocaleUserDefault, 0, &time, c.picture, buffer, 100)
                             : Os::GetTimeFormat(Os::LocaleUserDefault, 0, &time, c.picture, buffer, 100);
        ASSERT_GT(written, 0);
        // The returned count includes the closing null: 11 for "13.12.2026", whose text has 10
        // characters.
        EXPECT_EQ(std::u16string_view(buffer, static_cast<size_t>(written - 1)), c.expected);
    }
    // The text needs 11 units with its null and gets 5, so the call reports 0 instead of cutting
    // it.
    EXPECT_EQ(Os::GetDateFormat(0, 0, &time, u"dd.MM.yyyy", buffer, 5), 0);
    EXPECT_EQ(Os::GetLastError(), Os::Error::InsufficientBuffer);
}
