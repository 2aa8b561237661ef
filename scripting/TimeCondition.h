#pragma once
// The clock checks that fire once per occurrence, shared by the scripts' time conditions and the
// time triggers. Each check reads and writes one cell of the time marks (the event manager's
// list): 0xFFFFFFFF is "no mark"; a cell at or beyond the list's end reads 0 and is never written.
// Times are history seconds (DateTime::ToSortableSeconds); a time of day is the count of a record
// whose day, month and year are 0. All comparisons are unsigned 32-bit.

#include <cstdint>
#include <vector>

namespace KTN::Utility {
class DateTime;
}

class TimeMarks {
public:
    static constexpr std::uint32_t kNoMark = 0xFFFFFFFF;

    explicit TimeMarks(std::vector<std::uint32_t>& cells) : m_cells(cells) {}

    // Sizes the list to `count` cells of "no mark".
    void Reset(std::uint32_t count) { m_cells.assign(count, kNoMark); }
    // A new cell of value 0 (a trigger's start value); its index.
    std::uint16_t Append();
    std::uint32_t Get(std::uint32_t index) const { return index < m_cells.size() ? m_cells[index] : 0; }
    void Set(std::uint32_t index, std::uint32_t value)
    {
        if (index < m_cells.size()) {
            m_cells[index] = value;
        }
    }
    bool IsInside(std::uint32_t index) const { return index < m_cells.size(); }

private:
    std::vector<std::uint32_t>& m_cells;
};

class TimeCondition {
public:
    // True at the one check that sees `now` at or past `target` after one that saw it before.
    static bool Moment(TimeMarks& marks, std::uint32_t index, std::uint32_t target, std::uint32_t now);
    // False at the first check (it starts the period), then true once per `period` seconds.
    static bool Period(TimeMarks& marks, std::uint32_t index, std::uint32_t period, std::uint32_t now);
    // True once in the clock's minute `minute` of every hour.
    static bool Minute(TimeMarks& marks, std::uint32_t index, std::uint8_t minute, const KTN::Utility::DateTime& clock);
    // True at the first check in the ten seconds that start at time of day `t`; re-armed once the
    // window passed or the clock went back.
    static bool Window(TimeMarks& marks, std::uint32_t index, std::uint32_t t, std::uint32_t now);

    // The date checks that precede Window: they re-arm the cell and answer false when the date
    // does not match, else run Window with the clock's time of day.
    static bool OnWeekdays(TimeMarks& marks, std::uint32_t index, std::uint8_t mask, std::uint32_t t,
                           const KTN::Utility::DateTime& clock);
    static bool OnWeekday(TimeMarks& marks, std::uint32_t index, std::uint8_t weekday, std::uint32_t t,
                          const KTN::Utility::DateTime& clock);
    static bool OnDayOfMonths(TimeMarks& marks, std::uint32_t index, std::uint8_t day, std::uint16_t monthMask,
                              std::uint32_t t, const KTN::Utility::DateTime& clock);
    static bool OnDate(TimeMarks& marks, std::uint32_t index, std::uint8_t month, std::uint8_t day, std::uint32_t t,
                       const KTN::Utility::DateTime& clock);

    // History seconds of the clock's time of day (hours × 3600 + minutes × 60 + seconds).
    static std::uint32_t TimeOfDay(const KTN::Utility::DateTime& clock);
    static std::uint32_t TimeOfDay(std::uint8_t hour, std::uint8_t minute, std::uint8_t second);
};
