/*
 * Passes the result of each backlight operation through Check, which turns it into true or false
 * and posts failures, while level reads stay quiet on a device where the constructor found no
 * events.
 */
#include "services/HwapiBacklight.h"

#include "services/TouchFailure.h"

namespace KTN::Touch::detail {

HwapiBacklight::HwapiBacklight() {
    // Only HWAPI_NotSupported means no events; another failure still counts as available.
    m_eventsAvailable = HwApi::ConnectEvents() != HwApi::HWAPI_NotSupported;
    uint8_t scratch = 0;
    // A trial read whose value is thrown away; its failure is not posted.
    m_percentReadable = HwApi::GetBacklightPercent(&scratch) == HwApi::HWAPI_Success;
    m_quietGetValue = !m_eventsAvailable;
}

HwapiBacklight::~HwapiBacklight() {
    HwApi::DisconnectEvents();
}

bool HwapiBacklight::Check(HwApi::Result result, const char* action, bool quiet) {
    if (result == HwApi::HWAPI_Success) {
        return true;
    }
    // Disabled reports and quiet suppress only the message; the caller still gets false.
    if (m_reportsEnabled.load() && !quiet) {
        PostTouchFailure(action, result);
    }
    return false;
}

bool HwapiBacklight::On() {
    return Check(HwApi::SwitchBacklightOn(), "turn backlight on");
}

bool HwapiBacklight::Off() {
    return Check(HwApi::SwitchBacklightOff(), "turn backlight off");
}

bool HwapiBacklight::Dim() {
    return Check(HwApi::DimBacklight(), "dim backlight");
}

bool HwapiBacklight::LearnDimValue() {
    return Check(HwApi::LearnDimValue(), "learn dim value");
}

bool HwapiBacklight::SetLevel(uint8_t level) {
    return Check(HwApi::SetBacklightLevel(level), "set backlight value");
}

bool HwapiBacklight::ReadPercent(uint8_t* percent) {
    return Check(HwApi::GetBacklightPercent(percent), "get backlight value", m_quietGetValue);
}

bool HwapiBacklight::ReadLevel(uint8_t* level) {
    return Check(HwApi::GetBacklightLevel(level), "get backlight value", m_quietGetValue);
}

} // namespace KTN::Touch::detail
