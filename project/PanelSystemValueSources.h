#pragma once
// What the project's system values read from and write to the device. The remote-control link
// answers for its three states (system values 18, 19 and 21) and takes the two permissions
// (system values 20 and 22); the other sources answer as a device without them would.

#include "tags/SystemValueSources.h"

class PanelSystemValueSources final : public Tag::SystemValue::SourcesAbs {
public:
    int ReadRemoteControlState(int state, std::uint8_t& value) override;
    int SetRemoteControlFlag(int flag, bool on) override;
    int GetPowerFailStatus(int type, std::uint32_t& value) override { return m_none.GetPowerFailStatus(type, value); }
    int GetInfoString(int index, std::string& text) override { return m_none.GetInfoString(index, text); }
    int GetDeviceText(std::string& text) override { return m_none.GetDeviceText(text); }
    bool ReadBacklightLevel(std::uint8_t& level) override { return m_none.ReadBacklightLevel(level); }
    void ApplyBacklightLevel(std::uint8_t level) override { m_none.ApplyBacklightLevel(level); }

private:
    Tag::SystemValue::SourcesNull m_none;
};
