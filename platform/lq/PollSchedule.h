#pragma once
// The cyclic work of a communication: the subscribed data objects read in groups of one period
// each, and the life-sign words written in groups of their own period, each group due on the
// platform tick. The transport plans a group's read once, when the groups are built, and every
// poll of the group runs that plan.
//
// The group due longest ago runs first (a new poll group is due at once, a new life-sign group
// after its period), and its next run is one period after it started: a late group runs once,
// not once per missed period, and a group with period 0 runs back to back without keeping the
// others from their turn. Used by the I/O thread only.

#include "platform/lq/ScheduleClock.h"
#include "platform/lq/Transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lq::detail {

// The items of one group and, for reads, the transport's plan of their requests.
struct PollBatch {
    std::vector<std::shared_ptr<Item>> items;
    std::shared_ptr<const ReadPlan> plan; // null for life-sign writes
};

class PollSchedule {
public:
    struct Entry {
        std::shared_ptr<Item> item;
        std::uint32_t periodMs = 0;
    };
    struct Due {
        std::shared_ptr<const PollBatch> batch;
        bool write = false; // life-sign words
    };
    using Planner = std::function<std::shared_ptr<const ReadPlan>(const std::vector<const Item*>& items)>;

    // Groups the entries by period. A group whose period was there before keeps its due tick.
    void Rebuild(const std::vector<Entry>& reads, const std::vector<Entry>& lifeSigns, Tick now, const Planner& plan);
    // Forgets every group: the next rebuild starts the reads at once and the life signs after
    // their period.
    void Clear() { m_groups.clear(); }

    // The group due longest ago (without poll groups when `polling` is false), moved on by its
    // period; nothing when none is due.
    std::optional<Due> TakeDue(Tick now, bool polling);
    // Milliseconds until the next group is due (0: one is due; Forever: there is none).
    std::uint32_t MsUntilNext(Tick now, bool polling) const;

private:
    struct Group {
        std::shared_ptr<const PollBatch> batch;
        std::uint32_t periodMs = 0;
        bool write = false;
        Tick due = 0;
    };
    static void AddGroups(const std::vector<Entry>& entries, bool write, Tick now, const Planner& plan,
                          const std::vector<Group>& old, std::vector<Group>& out);

    std::vector<Group> m_groups;
};

} // namespace lq::detail
