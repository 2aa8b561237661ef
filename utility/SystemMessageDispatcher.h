#pragma once
// The one channel through which any thread reports a numbered system message. Posters
// (services/SystemMessagePosters.h) hand the message to every registered observer on the
// posting thread, one post at a time, and then apply the message's action.
//
// Lifetime: the dispatcher is created on first use and lives until DestroyInstance. A post holds
// its own reference to the dispatcher, so a post that races DestroyInstance finishes on the old
// instance (its observers are released when that post ends) instead of touching freed memory;
// a post after DestroyInstance builds a fresh dispatcher with no observers and English texts.

#include "utility/SystemMessageObserver.h"
#include "utility/SystemMessageTextTable.h"
#include "utility/SystemMessageTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SystemMessage {

class Dispatcher {
public:
    using ObserverPtr = std::shared_ptr<Observer>;
    using FatalHandler = std::function<void()>;
    using Delivery = std::function<void(Observer&)>;

    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // All operations are static and work on the current instance (created when needed), so both
    // Dispatcher::AddObserver(o) and Dispatcher::Instance().AddObserver(o) read naturally.
    static Dispatcher& Instance();
    static std::shared_ptr<Dispatcher> SharedInstance();
    static void DestroyInstance();

    // Observers are called in registration order; one registered twice is called twice.
    static void AddObserver(ObserverPtr observer);
    static void RemoveAllObservers();
    // Every registration of this observer; the others stay.
    static void RemoveObserver(const Observer* observer);
    static size_t ObserverCount();

    static std::string GetText(uint32_t id);
    static uint32_t GetTextCount();
    static void LoadTexts(const std::string& primaryPath, const std::string& secondaryPath);

    // Delivers one message to every observer under the observer lock, then applies the action
    // outside it. An exception from an observer stops the delivery and skips the action.
    static void Post(const Delivery& delivery, Action action);

    // None: nothing. Terminate: the fatal handler, or (none installed) flush the log and end the
    // process at once with exit code 1000 without running static destructors under running
    // threads. Anything else: throws ShutDownError without text.
    static void ApplyAction(Action action);

    // Installs the process-wide handler for Action::Terminate and returns the previous one.
    // Nothing in the runtime installs one; tests do, to observe the fatal path.
    static FatalHandler SetFatalHandler(FatalHandler handler);

private:
    void Deliver(const Delivery& delivery);

    std::vector<ObserverPtr> m_observers;
    mutable std::recursive_mutex m_observerLock;
    TextTable m_texts;
};

// Copy of the current text of a message id (the dispatcher is created when needed).
std::string GetText(uint32_t id);

} // namespace SystemMessage
