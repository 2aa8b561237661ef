/*
 * Decides whether a clock check fires now, using one remembered mark to tell a new occurrence from
 * one already served. The date checks compare the calendar first: a mismatch clears the mark
 * through Rearm, a match hands the time of day to Window. Callers must pass the same cell index
 * each time, because that cell is the only state between checks.
 */
#include "scripting/TimeCondition.h"

#include "utility/DateTime.h"

using KTN::Utility::DateTime;

std::uint16_t TimeMarks::Append()
{
    m_cells.push_back(0);
    return static_cast<std::uint16_t>(m_cells.size() - 1);
}

bool TimeCondition::Moment(TimeMarks& marks, std::uint32_t index, std::uint32_t target, std::uint32_t now)
{
    const std::uint32_t prev = marks.Get(index);
    // With target 100, mark 98 and now 101 this is true; the mark becomes 101 and the next check
    // fails target > prev. A mark of 0 lets a target already past fire at once, while kNoMark
    // holds it back.
    const bool result = now >= target && target > prev && prev != TimeMarks::kNoMark;
    marks.Set(index, now);
    return result;
}

bool TimeCondition::Period(TimeMarks& marks, std::uint32_t index, std::uint32_t period, std::uint32_t now)
{
    const std::uint32_t last = marks.Get(index);
    // With period 60 and mark 1000, 1059 is false and 1060 true. The mark moves to now, so a late
    // check at 1065 puts the next one at 1125.
    const bool result = last != TimeMarks::kNoMark && now - last >= period;
    if (result || last == TimeMarks::kNoMark) {
        marks.Set(index, now);
    }
    return result;
}

bool TimeCondition::Minute(TimeMarks& marks, std::uint32_t index, std::uint8_t minute, const DateTime& clock)
{
    const std::uint32_t prev = marks.Get(index);
    if (clock.Minute() == minute) {
        // A cell fresh from Append holds 0, which counts as served until the clock leaves the
        // minute.
        if (prev == TimeMarks::kNoMark) {
            marks.Set(index, 1);
            return true;
        }
        return false;
    }
    marks.Set(index, TimeMarks::kNoMark);
    return false;
}

bool TimeCondition::Window(TimeMarks& marks, std::uint32_t index, std::uint32_t t, std::uint32_t now)
{
    std::uint32_t prev = marks.Get(index);
    if (marks.IsInside(index) && prev > now && prev != TimeMarks::kNoMark) {
        // The clock went back: the window may come again.
        marks.Set(index, TimeMarks::kNoMark);
        prev = TimeMarks::kNoMark;
    }
    if (now < t) {
        return false;
    }
    // kNoMark is above any time of day and so gives true. For t = 28800 (08:00:00) a check at
    // 28800 fires, 28801 finds the mark and does not, and 28811 re-arms.
    const bool result = !(prev != 0 && now >= prev);
    if (now > t + 10) {
        marks.Set(index, TimeMarks::kNoMark);
        return false;
    }
    marks.Set(index, now);
    return result;
}

namespace {

bool Rearm(TimeMarks& marks, std::uint32_t index)
{
    marks.Set(index, TimeMarks::kNoMark);
    return false;
}

} // namespace

bool TimeCondition::OnWeekdays(TimeMarks& marks, std::uint32_t index, std::uint8_t mask, std::uint32_t t,
                               const DateTime& clock)
{
    if (((mask >> clock.Weekday()) & 1u) == 0) {
        return Rearm(marks, index);
    }
    return Window(marks, index, t, TimeOfDay(clock));
}

bool TimeCondition::OnWeekday(TimeMarks& marks, std::uint32_t index, std::uint8_t weekday, std::uint32_t t,
                              const DateTime& clock)
{
    if (clock.Weekday() != weekday) {
        return Rearm(marks, index);
    }
    return Window(marks, index, t, TimeOfDay(clock));
}

bool TimeCondition::OnDayOfMonths(TimeMarks& marks, std::uint32_t index, std::uint8_t day, std::uint16_t monthMask,
                                  std::uint32_t t, const DateTime& clock)
{
    const unsigned month = clock.Month();
    // The range check keeps the shift valid. January is bit 0, so mask 5 selects January and
    // March.
    if (month < 1 || month > 12 || ((monthMask >> (month - 1)) & 1u) == 0 || clock.Day() != day) {
        return Rearm(marks, index);
    }
    return Window(marks, index, t, TimeOfDay(clock));
}

bool TimeCondition::OnDate(TimeMarks& marks, std::uint32_t index, std::uint8_t month, std::uint8_t day,
                           std::uint32_t t, const DateTime& clock)
{
    if (clock.Month() != month || clock.Day() != day) {
        return Rearm(marks, index);
    }
    return Window(marks, index, t, TimeOfDay(clock));
}

std::uint32_t TimeCondition::TimeOfDay(const DateTime& clock)
{
    return TimeOfDay(clock.Hour(), clock.Minute(), clock.Second());
}

std::uint32_t TimeCondition::TimeOfDay(std::uint8_t hour, std::uint8_t minute, std::uint8_t second)
{
    return DateTime::ConstructFromParts(second, minute, hour, 0, 0, 0).ToSortableSeconds();
}
