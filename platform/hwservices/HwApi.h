#pragma once
// The panel's hardware services as the runtime calls them: flat functions that report by a
// result code and never throw. On this machine the device is a small fake (FakeDevice.h) whose
// answers tests can set; its settings come from the [Panel] section of the device configuration
// (see ARCHITECTURE.md, "Panel hardware stand-in").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace HwApi {

enum Result : uint32_t {
    HWAPI_Success = 0,
    HWAPI_Failure = 1,
    HWAPI_NotSupported = 2,
    HWAPI_InvalidArgument = 3,
    HWAPI_SystemCallFailed = 4,
    HWAPI_InsufficientBuffer = 5,
    HWAPI_WStringConversionError = 6,
    HWAPI_AStringConversionError = 7,
    HWAPI_CanDeviceNotCompatible = 8,
    HWAPI_AllocationFailure = 9,
    HWAPI_COMNotCompatible = 10,
    HWAPI_COMNotPresent = 11,
    HWAPI_SWDTNotCompatible = 12,
    HWAPI_ProfibusNotCompatible = 13,
    HWAPI_Incompatible = 14,
    HWAPI_DeviceNotPresent = 15,
    HWAPI_InvalidEmulationDrive = 16,
    HWAPI_Timeout = 17,
    HWAPI_Locked = 18,
    HWAPI_OutOfMemory = 19,
    HWAPI_IsEmpty = 20,
    HWAPI_UnknownResultCode = 21,
    HWAPI_DeviceNotAvailable = 22,
    HWAPI_TupleNotFound = 23,
    HWAPI_LastResultCode = 24,
};

// The name of a code ("HWAPI_Success" ...); 24 and above give "HWAPI_LastResultCode".
std::u16string GetResultName(uint32_t code);

// --- start-up, threads and device identity ---

// Tells the device that start-up has finished, or that an error box is about to be shown.
// 0, 1 when the service declined (S_FALSE), 2 when there is no notification service.
Result NotifyDeviceService();

// The calling thread's use of the device services: 0, or 1 when it cannot be recorded. A second
// call on the same thread changes nothing.
Result InitializeThread();
void UninitializeThread();

// Bits per pixel of the display: 3 for a null pointer, 1 when the display cannot be asked.
Result GetColorDepth(uint16_t* bits);

// Device information text `index` (0-8, ids 1, 2, 3, 4, 1000, 1001, 2000, 2001, 3000) as a
// zero-terminated narrow text. `required` (optional) receives the text's length in wide
// characters plus 1. A null `text` only asks for that length (0 with `required`, else 3). 3 for
// an index above 8, 4 when the device fails, 5 when `length` is below `required`, 6 when the
// text cannot be converted. The byte at `length` - 1 is always 0 after a conversion.
Result GetInfoString(uint32_t index, char* text, uint32_t length, uint32_t* required);
// The touch controller's text: 3 null, 1 declined, 4 failed, 5 too long, 6 not convertible.
Result GetDeviceText(char* text, uint32_t length);
// True when information text 6 reads "major.minor.build" (three numbers) with
// major * 100 + minor * 10 + build >= 470.
bool CheckOsVersion();
// Part `type` of the power-fail word of the registry value HKLM\init\PowerFail\Values: 0 bit 0,
// 1-3 bytes 1-3. 2 when CheckOsVersion fails (the registry is not read), 3 null, 1 no value or
// a type above 3.
Result GetPowerFailStatus(uint32_t type, uint8_t* value);
// Asks the device to restart the system (recorded by the stand-in, never carried out). 0 once
// asked, 1 when the restart service is missing.
Result InvokeRestartService();
// The device's request byte; non-zero asks the runtime to shut down. Reading takes the request.
// 3 null, 1 when the request service is missing.
Result WaitAndReadStatusByte(uint8_t* byte);

// --- backlight ---

// Level in percent: above 100 gives 3 without asking the device; 0 is sent as 1.
Result SetBacklightLevel(uint32_t level);
Result GetBacklightLevel(uint8_t* level);
Result DimBacklight();
Result SwitchBacklightOff();
Result SwitchBacklightOn();
Result LearnDimValue();
// (200 * current + maximum) / (2 * maximum) of the raw brightness; 3 null.
Result GetBacklightPercent(uint8_t* percent);

// --- touch ---

Result EnableTouch();
Result DisableTouch();
Result LockTouch();

// Device events (touch status values). Callbacks run on the device's event thread, one event
// at a time, with the event value's entry locked: a callback must not register or unregister
// for its own value.
using EventCallback = void (*)(void* context);

// Touch status groups: an event replaces only its own group's bits.
inline constexpr uint16_t TouchGroupAMask = 0x87; // 1 in order, 2 and 4 defect, 128
inline constexpr uint16_t TouchGroupBMask = 0x78; // 8 disabled, 16 enabled, 32 locked, 64

// 0 when the event sink exists or could be connected, 2 when the device offers no events.
Result ConnectEvents();
// Disconnects and destroys the sink; 0. No callback runs any more once it has returned.
Result DisconnectEvents();
// The touch status word the sink keeps: 3 null, 2 no sink.
Result ReadTouchStatus(uint16_t* status);
// 3 null callback, 2 no sink, 1 no memory; a callback already registered for the value is kept
// once (0).
Result RegisterEventCallback(int32_t value, EventCallback callback, void* context);
// 3 null callback, no entry for the value or callback not registered; 2 no sink.
Result UnregisterEventCallback(int32_t value, EventCallback callback);

// --- persistent memory blocks ---

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid&) const = default;
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with or without braces; nothing when malformed.
    static std::optional<Guid> Parse(std::string_view text);
    // Upper-case, with braces.
    std::string ToString() const;
};

// An open block; owned by the caller from open or create until ClosePersistentBlock.
struct PersistentBlock;

// Memory types 0, 1 and 2 exist; any other gives 11. 3 null name or handle pointer, 11 no
// memory of that type, 1 no such block, 10 not a block, 9 no memory for the handle.
Result OpenPersistentBlock(const Guid* name, uint32_t type, PersistentBlock** handle);
// A new block of `size` bytes, all 0xFF. 3 null argument, 11 no memory of that type, 19 out of
// memory, 9 any other failure (also when the block exists already: it is never replaced).
Result CreatePersistentBlock(const Guid* name, uint32_t type, uint32_t size, const char16_t* description,
                             PersistentBlock** handle);
// Closes the block and clears the handle; 3 null pointer.
Result ClosePersistentBlock(PersistentBlock** handle);
// 3 null argument, 1 refused.
Result GetPersistentBlockSize(PersistentBlock* handle, uint32_t* size);
// 3 null handle or buffer, 1 refused (also outside the block). A write is on the medium when it
// returns 0.
Result ReadPersistentBlock(PersistentBlock* handle, uint32_t offset, void* buffer, uint32_t size);
Result WritePersistentBlock(PersistentBlock* handle, uint32_t offset, const void* buffer, uint32_t size);
// Fills the block with 0xFF. 3 null, 1 or 4 on failure, 2 when the block cannot be erased.
Result ErasePersistentBlock(PersistentBlock* handle);

} // namespace HwApi

// Callers name it without the namespace.
using HwApi::NotifyDeviceService;
