#pragma once
// The fake device behind the HwApi functions: its settings, faults, touch and backlight state,
// its event thread and the place of its persistent memory. One per process; FakeDevice is its
// public face for tests and the other back-ends.

#include "platform/hwservices/BacklightStore.h"
#include "platform/hwservices/FakeDevice.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace HwApi::detail {

class EventSink;

// The device's shutdown request as WaitAndReadStatusByte reads it (defined beside it; the
// signal handlers set 1).
void SetShutdownRequest(uint8_t request);

class DeviceModel {
public:
    static DeviceModel& Instance();
    ~DeviceModel();
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;

    void Reset();

    // Counts one call of the operation and answers its fault (Fault::None: answer normally).
    Fault Answer(Operation operation);
    void SetFault(Operation operation, Fault fault);
    uint32_t CallCount(Operation operation) const;

    // --- identity ---
    std::u16string InfoText(uint32_t index) const;
    void SetInfoText(uint32_t index, std::u16string text);
    std::u16string DeviceText() const;
    void SetDeviceText(std::u16string text);
    uint16_t ColorDepth() const;
    void SetColorDepth(uint16_t bits);
    bool HasRemoteAccess() const { return m_remoteAccess.load(); }
    void SetRemoteAccess(bool present) { m_remoteAccess.store(present); }

    // --- start-up records ---
    void SetNotifyResult(Result result) { m_notifyResult.store(result); }
    Result NotifyResult() const { return static_cast<Result>(m_notifyResult.load()); }
    uint32_t CountNotify() { return m_notifyCount.fetch_add(1) + 1; }
    uint32_t NotifyCount() const { return m_notifyCount.load(); }
    void CountRestart() { m_restartCount.fetch_add(1); }
    uint32_t RestartCount() const { return m_restartCount.load(); }
    bool AddThread(uint32_t threadId);
    void RemoveThread(uint32_t threadId);
    uint32_t ThreadCount() const;
    bool HasThread(uint32_t threadId) const;

    // --- touch and events ---
    // The touch as the device keeps it: disables nest, a lock lasts until the operator ends it
    // at the device. Each change reports the resulting value (8 disabled, 32 locked, 16 enabled).
    void DisableTouch();
    void EnableTouch();
    void LockTouch();
    void UnlockTouch();
    TouchState GetTouchState() const;
    // Queues the value for the event thread; the device's own idea of the status follows it.
    void Post(int32_t value);
    bool WaitForEvents();
    bool IsEventThread() const;
    // The word a newly connected sink starts with: the last value of each group.
    uint16_t CurrentStatusWord() const;
    // The sink that receives events; no dispatch runs any more once Unadvise has returned
    // (unless it is called from a callback on the event thread).
    void Advise(std::shared_ptr<EventSink> sink);
    void Unadvise(const EventSink* sink);

    // --- backlight ---
    bool SetBacklightLevel(uint8_t level);
    uint8_t BacklightLevel() const;
    bool DimBacklight();
    bool SwitchBacklight(bool on);
    bool LearnDimValue();
    // Current raw brightness and maximum; nothing when the back-end cannot be read.
    std::optional<std::pair<uint32_t, uint32_t>> BacklightRaw() const;
    BacklightState Backlight() const;
    void UseBacklight(std::unique_ptr<BacklightStore> store);
    void SetBacklightRaw(uint32_t raw);

    // --- persistent memory ---
    std::filesystem::path PersistentFolder() const;
    void SetPersistentFolder(std::filesystem::path folder);
    bool IsMemoryTypeAvailable(uint32_t type) const;
    void SetMemoryTypeAvailable(uint32_t type, bool available);
    bool HasEraseInterface() const { return m_eraseInterface.load(); }
    void SetEraseInterface(bool present) { m_eraseInterface.store(present); }
    // The power-cut length armed for the next write, taken by that write.
    std::optional<uint32_t> TakePowerCut();
    void ArmPowerCut(uint32_t bytes);

private:
    DeviceModel();
    void LoadSettingsLocked();
    TouchState TouchStateLocked() const;
    // Reports the touch state's value.
    void PostTouchState();
    void EventLoop();
    uint32_t RawForLevelLocked(uint8_t level) const;

    mutable std::mutex m_mutex; // settings, faults, touch and backlight state
    std::array<Fault, static_cast<size_t>(Operation::Count)> m_faults{};
    std::array<uint32_t, static_cast<size_t>(Operation::Count)> m_calls{};
    std::array<std::u16string, 9> m_info;
    std::u16string m_deviceText;
    uint16_t m_colorDepth = 32;
    std::set<uint32_t> m_threads;
    std::atomic<uint32_t> m_notifyResult{HWAPI_Success};
    std::atomic<uint32_t> m_notifyCount{0};
    std::atomic<uint32_t> m_restartCount{0};
    std::atomic<bool> m_remoteAccess{true}; // loaded with the settings; a flag needs no lock

    uint32_t m_touchDisables = 0;
    bool m_touchLocked = false;
    uint16_t m_deviceStatus = 1 | 16;

    std::unique_ptr<BacklightStore> m_backlight;
    bool m_lightOn = true;
    bool m_dimmed = false;
    uint8_t m_level = 100;
    uint32_t m_dimRaw = 0;

    std::filesystem::path m_persistentFolder;
    std::array<bool, 3> m_memoryTypes{true, true, true};
    std::atomic<bool> m_eraseInterface{false};
    std::optional<uint32_t> m_powerCut;

    // Event thread.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
    std::condition_variable m_idleCv;
    std::deque<int32_t> m_events;
    bool m_dispatching = false;
    bool m_stop = false;
    std::recursive_mutex m_dispatchMutex; // held while a value is delivered
    std::mutex m_sinkMutex;
    std::shared_ptr<EventSink> m_sink; // guarded by m_sinkMutex
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

} // namespace HwApi::detail
