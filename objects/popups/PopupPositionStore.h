#pragma once
// Where the operator left pop-up (or keyboard) screens, by key: a map shared by all stores of one
// purpose, read through to the configuration (load callback) and written through to it (save
// callback) in whole pixels.

#include <cstdint>
#include <functional>
#include <map>

struct PopupPoint {
    int32_t x = 0; // 16.16
    int32_t y = 0;
};

using PopupPositionMap = std::map<int32_t, PopupPoint>;

class PopupPositionStore {
public:
    // Whole pixels as the configuration keeps them; false when it has none.
    using LoadCallback = std::function<bool(int32_t key, uint16_t& x, uint16_t& y)>;
    using SaveCallback = std::function<void(int32_t key, uint16_t x, uint16_t y)>;

    PopupPositionStore(PopupPositionMap& map, LoadCallback load, SaveCallback save)
        : m_load(std::move(load)), m_save(std::move(save)), m_map(map) {}

    bool Contains(int32_t key) const { return m_map.contains(key); }
    // The map entry first, then the save callback (std::bad_function_call when it is empty).
    void Store(int32_t key, int32_t x, int32_t y);
    // The map's point, else the load callback's (0, 0 when it gives none).
    void Lookup(int32_t key, int32_t& x, int32_t& y);
    bool CallLoad(int32_t key, uint16_t& x, uint16_t& y) { return m_load(key, x, y); }

private:
    LoadCallback m_load;
    SaveCallback m_save;
    PopupPositionMap& m_map;
};
