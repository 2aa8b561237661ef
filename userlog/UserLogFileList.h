#pragma once
// The log files the user-log writer knows, oldest first: each by its day (sortable seconds of
// the date at 00:00:00) and its index within that day. The list holds at most the project's
// number of files; a capacity of 0 (a project that leaves it open) sets no bound, so that the
// writer never deletes a file on its account.

#include <cstdint>
#include <optional>
#include <vector>

class UserLogFileList {
public:
    struct Entry {
        uint32_t day = 0;
        int32_t index = 0;
        bool operator==(const Entry&) const = default;
    };

    explicit UserLogFileList(uint32_t capacity) : m_capacity(capacity) {}

    // Sorted in by day, then index; an entry already listed changes nothing. In a full list
    // the last entry falls off, or is replaced when the new one sorts after all. The inserted
    // entry becomes the current one.
    void Insert(uint32_t day, int32_t index);
    // Takes the oldest entry out; nothing when the list is empty.
    std::optional<Entry> RemoveFirst();
    // The entry of that day with the highest index becomes the current one.
    bool FindDay(uint32_t day);
    std::optional<Entry> GetCurrent() const;
    bool IsFull() const { return m_capacity != 0 && m_entries.size() >= m_capacity; }
    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    void InsertAt(std::size_t position, const Entry& entry);

    uint32_t m_capacity;
    std::vector<Entry> m_entries;
    int32_t m_current = -1;
};
