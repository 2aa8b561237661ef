#pragma once
// The selection and scroll position of the lists of a screen, kept by list key (the list's
// object id) while the screen is read again for another language. The save flag lets a list
// store its position before its screen goes; the restore flag lets the list read anew take it
// back when it shows. GUI thread only.

#include <cstdint>
#include <map>
#include <optional>

struct ListPosition {
    std::int32_t selected = 0;
    // Pixels scrolled, 0 or negative.
    std::int32_t offset = 0;
    bool operator==(const ListPosition&) const = default;
};

class ListPositions {
public:
    bool RestoreFlag() const { return m_restore; }
    bool SaveFlag() const { return m_save; }
    // The language change: save while the screen is read again, restore afterwards.
    void BeginRebuild()
    {
        m_save = true;
        m_restore = false;
    }
    void EndRebuild()
    {
        m_restore = true;
        m_save = false;
    }
    std::optional<ListPosition> Find(std::uint32_t key) const
    {
        const auto it = m_positions.find(key);
        return it == m_positions.end() ? std::nullopt : std::optional<ListPosition>(it->second);
    }
    void Store(std::uint32_t key, const ListPosition& position) { m_positions.insert_or_assign(key, position); }
    void Clear() { m_positions.clear(); }

private:
    std::map<std::uint32_t, ListPosition> m_positions;
    bool m_restore = false;
    bool m_save = false;
};
