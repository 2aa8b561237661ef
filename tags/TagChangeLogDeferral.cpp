/*
 * Chains the deferrals of a thread through a thread-local pointer: construction puts a deferral in
 * front and Stop puts the outer one back, so they must end in reverse order of creation.
 */
#include "tags/TagChangeLogDeferral.h"

#include <algorithm>

namespace {

// The deferral of the calling thread; a write on one thread never holds back another's lines.
thread_local TagChangeLogDeferral* t_current = nullptr;

} // namespace

TagChangeLogDeferral::TagChangeLogDeferral(std::vector<const TagValue*> tags)
    : m_tags(std::move(tags)), m_outer(t_current)
{
    t_current = this;
}

TagChangeLogDeferral::~TagChangeLogDeferral() { Stop(); }

void TagChangeLogDeferral::Stop()
{
    // Commit stops the deferral before the destructor does; the flag keeps the second call from
    // resetting the pointer again.
    if (m_active) {
        t_current = m_outer;
        m_active = false;
    }
}

bool TagChangeLogDeferral::Defer(const TagValue& tag, std::function<void()> line)
{
    TagChangeLogDeferral* deferral = t_current;
    // Only the innermost deferral is asked, so a tag named just by an outer one is logged at once.
    if (deferral == nullptr ||
        std::find(deferral->m_tags.begin(), deferral->m_tags.end(), &tag) == deferral->m_tags.end()) {
        return false;
    }
    deferral->m_held.push_back({&tag, std::move(line)});
    return true;
}

void TagChangeLogDeferral::Commit(const std::function<bool(const TagValue*)>& took)
{
    Stop();
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    for (Held& entry : held) {
        if (took(entry.tag)) {
            entry.line();
        }
    }
}
