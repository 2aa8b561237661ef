#pragma once
// Keys of the X11 back-end: which symbol a key event means, and what the kit makes of it.
// The core keyboard mapping (a list of symbols per key code, fetched from the server and fetched
// again when it changes) is read as the X protocol lays it down: Shift, Lock and NumLock choose
// within a group, Mode_switch chooses the second group, and the level-3 shift (AltGr) the third
// pair, where XKB servers put a key's third and fourth level. No keymap is compiled: the start
// of a window stays a few round trips.

#include <cstdint>
#include <vector>

namespace KitDisplay {

using KeySymbol = uint32_t;

// The modifier bits of a key or button event's state.
namespace X11Modifier {
inline constexpr uint16_t Shift = 1u << 0;
inline constexpr uint16_t Lock = 1u << 1;
inline constexpr uint16_t Control = 1u << 2;
} // namespace X11Modifier

class X11Keymap {
public:
    // `symbols` holds `perKey` symbols for each key code from `firstKeyCode` on; `modifierKeys`
    // the key codes of the eight modifiers, `keysPerModifier` each (the server's modifier map).
    void SetMapping(uint8_t firstKeyCode, uint8_t perKey, std::vector<KeySymbol> symbols);
    void SetModifiers(uint8_t keysPerModifier, const std::vector<uint8_t>& modifierKeys);

    // The symbol a key event with this key code and modifier state means (0 for none).
    KeySymbol Lookup(uint8_t keyCode, uint16_t state) const;

private:
    KeySymbol Symbol(uint8_t keyCode, unsigned column) const;
    // The modifier bit that holds a key with this symbol (0 when none does).
    uint16_t ModifierOf(KeySymbol symbol, uint8_t keysPerModifier, const std::vector<uint8_t>& modifierKeys) const;

    uint8_t m_firstKeyCode = 8;
    uint8_t m_perKey = 0;
    std::vector<KeySymbol> m_symbols;
    uint16_t m_modeSwitch = 0;
    uint16_t m_level3 = 0;
    uint16_t m_numLock = 0;
};

// The kit's virtual key for a symbol (0 for keys the kit has no code for).
uintptr_t VirtualKeyOf(KeySymbol symbol);
// The character a key press types: control keys give theirs (Backspace 8, Tab 9, Return 13,
// Escape 27), printable symbols their Unicode character, a key held with Control none (0).
char32_t CharacterOf(KeySymbol symbol, uint16_t state);

} // namespace KitDisplay
