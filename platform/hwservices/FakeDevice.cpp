/*
 * Gives tests and back-ends a static face over the one DeviceModel of the process. Calls pass
 * straight through to the model, which holds the state and does the locking. The work done here is
 * widening UTF-8 text to UTF-16, building the backlight store that the model then owns, and
 * reaching the shutdown request, which lives outside the model.
 */
#include "platform/hwservices/FakeDevice.h"

#include "platform/hwservices/DeviceModel.h"
#include "platform/hwservices/WideText.h"

namespace HwApi {

namespace {

using detail::DeviceModel;

// Text that does not convert is not refused: it falls back to one UTF-16 unit per byte, so the
// setters need no error path.
std::u16string Widen(const std::string& utf8) {
    if (std::optional<std::u16string> wide = detail::WidenUtf8(utf8)) {
        return *wide;
    }
    return std::u16string(utf8.begin(), utf8.end());
}

} // namespace

void FakeDevice::Reset() {
    DeviceModel::Instance().Reset();
    // The model does not hold this request, so it is cleared separately; 0 also restarts the count
    // of SIGTERMs.
    detail::SetShutdownRequest(0);
}

void FakeDevice::SetNotifyResult(Result result) {
    DeviceModel::Instance().SetNotifyResult(result);
}

uint32_t FakeDevice::NotifyCount() {
    return DeviceModel::Instance().NotifyCount();
}

uint32_t FakeDevice::InitializedThreadCount() {
    // The model keeps thread ids in a set, so a thread that initializes twice counts once.
    return DeviceModel::Instance().ThreadCount();
}

bool FakeDevice::IsThreadInitialized(uint32_t threadId) {
    return DeviceModel::Instance().HasThread(threadId);
}

void FakeDevice::SetFault(Operation operation, Fault fault) {
    DeviceModel::Instance().SetFault(operation, fault);
}

uint32_t FakeDevice::CallCount(Operation operation) {
    return DeviceModel::Instance().CallCount(operation);
}

void FakeDevice::SetInfoText(uint32_t index, const std::string& utf8) {
    DeviceModel::Instance().SetInfoText(index, Widen(utf8));
}

void FakeDevice::SetDeviceText(const std::string& utf8) {
    DeviceModel::Instance().SetDeviceText(Widen(utf8));
}

void FakeDevice::SetColorDepth(uint16_t bits) {
    DeviceModel::Instance().SetColorDepth(bits);
}

bool FakeDevice::HasRemoteAccessService() {
    return DeviceModel::Instance().HasRemoteAccess();
}

void FakeDevice::SetRemoteAccessService(bool present) {
    DeviceModel::Instance().SetRemoteAccess(present);
}

void FakeDevice::RequestShutdown(uint8_t request) {
    // Sets the same flag as the signal handlers. The next successful WaitAndReadStatusByte takes
    // it, and 0 withdraws it.
    detail::SetShutdownRequest(request);
}

uint32_t FakeDevice::RestartRequestCount() {
    return DeviceModel::Instance().RestartCount();
}

TouchState FakeDevice::GetTouchState() {
    return DeviceModel::Instance().GetTouchState();
}

bool FakeDevice::IsTouchInputBlocked() {
    // Disabled and Locked both block, so a lock keeps touches out even when no disable is
    // outstanding.
    return DeviceModel::Instance().GetTouchState() != TouchState::Enabled;
}

void FakeDevice::RaiseEvent(int32_t value) {
    // The value is only queued here; call WaitForEvents before checking what its callbacks did.
    DeviceModel::Instance().Post(value);
}

void FakeDevice::UnlockTouch() {
    DeviceModel::Instance().UnlockTouch();
}

bool FakeDevice::WaitForEvents() {
    return DeviceModel::Instance().WaitForEvents();
}

bool FakeDevice::IsEventThread() {
    return DeviceModel::Instance().IsEventThread();
}

BacklightState FakeDevice::GetBacklight() {
    return DeviceModel::Instance().Backlight();
}

void FakeDevice::UseMemoryBacklight(uint32_t maximum) {
    DeviceModel::Instance().UseBacklight(std::make_unique<detail::MemoryBacklight>(maximum));
}

bool FakeDevice::UseSysfsBacklight(const std::filesystem::path& folder) {
    // The store is opened before the model is touched, so on failure the backlight in use stays in
    // place.
    std::unique_ptr<detail::SysfsBacklight> store = detail::SysfsBacklight::Open(folder);
    if (!store) {
        return false;
    }
    DeviceModel::Instance().UseBacklight(std::move(store));
    return true;
}

void FakeDevice::SetBacklightRaw(uint32_t raw) {
    DeviceModel::Instance().SetBacklightRaw(raw);
}

void FakeDevice::SetPersistentFolder(const std::filesystem::path& folder) {
    DeviceModel::Instance().SetPersistentFolder(folder);
}

std::filesystem::path FakeDevice::PersistentFolder() {
    return DeviceModel::Instance().PersistentFolder();
}

void FakeDevice::SetMemoryTypeAvailable(uint32_t type, bool available) {
    DeviceModel::Instance().SetMemoryTypeAvailable(type, available);
}

void FakeDevice::SetEraseInterface(bool present) {
    DeviceModel::Instance().SetEraseInterface(present);
}

void FakeDevice::CutPowerAfter(uint32_t bytes) {
    // One cut serves one write: the write that takes it uses it up, and later writes are whole
    // again unless it is armed anew.
    DeviceModel::Instance().ArmPowerCut(bytes);
}

} // namespace HwApi
