#pragma once
// What the system values read from the panel beyond the project: remote-control states and
// flags, power-fail status, device texts and the backlight. The panel services implement it;
// the do-nothing variant answers as a device without them would (reads fail).

#include <cstdint>
#include <string>

namespace Tag::SystemValue {

class SourcesAbs {
public:
    virtual ~SourcesAbs() = default;
    // 0 on success with the state byte (0 connected, 1 control enabled, 2 input enabled).
    virtual int ReadRemoteControlState(int state, std::uint8_t& value) = 0;
    // 0 on success.
    virtual int SetRemoteControlFlag(int flag, bool on) = 0;
    // 0 on success: type 0 bit 0, types 1-3 byte 1-3 of the power-fail word.
    virtual int GetPowerFailStatus(int type, std::uint32_t& value) = 0;
    // 0 on success: device information text of index 0-8.
    virtual int GetInfoString(int index, std::string& text) = 0;
    virtual int GetDeviceText(std::string& text) = 0;
    // The backlight level 0-100; false when it cannot be read.
    virtual bool ReadBacklightLevel(std::uint8_t& level) = 0;
    virtual void ApplyBacklightLevel(std::uint8_t level) = 0;
};

class SourcesNull final : public SourcesAbs {
public:
    int ReadRemoteControlState(int, std::uint8_t&) override { return 1; }
    int SetRemoteControlFlag(int, bool) override { return 1; }
    int GetPowerFailStatus(int, std::uint32_t&) override { return 2; }
    int GetInfoString(int, std::string&) override { return 1; }
    int GetDeviceText(std::string&) override { return 1; }
    bool ReadBacklightLevel(std::uint8_t&) override { return false; }
    void ApplyBacklightLevel(std::uint8_t) override {}
};

} // namespace Tag::SystemValue
