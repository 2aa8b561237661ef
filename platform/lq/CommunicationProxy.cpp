/*
 * Passes calls on a handle to the communication it shares. Each forwarding method tests the
 * pointer first, so the && chains stop at an empty handle before a completion is moved or a
 * command is touched. The handle keeps no state beyond that pointer, and results come back
 * unchanged.
 */
#include "platform/lq/CommunicationProxy.h"

namespace lq {

bool CommunicationProxy::RegisterTag(Core::Tag::Base& tag)
{
    return m_communication && m_communication->RegisterTag(tag);
}

bool CommunicationProxy::RegisterTag(Core::Tag::Special::Base& tag)
{
    return m_communication && m_communication->RegisterTag(tag);
}

void CommunicationProxy::RegistrationFinished()
{
    if (m_communication) {
        m_communication->RegistrationFinished();
    }
}

bool CommunicationProxy::Subscribe(const Core::DataList& add, const Core::DataList& drop,
                                   std::function<void(bool)> completion)
{
    return m_communication && m_communication->Subscribe(add, drop, std::move(completion));
}

bool CommunicationProxy::PriorityReadSync(const Core::DataList& list)
{
    if (!m_communication) {
        return list.empty();
    }
    return m_communication->PriorityReadSync(list);
}

bool CommunicationProxy::PriorityWriteSync(const Core::DataList& list)
{
    if (!m_communication) {
        return list.empty();
    }
    return m_communication->PriorityWriteSync(list);
}

bool CommunicationProxy::PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion)
{
    return m_communication && m_communication->PriorityReadAsync(list, std::move(completion));
}

bool CommunicationProxy::Execute(Core::Command::Abs& command)
{
    return m_communication && m_communication->Execute(command);
}

bool CommunicationProxy::isCommunicationEnabled() const
{
    return !m_communication || m_communication->IsEnabled();
}

// Takes shared ownership before asking IsGone, so the object cannot be destroyed between the test
// and the return. Expiry alone is not enough: another handle may keep a communication alive after
// the manager has destroyed it, and that one must also give an empty handle.
CommunicationProxy CommunicationProxyWeak::Lock() const
{
    auto communication = m_communication.lock();
    if (!communication || communication->IsGone()) {
        return {};
    }
    return CommunicationProxy(std::move(communication));
}

} // namespace lq
