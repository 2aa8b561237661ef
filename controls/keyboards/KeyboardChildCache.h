#pragma once
// The layouts a keyboard screen has shown, kept by screen id while another layout (or another
// opening of the same keyboard) shows: the kit children taken out of the keyboard, with the
// registrations that belong to them (the subscribed children, the selection list and the
// objects of the screen's directory). Cached children are owned here until they are restored or
// released. GUI thread only.

#include "platform/kit/CGUIObject.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ScreenObjectInterface;

struct KeyboardLayout {
    std::vector<std::unique_ptr<CGUIObject>> children;
    std::vector<std::pair<ScreenObjectInterface*, std::uint16_t>> subscribers;
    ScreenObjectInterface* listTarget = nullptr;
    // The objects the screen's directory held for the layout (each under its own type id).
    std::vector<ScreenObjectInterface*> registered;
};

class KeyboardChildCache {
public:
    KeyboardChildCache();
    ~KeyboardChildCache();
    KeyboardChildCache(const KeyboardChildCache&) = delete;
    KeyboardChildCache& operator=(const KeyboardChildCache&) = delete;

    // Appends the layout's children and registrations to those kept under the screen id.
    void Store(std::uint16_t screenId, KeyboardLayout layout);
    // The layout kept under the screen id, handed back and no longer kept; none when there is none.
    std::unique_ptr<KeyboardLayout> Take(std::uint16_t screenId);
    bool Has(std::uint16_t screenId) const { return m_layouts.contains(screenId); }
    // Deletes the layout kept under the screen id; the subscribed children it held (for the
    // owner to drop what it keeps for them).
    std::vector<ScreenObjectInterface*> Release(std::uint16_t screenId);
    // Deletes every kept layout; the subscribed children they held.
    std::vector<ScreenObjectInterface*> ReleaseAll();

private:
    std::unordered_map<std::uint16_t, KeyboardLayout> m_layouts;
};
