#include "objects/popups/PopupPositionStore.h"

void PopupPositionStore::Store(int32_t key, int32_t x, int32_t y)
{
    m_map[key] = PopupPoint{x, y};
    m_save(key, static_cast<uint16_t>(x >> 16), static_cast<uint16_t>(y >> 16));
}

void PopupPositionStore::Lookup(int32_t key, int32_t& x, int32_t& y)
{
    if (const auto it = m_map.find(key); it != m_map.end()) {
        x = it->second.x;
        y = it->second.y;
        return;
    }
    uint16_t px = 0;
    uint16_t py = 0;
    if (!CallLoad(key, px, py)) {
        px = 0;
        py = 0;
    }
    // Stored as 16-bit words: a position left of or above the parent comes back negative.
    x = int32_t{static_cast<int16_t>(px)} * 0x10000;
    y = int32_t{static_cast<int16_t>(py)} * 0x10000;
}
