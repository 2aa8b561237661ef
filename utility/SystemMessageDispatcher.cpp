#include "utility/SystemMessageDispatcher.h"

#include "utility/Exceptions.h"
#include "utility/Logging.h"

#include <utility>

namespace SystemMessage {

namespace {

// The singleton and the fatal handler are the only process-wide state. The mutex guards the
// pointers themselves, never a delivery, so an observer may post, register or even destroy the
// dispatcher from inside OnMessage without deadlocking.
std::mutex& GlobalLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Dispatcher>& Current()
{
    static std::shared_ptr<Dispatcher> current;
    return current;
}

Dispatcher::FatalHandler& CurrentFatalHandler()
{
    static Dispatcher::FatalHandler handler;
    return handler;
}

[[noreturn]] void EndProcessNow()
{
    EndProcessWithLogWritten(TerminateExitCode);
}

} // namespace

Dispatcher::Dispatcher() = default;

Dispatcher::~Dispatcher()
{
    // Observers are released outside the observer lock: the destructor of an observer may post.
    std::vector<ObserverPtr> observers;
    {
        std::lock_guard<std::recursive_mutex> guard(m_observerLock);
        observers.swap(m_observers);
    }
}

std::shared_ptr<Dispatcher> Dispatcher::SharedInstance()
{
    std::lock_guard<std::mutex> guard(GlobalLock());
    auto& current = Current();
    if (!current) {
        current = std::make_shared<Dispatcher>();
    }
    return current;
}

Dispatcher& Dispatcher::Instance()
{
    return *SharedInstance();
}

void Dispatcher::DestroyInstance()
{
    std::shared_ptr<Dispatcher> old;
    {
        std::lock_guard<std::mutex> guard(GlobalLock());
        old.swap(Current());
    }
    // Destroyed here unless a post on another thread still holds it; that post then releases it.
}

void Dispatcher::AddObserver(ObserverPtr observer)
{
    if (!observer) {
        return;
    }
    auto self = SharedInstance();
    std::lock_guard<std::recursive_mutex> guard(self->m_observerLock);
    self->m_observers.push_back(std::move(observer));
}

void Dispatcher::RemoveAllObservers()
{
    auto self = SharedInstance();
    std::vector<ObserverPtr> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(self->m_observerLock);
        removed.swap(self->m_observers);
    }
    // The removed observers are destroyed here, outside the lock (the OS observer's destructor
    // closes its window and hands its remembered ids on).
}

void Dispatcher::RemoveObserver(const Observer* observer)
{
    auto self = SharedInstance();
    std::vector<ObserverPtr> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(self->m_observerLock);
        auto& observers = self->m_observers;
        for (auto it = observers.begin(); it != observers.end();) {
            if (it->get() == observer) {
                removed.push_back(std::move(*it));
                it = observers.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Destroyed outside the lock, as above.
}

size_t Dispatcher::ObserverCount()
{
    auto self = SharedInstance();
    std::lock_guard<std::recursive_mutex> guard(self->m_observerLock);
    return self->m_observers.size();
}

std::string Dispatcher::GetText(uint32_t id)
{
    return SharedInstance()->m_texts.GetText(id);
}

uint32_t Dispatcher::GetTextCount()
{
    return SharedInstance()->m_texts.GetTextCount();
}

void Dispatcher::LoadTexts(const std::string& primaryPath, const std::string& secondaryPath)
{
    SharedInstance()->m_texts.LoadTexts(primaryPath, secondaryPath);
}

void Dispatcher::Deliver(const Delivery& delivery)
{
    // Posts from different threads are serialised and see the observers in the same order; a post
    // from inside an observer re-enters on the same thread. The snapshot keeps each observer alive
    // and the iteration valid while an observer registers or removes observers.
    std::lock_guard<std::recursive_mutex> guard(m_observerLock);
    const std::vector<ObserverPtr> snapshot = m_observers;
    for (const auto& observer : snapshot) {
        delivery(*observer);
    }
}

void Dispatcher::Post(const Delivery& delivery, Action action)
{
    {
        auto self = SharedInstance();
        self->Deliver(delivery);
    }
    ApplyAction(action);
}

void Dispatcher::ApplyAction(Action action)
{
    switch (action) {
    case Action::None:
        return;
    case Action::Terminate: {
        FatalHandler handler;
        {
            std::lock_guard<std::mutex> guard(GlobalLock());
            handler = CurrentFatalHandler();
        }
        if (handler) {
            handler();
            return;
        }
        EndProcessNow();
    }
    default:
        throw ShutDownError();
    }
}

Dispatcher::FatalHandler Dispatcher::SetFatalHandler(FatalHandler handler)
{
    std::lock_guard<std::mutex> guard(GlobalLock());
    std::swap(CurrentFatalHandler(), handler);
    return handler;
}

std::string GetText(uint32_t id)
{
    return Dispatcher::GetText(id);
}

} // namespace SystemMessage
