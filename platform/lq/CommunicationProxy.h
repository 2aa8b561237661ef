#pragma once
// The handle of one communication. Copyable and possibly empty; every call on an empty handle
// is harmless: registrations, writes and commands answer false, an asynchronous read is refused
// (false, and its completion is not called), RegistrationFinished does nothing.
//
// Completions: an asynchronous call that answers true calls its completion exactly once, on a
// library thread; one that answers false never calls it. Empty lists need no communication:
// a synchronous read or write of an empty list answers true at once.

#include "platform/lq/CommunicationAbs.h"

#include <functional>
#include <memory>

namespace lq {

class CommunicationProxy {
public:
    CommunicationProxy() = default;
    explicit CommunicationProxy(std::shared_ptr<detail::CommunicationAbs> communication)
        : m_communication(std::move(communication))
    {
    }

    bool IsEmpty() const { return !m_communication; }
    explicit operator bool() const { return !IsEmpty(); }

    bool RegisterTag(Core::Tag::Base& tag);
    bool RegisterTag(Core::Tag::Special::Base& tag);
    void RegistrationFinished();
    bool Subscribe(const Core::DataList& add, const Core::DataList& drop, std::function<void(bool)> completion);
    bool PriorityReadSync(const Core::DataList& list);
    bool PriorityWriteSync(const Core::DataList& list);
    bool PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion);
    bool Execute(Core::Command::Abs& command);
    // False while the communication is switched off. An empty handle answers true: it has
    // never been switched off, and the gateway slave syncers rely on starting before their
    // handles are first filled.
    bool isCommunicationEnabled() const;

    // Identity of the communication behind the handle (null for an empty handle).
    const void* Id() const { return m_communication.get(); }
    bool SameAs(const CommunicationProxy& other) const { return m_communication == other.m_communication; }
    void Reset() { m_communication.reset(); }

    const std::shared_ptr<detail::CommunicationAbs>& Get() const { return m_communication; }

private:
    std::shared_ptr<detail::CommunicationAbs> m_communication;
};

// Holds a communication without keeping it alive; Lock gives an empty handle once the
// communication is gone.
class CommunicationProxyWeak {
public:
    CommunicationProxyWeak() = default;
    explicit CommunicationProxyWeak(const CommunicationProxy& proxy) : m_communication(proxy.Get()) {}

    CommunicationProxy Lock() const;
    bool Expired() const { return Lock().IsEmpty(); }

private:
    std::weak_ptr<detail::CommunicationAbs> m_communication;
};

} // namespace lq
