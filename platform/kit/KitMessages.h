#pragma once
// Window messages as the kit's input medium reads them: the standard numbering of the original
// window system (keys 0x100-0x102, timer 0x113, pointer 0x200-0x20D, paint 15) so that the
// runtime's message pump and the kit agree on every id. Display back-ends turn their native
// input into these messages; other threads post them.

#include <cstdint>

class KitWindow;

struct KitMsg {
    KitWindow* hwnd = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0; // kit clock when the message was queued
    int32_t ptX = 0;   // pointer position when queued (pixels)
    int32_t ptY = 0;
};

namespace KitMsgId {

inline constexpr uint32_t Destroy = 0x0002;
inline constexpr uint32_t Paint = 0x000F;
inline constexpr uint32_t Close = 0x0010;
inline constexpr uint32_t Quit = 0x0012;
inline constexpr uint32_t KeyDown = 0x0100;
inline constexpr uint32_t KeyUp = 0x0101;
inline constexpr uint32_t Char = 0x0102;
inline constexpr uint32_t Timer = 0x0113;
inline constexpr uint32_t MouseFirst = 0x0200;
inline constexpr uint32_t MouseMove = 0x0200;
inline constexpr uint32_t LButtonDown = 0x0201;
inline constexpr uint32_t LButtonUp = 0x0202;
inline constexpr uint32_t LButtonDblClk = 0x0203;
inline constexpr uint32_t RButtonDown = 0x0204;
inline constexpr uint32_t RButtonUp = 0x0205;
inline constexpr uint32_t MouseWheel = 0x020A;
inline constexpr uint32_t MouseLast = 0x020D;
inline constexpr uint32_t User = 0x0400;
inline constexpr uint32_t RegisteredFirst = 0xC000;

// wParam flag of pointer messages: the left button is held.
inline constexpr uintptr_t LeftButtonFlag = 0x0001;

// Virtual key codes the back-ends produce in KeyDown/KeyUp.
inline constexpr uintptr_t VkBack = 0x08;
inline constexpr uintptr_t VkTab = 0x09;
inline constexpr uintptr_t VkReturn = 0x0D;
inline constexpr uintptr_t VkShift = 0x10;
inline constexpr uintptr_t VkControl = 0x11;
inline constexpr uintptr_t VkEscape = 0x1B;
inline constexpr uintptr_t VkSpace = 0x20;
inline constexpr uintptr_t VkPrior = 0x21;
inline constexpr uintptr_t VkNext = 0x22;
inline constexpr uintptr_t VkEnd = 0x23;
inline constexpr uintptr_t VkHome = 0x24;
inline constexpr uintptr_t VkLeft = 0x25;
inline constexpr uintptr_t VkUp = 0x26;
inline constexpr uintptr_t VkRight = 0x27;
inline constexpr uintptr_t VkDown = 0x28;
inline constexpr uintptr_t VkInsert = 0x2D;
inline constexpr uintptr_t VkDelete = 0x2E;
inline constexpr uintptr_t VkF1 = 0x70;

// The kit's input-window timer: the bounded wait of the message pump and the wake-up.
inline constexpr uint32_t InputTimerId = 666;

// Pointer position packed into lParam: x in the low 16 bits, y in the high 16 bits, both signed.
constexpr intptr_t MakePointParam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
constexpr int32_t PointX(intptr_t lParam) { return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF); }
constexpr int32_t PointY(intptr_t lParam) {
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

} // namespace KitMsgId
