#pragma once
// The backlight operations of the panel service (PanelService.h), as the special functions, the
// screen saver, the input model, start-up and shut-down know them.

#include <cstdint>

namespace KTN::Touch {

class Backlight {
public:
    virtual ~Backlight() = default;

    // The static and the dynamic level (special functions): 1-100, else refused.
    virtual bool SetLevel(uint8_t level) = 0;
    virtual bool SetDynamicLevel(uint8_t level) = 0;
    virtual bool GetLevel(uint8_t* level) = 0;
    // The screen saver dims the light, and later restores the level it read before.
    virtual bool EnterSaverLevel() = 0;
    virtual bool RestoreLevel(uint8_t level) = 0;
    // Learns the current brightness as the dim value.
    virtual bool SetLdv() = 0;
    virtual bool On() = 0;
    virtual bool Off() = 0;
    // The input model asks before it hands on a touch: true when the light is off, so that
    // this touch only switches it on.
    virtual bool Notify() = 0;
    // What a change of system value 25 asks of the hardware (its relay calls it).
    virtual void ApplyLevel(uint8_t level) = 0;
};

} // namespace KTN::Touch
