/*
 * Turns a key code and modifier state into a symbol, and a symbol into a virtual key or a
 * character. SetMapping stores one flat table of symbols, and SetModifiers searches that table for
 * the modifier bits of Mode_switch, level 3 and NumLock. It therefore has to run after SetMapping,
 * and again when the table changes. Lookup reads the table with those bits, while VirtualKeyOf and
 * CharacterOf work on the symbol alone and keep no state.
 */
#include "platform/display/X11Keymap.h"

#include "platform/kit/KitMessages.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace KitDisplay {

namespace {

bool IsKeypad(KeySymbol symbol) { return symbol >= XK_KP_Space && symbol <= XK_KP_Equal; }

KeySymbol Upper(KeySymbol symbol) { return xkb_keysym_to_upper(symbol); }

constexpr unsigned kModifiers = 8;

} // namespace

void X11Keymap::SetMapping(uint8_t firstKeyCode, uint8_t perKey, std::vector<KeySymbol> symbols)
{
    m_firstKeyCode = firstKeyCode;
    m_perKey = perKey;
    m_symbols = std::move(symbols);
}

void X11Keymap::SetModifiers(uint8_t keysPerModifier, const std::vector<uint8_t>& modifierKeys)
{
    m_modeSwitch = ModifierOf(XK_Mode_switch, keysPerModifier, modifierKeys);
    m_level3 = ModifierOf(XK_ISO_Level3_Shift, keysPerModifier, modifierKeys);
    m_numLock = ModifierOf(XK_Num_Lock, keysPerModifier, modifierKeys);
}

uint16_t X11Keymap::ModifierOf(KeySymbol symbol, uint8_t keysPerModifier, const std::vector<uint8_t>& modifierKeys) const
{
    for (unsigned modifier = 0; modifier < kModifiers; ++modifier) {
        for (unsigned i = 0; i < keysPerModifier; ++i) {
            // The map is eight rows of keysPerModifier key codes. With 4 per row, modifier 4 and i
            // = 1 give index 17, and a match there returns 1 << 4 = 16.
            const size_t at = static_cast<size_t>(modifier) * keysPerModifier + i;
            // A 0 marks an unused slot in a row, and a list shorter than eight rows is not read
            // past its end.
            if (at >= modifierKeys.size() || modifierKeys[at] == 0) {
                continue;
            }
            for (unsigned column = 0; column < m_perKey; ++column) {
                if (Symbol(modifierKeys[at], column) == symbol) {
                    return static_cast<uint16_t>(1u << modifier);
                }
            }
        }
    }
    // A mask of 0 makes the state test in Lookup fail, so a modifier that no key carries has no
    // effect.
    return 0;
}

KeySymbol X11Keymap::Symbol(uint8_t keyCode, unsigned column) const
{
    if (keyCode < m_firstKeyCode || column >= m_perKey) {
        return 0;
    }
    // The check above keeps the subtraction from going negative. With first key code 8 and 7
    // symbols per key, key code 38, column 1 is at 30 * 7 + 1 = 211.
    const size_t at = static_cast<size_t>(keyCode - m_firstKeyCode) * m_perKey + column;
    return at < m_symbols.size() ? m_symbols[at] : 0;
}

KeySymbol X11Keymap::Lookup(uint8_t keyCode, uint16_t state) const
{
    unsigned group = 0;
    // Level 3 wins when both modifiers are held. A group is taken only if the key has symbols
    // there, so other keys keep their base pair.
    if ((state & m_level3) != 0 && Symbol(keyCode, 4) != 0) {
        group = 4;
    } else if ((state & m_modeSwitch) != 0 && (Symbol(keyCode, 2) != 0 || Symbol(keyCode, 3) != 0)) {
        group = 2;
    }
    KeySymbol first = Symbol(keyCode, group);
    KeySymbol second = Symbol(keyCode, group + 1);
    if (second == 0) {
        // One symbol for the group: a letter stands for its lower and upper case.
        const KeySymbol lower = xkb_keysym_to_lower(first);
        const KeySymbol upper = Upper(first);
        first = lower != upper ? lower : first;
        second = lower != upper ? upper : first;
    }
    const bool shift = (state & X11Modifier::Shift) != 0;
    const bool lock = (state & X11Modifier::Lock) != 0;
    // Keypad keys hold the digit second: with NumLock, KP_Home/KP_7 gives KP_7, and Shift brings
    // back KP_Home. Lock plays no part here.
    if ((state & m_numLock) != 0 && IsKeypad(second)) {
        return shift ? first : second;
    }
    if (!shift) {
        return lock ? Upper(first) : first;
    }
    // Shift does not undo Lock: with both held, a letter stays upper case.
    return lock ? Upper(second) : second;
}

uintptr_t VirtualKeyOf(KeySymbol symbol)
{
    switch (symbol) {
    case XK_Left: return KitMsgId::VkLeft;
    case XK_Right: return KitMsgId::VkRight;
    case XK_Up: return KitMsgId::VkUp;
    case XK_Down: return KitMsgId::VkDown;
    case XK_BackSpace: return KitMsgId::VkBack;
    case XK_Tab:
    case XK_ISO_Left_Tab: return KitMsgId::VkTab;
    case XK_Return:
    case XK_KP_Enter: return KitMsgId::VkReturn;
    case XK_Escape: return KitMsgId::VkEscape;
    case XK_space: return KitMsgId::VkSpace;
    case XK_Delete: return KitMsgId::VkDelete;
    case XK_Insert: return KitMsgId::VkInsert;
    case XK_Home: return KitMsgId::VkHome;
    case XK_End: return KitMsgId::VkEnd;
    case XK_Prior: return KitMsgId::VkPrior;
    case XK_Next: return KitMsgId::VkNext;
    case XK_Shift_L:
    case XK_Shift_R: return KitMsgId::VkShift;
    case XK_Control_L:
    case XK_Control_R: return KitMsgId::VkControl;
    default:
        if (symbol >= XK_F1 && symbol <= XK_F12) {
            return KitMsgId::VkF1 + (symbol - XK_F1);
        }
        // Both cases of a letter share one code: XK_c and XK_C both give 'C'.
        if (symbol >= XK_a && symbol <= XK_z) {
            return symbol - XK_a + 'A';
        }
        if ((symbol >= XK_A && symbol <= XK_Z) || (symbol >= XK_0 && symbol <= XK_9)) {
            return symbol;
        }
        return 0;
    }
}

char32_t CharacterOf(KeySymbol symbol, uint16_t state)
{
    // Tested before Control, so these keys keep their character even while Control is held.
    switch (symbol) {
    case XK_BackSpace: return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab: return 9;
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_Escape: return 27;
    default: break;
    }
    if ((state & X11Modifier::Control) != 0) {
        return 0;
    }
    const uint32_t character = xkb_keysym_to_utf32(symbol);
    // Also catches the 0 that xkb returns for a symbol without a character, such as an arrow key.
    if (character < 0x20 || character == 0x7F) {
        return 0;
    }
    return character;
}

} // namespace KitDisplay
