/*
 * Checks the functions that set and read the device clock, and the date arithmetic beside them. A
 * ManualClock alive in the test gives the clock a known time, a setter is called, and Now reads
 * the clock back, so the checks see what really reached it. Two counts, seconds from a base year
 * and milliseconds from 1601, are compared with known dates. The last test follows a changed clock
 * to the installed log.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/ClockFunctions.h"
#include "utility/DateTimeClockModel.h"

#include <utility>
#include <vector>

using namespace KTN::Utility;

namespace {

// 2024-03-05 12:00:00 UTC
constexpr int64_t Noon = 1709640000000;

SystemTimeRecord Now()
{
    SystemTimeRecord record;
    record.ReadSystemClock();
    return record;
}

} // namespace

TEST(ClockFunctions, SetFromPartsChecksFieldsAndSetsHalfASecond)
{
    TestSupport::ManualClock clock(Noon);
    // The arguments run from second to year, so this call fails on day 0 and the next on month 13.
    EXPECT_FALSE(SetClockFromParts(0, 0, 0, 0, 1, 2024));
    EXPECT_FALSE(SetClockFromParts(0, 0, 0, 1, 13, 2024));
    EXPECT_FALSE(SetClockFromParts(60, 0, 0, 1, 1, 2024));
    EXPECT_FALSE(SetClockFromParts(0, 60, 0, 1, 1, 2024));
    EXPECT_FALSE(SetClockFromParts(0, 0, 24, 1, 1, 2024));
    EXPECT_EQ(Now().hour, 12) << "the clock is untouched";
    EXPECT_FALSE(SetClockFromParts(0, 0, 0, 29, 2, 2023)) << "passes the checks; the clock refuses it";
    ASSERT_TRUE(SetClockFromParts(30, 20, 10, 29, 2, 2024));
    SystemTimeRecord now = Now();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.hour, 10);
    EXPECT_EQ(now.minute, 20);
    EXPECT_EQ(now.second, 30);
    EXPECT_EQ(now.milliseconds, 500);
    // The fourth value is the weekday, so the time is 03:04:05.
    CompactDateTime record{2025, 1, 2, 6, 3, 4, 5};
    EXPECT_TRUE(SetClockFromRecord(record));
    CompactDateTime read{};
    read.weekday = 9;
    ReadClockIntoRecord(read);
    EXPECT_EQ(read.year, 2025);
    EXPECT_EQ(read.second, 5);
    EXPECT_EQ(read.weekday, 9) << "left as it was";
}

TEST(ClockFunctions, TimeOfDayIsRefusedAroundMidnight)
{
    struct Case {
        int64_t atSecondOfDay;
        bool accepted;
    };
    const int64_t midnight = 1709596800000; // 2024-03-05 00:00:00 UTC
    // The refused span reaches four seconds to either side of midnight; five seconds away is
    // accepted.
    const Case cases[] = {{-2, false}, {-4, false}, {3, false}, {4, false}, {5, true}, {-5, true}, {43200, true}};
    for (const auto& c : cases) {
        TestSupport::ManualClock clock(midnight + c.atSecondOfDay * 1000);
        // Read from the clock because a negative offset lies on the day before: -5 starts at
        // 23:59:55 on 4 March, and the time set must stay on that day.
        const uint16_t dayBefore = Now().day;
        EXPECT_EQ(SetClockTimeOfDay(7, 8, 9), c.accepted) << c.atSecondOfDay;
        if (c.accepted) {
            SystemTimeRecord now = Now();
            EXPECT_EQ(now.day, dayBefore);
            EXPECT_EQ(now.hour, 9);
            EXPECT_EQ(now.minute, 8);
            EXPECT_EQ(now.second, 7);
            EXPECT_EQ(now.milliseconds, 0);
        }
    }
    TestSupport::ManualClock clock(Noon);
    EXPECT_FALSE(SetClockTimeOfDay(60, 0, 0));
    EXPECT_FALSE(SetClockTimeOfDay(0, 0, 24));
    uint8_t s = 0, m = 0, h = 0;
    ReadClockTimeOfDay(s, m, h);
    EXPECT_EQ(h, 12);
}

TEST(ClockFunctions, SecondsSinceABaseYear)
{
    EXPECT_EQ(CompactDateTime::SecondsSinceYear({1970, 1, 2, 0, 0, 0, 0}, 1970), 86400u);
    // 365 + 365 days for 1970 and 1971, then 31 + 29 in the leap year 1972, make 790.
    EXPECT_EQ(CompactDateTime::SecondsSinceYear({1972, 3, 1, 0, 0, 0, 0}, 1970), 790u * 86400);
    EXPECT_EQ(CompactDateTime::SecondsSinceYear({2024, 3, 5, 0, 12, 0, 0}, 1970), 1709640000u);
    CompactDateTime record;
    // 1 January 1970 was a Thursday (4 in a Sunday = 0 numbering).
    CompactDateTime::SetFromSeconds(record, 1970, 4, 1709640000u);
    EXPECT_EQ(record.year, 2024);
    EXPECT_EQ(record.month, 3);
    EXPECT_EQ(record.day, 5);
    EXPECT_EQ(record.hour, 12);
    EXPECT_EQ(record.weekday, 2); // Tuesday
    CompactDateTime::SetFromSeconds(record, 1970, 4, 790u * 86400 - 1);
    EXPECT_EQ(record.month, 2);
    EXPECT_EQ(record.day, 29);
    EXPECT_EQ(record.second, 59);
    // Besides 0, the values are the last second of 1970, the first of 1971, the start of 29
    // February 2000 and a count above the signed 32-bit range.
    for (uint32_t seconds : {0u, 31535999u, 31536000u, 951782400u, 4000000000u}) {
        CompactDateTime::SetFromSeconds(record, 1970, 4, seconds);
        EXPECT_EQ(CompactDateTime::SecondsSinceYear(record, 1970), seconds);
    }
    record.Clear();
    EXPECT_EQ(record.year + record.month + record.second, 0);
}

TEST(ClockFunctions, MillisecondCountsSince1601)
{
    // The milliseconds from 1601 to 1970: 369 years with 89 leap days are 134774 days of 86400000.
    const uint64_t epoch1970 = 11644473600000ULL;
    MillisecondTime time;
    MillisecondsToSystemTime(epoch1970, time, false);
    EXPECT_EQ(time.year, 1970);
    EXPECT_EQ(time.month, 1);
    EXPECT_EQ(time.day, 1);
    EXPECT_EQ(time.hour + time.minute + time.second + time.milliseconds, 0);
    MillisecondsToSystemTime(0, time, false);
    EXPECT_EQ(time.year, 1601);
    MillisecondsToSystemTime(epoch1970 + 951825600123ULL, time, false); // 2000-02-29 12:00:00.123
    EXPECT_EQ(time.month, 2);
    EXPECT_EQ(time.day, 29);
    EXPECT_EQ(time.hour, 12);
    EXPECT_EQ(time.milliseconds, 123);
    uint64_t back = 0;
    SystemTimeRecordToMilliseconds(back, time);
    EXPECT_EQ(back, epoch1970 + 951825600123ULL);

    // Local standard time only: CET in summer still gives UTC + 1.
    TestSupport::ManualClock clock(1719829230000, "CET-1CEST,M3.5.0,M10.5.0/3"); // 2024-07-01 10:20:30 UTC
    uint64_t now = 0;
    CurrentTimeMilliseconds(now);
    EXPECT_EQ(now, epoch1970 + 1719829230000ULL);
    EXPECT_EQ(CurrentTimeMilliseconds(), now);
    // The count is UTC; true asks for local time. 10:20 UTC becomes 11, where summer time would
    // give 12.
    MillisecondsToSystemTime(now, time, true);
    EXPECT_EQ(time.hour, 11);
}

// The setters without a clock model report a set clock to the installed log, with the time read
// before and the time set; a refused setting reports nothing.
TEST(ClockFunctions, ASetClockIsReportedToTheInstalledLog)
{
    class Recording final : public ClockChangeLogAbs {
    public:
        void LogChangeSystemTime(const DateTime& oldTime, const DateTime& newTime) override
        {
            changes.emplace_back(oldTime.Hour(), newTime.Hour());
        }
        std::vector<std::pair<int, int>> changes;
    } log;
    TestSupport::ManualClock clock(Noon);
    ClockChangeReport::Install(&log);
    EXPECT_FALSE(SetClockFromParts(0, 0, 0, 29, 2, 2023));
    EXPECT_TRUE(log.changes.empty()) << "refused";
    EXPECT_TRUE(SetClockTimeOfDay(0, 30, 9));
    // The log is a local object installed by address, so it has to be removed before it goes out
    // of scope.
    ClockChangeReport::Remove(&log);
    EXPECT_TRUE(SetClockTimeOfDay(0, 30, 8));
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{12, 9}})) << "once, and not after the log left";
}
