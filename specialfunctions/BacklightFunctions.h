#pragma once
// The touch lock and the backlight functions.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class TagValue;

namespace KTN::Touch {
class Backlight;
class Touchscreen;
} // namespace KTN::Touch

namespace SF {

// 0x0067: locks the touchscreen; the lock's answer.
class TouchLock {
public:
    explicit TouchLock(KTN::Touch::Touchscreen* touchscreen) : m_touchscreen(touchscreen) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Touch::Touchscreen* m_touchscreen;
};

// 0x0080-0x0083: the backlight level (system value 25) becomes 100, 80, 60 or 40.
class SetBacklight {
public:
    SetBacklight(TagValue* levelValue, std::uint8_t level) : m_levelValue(levelValue), m_level(level) {}
    std::int32_t operator()(const Call& call) const;

private:
    TagValue* m_levelValue;
    std::uint8_t m_level;
};

// 0x007E: the level is the low byte of argument 1; above 100 the current level stays.
class SetBacklightStatic {
public:
    explicit SetBacklightStatic(KTN::Touch::Backlight* backlight) : m_backlight(backlight) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Touch::Backlight* m_backlight;
};

// 0x007F: the level is the value of the tag whose id is argument 1; without that tag, or above
// 100, the current level stays.
class SetBacklightDynamic {
public:
    explicit SetBacklightDynamic(KTN::Touch::Backlight* backlight) : m_backlight(backlight) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Touch::Backlight* m_backlight;
};

// 0x0085 (BacklightOff) switches the light off; 0x0086 (BacklightLDV) learns the current
// brightness as the dim value.
class BacklightSwitch {
public:
    enum class Action { Off, LearnDimValue };
    BacklightSwitch(KTN::Touch::Backlight* backlight, Action action) : m_backlight(backlight), m_action(action) {}
    std::int32_t operator()(const Call& call) const;

private:
    KTN::Touch::Backlight* m_backlight;
    Action m_action;
};

} // namespace SF
