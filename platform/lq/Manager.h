#pragma once
// The communication manager: one per process. It creates communications from property bags,
// hands out their handles by index and passes their errors to the registered observers.
//
// Indices: the bag's "CommIndex" names the slot a communication goes to, so that the handle
// of project communication i is GetCommunication(i) even when an earlier one failed; a failed
// creation leaves its slot empty. Without "CommIndex" the next free slot is used.

#include "platform/lq/CommunicationProxy.h"
#include "platform/lq/Error.h"
#include "platform/lq/PropertyBag.h"
#include "platform/lq/ScheduleClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lq {

namespace detail {

class ErrorHub;
class TransportAbs;
struct CommonSettings;

class Manager {
public:
    static constexpr std::uint32_t CreationFailed = 2147483647u;

    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    std::uint32_t CreateCommunication(const Utility::CommunicationProperties& properties);
    // The message of the last failed creation (null when none); `clear` forgets it.
    std::shared_ptr<Error::MessageAbs> GetLastErrorMessage(bool clear);
    // An empty handle for an index without a communication.
    CommunicationProxy GetCommunication(std::uint32_t index) const;
    // The number of slots: the highest index tried plus one.
    std::uint32_t GetNumCommunications() const;

    void RegisterErrorObserver(std::shared_ptr<Error::ObserverAbs> observer);
    void UnregisterAllErrorObservers();
    // There are no plug-in libraries to keep or free; the choice is only recorded.
    void FreeLibrariesOnDestruction(bool free);
    bool GetFreeLibrariesOnDestruction() const;

    // Switches every communication off, completes what is pending with false and joins the
    // threads; afterwards no callback runs and every slot is empty.
    void DestroyAll();

    // How the communications made from now on pass the time until their next due tick; tests
    // hand in a wait that follows their fake tick. Default: a real wait.
    void SetScheduleWait(ScheduleWait wait);

    // A driver by name; tests may add their own.
    using DriverFactory = std::function<std::unique_ptr<TransportAbs>(const Utility::CommunicationProperties&,
                                                                      const CommonSettings&, std::string& error)>;
    static void RegisterDriver(const std::string& name, DriverFactory factory);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CommunicationAbs>> m_slots;
    std::shared_ptr<Error::MessageAbs> m_lastError;
    std::shared_ptr<ErrorHub> m_errors;
    bool m_freeLibraries = true;
    ScheduleWait m_scheduleWait = RealTimeWait;
};

} // namespace detail

class Manager {
public:
    // Created on first use.
    static detail::Manager& Instance();
    // Every communication is gone when it returns; the next Instance() starts afresh.
    static void Destroy();
};

} // namespace lq
