#pragma once
// What the project's system values read from and write to the device. The remote-control link
// answers for its three states (system values 18, 19 and 21) and takes the two permissions
// (system values 20 and 22); the panel's hardware services give the power-fail word (23, 24)
// and the device texts (3, 7, 12, 13); the backlight of the root's panel service reads and sets
// the level of system value 25.

#include "tags/SystemValueSources.h"

#include <functional>

namespace KTN::Touch {
class PanelServiceAbs;
}

class PanelSystemValueSources final : public Tag::SystemValue::SourcesAbs {
public:
    // The panel service is asked for at each use: the root sets or replaces it after it was made.
    using PanelServiceGetter = std::function<KTN::Touch::PanelServiceAbs*()>;
    explicit PanelSystemValueSources(PanelServiceGetter panelService) : m_panelService(std::move(panelService)) {}

    int ReadRemoteControlState(int state, std::uint8_t& value) override;
    int SetRemoteControlFlag(int flag, bool on) override;
    int GetPowerFailStatus(int type, std::uint32_t& value) override;
    int GetInfoString(int index, std::string& text) override;
    int GetDeviceText(std::string& text) override;
    // A panel service without a backlight reads nothing and applies nothing.
    bool ReadBacklightLevel(std::uint8_t& level) override;
    void ApplyBacklightLevel(std::uint8_t level) override;

private:
    PanelServiceGetter m_panelService;
};
