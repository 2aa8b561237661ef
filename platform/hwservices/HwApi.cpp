/*
 * Implements the client calls of the panel's hardware services on top of DeviceModel. A typical
 * call checks its arguments, asks the model for the operation's fault, which also counts the call,
 * and then either maps that fault to a result code or carries out the request. The mapping differs
 * between operations, so the same fault can be an error in one and a success in another. The
 * shutdown request is kept here as atomics because signal handlers write it, and
 * WaitAndReadStatusByte takes it.
 */
#include "platform/hwservices/HwApi.h"

#include "platform/hwservices/DeviceModel.h"
#include "platform/hwservices/WideText.h"
#include "platform/os/Mutex.h"
#include "platform/os/Registry.h"
#include "platform/os/Thread.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace HwApi {

namespace {

using detail::DeviceModel;

// Indexed by result code, so the order must match the numeric codes; a new code needs its name at
// the same position.
constexpr std::array<const char16_t*, 25> ResultNames = {
    u"HWAPI_Success",
    u"HWAPI_Failure",
    u"HWAPI_NotSupported",
    u"HWAPI_InvalidArgument",
    u"HWAPI_SystemCallFailed",
    u"HWAPI_InsufficientBuffer",
    u"HWAPI_WStringConversionError",
    u"HWAPI_AStringConversionError",
    u"HWAPI_CanDeviceNotCompatible",
    u"HWAPI_AllocationFailure",
    u"HWAPI_COMNotCompatible",
    u"HWAPI_COMNotPresent",
    u"HWAPI_SWDTNotCompatible",
    u"HWAPI_ProfibusNotCompatible",
    u"HWAPI_Incompatible",
    u"HWAPI_DeviceNotPresent",
    u"HWAPI_InvalidEmulationDrive",
    u"HWAPI_Timeout",
    u"HWAPI_Locked",
    u"HWAPI_OutOfMemory",
    u"HWAPI_IsEmpty",
    u"HWAPI_UnknownResultCode",
    u"HWAPI_DeviceNotAvailable",
    u"HWAPI_TupleNotFound",
    u"HWAPI_LastResultCode",
};

// The device information ids behind the indices 0-8 (what the device's own table keys by).
constexpr std::array<uint32_t, 9> InfoIds = {1, 2, 3, 4, 1000, 1001, 2000, 2001, 3000};

// The answer of a plain service call: no service 2, "false" as the operation maps it, an error
// 4. Fault::None (and faults the call cannot meet) give 0: the call goes ahead.
Result CallAnswer(Fault fault, Result declined) {
    // The caller passes the result for Declined because operations disagree on it: DimBacklight
    // reports a failure, SetBacklightLevel a success.
    switch (fault) {
    case Fault::NoService:
        return HWAPI_NotSupported;
    case Fault::Declined:
        return declined;
    case Fault::Failed:
        return HWAPI_SystemCallFailed;
    default:
        return HWAPI_Success;
    }
}

// True when the call should be carried out: no fault stopped it.
bool Proceeds(Fault fault) {
    // OutOfMemory, Conversion and NoInterface pass as "go ahead", so an operation that can meet
    // one of them has to test for it itself, as GetDeviceText does.
    return fault != Fault::NoService && fault != Fault::Declined && fault != Fault::Failed;
}

// Copies the converted text into the caller's buffer, cut at a character boundary when it does
// not fit; the byte at length - 1 is always 0.
void CopyNarrow(const std::string& narrow, char* text, uint32_t length) {
    // Needs a length of at least 1, or length - 1 wraps round. The callers ensure it by first
    // requiring room for the UTF-16 units and a terminator. UTF-8 can still be longer than that: a
    // two-byte character in a buffer of 2 starts with count 1, finds a continuation byte at
    // position 1 and backs up to 0, leaving an empty string.
    size_t count = std::min<size_t>(narrow.size(), length - 1);
    while (count > 0 && count < narrow.size() && (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80) {
        --count; // do not split a multi-byte character
    }
    std::memcpy(text, narrow.data(), count);
    text[count] = '\0';
    text[length - 1] = '\0';
}

// --- the device's shutdown request ---

std::atomic<uint8_t> ShutdownRequest{0};
// Counts SIGTERMs since the request was last set to 0 through SetShutdownRequest. Reading the
// request does not reset it, so a second SIGTERM ends the process even when the first was already
// read.
std::atomic<int> TermSignals{0};
// The signal handler touches both atomics, and only lock-free ones may be used there: a lock could
// already be held by the interrupted thread.
static_assert(std::atomic<uint8_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnShutdownSignal(int signal) {
    // A second SIGTERM ends the process as usual, should the first one not be heeded.
    if (signal == SIGTERM && TermSignals.fetch_add(1) >= 1) {
        // SIGTERM is blocked while its own handler runs, so the raised signal stays pending and
        // takes its default action once the handler returns.
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
        return;
    }
    ShutdownRequest.store(1);
}

// Runs on the first WaitAndReadStatusByte call with a valid pointer; until then these handlers are
// not in place.
void InstallShutdownSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnShutdownSignal;
        sigemptyset(&action.sa_mask);
        // Lets restartable system calls on the interrupted thread resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGUSR1, &action, nullptr);
    });
}

// The mutex that serialises the request service between processes.
Os::ObjectHandle RequestMutex() {
    // Created once, on first use, and kept for the life of the process. The name lets other
    // processes open the same mutex; the caller copes with a null handle.
    static const Os::ObjectHandle mutex = Os::CreateMutex(false, "{62D2010B-5A09-4133-899E-8D25FE24C59F}");
    return mutex;
}

} // namespace

void detail::SetShutdownRequest(uint8_t request) {
    ShutdownRequest.store(request);
    // Withdrawing the request also forgets earlier SIGTERMs, so the next one counts as the first
    // again and does not end the process.
    if (request == 0) {
        TermSignals.store(0);
    }
}

std::u16string GetResultName(uint32_t code) {
    // The table has 25 names, so a code of 25 or more gets the HWAPI_LastResultCode name instead
    // of reading past the end.
    return ResultNames[code < ResultNames.size() ? code : HWAPI_LastResultCode];
}

Result NotifyDeviceService() {
    DeviceModel& device = DeviceModel::Instance();
    // Counted before the fault is looked at, so NotifyCount includes the calls that a fault
    // answered.
    device.CountNotify();
    const Fault fault = device.Answer(Operation::NotifyDeviceService);
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Failure);
    }
    return device.NotifyResult();
}

Result InitializeThread() {
    DeviceModel& device = DeviceModel::Instance();
    // OutOfMemory is the one fault met here; with others set, the thread is still recorded. The
    // result of AddThread is not used, so initializing the same thread again succeeds too.
    if (device.Answer(Operation::InitializeThread) == Fault::OutOfMemory) {
        return HWAPI_Failure;
    }
    device.AddThread(Os::GetCurrentThreadId());
    return HWAPI_Success;
}

void UninitializeThread() {
    DeviceModel::Instance().RemoveThread(Os::GetCurrentThreadId());
}

Result GetColorDepth(uint16_t* bits) {
    if (bits == nullptr) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::GetColorDepth);
    // Both faults become a plain failure rather than the codes CallAnswer would give, and the
    // caller's value is left unwritten. Declined is ignored and the depth is delivered.
    if (fault == Fault::NoService || fault == Fault::Failed) {
        return HWAPI_Failure;
    }
    *bits = device.ColorDepth();
    return HWAPI_Success;
}

Result GetInfoString(uint32_t index, char* text, uint32_t length, uint32_t* required) {
    if (index >= InfoIds.size()) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::GetInfoString);
    if (fault == Fault::NoService) {
        return HWAPI_NotSupported;
    }
    if (fault == Fault::Failed) {
        return HWAPI_SystemCallFailed;
    }
    const std::u16string wide = device.InfoText(index);
    // Counts UTF-16 units plus the terminator, not UTF-8 bytes. It is stored before the buffer is
    // checked, so the caller learns the size even when the buffer turns out too small.
    const auto needed = static_cast<uint32_t>(wide.size() + 1);
    if (required != nullptr) {
        *required = needed;
    }
    // A null text with a place for the size is a size query and succeeds; with neither there is
    // nothing to answer.
    if (text == nullptr) {
        return required != nullptr ? HWAPI_Success : HWAPI_InvalidArgument;
    }
    if (length < needed) {
        return HWAPI_InsufficientBuffer;
    }
    const std::optional<std::string> narrow = detail::NarrowToUtf8(wide);
    // Tested after the length checks, so with a Conversion fault set a size query still succeeds
    // and a short buffer is still reported as such.
    if (!narrow || fault == Fault::Conversion) {
        return HWAPI_WStringConversionError;
    }
    CopyNarrow(*narrow, text, length);
    return HWAPI_Success;
}

Result GetDeviceText(char* text, uint32_t length) {
    if (text == nullptr) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::GetDeviceText);
    // Tested before Proceeds, which would let OutOfMemory through as a normal answer.
    if (fault == Fault::OutOfMemory) {
        return HWAPI_Failure;
    }
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Failure);
    }
    const std::u16string wide = device.DeviceText();
    if (wide.size() + 1 > length) {
        return HWAPI_InsufficientBuffer;
    }
    const std::optional<std::string> narrow = detail::NarrowToUtf8(wide);
    if (!narrow || fault == Fault::Conversion) {
        return HWAPI_WStringConversionError;
    }
    CopyNarrow(*narrow, text, length);
    return HWAPI_Success;
}

bool CheckOsVersion() {
    char text[20] = {};
    // A text of more than 19 units does not fit with its terminator; the call then fails and the
    // version counts as unsupported.
    if (GetInfoString(6, text, sizeof text, nullptr) != HWAPI_Success) {
        return false;
    }
    int major = 0;
    int minor = 0;
    int build = 0;
    // All three numbers must be there: "4.7" yields two and is rejected.
    if (std::sscanf(text, "%d.%d.%d", &major, &minor, &build) != 3) {
        return false;
    }
    // Weighs the parts into one number: 4.7.0 gives 470 and passes, 4.6.9 gives 469 and does not.
    return major * 100 + minor * 10 + build >= 470;
}

Result GetPowerFailStatus(uint32_t type, uint8_t* value) {
    // The version comes first, so on a device that is too old even a null pointer is answered with
    // "not supported".
    if (!CheckOsVersion()) {
        return HWAPI_NotSupported;
    }
    if (value == nullptr) {
        return HWAPI_InvalidArgument;
    }
    Os::RegistryHandle key = 0;
    if (Os::RegistryOpenKey(Os::RegistryLocalMachine, u"init\\PowerFail", &key) != 0 || key == 0) {
        return HWAPI_Failure;
    }
    uint32_t word = 0;
    uint32_t kind = 0;
    uint32_t size = sizeof word;
    const uint32_t read = Os::RegistryQueryValue(key, u"Values", &kind, reinterpret_cast<uint8_t*>(&word), &size);
    // Closed before the result is judged, so the failure return below does not leak the key.
    Os::RegistryCloseKey(key);
    // The type and size are checked as well, since a value of another kind could leave the word
    // partly filled.
    if (read != 0 || kind != Os::RegistryTypeDword || size != sizeof word) {
        return HWAPI_Failure;
    }
    // Type 0 is bit 0 alone, types 1 to 3 are whole bytes of the word. With 0x00030201, type 0
    // gives 1, type 1 gives 0x02, type 2 gives 0x03 and type 3 gives 0. An unknown type is refused
    // only here, after the registry was read.
    switch (type) {
    case 0:
        *value = static_cast<uint8_t>(word & 1u);
        return HWAPI_Success;
    case 1:
    case 2:
    case 3:
        *value = static_cast<uint8_t>(word >> (8 * type));
        return HWAPI_Success;
    default:
        return HWAPI_Failure;
    }
}

Result InvokeRestartService() {
    DeviceModel& device = DeviceModel::Instance();
    if (device.Answer(Operation::InvokeRestartService) == Fault::NoService) {
        return HWAPI_Failure;
    }
    device.CountRestart(); // recorded only: the stand-in never restarts the machine
    return HWAPI_Success;
}

Result WaitAndReadStatusByte(uint8_t* byte) {
    if (byte == nullptr) {
        return HWAPI_InvalidArgument;
    }
    InstallShutdownSignals();
    const Os::ObjectHandle mutex = RequestMutex();
    if (mutex != nullptr) {
        // This is the only wait in the call: it lasts until other users release the mutex, not
        // until a shutdown is requested. With no request pending the byte is simply 0.
        Os::WaitForSingleObject(mutex, Os::Infinite);
    }
    const Fault fault = DeviceModel::Instance().Answer(Operation::WaitAndReadStatusByte);
    if (mutex != nullptr) {
        Os::ReleaseMutex(mutex);
    }
    // Returning before the exchange leaves a pending request for the next call. The exchange reads
    // and clears in one step, so a request is handed out once and a signal arriving meanwhile is
    // not lost.
    if (fault == Fault::NoService) {
        return HWAPI_Failure;
    }
    *byte = ShutdownRequest.exchange(0);
    return HWAPI_Success;
}

// --- backlight ---

Result SetBacklightLevel(uint32_t level) {
    if (level > 100) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::SetBacklightLevel);
    if (!Proceeds(fault)) {
        // A declined call reports success although the level was not changed.
        return CallAnswer(fault, HWAPI_Success);
    }
    // Level 0 is raised to 1, so the lowest request still asks for some light; switching off is a
    // call of its own.
    return device.SetBacklightLevel(static_cast<uint8_t>(level == 0 ? 1 : level)) ? HWAPI_Success
                                                                                : HWAPI_SystemCallFailed;
}

Result GetBacklightLevel(uint8_t* level) {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::GetBacklightLevel);
    // The fault is judged before the pointer. When the service declines, the result is success but
    // the level is not written, so the caller should preset it.
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Success);
    }
    if (level == nullptr) {
        return HWAPI_SystemCallFailed; // the service refuses a null pointer
    }
    *level = device.BacklightLevel();
    return HWAPI_Success;
}

Result DimBacklight() {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::DimBacklight);
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Failure);
    }
    return device.DimBacklight() ? HWAPI_Success : HWAPI_SystemCallFailed;
}

Result SwitchBacklightOff() {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::SwitchBacklightOff);
    if (!Proceeds(fault)) {
        // Declined is a failure here, while SwitchBacklightOn reports it as a success; keep the
        // two apart when merging code.
        return CallAnswer(fault, HWAPI_Failure);
    }
    return device.SwitchBacklight(false) ? HWAPI_Success : HWAPI_SystemCallFailed;
}

Result SwitchBacklightOn() {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::SwitchBacklightOn);
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Success);
    }
    return device.SwitchBacklight(true) ? HWAPI_Success : HWAPI_SystemCallFailed;
}

Result LearnDimValue() {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::LearnDimValue);
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Failure);
    }
    return device.LearnDimValue() ? HWAPI_Success : HWAPI_SystemCallFailed;
}

Result GetBacklightPercent(uint8_t* percent) {
    if (percent == nullptr) {
        return HWAPI_InvalidArgument;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::GetBacklightPercent);
    if (!Proceeds(fault)) {
        return CallAnswer(fault, HWAPI_Failure);
    }
    // Current value and maximum come from one call, so they belong to the same back-end even if it
    // is replaced meanwhile.
    const auto raw = device.BacklightRaw();
    if (!raw || raw->second == 0) {
        return HWAPI_SystemCallFailed; // a device without a maximum cannot give a percentage
    }
    // Rounds to the nearest percent: 2 of 3 gives (400 + 3) / 6 = 67, and 1 of 3 gives 203 / 6 =
    // 33. The 64-bit type keeps 200 * current from overflowing for large raw values.
    const uint64_t current = raw->first;
    const uint64_t maximum = raw->second;
    *percent = static_cast<uint8_t>((200 * current + maximum) / (2 * maximum));
    return HWAPI_Success;
}

// --- touch ---

namespace {

// A touch switch that the device carries out unless a fault is set for it.
Result SwitchTouch(Operation operation, void (DeviceModel::*change)()) {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(operation);
    if (!Proceeds(fault)) {
        // A declined switch reports success with the touch unchanged, so the result alone does not
        // prove a change.
        return CallAnswer(fault, HWAPI_Success);
    }
    (device.*change)();
    return HWAPI_Success;
}

} // namespace

Result EnableTouch() {
    // Disables nest in the device, so after two DisableTouch calls the first EnableTouch succeeds
    // but touch stays off until the second.
    return SwitchTouch(Operation::EnableTouch, &DeviceModel::EnableTouch);
}

Result DisableTouch() {
    return SwitchTouch(Operation::DisableTouch, &DeviceModel::DisableTouch);
}

Result LockTouch() {
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::LockTouch);
    // Does not go through SwitchTouch because a failed service is reported as "not supported"
    // here, not as a failed system call.
    if (fault == Fault::NoService || fault == Fault::Failed) {
        return HWAPI_NotSupported;
    }
    // Declined skips the lock yet still returns success, as the other touch calls do.
    if (fault != Fault::Declined) {
        device.LockTouch();
    }
    return HWAPI_Success;
}

} // namespace HwApi
