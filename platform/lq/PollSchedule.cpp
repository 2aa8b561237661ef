/*
 * Turns entries into groups of one period each and picks which group runs next. Rebuild makes the
 * groups anew but carries over due ticks by kind and period; TakeDue hands out one batch and moves
 * its group on, and MsUntilNext gives the wait until a group is due. Batches are shared, so one
 * already handed out outlives a rebuild.
 */
#include "platform/lq/PollSchedule.h"

#include <map>

namespace lq::detail {

void PollSchedule::AddGroups(const std::vector<Entry>& entries, bool write, Tick now, const Planner& plan,
                             const std::vector<Group>& old, std::vector<Group>& out)
{
    // Ordered by period, so the groups come out with ascending periods, which the tie rule in
    // TakeDue builds on.
    std::map<std::uint32_t, std::vector<std::shared_ptr<Item>>> byPeriod;
    for (const Entry& entry : entries) {
        byPeriod[entry.periodMs].push_back(entry.item);
    }
    for (auto& [period, items] : byPeriod) {
        auto batch = std::make_shared<PollBatch>();
        batch->items = std::move(items);
        if (!write) {
            std::vector<const Item*> raw;
            raw.reserve(batch->items.size());
            for (const auto& item : batch->items) {
                raw.push_back(item.get());
            }
            batch->plan = plan(raw);
        }
        Group group;
        group.batch = std::move(batch);
        group.periodMs = period;
        group.write = write;
        group.due = write ? After(now, period) : now;
        for (const Group& before : old) {
            // A due tick further ahead than one period is from before a wrap of the tick.
            if (before.write == write && before.periodMs == period && MsUntil(before.due, now) <= period) {
                group.due = before.due;
            }
        }
        out.push_back(std::move(group));
    }
}

void PollSchedule::Rebuild(const std::vector<Entry>& reads, const std::vector<Entry>& lifeSigns, Tick now,
                           const Planner& plan)
{
    // Built aside because AddGroups still reads the old due ticks from m_groups; if the planner
    // throws, the old schedule stays.
    std::vector<Group> groups;
    AddGroups(reads, false, now, plan, m_groups, groups);
    AddGroups(lifeSigns, true, now, plan, m_groups, groups);
    m_groups.swap(groups);
}

std::optional<PollSchedule::Due> PollSchedule::TakeDue(Tick now, bool polling)
{
    // On a tie the later group wins: the one with the longer period, which has waited longer.
    Group* oldest = nullptr;
    for (Group& group : m_groups) {
        // The signed difference orders ticks across a wrap: with 0xFFFFFFFB as the oldest due
        // tick, a group due at 5 gives 10 and so counts as later.
        if ((polling || group.write) && IsDue(group.due, now) &&
            (!oldest || static_cast<std::int32_t>(group.due - oldest->due) <= 0)) {
            oldest = &group;
        }
    }
    if (!oldest) {
        return std::nullopt;
    }
    oldest->due = After(now, oldest->periodMs);
    return Due{oldest->batch, oldest->write};
}

std::uint32_t PollSchedule::MsUntilNext(Tick now, bool polling) const
{
    std::uint32_t next = Forever;
    for (const Group& group : m_groups) {
        if (polling || group.write) {
            next = std::min(next, MsUntil(group.due, now));
        }
    }
    return next;
}

} // namespace lq::detail
