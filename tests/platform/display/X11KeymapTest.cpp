// What a key event of the X11 back-end means: a keyboard laid out as an XKB server reports it in
// its core mapping (four groups' worth of columns, AltGr on Mod5, NumLock on Mod2), read through
// the protocol's rules of Shift, Lock and NumLock.

#include "platform/display/X11Keymap.h"
#include "platform/kit/KitMessages.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using KitDisplay::KeySymbol;
using KitDisplay::X11Keymap;

constexpr uint8_t kFirst = 8;
constexpr uint8_t kPerKey = 6;
// Key codes of the little keyboard below.
constexpr uint8_t kA = 8, kOne = 9, kQ = 10, kKp7 = 11, kShift = 12, kAltGr = 13, kNumLock = 14, kE = 15,
                  kRemapped = 16, kReturn = 17;
constexpr uint16_t kMod2 = 1u << 4, kMod5 = 1u << 7;

X11Keymap GermanishKeyboard()
{
    const std::vector<KeySymbol> symbols = {
        XK_a,            XK_A,       XK_a,  XK_A,        XK_ae,         XK_AE,          // kA
        XK_1,            XK_exclam,  XK_1,  XK_exclam,   XK_onesuperior, XK_exclamdown, // kOne
        XK_q,            XK_Q,       XK_q,  XK_Q,        XK_at,         XK_Greek_OMEGA, // kQ
        XK_KP_Home,      XK_KP_7,    0,     0,           0,             0,              // kKp7
        XK_Shift_L,      0,          0,     0,           0,             0,              // kShift
        XK_ISO_Level3_Shift, 0,      0,     0,           0,             0,              // kAltGr
        XK_Num_Lock,     0,          0,     0,           0,             0,              // kNumLock
        XK_e,            0,          0,     0,           XK_EuroSign,   0,              // kE: one symbol per group
        XK_Adiaeresis,   XK_Adiaeresis, XK_Adiaeresis, XK_Adiaeresis, XK_Adiaeresis, XK_Adiaeresis, // a typing tool's spare key
        XK_Return,       0,          0,     0,           0,             0,              // kReturn
    };
    X11Keymap keymap;
    keymap.SetMapping(kFirst, kPerKey, symbols);
    // Shift, Lock, Control, Mod1..Mod5: two key codes each.
    keymap.SetModifiers(2, {kShift, 0, 0, 0, 0, 0, 0, 0, kNumLock, 0, 0, 0, 0, 0, kAltGr, 0});
    return keymap;
}

TEST(X11KeymapTest, ModifiersChooseTheSymbolAsTheProtocolSays)
{
    const X11Keymap keymap = GermanishKeyboard();
    using namespace KitDisplay::X11Modifier;
    struct Case {
        uint8_t key;
        uint16_t state;
        KeySymbol symbol;
    };
    const Case cases[] = {
        {kA, 0, XK_a},
        {kA, Shift, XK_A},
        {kA, Lock, XK_A},
        {kA, Shift | Lock, XK_A},
        {kOne, Lock, XK_1},            // caps lock leaves what is not a letter
        {kOne, Shift, XK_exclam},
        {kQ, kMod5, XK_at},            // AltGr: the third pair
        {kQ, kMod5 | Shift, XK_Greek_OMEGA},
        {kE, 0, XK_e},                 // one symbol: lower and upper case
        {kE, Shift, XK_E},
        {kE, kMod5, XK_EuroSign},
        {kKp7, 0, XK_KP_Home},
        {kKp7, kMod2, XK_KP_7},        // NumLock
        {kKp7, kMod2 | Shift, XK_KP_Home},
        {kRemapped, 0, XK_Adiaeresis}, // a symbol in every column stays itself
        {kRemapped, Shift, XK_Adiaeresis},
        {kReturn, Control, XK_Return},
        {7, 0, 0},                     // below the first key code
        {200, 0, 0},                   // beyond the mapping
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keymap.Lookup(c.key, c.state), c.symbol) << "key " << int(c.key) << " state " << c.state;
    }
}

TEST(X11KeymapTest, ANewMappingReplacesTheOld)
{
    X11Keymap keymap = GermanishKeyboard();
    keymap.SetMapping(kFirst, 1, {XK_b});
    EXPECT_EQ(keymap.Lookup(kA, KitDisplay::X11Modifier::Shift), static_cast<KeySymbol>(XK_B));
    EXPECT_EQ(keymap.Lookup(kOne, 0), 0u);
}

TEST(X11KeymapTest, SymbolsBecomeTheKitsKeysAndCharacters)
{
    using namespace KitDisplay;
    struct Case {
        KeySymbol symbol;
        uint16_t state;
        uintptr_t vk;
        char32_t character;
    };
    const Case cases[] = {
        {XK_a, 0, 'A', U'a'},
        {XK_A, X11Modifier::Shift, 'A', U'A'},
        {XK_a, X11Modifier::Control, 'A', 0}, // a shortcut types nothing
        {XK_7, 0, '7', U'7'},
        {XK_Adiaeresis, 0, 0, U'Ä'},
        {XK_EuroSign, 0, 0, U'€'},
        {0x1000000 + 0x4E2D, 0, 0, U'中'},    // a Unicode symbol
        {XK_space, 0, KitMsgId::VkSpace, U' '},
        {XK_Return, X11Modifier::Control, KitMsgId::VkReturn, 13},
        {XK_KP_Enter, 0, KitMsgId::VkReturn, 13},
        {XK_BackSpace, 0, KitMsgId::VkBack, 8},
        {XK_ISO_Left_Tab, X11Modifier::Shift, KitMsgId::VkTab, 9},
        {XK_Escape, 0, KitMsgId::VkEscape, 27},
        {XK_Delete, 0, KitMsgId::VkDelete, 0},
        {XK_F12, 0, KitMsgId::VkF1 + 11, 0},
        {XK_F13, 0, 0, 0},
        {XK_Left, 0, KitMsgId::VkLeft, 0},
        {XK_Next, 0, KitMsgId::VkNext, 0},
        {XK_Control_R, 0, KitMsgId::VkControl, 0},
        {XK_KP_7, 0, 0, U'7'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOf(c.symbol), c.vk) << std::hex << c.symbol;
        EXPECT_EQ(CharacterOf(c.symbol, c.state), c.character) << std::hex << c.symbol;
    }
}

} // namespace
