/*
 * Keeps the known log files sorted by day and index, with one of them marked as current. Insert
 * looks for the place and InsertAt keeps the capacity and moves the mark; RemoveFirst and FindDay
 * adjust the mark as well. The list touches no file on the disk: whoever removes an entry deletes
 * its file.
 */
#include "userlog/UserLogFileList.h"

void UserLogFileList::Insert(uint32_t day, int32_t index)
{
    const Entry entry{day, index};
    std::size_t position = 0;
    for (; position < m_entries.size(); ++position) {
        const Entry& e = m_entries[position];
        if (e == entry) {
            // A duplicate leaves the current mark where it was, too.
            return;
        }
        if (e.day > day || (e.day == day && e.index > index)) {
            break;
        }
    }
    InsertAt(position, entry);
}

void UserLogFileList::InsertAt(std::size_t position, const Entry& entry)
{
    // Full and sorting last: the newest entry is overwritten, so the list does not grow.
    if (IsFull() && position >= m_entries.size()) {
        m_entries.back() = entry;
        m_current = static_cast<int32_t>(m_entries.size() - 1);
        return;
    }
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(position), entry);
    if (m_capacity != 0 && m_entries.size() > m_capacity) {
        m_entries.pop_back();
    }
    m_current = static_cast<int32_t>(position);
}

std::optional<UserLogFileList::Entry> UserLogFileList::RemoveFirst()
{
    if (m_entries.empty()) {
        return std::nullopt;
    }
    const Entry first = m_entries.front();
    m_entries.erase(m_entries.begin());
    // The entries moved down by one, so the mark follows its entry: current 2 becomes 1. If the
    // oldest was current, the next oldest takes over.
    if (m_current > 0) {
        --m_current;
    } else if (m_entries.empty()) {
        m_current = -1;
    }
    return first;
}

bool UserLogFileList::FindDay(uint32_t day)
{
    // Searched from the end, so the first hit is the day's highest index.
    for (auto i = static_cast<int32_t>(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries[static_cast<std::size_t>(i)].day == day) {
            m_current = i;
            return true;
        }
    }
    return false;
}

std::optional<UserLogFileList::Entry> UserLogFileList::GetCurrent() const
{
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_entries.size()) {
        return std::nullopt;
    }
    return m_entries[static_cast<std::size_t>(m_current)];
}
