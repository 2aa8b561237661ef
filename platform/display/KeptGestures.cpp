/*
 * Copies each gesture to the heap, so its address stays valid while the queue shifts, and drops
 * the oldest beyond kKept.
 */
#include "platform/display/KeptGestures.h"

namespace KitDisplay {

intptr_t KeptGestures::Keep(const CGUIGestureRecord& gesture)
{
    std::lock_guard lock(m_mutex);
    m_records.push_back(std::make_unique<CGUIGestureRecord>(gesture));
    const auto address = reinterpret_cast<intptr_t>(m_records.back().get());
    while (m_records.size() > kKept) {
        m_records.pop_front();
    }
    return address;
}

} // namespace KitDisplay
