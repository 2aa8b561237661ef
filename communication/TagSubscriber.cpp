#include "communication/TagSubscriber.h"

#include "platform/lq/Manager.h"
#include "utility/SystemMessagePosters.h"
#include "tags/TagValue.h"

#include <stdexcept>

bool TagSubscriberBase::Subscribe(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    if (tag->GetUseCount() == 0) {
        ScheduleSubscribe(tag);
    }
    tag->SetUseCount(tag->GetUseCount() + 1);
    return true;
}

bool TagSubscriberBase::Unsubscribe(TagValue* tag)
{
    if (!tag || tag->GetUseCount() == 0) {
        return false;
    }
    tag->SetUseCount(tag->GetUseCount() - 1);
    if (tag->GetUseCount() == 0) {
        ScheduleUnsubscribe(tag);
    }
    return true;
}

TagSubscriber::TagSubscriber(const TagSubscriber& other) : TagSubscriberBase(other)
{
    const std::lock_guard<std::recursive_mutex> lock(other.m_mutex);
    m_subscribe = other.m_subscribe;
    m_drop = other.m_drop;
}

void TagSubscriber::ScheduleSubscribe(TagValue* tag)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    if (tag->GetCommIndex() >= m_subscribe.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    m_subscribe[tag->GetCommIndex()].push_back(tag->GetData());
}

void TagSubscriber::ScheduleUnsubscribe(TagValue* tag)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    if (tag->GetCommIndex() >= m_drop.size()) {
        throw std::out_of_range("invalid vector<T> subscript");
    }
    m_drop[tag->GetCommIndex()].push_back(tag->GetData());
}

void TagSubscriber::SetCommunicationCount(std::uint32_t count)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_subscribe.resize(count);
    m_drop.resize(count);
    m_count = count;
}

void TagSubscriber::Update()
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto& manager = lq::Manager::Instance();
    for (std::uint32_t i = 0; i < GetCommunicationCount(); ++i) {
        lq::CommunicationProxy handle = manager.GetCommunication(i);
        if (handle.IsEmpty()) {
            // Nobody polls for a communication that was not created.
            m_subscribe[i].clear();
            m_drop[i].clear();
            continue;
        }
        if (!handle.Subscribe(m_subscribe[i], m_drop[i], {})) {
            // Kept: the next update offers them again, so no tag stays wrongly (un)subscribed.
            SystemMessage::PostError("Internal Error when trying to update subscriptions", SystemMessage::Action::None);
            continue;
        }
        m_subscribe[i].clear();
        m_drop[i].clear();
    }
}

lq::Core::DataList TagSubscriber::GetSubscribeList(std::uint8_t index) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_subscribe.at(index);
}

lq::Core::DataList TagSubscriber::GetDropList(std::uint8_t index) const
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_drop.at(index);
}

TagSubscriptionManager& TagSubscriptionManager::Instance()
{
    static TagSubscriptionManager manager;
    return manager;
}

void TagSubscriptionManager::Replace(const TagSubscriber& subscriber)
{
    const std::uint32_t count = m_subscriber->GetCommunicationCount();
    auto replacement = std::make_unique<TagSubscriber>(subscriber);
    m_subscriber = std::move(replacement);
    m_subscriber->SetCommunicationCount(count);
}

void TagSubscriptionManager::InstallTagSubscriber()
{
    Replace(TagSubscriber());
}

void TagSubscriptionManager::Reset()
{
    m_subscriber = std::make_unique<TagSubscriberNull>();
}
