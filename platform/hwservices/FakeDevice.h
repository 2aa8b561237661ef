#pragma once
// The stand-in for the panel's hardware services. It answers the HwApi calls from the [Panel]
// section of the device configuration (ARCHITECTURE.md, "Panel hardware stand-in"), keeps the
// backlight on the Linux backlight class when one is writable (else in memory), delivers
// device events on a thread of its own, and keeps persistent memory blocks as files. Tests set
// the answers the device gives and read what the runtime asked of it; the display and input
// back-ends report the display's depth and ask whether touches are taken.

#include "platform/hwservices/HwApi.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace HwApi {

// The device calls that a fault can be set for.
enum class Operation : uint32_t {
    NotifyDeviceService,
    InitializeThread,
    GetColorDepth,
    GetInfoString,
    GetDeviceText,
    InvokeRestartService,
    WaitAndReadStatusByte,
    SetBacklightLevel,
    GetBacklightLevel,
    DimBacklight,
    SwitchBacklightOff,
    SwitchBacklightOn,
    LearnDimValue,
    GetBacklightPercent,
    EnableTouch,
    DisableTouch,
    LockTouch,
    ConnectEvents,
    RegisterEventCallback,
    OpenPersistentBlock,
    CreatePersistentBlock,
    GetPersistentBlockSize,
    ReadPersistentBlock,
    WritePersistentBlock,
    ErasePersistentBlock,
    Count
};

// What the device does in place of its normal answer. Each operation maps the fault to its own
// result code (HwApi.h); a fault an operation cannot meet is ignored by it.
enum class Fault : uint32_t {
    None,
    NoService,   // the service object cannot be made (no display context, no memory type, no events)
    Declined,    // the service answers "false" (S_FALSE)
    Failed,      // the service answers an error (a negative HRESULT)
    OutOfMemory, // the service is out of memory, or the caller's own allocation fails
    Conversion,  // the text cannot be converted
    NoInterface, // the block object lacks the block interface, or the handle its erase part
};

enum class TouchState : uint32_t { Enabled, Disabled, Locked };

struct BacklightState {
    bool on = true;
    bool dimmed = false;
    uint8_t level = 100; // percent, as last set
    uint32_t raw = 0;    // brightness as the back-end holds it
    uint32_t maximum = 0;
    uint32_t dimRaw = 0; // the learned dim brightness
    bool sysfs = false;  // the Linux backlight class, not memory
};

class FakeDevice {
public:
    // Back to the device configuration's settings with an in-memory backlight: no faults, counters
    // 0, touch enabled and in order, no shutdown request, no pending event.
    static void Reset();

    // --- answers and records ---
    // The result NotifyDeviceService gives (0 by default).
    static void SetNotifyResult(Result result);
    static uint32_t NotifyCount();
    // Threads that called InitializeThread and not yet UninitializeThread.
    static uint32_t InitializedThreadCount();
    static bool IsThreadInitialized(uint32_t threadId);
    // Stays until set to Fault::None or Reset.
    static void SetFault(Operation operation, Fault fault);
    // How often the device itself was asked (argument checks of the client do not count).
    static uint32_t CallCount(Operation operation);

    // --- identity ---
    static void SetInfoText(uint32_t index, const std::string& utf8);
    static void SetDeviceText(const std::string& utf8);
    // The display back-end reports the depth of the surface it opened.
    static void SetColorDepth(uint16_t bits);
    // Whether the device has a remote-access side: yes unless [Panel] NoRemoteAccess=1 says it has
    // none (a desktop).
    static bool HasRemoteAccessService();
    static void SetRemoteAccessService(bool present);

    // --- shutdown and restart ---
    // As the device's own shutdown request (SIGTERM and SIGUSR1 set 1).
    static void RequestShutdown(uint8_t request = 1);
    static uint32_t RestartRequestCount();

    // --- touch and events ---
    static TouchState GetTouchState();
    // True while the touch is disabled or locked: the input layer drops touches then.
    static bool IsTouchInputBlocked();
    // Reports a touch status value (1, 2, 4, 128 or 8, 16, 32, 64) as the device would, on its
    // event thread. Other values are ignored.
    static void RaiseEvent(int32_t value);
    // The device nests disables (each enable ends one) and keeps a lock until the operator ends
    // it at the device; this is that operator: the state's value is reported (16 when enabled).
    static void UnlockTouch();
    // Waits until every reported value has been delivered (bounded at 10 s); false on time-out.
    static bool WaitForEvents();
    // True when the calling thread is the device's event thread.
    static bool IsEventThread();

    // --- backlight ---
    static BacklightState GetBacklight();
    static void UseMemoryBacklight(uint32_t maximum = 100);
    // A folder with "brightness" and "max_brightness" (a /sys/class/backlight entry); false
    // when they cannot be read and written.
    static bool UseSysfsBacklight(const std::filesystem::path& folder);
    // As if the brightness changed at the device.
    static void SetBacklightRaw(uint32_t raw);

    // --- persistent memory ---
    static void SetPersistentFolder(const std::filesystem::path& folder);
    static std::filesystem::path PersistentFolder();
    static void SetMemoryTypeAvailable(uint32_t type, bool available);
    // Whether block objects offer their own erase (else erasing writes 0xFF through the block).
    static void SetEraseInterface(bool present);
    // The next block write stores only its first `bytes` bytes and fails, as at a power cut.
    static void CutPowerAfter(uint32_t bytes);
};

} // namespace HwApi
