#pragma once
// The control into which a keyboard or dialog screen is read: its keys register themselves here
// while the screen is read (the keys that show the minimum, the maximum and the entry, the Enter
// key's value, the reveal-password key, a dialog's list area). Keyboard screens and dialog
// controls implement it; the screen reader passes it to the button records. GUI thread only.

#include <cstdint>

class CGUIObject;
class ScreenObjectInterface;

class KeyHostAbs {
public:
    virtual ~KeyHostAbs() = default;
    virtual void RegisterFunctionButton(ScreenObjectInterface& button, std::uint16_t functionId) = 0;
    virtual void RegisterKeyValue(std::uint16_t functionId, std::uint16_t value) = 0;
    virtual void SetListArea(ScreenObjectInterface& listBox) = 0;
    virtual void RegisterPasswordButton(ScreenObjectInterface& button, std::uint16_t screenId) = 0;
};
