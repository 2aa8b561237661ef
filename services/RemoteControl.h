#pragma once
// The runtime's side of the link with the device's remote-access process: a shared block made
// by that process and two named events. The runtime joins the block (it never makes it),
// listens for changes on two threads of its own, reports them to registered callbacks, and
// switches the two permissions remote control and remote input.
//
// Block words (32-bit little-endian, changed only atomically): 0 connected (read), 12 number of
// users (one per runtime with the link open), 16 control-disable count and 20 input-disable
// count (0 = allowed; each forbid adds 1). The runtime counts its own forbids: an allow only
// takes back a forbid of this runtime, a word never goes below 0, and closing the link takes
// back what is left, so a runtime that ends never leaves the remote side blocked.
//
// Results as HwApi::Result: 0 success, 1 failure, 3 invalid argument.

#include <cstdint>
#include <string>

// Change types and what the value means: 0 connected (1 = a client is connected), 1 control
// allowed, 2 input allowed.
using RemoteControlCallback = void (*)(uint32_t type, uint32_t value);

uint32_t RemoteControlOpen();
uint32_t RemoteControlClose();
// From the block itself: 3 null, 1 link not open or a type above 2 (value 0 then).
uint32_t RemoteControlReadState(uint32_t type, uint8_t* value);
// Type 1 control, 2 input: allowed = false forbids (adds 1), true takes back one forbid of this
// runtime. 1 when the link is not open or for another type.
uint32_t RemoteControlSetControlFlag(uint32_t type, bool allowed);
// 3 null, 1 already registered; callbacks run on the state listener thread, in registration
// order, and must not register or unregister.
uint32_t RemoteControlRegisterCallback(RemoteControlCallback callback);
// 3 null, 1 not registered.
uint32_t RemoteControlUnregisterCallback(RemoteControlCallback callback);

namespace RemoteControl {

// The names of the block and the two events.
struct ObjectNames {
    std::string block = "5284ED23-DC94-4e0b-81D2-C65EE46198E6";
    std::string stateEvent = "2C473D80-4349-437e-942E-7591A9806F4A";
    std::string relayEvent = "32D398ED-977B-43f1-B163-545801B54EA4";
};

// Tests run their own remote-access peer under other names; only while the link is closed.
void SetObjectNames(const ObjectNames& names);
ObjectNames GetObjectNames();

inline constexpr size_t ConnectedOffset = 0;
inline constexpr size_t UserCountOffset = 12;
inline constexpr size_t ControlDisableOffset = 16;
inline constexpr size_t InputDisableOffset = 20;
inline constexpr size_t BlockWords = 24; // the bytes the runtime uses

} // namespace RemoteControl
