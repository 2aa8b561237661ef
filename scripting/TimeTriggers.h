#pragma once
// The time kinds of event trigger: once at a date and time (8, 9), daily at a time on chosen
// weekdays or one weekday (10, 11, 16, 17), every hour at a minute (12, 13), at a time on a day
// of chosen months or of one month (14, 15, 18, 19). The even kind takes its parts from the
// record, the odd kind from tags. The runner's clock polls them once a second; each keeps one
// cell of the time marks and checks with the scripts' time conditions.
//
// A part tag that the registry lacks is never read: the trigger never fires. The daily kinds
// serve a day's time once across the summer-time changes: a time inside the hour the clock
// skips fires at the first tick after the gap, and the hour that comes twice does not fire
// twice; a clock set back by the operator re-arms the time as before.

#include "scripting/EventTrigger.h"
#include "scripting/TimeCondition.h"
#include "utility/DateTimeClockModel.h"

#include <array>
#include <cstdint>

class TimeTrigger : public EventTrigger, public KTN::Utility::ClockEventAbs {
public:
    TimeTrigger(const TriggerSetup& setup, bool partsFromTags);
    ~TimeTrigger() override;

    bool IsOwnData(const DataModel::DataAbs*) override { return true; }
    bool AwaitsEvent() override { return true; }
    void Activate() override;
    void Deactivate() override;
    virtual void RecomputeTarget() {}

    // The runner's clock was set to the device time.
    void NotifyClock(std::uint32_t) override { Poll(1); }

    std::uint16_t GetCellIndex() const { return m_cellIndex; }
    std::uint32_t GetTarget() const { return m_target; }

protected:
    // Reads every word of the record; with parts from tags, looks each word up as a tag id.
    void TakeParts(const std::uint8_t* extra, std::size_t count);
    // Part n: the tag's value (narrow or wide read) or the constant; false when its tag is missing.
    bool ReadPart(std::size_t n, bool narrow, std::uint32_t& value) const;
    bool IsPartData(const DataModel::DataAbs* data) const;
    // A part tag changed: only the target follows (the hourly kind keeps the common update).
    void OnPartUpdate(DataModel::DataAbs* data);
    TimeMarks Marks() const;

    bool m_partsFromTags;
    std::uint16_t m_cellIndex = 0;
    std::uint32_t m_target = 0;
    bool m_targetValid = false;
    std::array<TagValue*, 6> m_tags{};
    std::array<std::uint32_t, 6> m_words{};
    std::size_t m_partCount = 0;
    bool m_registered = false;
};

class DateTimeTrigger final : public TimeTrigger {
public:
    static constexpr std::size_t kExtraSize = 24;
    DateTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags);
    bool Evaluate() override;
    void RecomputeTarget() override;

protected:
    void OnUpdate(DataModel::DataAbs* data) override { OnPartUpdate(data); }
};

// Serves a daily time once per calendar day across the summer-time changes.
class DailyServing {
public:
    bool Filter(bool result, bool dateMatches, std::uint32_t target, const KTN::Utility::DateTime& clock);

private:
    bool m_haveLast = false;
    std::uint32_t m_lastDay = 0;
    std::uint32_t m_lastTime = 0;
    std::int64_t m_lastZone = 0;
    bool m_fired = false;
    std::uint32_t m_firedDay = 0;
    std::int64_t m_firedZone = 0;
};

// Kinds 10, 11 (weekday mask) and 16, 17 (one weekday). Record: weekday or mask, hour, minute, second.
class WeekdayTimeTrigger final : public TimeTrigger {
public:
    static constexpr std::size_t kExtraSize = 16;
    WeekdayTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags, bool singleWeekday);
    bool Evaluate() override;
    void RecomputeTarget() override;

protected:
    void OnUpdate(DataModel::DataAbs* data) override { OnPartUpdate(data); }

private:
    bool m_singleWeekday;
    DailyServing m_daily;
};

// Kinds 12, 13. Record: the minute.
class HourlyTrigger final : public TimeTrigger {
public:
    static constexpr std::size_t kExtraSize = 4;
    HourlyTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags);
    bool Evaluate() override;
};

// Kinds 14, 15 (month mask) and 18, 19 (one month). Record: hour, minute, second, day, month.
class MonthDayTimeTrigger final : public TimeTrigger {
public:
    static constexpr std::size_t kExtraSize = 20;
    MonthDayTimeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool partsFromTags, bool singleMonth);
    bool Evaluate() override;
    void RecomputeTarget() override;

protected:
    void OnUpdate(DataModel::DataAbs* data) override { OnPartUpdate(data); }

private:
    bool m_singleMonth;
    DailyServing m_daily;
};
