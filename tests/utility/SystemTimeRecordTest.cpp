/*
 * Checks filling a time record from parts, formatting it with date and time patterns, and reading
 * or setting the system clock. A manual clock replaces the real one where the current time
 * matters.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/SystemTimeRecord.h"

using namespace KTN::Utility;

TEST(SystemTimeRecord, FromPartsKeepsTheWeekdayAndClearsMilliseconds)
{
    SystemTimeRecord record;
    record.weekday = 3;
    record.milliseconds = 999;
    // The parts run from second to year: 1 is the second, 2026 the year. The weekday is not worked
    // out from the date.
    record.FromParts(1, 2, 3, 4, 5, 2026);
    EXPECT_EQ(record.milliseconds, 0);
    EXPECT_EQ(record.weekday, 3);
    EXPECT_EQ(record.second, 1);
    EXPECT_EQ(record.year, 2026);
    record.Clear();
    record.FromParts(1, 2, 3, 4, 5, 2026);
    EXPECT_EQ(record.weekday, 0);
}

TEST(SystemTimeRecord, LocaleFormattingOfRecordAndNow)
{
    SystemTimeRecord record;
    record.FromParts(2, 45, 6, 13, 12, 2026);
    EXPECT_EQ(FormatSystemTimeWithPatterns(record, "dd.MM.yyyy", "HH.mm.ss", "_"), "13.12.2026_06.45.02");
    // The separator appears only between two parts that both have text.
    EXPECT_EQ(FormatSystemTimeWithPatterns(record, "dd.MM.yyyy", "", "_"), "13.12.2026");
    EXPECT_EQ(FormatSystemTimeWithPatterns(record, "", "HH:mm", "_"), "06:45");
    EXPECT_EQ(FormatSystemTimeWithPatterns(record, "'" + std::string(120, 'x') + "'", "HH", "_"), "06") << "over 99 characters";

    TestSupport::ManualClock clock(1797144302250, "UTC0"); // 2026-12-13 06:45:02.250
    EXPECT_EQ("Screenshot_" + FormatNowWithPatternsUtf8("dd.MM.yyyy", "HH.mm.ss", "_") + ".bmp",
              "Screenshot_13.12.2026_06.45.02.bmp");
    SystemTimeRecord now;
    EXPECT_TRUE(now.ReadSystemClock());
    // 13 December 2026 is a Sunday, which counts as 0.
    EXPECT_EQ(now.weekday, 0);
    // Hours end at 23, so this record is refused.
    now.hour = 24;
    EXPECT_FALSE(now.SetSystemClock());
}
