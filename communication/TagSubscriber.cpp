/*
 * Turns the use counts of tags into subscribe and drop lists per communication and offers them in
 * batches. Subscribe and Unsubscribe change a count under the lock and, at the step from or to
 * zero, have the derived class note the tag's data; Update later takes the lists away and passes
 * them on. SetCommunicationCount has to come before a tag with a communication index is counted,
 * or scheduling throws. The manager at the end owns the installed subscriber and switches the
 * slot.
 */
#include "communication/TagSubscriber.h"

#include "communication/CommunicationErrors.h"
#include "platform/lq/Manager.h"
#include "utility/SystemMessagePosters.h"
#include "tags/TagValue.h"

#include <utility>

bool TagSubscriberBase::Subscribe(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (tag->GetUseCount() == 0) {
        // Scheduled before the count goes up: if the index is refused with an exception, the count
        // stays 0.
        ScheduleSubscribe(tag);
    }
    tag->SetUseCount(tag->GetUseCount() + 1);
    return true;
}

bool TagSubscriberBase::Unsubscribe(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (tag->GetUseCount() == 0) {
        return false;
    }
    tag->SetUseCount(tag->GetUseCount() - 1);
    if (tag->GetUseCount() == 0) {
        ScheduleUnsubscribe(tag);
    }
    return true;
}

std::uint8_t TagSubscriberBase::GetCommunicationCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::uint8_t>(m_count);
}

TagSubscriber::TagSubscriber(const TagSubscriber& other)
{
    // The mutex cannot be copied, so the members are copied by hand under the source's lock; no
    // other thread knows the new object yet.
    const std::lock_guard<std::mutex> lock(other.m_mutex);
    m_count = other.m_count;
    m_subscribe = other.m_subscribe;
    m_drop = other.m_drop;
}

void TagSubscriber::ScheduleSubscribe(TagValue* tag)
{
    // Internal tags are counted but belong to no communication, so they go on no list.
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    if (tag->GetCommIndex() >= m_subscribe.size()) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    m_subscribe[tag->GetCommIndex()].push_back(tag->GetData());
}

void TagSubscriber::ScheduleUnsubscribe(TagValue* tag)
{
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    if (tag->GetCommIndex() >= m_drop.size()) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    m_drop[tag->GetCommIndex()].push_back(tag->GetData());
}

void TagSubscriber::SetCommunicationCount(std::uint32_t count)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Growing adds empty lists; shrinking throws away the lists of the removed communications with
    // their entries.
    m_subscribe.resize(count);
    m_drop.resize(count);
    m_count = count;
}

void TagSubscriber::Update()
{
    std::vector<lq::Core::DataList> subscribe;
    std::vector<lq::Core::DataList> drop;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        subscribe.swap(m_subscribe);
        drop.swap(m_drop);
        // The swap left the members empty. The lists must be back before the lock is released, or
        // a tag counted during the update would be refused as out of range.
        m_subscribe.resize(subscribe.size());
        m_drop.resize(drop.size());
    }
    auto& manager = lq::Manager::Instance();
    for (std::uint32_t i = 0; i < subscribe.size(); ++i) {
        lq::CommunicationProxy handle = manager.GetCommunication(i);
        if (handle.IsEmpty()) {
            continue; // nobody polls for a communication that was not created
        }
        // Entries do not cancel out: a tag used and released between two updates is in both lists.
        if (!handle.Subscribe(subscribe[i], drop[i], {})) {
            // Kept: the next update offers them again, so no tag stays wrongly (un)subscribed.
            PutBack(i, std::move(subscribe[i]), std::move(drop[i]));
            SystemMessage::PostError("Internal Error when trying to update subscriptions", SystemMessage::Action::None);
        }
    }
}

// With A refused and B collected meanwhile, the list becomes A, B.
void TagSubscriber::PutBack(std::uint32_t index, lq::Core::DataList subscribe, lq::Core::DataList drop)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_subscribe.size()) {
        return; // the communication count shrank meanwhile: its lists went with it
    }
    // The refused transitions happened before the ones collected during the update.
    subscribe.insert(subscribe.end(), m_subscribe[index].begin(), m_subscribe[index].end());
    drop.insert(drop.end(), m_drop[index].begin(), m_drop[index].end());
    m_subscribe[index] = std::move(subscribe);
    m_drop[index] = std::move(drop);
}

lq::Core::DataList TagSubscriber::GetSubscribeList(std::uint8_t index) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, which the caller reads without the lock; an index past the count throws
    // std::out_of_range.
    return m_subscribe.at(index);
}

lq::Core::DataList TagSubscriber::GetDropList(std::uint8_t index) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_drop.at(index);
}

TagSubscriptionManager& TagSubscriptionManager::Instance()
{
    static TagSubscriptionManager manager;
    return manager;
}

TagSubscriptionManager::~TagSubscriptionManager()
{
    // Runs before m_installed is destroyed, so the slot lets go of the subscriber while it still
    // exists.
    TagSubscriberSlot::Remove(m_installed.get());
}

void TagSubscriptionManager::Replace(const TagSubscriber& subscriber)
{
    const std::lock_guard<std::mutex> lock(m_ownerLock);
    const std::uint32_t count = TagSubscriberSlot::Get().GetCommunicationCount();
    auto replacement = std::make_unique<TagSubscriber>(subscriber);
    // Overrides the count copied from the argument with that of the subscriber being replaced.
    replacement->SetCommunicationCount(count);
    // The slot is switched before the assignment below deletes the old subscriber.
    TagSubscriberSlot::Install(replacement.get());
    m_installed = std::move(replacement); // whatever the old one had scheduled is lost
}

void TagSubscriptionManager::InstallTagSubscriber()
{
    Replace(TagSubscriber());
}

void TagSubscriptionManager::Reset()
{
    const std::lock_guard<std::mutex> lock(m_ownerLock);
    // From here Get returns the do-nothing subscriber, so the count set next is that one's.
    TagSubscriberSlot::Install(nullptr);
    TagSubscriberSlot::Get().SetCommunicationCount(0);
    m_installed.reset();
}
