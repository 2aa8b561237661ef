/*
 * Turns the parts of a time trigger, constants or tag values, into a target and tests it against
 * the host's clock. Each constructor stores its parts with TakeParts, and the kinds with a target
 * then call RecomputeTarget, which runs again when a part tag changes. Evaluate reads the clock
 * and runs the matching TimeCondition check on the trigger's own mark cell. The weekday and
 * month-day kinds pass that answer through DailyServing, which corrects it around summer-time
 * changes.
 */
#include "scripting/TimeTriggers.h"

#include "platform/os/Clock.h"
#include "scripting/ScriptHost.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

using KTN::Utility::DateTime;

namespace {

std::uint32_t PartWord(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Unix seconds of 1997-01-01 00:00:00.
constexpr std::int64_t kUnix1997 = 852076800;

std::uint8_t Narrow8(std::uint32_t value) { return static_cast<std::uint8_t>(value); }

} // namespace

// --- TimeTrigger ---

TimeTrigger::TimeTrigger(const TriggerSetup& setup, bool partsFromTags)
    : EventTrigger(setup), m_partsFromTags(partsFromTags)
{
    // The owner's mark list grows by one cell per trigger, and the index stays with the trigger
    // for its lifetime.
    m_cellIndex = Marks().Append();
}

TimeTrigger::~TimeTrigger()
{
    // A trigger destroyed while still registered leaves the clock first, so no tick can reach a
    // dead object.
    if (m_registered) {
        Host().RegisterClockEvent(*this, false);
    }
}

TimeMarks TimeTrigger::Marks() const { return TimeMarks(Owner().GetTimeMarks()); }

void TimeTrigger::Activate()
{
    EventTrigger::Activate();
    m_registered = Host().RegisterClockEvent(*this, true);
}

void TimeTrigger::Deactivate()
{
    EventTrigger::Deactivate();
    Host().RegisterClockEvent(*this, false);
    m_registered = false;
}

// The arrays hold six parts, so count must not exceed 6, and extra must hold 4 * count bytes.
// Constants leave m_tags null.
void TimeTrigger::TakeParts(const std::uint8_t* extra, std::size_t count)
{
    m_partCount = count;
    for (std::size_t n = 0; n < count; ++n) {
        m_words[n] = PartWord(extra + 4 * n);
        if (m_partsFromTags) {
            m_tags[n] = TagRegistry::Instance().Find(m_words[n]);
            ObserveTag(m_tags[n]);
        }
    }
}

// The narrow flag matters only for tags; a constant comes back as its full word, so callers still
// cut it to size. On failure value is left untouched.
bool TimeTrigger::ReadPart(std::size_t n, bool narrow, std::uint32_t& value) const
{
    if (!m_partsFromTags) {
        value = m_words[n];
        return true;
    }
    const TagValue* tag = m_tags[n];
    if (tag == nullptr) {
        return false;
    }
    value = narrow ? tag->AsUInt8() : tag->AsUInt32();
    return true;
}

bool TimeTrigger::IsPartData(const DataModel::DataAbs* data) const
{
    for (std::size_t n = 0; n < m_partCount; ++n) {
        if (m_tags[n] != nullptr && m_tags[n]->GetData() == data) {
            return true;
        }
    }
    return false;
}

// IsOwnData accepts all data, so the filtering happens here. The mark cell is kept when the target
// moves.
void TimeTrigger::OnPartUpdate(DataModel::DataAbs* data)
{
    if (IsPartData(data)) {
        RecomputeTarget();
    }
}

// --- DateTimeTrigger ---

DateTimeTrigger::DateTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags)
    : TimeTrigger(setup, partsFromTags)
{
    SetKind(partsFromTags ? 9 : 8);
    TakeParts(extra, 6);
    RecomputeTarget();
}

void DateTimeTrigger::RecomputeTarget()
{
    std::array<std::uint32_t, 6> parts{};
    m_targetValid = true;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        // ReadPart stands on the left of && so that the remaining parts are still read after one
        // has failed; a missing part stays 0.
        m_targetValid = ReadPart(n, false, parts[n]) && m_targetValid;
    }
    // The record starts with hour, minute and second, while ConstructFromParts takes the second
    // first.
    m_target = DateTime::ConstructFromParts(Narrow8(parts[2]), Narrow8(parts[1]), Narrow8(parts[0]), Narrow8(parts[3]), Narrow8(parts[4]),
                                            static_cast<std::uint16_t>(parts[5]))
                   .ToSortableSeconds();
}

bool DateTimeTrigger::Evaluate()
{
    DateTime clock;
    // An invalid target or a failed clock read returns before the mark is touched, so the next
    // good check compares with the last good one.
    if (!m_targetValid || !Host().GetClock(clock)) {
        return false;
    }
    TimeMarks marks = Marks();
    return TimeCondition::Moment(marks, m_cellIndex, m_target, clock.ToSortableSeconds());
}

// --- DailyServing ---

bool DailyServing::Filter(bool result, bool dateMatches, std::uint32_t target, const DateTime& clock)
{
    const std::uint32_t day = clock.DaysSince1997();
    const std::uint32_t time = TimeCondition::TimeOfDay(clock);
    // Local time minus real time, in minutes: it changes only with summer time (an operator
    // setting the clock moves both).
    const std::int64_t utc = Os::DeviceClock::Instance().NowUtcMilliseconds() / 1000 - kUnix1997;
    // The day count is taken as 1 on 1997-01-01, hence day - 1.
    const std::int64_t local = static_cast<std::int64_t>(day - 1) * 86400 + time;
    const std::int64_t difference = local - utc + 30;
    // Rounds to the nearest minute, so a second between the two clock reads does not matter: 3599
    // s gives 3629 / 60 = 60. Division truncates toward zero, so negatives are shifted by 59
    // first: -3601 s gives -3630 / 60 = -60.
    const std::int64_t zone = (difference >= 0 ? difference : difference - 59) / 60;

    bool fire = result;
    // Example: target 02:30 (9000), last tick 01:59:59 (7199), now 03:00:00 (10800). The window
    // was never seen, and the zone rose from 60 to 120, so the time is served now.
    if (!fire && dateMatches && m_haveLast && m_lastDay == day && m_lastTime < target && time > target + 10 &&
        zone > m_lastZone) {
        fire = true; // the clock sprang over the time
    }
    // Example: 02:30 fired at zone 120 and comes again at zone 60 on the same day. Dropping it
    // leaves m_firedZone at 120.
    if (fire && m_fired && m_firedDay == day && zone < m_firedZone) {
        fire = false; // the hour that came twice
    }
    m_haveLast = true;
    m_lastDay = day;
    m_lastTime = time;
    m_lastZone = zone;
    if (fire) {
        m_fired = true;
        m_firedDay = day;
        m_firedZone = zone;
    }
    return fire;
}

// --- WeekdayTimeTrigger ---

WeekdayTimeTrigger::WeekdayTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags,
                                       bool singleWeekday)
    : TimeTrigger(setup, partsFromTags), m_singleWeekday(singleWeekday)
{
    SetKind(singleWeekday ? (partsFromTags ? 17 : 16) : (partsFromTags ? 11 : 10));
    TakeParts(extra, 4);
    RecomputeTarget();
}

void WeekdayTimeTrigger::RecomputeTarget()
{
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    const bool haveHour = ReadPart(1, false, hour);
    const bool haveMinute = ReadPart(2, false, minute);
    // ReadPart comes first so that second is read even when hour or minute is missing.
    m_targetValid = ReadPart(3, false, second) && haveHour && haveMinute;
    m_target = TimeCondition::TimeOfDay(Narrow8(hour), Narrow8(minute), Narrow8(second));
}

bool WeekdayTimeTrigger::Evaluate()
{
    DateTime clock;
    std::uint32_t weekday = 0;
    // The weekday or mask is not part of the target, so it is read anew at each check and a tag
    // change takes effect at once.
    if (!m_targetValid || !ReadPart(0, true, weekday) || !Host().GetClock(clock)) {
        return false;
    }
    TimeMarks marks = Marks();
    const auto value = Narrow8(weekday);
    // Worked out apart from result, because a false result does not tell a wrong date from a time
    // outside the window. Mask 6 has bits 1 and 2 set, so Weekday() values 1 and 2 match.
    const bool dateMatches = m_singleWeekday ? clock.Weekday() == value : ((value >> clock.Weekday()) & 1u) != 0;
    const bool result = m_singleWeekday ? TimeCondition::OnWeekday(marks, m_cellIndex, value, m_target, clock)
                                        : TimeCondition::OnWeekdays(marks, m_cellIndex, value, m_target, clock);
    return m_daily.Filter(result, dateMatches, m_target, clock);
}

// --- HourlyTrigger ---

HourlyTrigger::HourlyTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags)
    : TimeTrigger(setup, partsFromTags)
{
    SetKind(partsFromTags ? 13 : 12);
    // There is no target to compute: the minute is read at each check.
    TakeParts(extra, 1);
}

bool HourlyTrigger::Evaluate()
{
    DateTime clock;
    std::uint32_t minute = 0;
    if (!ReadPart(0, true, minute) || !Host().GetClock(clock)) {
        return false;
    }
    TimeMarks marks = Marks();
    return TimeCondition::Minute(marks, m_cellIndex, Narrow8(minute), clock);
}

// --- MonthDayTimeTrigger ---

MonthDayTimeTrigger::MonthDayTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags,
                                         bool singleMonth)
    : TimeTrigger(setup, partsFromTags), m_singleMonth(singleMonth)
{
    SetKind(singleMonth ? (partsFromTags ? 19 : 18) : (partsFromTags ? 15 : 14));
    TakeParts(extra, 5);
    RecomputeTarget();
}

void MonthDayTimeTrigger::RecomputeTarget()
{
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
    const bool haveHour = ReadPart(0, false, hour);
    const bool haveMinute = ReadPart(1, false, minute);
    m_targetValid = ReadPart(2, false, second) && haveHour && haveMinute;
    m_target = TimeCondition::TimeOfDay(Narrow8(hour), Narrow8(minute), Narrow8(second));
}

bool MonthDayTimeTrigger::Evaluate()
{
    DateTime clock;
    std::uint32_t day = 0;
    std::uint32_t month = 0;
    // The month is read wide because a mask of twelve months does not fit in 8 bits; the day is
    // read narrow.
    if (!m_targetValid || !ReadPart(3, true, day) || !ReadPart(4, false, month) || !Host().GetClock(clock)) {
        return false;
    }
    TimeMarks marks = Marks();
    const auto monthValue = static_cast<std::uint16_t>(month);
    const unsigned clockMonth = clock.Month();
    // Must stay in step with the date tests in OnDate and OnDayOfMonths, or Filter would serve a
    // skipped time on the wrong day.
    const bool dateMatches =
        clock.Day() == Narrow8(day) && (m_singleMonth ? clockMonth == (monthValue & 0xFFu)
                                                 : clockMonth >= 1 && clockMonth <= 12 &&
                                                       ((monthValue >> (clockMonth - 1)) & 1u) != 0);
    const bool result = m_singleMonth
                            ? TimeCondition::OnDate(marks, m_cellIndex, Narrow8(monthValue), Narrow8(day), m_target, clock)
                            : TimeCondition::OnDayOfMonths(marks, m_cellIndex, Narrow8(day), monthValue, m_target, clock);
    return m_daily.Filter(result, dateMatches, m_target, clock);
}
