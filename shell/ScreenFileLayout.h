#pragma once
// Where each field of a screen file's two fixed headers lies: the 88-byte screen header at the
// start of the file and the 104-byte header that starts every object record. The one table of
// these layouts: the screen reader, the project writer and the layout test name a field here and
// never by its byte offset. Multi-byte fields are little-endian and need not be aligned.

#include "shell/ProjectHeaderLayout.h"

#include <cstdint>

namespace ScreenHeaderLayout {

using ProjectHeaderLayout::Bit;
using ProjectHeaderLayout::Block;
using ProjectHeaderLayout::Field;
using ProjectHeaderLayout::U16;
using ProjectHeaderLayout::U32;
using ProjectHeaderLayout::U8;

inline constexpr std::uint32_t kSize = 88;
// Bytes 0-31 are the common binary file header ("OBJVP1"); the screen reader does not check them.
inline constexpr Block FileHeader{0, 32};

inline constexpr Field ScreenSaverMinutes = U16(32);
inline constexpr Field TouchLockMinutes = U16(34);
inline constexpr Block Colour{36, 4}; // R, G, B, A
inline constexpr Bit ScreenFlag{40, 0};
// x1, y1, x2, y2: signed pixels.
inline constexpr Field Rect[4] = {U16(44), U16(46), U16(48), U16(50)};
inline constexpr Field ScreenSaverScreenId = U16(52);
inline constexpr Field Kind = U8(54);
inline constexpr Field SettingWordA = U16(58);
inline constexpr Field OpenScript = U16(60);  // setting word B
inline constexpr Field CloseScript = U16(62); // setting word C
inline constexpr Field SettingWordD = U16(64);
inline constexpr Field TextListsOffset = U32(68);
inline constexpr Field TextListCount = U16(72);
inline constexpr Field ObjectCount = U16(74);
inline constexpr Field ObjectsOffset = U32(76);
inline constexpr Field NameOffset = U32(80);
inline constexpr Field NameLength = U16(84);

// Screen kinds of the kind byte.
inline constexpr std::uint8_t kMainScreen = 0;
inline constexpr std::uint8_t kIntoContainer = 1;
inline constexpr std::uint8_t kHelpScreen = 33;
inline constexpr std::uint8_t kMessageScreen = 34;

} // namespace ScreenHeaderLayout

namespace ObjectHeaderLayout {

using ProjectHeaderLayout::Bit;
using ProjectHeaderLayout::Block;
using ProjectHeaderLayout::Field;
using ProjectHeaderLayout::U16;
using ProjectHeaderLayout::U32;
using ProjectHeaderLayout::U8;

inline constexpr std::uint32_t kSize = 104;

// In 16-bit words: the next record starts 2 x length bytes after the start of this one.
inline constexpr Field LengthWords = U32(0);
inline constexpr Field ObjectNumber = U32(8);
inline constexpr Field TypeId = U16(12);
// x1, y1, x2, y2: signed pixels.
inline constexpr Field Rect[4] = {U16(14), U16(16), U16(18), U16(20)};
inline constexpr Field FrameStyle = U8(22);
inline constexpr Field ObjectFlags = U8(23);
inline constexpr Bit KeepsExtraImage{23, 5};
inline constexpr Bit ClickableFlag{23, 6};
inline constexpr Bit PressAndRelease{23, 7};
inline constexpr Field ItemKind = U8(24);
inline constexpr Field CommonFlags = U8(25);
inline constexpr Bit CommonFlag{25, 0};
inline constexpr Bit TextItemFlag{25, 1};
// Tag ids, 0xFFFFFFFF for none.
inline constexpr Field PositionXTag = U32(28);
inline constexpr Field PositionYTag = U32(32);
inline constexpr Field WidthTag = U32(36);
inline constexpr Field HeightTag = U32(40);
inline constexpr Field StateTags[4] = {U32(44), U32(48), U32(52), U32(56)};
inline constexpr Field ItemTags[4] = {U32(60), U32(64), U32(68), U32(72)};
// One byte per slot: bit 6 belongs to state tag n, bit 7 to item tag n.
inline constexpr Field SlotFlags[4] = {U8(76), U8(77), U8(78), U8(79)};
inline constexpr Field StateValues[4] = {U32(80), U32(84), U32(88), U32(92)}; // signed
inline constexpr Field StateBytes[4] = {U8(96), U8(97), U8(98), U8(99)};
inline constexpr Field StateTagCount = U8(100);
inline constexpr Field ItemTagCount = U8(101);
// The part the object's common part binds its tags from.
inline constexpr Block ItemTable{28, 74};

} // namespace ObjectHeaderLayout
