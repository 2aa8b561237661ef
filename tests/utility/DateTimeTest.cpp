/*
 * Checks DateTime: formatting, parsing, calendar questions, the history count and reading the
 * clock. At builds a record from its parts and Format turns one into text, so results can be
 * compared as strings. Two calendars occur side by side: weekdays, ISO weeks and StepHour use the
 * real one, while ToSortableSeconds and ConstructFromSeconds count 31 days in each month. The
 * process-wide US flag is state shared between the tests, and the fixture clears it.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "utility/DateTime.h"

using namespace KTN::Utility;

namespace {

DateTime At(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0, uint8_t minute = 0, uint8_t second = 0)
{
    return DateTime::ConstructFromParts(second, minute, hour, day, month, year);
}

std::string Format(const DateTime& time, const std::string& pattern, bool fixed = false)
{
    std::string out;
    time.FormatByPattern(out, pattern, fixed);
    return out;
}

// Records start with the process-wide US flag; every test here starts with it off.
class DateTimeTest : public ::testing::Test {
protected:
    DateTimeTest() { DateTime::SetProcessUsFormat(false); }
    ~DateTimeTest() override { DateTime::SetProcessUsFormat(false); }
};

} // namespace

TEST_F(DateTimeTest, EveryPatternToken)
{
    const DateTime time = At(2024, 3, 5, 14, 7, 9);
    struct Case {
        const char* pattern;
        std::string expected;
    };
    // Letters that form no token give one NUL each: a single Y, hhh and the lower-case dd. Those
    // expectations pass an explicit length because a plain literal would end at the first NUL.
    const Case cases[] = {
        {"DD.MM.YYYY hh:mm:ss", "05.03.2024 14:07:09"},
        {"YY-MM-DD", "24-03-05"},
        {"YYYY/MM/DD_hh;mm,ss", "2024/03/05_14;07,09"},
        {"hh\\mm", "14\\07"},
        {"ss", "09"},
        {"Y.MM", std::string("\0.03", 4)},
        {"hhh:mm", std::string("\0\0\0:07", 6)},
        {"dd.mm", std::string("\0\0.07", 5)},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(time, c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(DateTimeTest, UsModeSwapsDayAndMonthAndUsesTwelveHours)
{
    DateTime time = At(2024, 3, 5, 14, 7, 9);
    // DD now prints the month and MM the day, 14 becomes 02, and pm is added because the pattern
    // has time tokens.
    time.SetUsFormat(true);
    EXPECT_EQ(Format(time, "DD.MM.YYYY hh:mm:ss"), "03.05.2024 02:07:09 pm");
    EXPECT_EQ(Format(time, "DD.MM.YYYY hh:mm:ss", true), "05.03.2024 14:07:09") << "files and logs";
    EXPECT_EQ(Format(time, "DD.MM.YYYY"), "03.05.2024") << "no time token, no am/pm";
    struct Case {
        uint8_t hour;
        const char* expected;
    };
    // Hour 0 prints as 12 am and 12 as 12 pm; from 13 on 12 is subtracted, so 23 gives 11.
    const Case hours[] = {{0, "12:30 am"}, {11, "11:30 am"}, {12, "12:30 pm"}, {13, "01:30 pm"}, {23, "11:30 pm"}};
    for (const auto& c : hours) {
        DateTime t = At(2024, 1, 1, c.hour, 30);
        t.SetUsFormat(true);
        EXPECT_EQ(Format(t, "hh:mm"), c.expected);
    }
    DateTime::SetProcessUsFormat(true);
    EXPECT_TRUE(At(2024, 1, 1).IsUsFormat()) << "new records take the process-wide flag";
}

TEST_F(DateTimeTest, InvalidRecordsFormatAsQuestionMarks)
{
    // Only the year 1996 is out of range here, yet all six tokens become question marks of their
    // own width.
    EXPECT_EQ(Format(At(1996, 12, 31, 10, 0, 0), "DD.MM.YYYY hh:mm:ss"), "??.??.???? ??:??:??");
    EXPECT_EQ(Format(At(2024, 13, 1), "DD.MM.YY"), "??.??.??");
    EXPECT_EQ(Format(At(2024, 1, 0), "DD"), "??");
    EXPECT_EQ(Format(At(2024, 1, 1, 0, 60), "hh:mm"), "??:??");
    DateTime us = At(1990, 1, 1, 13);
    us.SetUsFormat(true);
    EXPECT_EQ(Format(us, "hh"), "?? pm");
    EXPECT_EQ(Format(At(2024, 1, 1, 25, 0), "hh"), "25") << "the hour is not checked";
}

TEST_F(DateTimeTest, ParsingAndTheTwoDigitYearWindow)
{
    DateTime time = At(2020, 6, 6, 6, 6, 6);
    EXPECT_EQ(time.ParseByPattern("24.12.98", "DD.MM.YY"), At(1998, 12, 24).ToSortableSeconds());
    EXPECT_EQ(time.Year(), 1998);
    EXPECT_EQ(time.Hour(), 0);
    struct Case {
        const char* text;
        uint16_t year;
    };
    // Two digits from 97 to 99 mean 19xx and smaller ones 20xx, so 96 becomes 2096 and the window
    // covers 1997 to 2096.
    const Case years[] = {{"01.01.97", 1997}, {"01.01.99", 1999}, {"01.01.00", 2000}, {"01.01.05", 2005},
                          {"01.01.96", 2096}};
    for (const auto& c : years) {
        time.ParseByPattern(c.text, "DD.MM.YY");
        EXPECT_EQ(time.Year(), c.year) << c.text;
    }
    EXPECT_EQ(time.ParseByPattern("24.12.1998", "DD.MM.YY"), 0u) << "another length";
    EXPECT_EQ(time.Year(), 2096) << "unchanged";
    EXPECT_EQ(time.ParseByPattern("", ""), 0u);

    time.ParseByPattern("13:45", "hh:mm");
    // ParseByPattern starts from 1 January 1997, not from the old record, so a pattern with only a
    // time gives that date.
    EXPECT_EQ(time.Year(), 1997);
    EXPECT_EQ(time.Month(), 1);
    EXPECT_EQ(time.Day(), 1);
    EXPECT_EQ(time.Hour(), 13);
    EXPECT_EQ(time.Minute(), 45);

    DateTime fields = At(2021, 7, 8, 9, 10, 11);
    fields.SetMilliseconds(123);
    fields.ParseFieldsByPattern("22:05", "hh:mm");
    EXPECT_EQ(fields.Year(), 2021);
    EXPECT_EQ(fields.Day(), 8);
    EXPECT_EQ(fields.Hour(), 22);
    EXPECT_EQ(fields.Second(), 11);
    EXPECT_EQ(fields.Milliseconds(), 123);
    EXPECT_EQ(fields.ParseFieldsByPattern("2030-02-03 04:05:06", "YYYY-MM-DD hh:mm:ss"),
              At(2030, 2, 3, 4, 5, 6).ToSortableSeconds());
}

TEST_F(DateTimeTest, WeekdaysAndDays)
{
    struct Case {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint8_t weekday;
    };
    const Case cases[] = {{2024, 1, 1, 1}, {2024, 1, 7, 7}, {1999, 12, 31, 5}, {2000, 1, 7, 5},
                          {2000, 2, 29, 2}, {2100, 3, 1, 1}, {1997, 1, 1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(At(c.year, c.month, c.day).ComputeWeekday(), c.weekday) << c.year << "-" << +c.month << "-" << +c.day;
    }
    EXPECT_EQ(At(2024, 3, 1).DayOfYear(), 61);
    EXPECT_EQ(At(2023, 3, 1).DayOfYear(), 60);
    EXPECT_EQ(At(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(At(1997, 1, 1).DaysSince1997(), 1u);
    EXPECT_EQ(At(1998, 1, 1).DaysSince1997(), 366u);
    // Three years of 365 days, the leap year 2000, and 1 because 1 January 1997 counts as day 1.
    EXPECT_EQ(At(2001, 1, 1).DaysSince1997(), 365u * 3 + 366 + 1);
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_TRUE(DateTime::IsLeapYear(2024));
}

TEST_F(DateTimeTest, IsoWeeks)
{
    struct Case {
        uint16_t year;
        uint8_t month;
        uint8_t day;
        uint8_t week;
    };
    // Week 1 is the one with the year's first Thursday. 1 January 2021 is a Friday and still
    // belongs to week 53 of 2020; 30 December 2019 is a Monday and already opens week 1 of 2020.
    const Case cases[] = {{2021, 1, 1, 53}, {2019, 12, 30, 1}, {2024, 1, 1, 1},  {2024, 12, 29, 52},
                          {2026, 1, 1, 1},  {2020, 12, 31, 53}, {2023, 1, 1, 52}, {2015, 12, 31, 53}};
    for (const auto& c : cases) {
        EXPECT_EQ(At(c.year, c.month, c.day).IsoWeekNumber(), c.week) << c.year << "-" << +c.month << "-" << +c.day;
    }
    // A year has 53 weeks if it starts on a Thursday, as 2015 does, or is a leap year starting on
    // a Wednesday, as 2020 is.
    EXPECT_EQ(DateTime::WeeksInIsoYear(2020), 53);
    EXPECT_EQ(DateTime::WeeksInIsoYear(2015), 53);
    EXPECT_EQ(DateTime::WeeksInIsoYear(2019), 52);
    // A record read from the clock carries Sunday as 0; the week still comes from the calendar.
    DateTime sunday = At(2024, 1, 7);
    sunday.SetWeekday(0);
    EXPECT_EQ(sunday.IsoWeekNumber(), 1);
}

TEST_F(DateTimeTest, HistoryTime)
{
    EXPECT_EQ(At(1997, 1, 1).ToSortableSeconds(), 0u);
    EXPECT_EQ(At(1997, 2, 1).ToSortableSeconds(), 2678400u);
    // Each month counts 31 days and each year 12 x 31 = 372, so this is 372 x 86400. The count
    // keeps the order of times, but across month ends its differences are not real durations.
    EXPECT_EQ(At(1998, 1, 1).ToSortableSeconds(), 32140800u);
    // Years before 1997 count as 1997, and a month or day of 0 counts as 1.
    EXPECT_EQ(At(1990, 5, 6, 7, 8, 9).ToSortableSeconds(), At(1997, 5, 6, 7, 8, 9).ToSortableSeconds());
    EXPECT_EQ(At(2024, 0, 0).ToSortableSeconds(), At(2024, 1, 1).ToSortableSeconds());
    // Two months of 31 days less one second: the result is 31 February, a date the real calendar
    // lacks.
    const DateTime back = DateTime::ConstructFromSeconds(2678400 * 2 - 1);
    EXPECT_EQ(back.Year(), 1997);
    EXPECT_EQ(back.Month(), 2);
    EXPECT_EQ(back.Day(), 31);
    EXPECT_EQ(back.Hour(), 23);
    EXPECT_EQ(back.Minute(), 59);
    EXPECT_EQ(back.Second(), 59);
    const DateTime round = DateTime::ConstructFromSeconds(At(2031, 8, 17, 3, 4, 5).ToSortableSeconds());
    EXPECT_EQ(Format(round, "YYYY-MM-DD hh:mm:ss"), "2031-08-17 03:04:05");
    EXPECT_EQ(round.Weekday(), 7);
    // 4294967295 / 32140800 gives 133 whole years, and 1997 + 133 = 2130 is the last year the
    // count can reach.
    EXPECT_EQ(DateTime::ConstructFromSeconds(0xFFFFFFFF).Year(), 2130);
}

TEST_F(DateTimeTest, SummerTimeStepUsesTheCalendar)
{
    struct Case {
        DateTime from;
        bool forward;
        const char* expected;
    };
    const Case cases[] = {
        {At(2024, 3, 31, 23, 30), true, "2024-04-01 00:30"},
        {At(2024, 12, 31, 23, 0), true, "2025-01-01 00:00"},
        {At(2024, 3, 1, 0, 15), false, "2024-02-29 23:15"},
        {At(2024, 6, 1, 12, 0), true, "2024-06-01 13:00"},
        {At(2024, 6, 1, 12, 0), false, "2024-06-01 11:00"},
    };
    for (const auto& c : cases) {
        DateTime time = c.from;
        time.StepHour(c.forward);
        EXPECT_EQ(Format(time, "YYYY-MM-DD hh:mm"), c.expected);
        EXPECT_EQ(time.Weekday(), time.ComputeWeekday());
    }
}

TEST_F(DateTimeTest, ClockTimeAndMilliseconds)
{
    TestSupport::DeviceSandbox device;
    TestSupport::ManualClock clock(1709647629250, "UTC0"); // 2024-03-05 14:07:09.250 UTC
    // Must follow the ManualClock, since the constructor reads the clock at once.
    DateTime now;
    EXPECT_EQ(Format(now, "YYYY-MM-DD hh:mm:ss"), "2024-03-05 14:07:09");
    EXPECT_EQ(now.Milliseconds(), 250);
    EXPECT_EQ(now.Weekday(), 2) << "Tuesday as the clock reports it";
    uint64_t ms = 0;
    now.ToMilliseconds(ms);
    EXPECT_EQ(ms, 1709647629250ULL + 11644473600000ULL);
    DateTime copy = At(2000, 1, 1);
    copy.SetWeekday(6);
    copy.SetFromMilliseconds(ms, false);
    EXPECT_EQ(Format(copy, "YYYY-MM-DD hh:mm:ss"), "2024-03-05 14:07:09");
    EXPECT_EQ(copy.Milliseconds(), 250);
    EXPECT_EQ(copy.Weekday(), 6) << "the day of the week stays";
    clock.Advance(3600 * 1000);
    copy.SetToNow();
    EXPECT_EQ(copy.Hour(), 15);
    std::string parts;
    // dd is a token here, whereas FormatByPattern prints NULs for it; the last argument joins the
    // date and the time.
    copy.FormatParts(parts, "dd.MM.yyyy", "HH.mm.ss", "_");
    EXPECT_EQ(parts, "05.03.2024_15.07.09");
}
