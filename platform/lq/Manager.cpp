/*
 * Turns property bags into communications and keeps them in numbered slots. CreateCommunication
 * checks the shared settings, reserves the slot, finds the driver's factory by name and wraps the
 * transport it makes in a Communication; a failure on the way is kept as the last error message.
 * The slots, the last error and the schedule wait are guarded by the manager's mutex, while the
 * single instance and the driver table each have a process-wide mutex of their own. Errors of the
 * communications go through the one hub they share.
 */
#include "platform/lq/Manager.h"

#include "platform/lq/Communication.h"
#include "platform/lq/ErrorHub.h"
#include "platform/lq/ModbusTransport.h"
#include "platform/lq/SimPlc.h"

#include <algorithm>
#include <map>

namespace lq {

namespace {

std::mutex& InstanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<detail::Manager>& InstanceSlot()
{
    static std::unique_ptr<detail::Manager> instance;
    return instance;
}

std::map<std::string, detail::Manager::DriverFactory>& Drivers()
{
    static std::map<std::string, detail::Manager::DriverFactory> drivers = {
        {"sim", &Sim::CreateTransport},
        {"modbus-tcp", &Modbus::CreateTransport},
    };
    return drivers;
}

std::mutex& DriversMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Accepts plain decimal digits only, with no sign or space, and leaves `out` alone on failure. Ten
// digits at most keep the sum far below the 64-bit limit, so the range check sees the true value:
// 4294967295 passes, 4294967296 is refused.
bool ParseNumber(const std::string& text, std::uint32_t& out)
{
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

// The settings every driver shares; false with a message on a bad value.
bool ReadCommonSettings(const Utility::CommunicationProperties& bag, std::uint32_t nextIndex,
                        detail::CommonSettings& settings, std::string& error)
{
    struct Number {
        const char* key;
        std::uint32_t* target;
    };
    std::uint32_t index = nextIndex;
    const Number numbers[] = {
        {"CommIndex", &index},
        {"DefaultPollMs", &settings.defaultPollMs},
        {"CycleUnitMs", &settings.cycleUnitMs},
        {"LifeTimeCycle", &settings.lifeTimeCycleS},
        {"ConnectFailConfirm", &settings.connectFailConfirm},
        {"ReconnectMinMs", &settings.reconnectMinMs},
        {"ReconnectMaxMs", &settings.reconnectMaxMs},
    };
    for (const Number& number : numbers) {
        const std::string* text = bag.Get<std::string>(number.key);
        // A key that is absent leaves the default in place; one that is present but unreadable,
        // even an empty text, fails the whole creation.
        if (text && !ParseNumber(*text, *number.target)) {
            error = std::string("Invalid value '") + *text + "' for " + number.key;
            return false;
        }
    }
    if (index >= 255) {
        error = "Invalid communication index " + std::to_string(index);
        return false;
    }
    settings.commIndex = static_cast<std::int32_t>(index);
    settings.driver = Utility::GetText(bag, "Driver");
    settings.name = Utility::GetText(bag, "Name", "Comm" + std::to_string(index));
    settings.ungracefulShutdown = Utility::GetText(bag, "UngracefulShutdown") == "1";
    // Without a limit of its own, a lost PLC is tried again once a poll period: a server that is
    // back is reached within one period plus the connect time-out, not after a long back-off.
    // Reads back to back (period 0) still leave a tenth of a second between failed attempts.
    if (!bag.Get<std::string>("ReconnectMaxMs")) {
        // A poll period of 500 gives 500 here and a period of 0 gives 100. The minimum is lowered
        // to match only if the bag does not set it.
        settings.reconnectMaxMs = std::max<std::uint32_t>(settings.defaultPollMs, 100);
        if (!bag.Get<std::string>("ReconnectMinMs")) {
            settings.reconnectMinMs = std::min(settings.reconnectMinMs, settings.reconnectMaxMs);
        }
    }
    if (settings.reconnectMinMs == 0) {
        settings.reconnectMinMs = 1;
    }
    return true;
}

} // namespace

namespace detail {

Manager::Manager() : m_errors(std::make_shared<ErrorHub>()) {}

Manager::~Manager()
{
    DestroyAll();
}

std::uint32_t Manager::CreateCommunication(const Utility::CommunicationProperties& properties)
{
    // Takes the mutex itself, so it must be called only where the mutex is not held.
    const auto fail = [this](std::string text) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lastError = std::make_shared<Error::Message>(Error::Kind::Configuration, std::move(text));
        return CreationFailed;
    };
    if (properties.IsEmpty()) {
        return fail("The communication has no properties");
    }
    std::uint32_t nextIndex = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The default index is the end of the slots, not the first gap: with slots 0 to 4 present
        // it is 5, even if slot 2 is empty.
        nextIndex = static_cast<std::uint32_t>(m_slots.size());
    }
    CommonSettings settings;
    std::string error;
    if (!ReadCommonSettings(properties, nextIndex, settings, error)) {
        return fail(error);
    }
    const auto index = static_cast<std::uint32_t>(settings.commIndex);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The slot exists from here on, so a driver failure below still counts in
        // GetNumCommunications. With two slots present, index 4 makes five, and 2 and 3 stay
        // empty.
        if (m_slots.size() <= index) {
            m_slots.resize(index + 1);
        }
        if (m_slots[index]) {
            // Set directly, because `fail` would lock the mutex that is already held here.
            m_lastError = std::make_shared<Error::Message>(
                Error::Kind::Configuration, "Communication index " + std::to_string(index) + " is already in use");
            return CreationFailed;
        }
    }
    // Copied out of the table so that the factory runs without the driver lock and may itself
    // register a driver.
    DriverFactory factory;
    {
        const std::lock_guard<std::mutex> lock(DriversMutex());
        const auto it = Drivers().find(settings.driver);
        if (it != Drivers().end()) {
            factory = it->second;
        }
    }
    if (!factory) {
        return fail("Unknown driver '" + settings.driver + "'");
    }
    std::unique_ptr<TransportAbs> transport = factory(properties, settings, error);
    if (!transport) {
        return fail(error);
    }
    ScheduleWait wait;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        wait = m_scheduleWait;
    }
    auto communication = std::make_shared<Communication>(settings, std::move(transport), m_errors, std::move(wait));
    // Attached before it is put into its slot, so GetCommunication cannot return it half set up.
    communication->AttachTransport();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[index] = std::move(communication);
    return index;
}

// The message survives later successful creations until it is cleared.
std::shared_ptr<Error::MessageAbs> Manager::GetLastErrorMessage(bool clear)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    auto message = m_lastError;
    if (clear) {
        m_lastError.reset();
    }
    return message;
}

CommunicationProxy Manager::GetCommunication(std::uint32_t index) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_slots.size()) {
        return {};
    }
    return CommunicationProxy(m_slots[index]);
}

std::uint32_t Manager::GetNumCommunications() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::uint32_t>(m_slots.size());
}

void Manager::RegisterErrorObserver(std::shared_ptr<Error::ObserverAbs> observer)
{
    m_errors->Add(std::move(observer));
}

void Manager::UnregisterAllErrorObservers()
{
    m_errors->Clear();
}

void Manager::FreeLibrariesOnDestruction(bool free)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_freeLibraries = free;
}

bool Manager::GetFreeLibrariesOnDestruction() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_freeLibraries;
}

void Manager::DestroyAll()
{
    std::vector<std::shared_ptr<CommunicationAbs>> slots;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        slots.swap(m_slots);
    }
    // Shut down outside the mutex, so that a thread being joined can still call the manager and
    // finish. The slots are already empty by then, which makes a second call do nothing.
    for (const auto& communication : slots) {
        if (communication) {
            communication->Shutdown();
        }
    }
}

void Manager::SetScheduleWait(ScheduleWait wait)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_scheduleWait = wait ? std::move(wait) : ScheduleWait(RealTimeWait);
}

void Manager::RegisterDriver(const std::string& name, DriverFactory factory)
{
    // A name already present is replaced, the built-in ones included.
    const std::lock_guard<std::mutex> lock(DriversMutex());
    Drivers()[name] = std::move(factory);
}

} // namespace detail

detail::Manager& Manager::Instance()
{
    const std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& instance = InstanceSlot();
    if (!instance) {
        instance = std::make_unique<detail::Manager>();
    }
    return *instance;
}

// Emptying the slot under the lock first lets Instance() make a new manager while the old one is
// still shutting down. References obtained earlier end with the old manager.
void Manager::Destroy()
{
    std::unique_ptr<detail::Manager> instance;
    {
        const std::lock_guard<std::mutex> lock(InstanceMutex());
        instance = std::move(InstanceSlot());
    }
    if (instance) {
        instance->DestroyAll();
    }
}

} // namespace lq
