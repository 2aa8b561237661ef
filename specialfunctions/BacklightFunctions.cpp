/*
 * Each handler works on the one device or value it was built with and returns 0 when that pointer
 * is null. The device's answer becomes 1 or 0, while SetBacklight just writes its value and
 * reports 1.
 */
#include "specialfunctions/BacklightFunctions.h"

#include "services/Backlight.h"
#include "services/Touchscreen.h"
#include "tags/TagValue.h"

#include <optional>

namespace SF {

namespace {

constexpr std::uint8_t HighestLevel = 100;

} // namespace

std::int32_t TouchLock::operator()(const Call&) const
{
    return m_touchscreen != nullptr && m_touchscreen->Lock() ? 1 : 0;
}

std::int32_t SetBacklight::operator()(const Call&) const
{
    if (m_levelValue == nullptr) {
        return 0;
    }
    m_levelValue->SetFromUInt32(m_level);
    return 1;
}

std::int32_t SetBacklightStatic::operator()(const Call& call) const
{
    if (m_backlight == nullptr) {
        return 0;
    }
    std::uint8_t level = call.first.LowByte();
    // A request of 150 is replaced by the current level, say 60, which is then set again; if that
    // cannot be read, the call fails.
    if (level > HighestLevel && !m_backlight->GetLevel(&level)) {
        return 0;
    }
    return m_backlight->SetLevel(level) ? 1 : 0;
}

std::int32_t SetBacklightDynamic::operator()(const Call& call) const
{
    if (m_backlight == nullptr) {
        return 0;
    }
    std::optional<std::uint8_t> level;
    // Read first as the fallback. A tag value up to 100 replaces it, so a failed read matters only
    // without a usable tag.
    if (std::uint8_t current = 0; m_backlight->GetLevel(&current)) {
        level = current;
    }
    if (const TagValue* tag = call.first.GetTag(); tag != nullptr && tag->AsUInt8() <= HighestLevel) {
        level = tag->AsUInt8();
    }
    if (!level) {
        // Neither the tag nor the light gives a level to apply.
        return 0;
    }
    return m_backlight->SetDynamicLevel(*level) ? 1 : 0;
}

std::int32_t BacklightSwitch::operator()(const Call&) const
{
    if (m_backlight == nullptr) {
        return 0;
    }
    return (m_action == Action::Off ? m_backlight->Off() : m_backlight->SetLdv()) ? 1 : 0;
}

} // namespace SF
