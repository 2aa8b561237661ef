#pragma once
// Switching to another keyboard for the value being edited, and switching the key layout of the
// keyboard on top.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

namespace SF {

// 0x0101 and 0x0107 open keyboard screen 65001, 0x0102 65002, 0x0105 65005, 0x0106 65006 and
// 0x0109 65009, for a numeric value.
class NumericKeyboard {
public:
    explicit NumericKeyboard(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;
    static std::uint16_t ScreenIdFor(std::uint16_t id);

private:
    ScreenOperations* m_screens;
};

// 0x01C8: opens the alphanumeric keyboard (screen 65203) for a string value.
class AlphaNumericKeyboard {
public:
    static constexpr std::uint16_t ScreenId = 65203;
    explicit AlphaNumericKeyboard(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x017A: opens keyboard-table entry n (argument 1) for the edited value, of any type.
class UserDefinedKeyboard {
public:
    explicit UserDefinedKeyboard(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// The layout keys of the system alphanumeric keyboard (screens 65200-65203): CAPS (0x0482,
// 0x04A3) toggles bit 0 of the layout number, ALT GR (0x0481, 0x04AE) and ALT (0x04C4, 0x04C6)
// bit 1. On a project keyboard the key shows keyboard-table entry n (argument 1) instead.
class ChangeLayout {
public:
    enum class Key { Caps, Alt };
    ChangeLayout(ScreenOperations* screens, Key key) : m_screens(screens), m_key(key) {}
    std::int32_t operator()(const Call& call) const;
    // The layout screen the key switches to from screen `current`.
    static std::uint16_t MapLayout(Key key, std::uint16_t current);

private:
    ScreenOperations* m_screens;
    Key m_key;
};

} // namespace SF
