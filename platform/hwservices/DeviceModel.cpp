/*
 * Holds the state of the simulated device for the whole process: settings, injected faults,
 * registered threads, touch, backlight and persistent memory, guarded by m_mutex. Post records an
 * event in the status word and queues it, and a thread of the model's own hands queued events to
 * the advised sink one at a time. The queue, the sink and the delivery itself have separate
 * mutexes, so that a sink can call back into the model while it handles an event. Methods ending
 * in Locked expect the caller to hold m_mutex.
 */
#include "platform/hwservices/DeviceModel.h"

#include "platform/hwservices/EventSink.h"
#include "platform/hwservices/WideText.h"
#include "platform/os/DeviceConfig.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/utsname.h>

namespace HwApi::detail {

namespace {

// The position is the index that InfoText and DefaultInfo use, so this order and the cases there
// must stay in step: index 4 is Info1000, by default the kernel's name and release.
constexpr const char* InfoKeys[9] = {"Type", "Info2", "Info3", "Info4", "Info1000", "Info1001",
                                     "OsVersion", "BootFolder", "Info3000"};
constexpr const char* SettingsSection = "Panel";
constexpr const char* BacklightClassFolder = "/sys/class/backlight";

std::u16string Widen(const std::string& utf8) {
    if (std::optional<std::u16string> wide = WidenUtf8(utf8)) {
        return *wide;
    }
    return std::u16string(utf8.begin(), utf8.end()); // not UTF-8: taken byte by byte
}

// What a desktop honestly is: the machine and the kernel it runs, a supported system image.
std::string DefaultInfo(uint32_t index) {
    utsname names{};
    const bool known = ::uname(&names) == 0;
    switch (index) {
    case 0:
        return "Desktop";
    case 1:
        return known ? names.machine : "";
    case 4:
        return known ? std::string(names.sysname) + " " + names.release : "";
    case 6:
        return "2.28.0";
    case 7:
        return "\\boot";
    default:
        return "";
    }
}

// Tries the device root, then XDG_STATE_HOME, then HOME, and last the temporary folder. A variable
// that is set but empty counts as unset.
std::filesystem::path DefaultPersistentFolder() {
    const std::filesystem::path root = Os::DeviceConfig::Instance().DeviceRoot();
    if (!root.empty()) {
        return root / "PersistentMemory";
    }
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state != '\0') {
        return std::filesystem::path(state) / "vrn" / "PersistentMemory";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "state" / "vrn" / "PersistentMemory";
    }
    return std::filesystem::temp_directory_path() / "vrn-PersistentMemory";
}

// Any text other than empty, "auto" or "memory" is taken as the path of one backlight folder. If
// no folder can be used, a memory store with maximum 100 takes its place, so the result is never
// null.
std::unique_ptr<BacklightStore> ConfiguredBacklight(const std::string& setting) {
    if (setting == "memory") {
        return std::make_unique<MemoryBacklight>(100);
    }
    std::unique_ptr<BacklightStore> store;
    if (setting.empty() || setting == "auto") {
        store = SysfsBacklight::FindFirst(BacklightClassFolder);
    } else {
        store = SysfsBacklight::Open(setting);
    }
    if (!store) {
        store = std::make_unique<MemoryBacklight>(100);
    }
    return store;
}

} // namespace

DeviceModel& DeviceModel::Instance() {
    static DeviceModel model;
    return model;
}

DeviceModel::DeviceModel() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        LoadSettingsLocked();
        m_backlight = ConfiguredBacklight(Os::DeviceConfig::Instance().Get(SettingsSection, "Backlight"));
        const uint32_t maximum = m_backlight->Maximum();
        // A brightness that cannot be read counts as full light.
        const uint32_t raw = m_backlight->ReadRaw().value_or(maximum);
        m_lightOn = raw != 0;
        // Rounds to the nearest percent: raw 128 of 255 gives (12800 + 127) / 255 = 50. The lower
        // bound keeps a faint light from becoming level 0. If the light is off at the start, level
        // 100 is remembered for when it is switched on.
        m_level = static_cast<uint8_t>(raw == 0 ? 100 : std::clamp<uint32_t>((raw * 100 + maximum / 2) / maximum, 1, 100));
        // A tenth of the maximum, but at least 1: with a maximum of 7 the division gives 0, which
        // would turn the light off.
        m_dimRaw = std::max<uint32_t>(1, maximum / 10);
    }
    m_thread = std::thread([this] { EventLoop(); });
}

DeviceModel::~DeviceModel() {
    {
        std::lock_guard<std::mutex> guard(m_eventMutex);
        // Set under the mutex so that the event thread cannot miss it between testing its
        // condition and going to sleep. Events still queued are dropped, since the loop tests
        // m_stop first.
        m_stop = true;
    }
    m_eventCv.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DeviceModel::LoadSettingsLocked() {
    const Os::DeviceConfig& config = Os::DeviceConfig::Instance();
    for (uint32_t index = 0; index < m_info.size(); ++index) {
        m_info[index] = Widen(config.Find(SettingsSection, InfoKeys[index]).value_or(DefaultInfo(index)));
    }
    m_deviceText = Widen(config.Get(SettingsSection, "DeviceText", "Desktop pointer"));
    const long depth = std::strtol(config.Get(SettingsSection, "ColorDepth", "32").c_str(), nullptr, 10);
    // Text without a leading number parses as 0 and, like a negative depth or one above 64,
    // becomes 32.
    m_colorDepth = static_cast<uint16_t>(depth > 0 && depth <= 64 ? depth : 32);
    const std::string folder = config.Get(SettingsSection, "PersistentMemory");
    m_persistentFolder = folder.empty() ? DefaultPersistentFolder() : std::filesystem::path(folder);
    // A panel has the remote-access side unless its configuration says it has none (a desktop).
    m_remoteAccess.store(!config.GetFlag(SettingsSection, "NoRemoteAccess"));
}

// Returns the model to its configured settings and a fresh state, but keeps the advised sink and
// the event thread. Queued events are dropped first, so the wait is mainly for a delivery already
// under way, which then ends before the state is replaced. Called from the event thread, it does
// not wait.
void DeviceModel::Reset() {
    {
        std::lock_guard<std::mutex> guard(m_eventMutex);
        m_events.clear();
    }
    WaitForEvents();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        LoadSettingsLocked();
        m_faults.fill(Fault::None);
        m_calls.fill(0);
        m_threads.clear();
        m_touchDisables = 0;
        m_touchLocked = false;
        // 16 is the value PostTouchState posts for enabled touch, in line with the two fields
        // above.
        m_deviceStatus = 1 | 16;
        // Always the memory store, whatever the configuration names, so after a reset the
        // machine's own light is no longer changed. Level 100 and dim value 10 fit its maximum of
        // 100.
        m_backlight = std::make_unique<MemoryBacklight>(100);
        m_lightOn = true;
        m_dimmed = false;
        m_level = 100;
        m_dimRaw = 10;
        m_memoryTypes = {true, true, true};
        m_powerCut.reset();
    }
    m_notifyResult.store(HWAPI_Success);
    m_notifyCount.store(0);
    m_restartCount.store(0);
    m_eraseInterface.store(false);
}

// Counts the call even when a fault is set for it. The fault is not used up: it is returned until
// SetFault or Reset changes it.
Fault DeviceModel::Answer(Operation operation) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto index = static_cast<size_t>(operation);
    ++m_calls[index];
    return m_faults[index];
}

void DeviceModel::SetFault(Operation operation, Fault fault) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_faults[static_cast<size_t>(operation)] = fault;
}

uint32_t DeviceModel::CallCount(Operation operation) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_calls[static_cast<size_t>(operation)];
}

std::u16string DeviceModel::InfoText(uint32_t index) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return index < m_info.size() ? m_info[index] : std::u16string();
}

void DeviceModel::SetInfoText(uint32_t index, std::u16string text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (index < m_info.size()) {
        m_info[index] = std::move(text);
    }
}

std::u16string DeviceModel::DeviceText() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_deviceText;
}

void DeviceModel::SetDeviceText(std::u16string text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_deviceText = std::move(text);
}

uint16_t DeviceModel::ColorDepth() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_colorDepth;
}

void DeviceModel::SetColorDepth(uint16_t bits) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_colorDepth = bits;
}

bool DeviceModel::AddThread(uint32_t threadId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // False when the thread was already registered; the set then stays as it was.
    return m_threads.insert(threadId).second;
}

void DeviceModel::RemoveThread(uint32_t threadId) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_threads.erase(threadId);
}

uint32_t DeviceModel::ThreadCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<uint32_t>(m_threads.size());
}

bool DeviceModel::HasThread(uint32_t threadId) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_threads.count(threadId) != 0;
}

// --- touch and events ---

TouchState DeviceModel::TouchStateLocked() const {
    // Disabling hides a lock: touch that is both locked and disabled reports Disabled, and Locked
    // again once it is enabled.
    if (m_touchDisables != 0) {
        return TouchState::Disabled;
    }
    return m_touchLocked ? TouchState::Locked : TouchState::Enabled;
}

// Copies the state and releases m_mutex before posting, because Post takes the same non-recursive
// mutex and would otherwise deadlock.
void DeviceModel::PostTouchState() {
    TouchState state;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        state = TouchStateLocked();
    }
    Post(state == TouchState::Enabled ? 16 : state == TouchState::Disabled ? 8 : 32);
}

void DeviceModel::DisableTouch() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_touchDisables;
    }
    PostTouchState();
}

// Disables are counted: after two calls of DisableTouch, the first EnableTouch lowers the count to
// 1 and posts nothing, and the second brings it to 0 and posts. A call without a matching disable
// leaves 0 and still posts the current state.
void DeviceModel::EnableTouch() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_touchDisables > 1) {
            --m_touchDisables;
            return; // still disabled: nothing to report
        }
        m_touchDisables = 0;
    }
    PostTouchState();
}

// Locking is a flag, not a count, so one UnlockTouch ends any number of locks.
void DeviceModel::LockTouch() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_touchLocked = true;
    }
    PostTouchState();
}

void DeviceModel::UnlockTouch() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_touchLocked = false;
    }
    PostTouchState();
}

TouchState DeviceModel::GetTouchState() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return TouchStateLocked();
}

// Drops values that are not events. The status word changes before the event is queued, so a sink
// that reads CurrentStatusWord during delivery finds this event already applied. The two mutexes
// are taken one after the other, never together.
void DeviceModel::Post(int32_t value) {
    if (!EventSink::IsEventValue(value)) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_deviceStatus = EventSink::Apply(m_deviceStatus, value);
    }
    {
        std::lock_guard<std::mutex> guard(m_eventMutex);
        m_events.push_back(value);
    }
    m_eventCv.notify_all();
}

uint16_t DeviceModel::CurrentStatusWord() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_deviceStatus;
}

bool DeviceModel::WaitForEvents() {
    if (IsEventThread()) {
        return false; // the thread cannot wait for itself
    }
    std::unique_lock<std::mutex> lock(m_eventMutex);
    // An empty queue is not enough, since the last event leaves it before the sink has run;
    // m_dispatching covers that gap. The result is false if ten seconds pass first.
    return m_idleCv.wait_for(lock, std::chrono::seconds(10), [this] { return m_events.empty() && !m_dispatching; });
}

bool DeviceModel::IsEventThread() const {
    return m_threadId.load() == std::this_thread::get_id();
}

// Replaces any earlier sink without waiting for it. A delivery under way holds its own shared
// pointer, so the old sink lives until that call ends.
void DeviceModel::Advise(std::shared_ptr<EventSink> sink) {
    std::lock_guard<std::mutex> guard(m_sinkMutex);
    m_sink = std::move(sink);
}

// Does nothing if another sink has been advised since. The sink mutex is released before the wait,
// because the event thread takes it while holding the dispatch mutex. That mutex is recursive, so
// a sink can unadvise itself from OnEvent. Any other caller must not hold a lock that OnEvent
// needs, or the two wait for each other.
void DeviceModel::Unadvise(const EventSink* sink) {
    {
        std::lock_guard<std::mutex> guard(m_sinkMutex);
        if (m_sink.get() != sink) {
            return;
        }
        m_sink.reset();
    }
    // A delivery that took the sink before it was reset ends before this returns.
    std::lock_guard<std::recursive_mutex> wait(m_dispatchMutex);
}

void DeviceModel::EventLoop() {
    m_threadId.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> lock(m_eventMutex);
    for (;;) {
        m_eventCv.wait(lock, [this] { return m_stop || !m_events.empty(); });
        if (m_stop) {
            return;
        }
        const int32_t value = m_events.front();
        m_events.pop_front();
        // Set under the same lock as the removal, so WaitForEvents cannot see an empty queue and
        // no delivery in between.
        m_dispatching = true;
        // Released during delivery so that other threads, and the sink itself, can post.
        lock.unlock();
        {
            std::lock_guard<std::recursive_mutex> guard(m_dispatchMutex);
            std::shared_ptr<EventSink> sink;
            {
                std::lock_guard<std::mutex> sinkGuard(m_sinkMutex);
                // Copied so that m_sinkMutex is free while OnEvent runs; the sink may then call
                // Advise or Unadvise.
                sink = m_sink;
            }
            // Without a sink the event is used up and not kept for a later one; only the status
            // word remembers it.
            if (sink) {
                sink->OnEvent(value);
            }
        }
        lock.lock();
        m_dispatching = false;
        if (m_events.empty()) {
            m_idleCv.notify_all();
        }
    }
}

// --- backlight ---

uint32_t DeviceModel::RawForLevelLocked(uint8_t level) const {
    const uint32_t maximum = m_backlight->Maximum();
    // Rounds to the nearest raw value: level 50 of 255 gives (12750 + 50) / 100 = 128, which the
    // constructor's formula turns back into 50. Level 0 gives 1, so a level alone never turns the
    // light off.
    return std::max<uint32_t>(1, (level * maximum + 50) / 100);
}

bool DeviceModel::SetBacklightLevel(uint8_t level) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_level = level;
    m_dimmed = false;
    // While the light is off the level is only remembered, which counts as success;
    // SwitchBacklight writes it later. When a write fails, the new level is kept all the same.
    return !m_lightOn || m_backlight->WriteRaw(RawForLevelLocked(level));
}

uint8_t DeviceModel::BacklightLevel() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_level;
}

bool DeviceModel::DimBacklight() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The flag is set even while the light is off, but switching on clears it and brings back the
    // full level, not the dim one.
    m_dimmed = true;
    return !m_lightOn || m_backlight->WriteRaw(m_dimRaw);
}

bool DeviceModel::SwitchBacklight(bool on) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lightOn = on;
    m_dimmed = false;
    // Off writes 0 and leaves m_level alone, so switching on again restores the earlier
    // brightness.
    return m_backlight->WriteRaw(on ? RawForLevelLocked(m_level) : 0);
}

bool DeviceModel::LearnDimValue() {
    std::lock_guard<std::mutex> guard(m_mutex);
    const std::optional<uint32_t> raw = m_backlight->ReadRaw();
    if (!raw) {
        return false;
    }
    // Takes the present brightness as the dim value, raised to 1 if the light is off. A failed
    // read keeps the old value.
    m_dimRaw = std::max<uint32_t>(1, *raw);
    return true;
}

std::optional<std::pair<uint32_t, uint32_t>> DeviceModel::BacklightRaw() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const std::optional<uint32_t> raw = m_backlight->ReadRaw();
    if (!raw) {
        return std::nullopt;
    }
    return std::make_pair(*raw, m_backlight->Maximum());
}

BacklightState DeviceModel::Backlight() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    BacklightState state;
    state.on = m_lightOn;
    state.dimmed = m_dimmed;
    state.level = m_level;
    // An unreadable brightness shows as 0 here, whereas BacklightRaw returns nothing for it.
    state.raw = m_backlight->ReadRaw().value_or(0);
    state.maximum = m_backlight->Maximum();
    state.dimRaw = m_dimRaw;
    state.sysfs = m_backlight->IsSysfs();
    return state;
}

// The store must not be null, as its maximum is read at once. The dim value is worked out anew
// because it is in the store's own units: a maximum of 255 gives 25. The level and the on flag
// stay, and nothing is written to the new store yet.
void DeviceModel::UseBacklight(std::unique_ptr<BacklightStore> store) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_backlight = std::move(store);
    m_dimRaw = std::max<uint32_t>(1, m_backlight->Maximum() / 10);
}

// Goes straight to the store: level, on and dimmed flags do not follow, and a failed write is not
// reported.
void DeviceModel::SetBacklightRaw(uint32_t raw) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_backlight->WriteRaw(raw);
}

// --- persistent memory ---

std::filesystem::path DeviceModel::PersistentFolder() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_persistentFolder;
}

void DeviceModel::SetPersistentFolder(std::filesystem::path folder) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_persistentFolder = std::move(folder);
}

bool DeviceModel::IsMemoryTypeAvailable(uint32_t type) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A type beyond the table counts as unavailable, and the setter below ignores it.
    return type < m_memoryTypes.size() && m_memoryTypes[type];
}

void DeviceModel::SetMemoryTypeAvailable(uint32_t type, bool available) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (type < m_memoryTypes.size()) {
        m_memoryTypes[type] = available;
    }
}

std::optional<uint32_t> DeviceModel::TakePowerCut() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Taking the value also clears it, so one arming serves one caller. An armed count of 0 still
    // differs from none.
    return std::exchange(m_powerCut, std::nullopt);
}

void DeviceModel::ArmPowerCut(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Replaces a count that has not been taken yet.
    m_powerCut = bytes;
}

} // namespace HwApi::detail
