/*
 * Passes requests for system values on to the remote-control, hardware and backlight services and
 * turns their answers into plain ints, strings and bytes. Negative selectors are refused before
 * the conversion to unsigned, where -1 would become 4294967295. The power-fail and text outputs
 * are written on success alone, so the caller's old value survives an error.
 */
#include "project/PanelSystemValueSources.h"

#include "platform/hwservices/HwApi.h"
#include "services/Backlight.h"
#include "services/PanelServiceAbs.h"
#include "services/RemoteControl.h"

namespace {

// The size the device texts are read with; a longer text is refused by the device.
constexpr std::uint32_t TextBufferSize = 100;

KTN::Touch::Backlight* BacklightOf(KTN::Touch::PanelServiceAbs* service)
{
    // dynamic_cast gives null for a null service and for one that is no backlight, so callers need
    // a single test.
    return dynamic_cast<KTN::Touch::Backlight*>(service);
}

} // namespace

int PanelSystemValueSources::ReadRemoteControlState(int state, std::uint8_t& value)
{
    if (state < 0) {
        return 1;
    }
    return static_cast<int>(RemoteControlReadState(static_cast<uint32_t>(state), &value));
}

int PanelSystemValueSources::SetRemoteControlFlag(int flag, bool on)
{
    if (flag < 0) {
        return 1;
    }
    return static_cast<int>(RemoteControlSetControlFlag(static_cast<uint32_t>(flag), on));
}

int PanelSystemValueSources::GetPowerFailStatus(int type, std::uint32_t& value)
{
    if (type < 0) {
        return HwApi::HWAPI_Failure;
    }
    // The service fills one byte, which is widened to the caller's 32 bits after success.
    std::uint8_t part = 0;
    const HwApi::Result result = HwApi::GetPowerFailStatus(static_cast<uint32_t>(type), &part);
    if (result == HwApi::HWAPI_Success) {
        value = part;
    }
    return static_cast<int>(result);
}

int PanelSystemValueSources::GetInfoString(int index, std::string& text)
{
    if (index < 0) {
        return HwApi::HWAPI_InvalidArgument;
    }
    // Zero-filled, so the buffer is a valid empty string before the call.
    char buffer[TextBufferSize] = {};
    const HwApi::Result result = HwApi::GetInfoString(static_cast<uint32_t>(index), buffer, TextBufferSize, nullptr);
    if (result == HwApi::HWAPI_Success) {
        text = buffer;
    }
    return static_cast<int>(result);
}

int PanelSystemValueSources::GetDeviceText(std::string& text)
{
    char buffer[TextBufferSize] = {};
    const HwApi::Result result = HwApi::GetDeviceText(buffer, TextBufferSize);
    if (result == HwApi::HWAPI_Success) {
        text = buffer;
    }
    return static_cast<int>(result);
}

bool PanelSystemValueSources::ReadBacklightLevel(std::uint8_t& level)
{
    // Calling an empty std::function would throw, so the getter is tested before it is asked for
    // the service.
    KTN::Touch::Backlight* backlight = BacklightOf(m_panelService ? m_panelService() : nullptr);
    return backlight != nullptr && backlight->GetLevel(&level);
}

void PanelSystemValueSources::ApplyBacklightLevel(std::uint8_t level)
{
    if (KTN::Touch::Backlight* backlight = BacklightOf(m_panelService ? m_panelService() : nullptr)) {
        // Gives no feedback to the caller: without a backlight the level is dropped.
        backlight->ApplyLevel(level);
    }
}
