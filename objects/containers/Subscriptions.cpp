/*
 * Keeps the pairs of tag and observer that the objects of one screen have bound, process tags
 * apart from system values. While active, a process pair holds a use in TagSubscriptionManager,
 * except between Detach and Reattach; system pairs take none. Deactivation leaves the observers
 * registered with the tags' data but defers them, and the end of deferral goes through the GUI
 * call queue after activation. A stand-alone owner records nothing: binding a tag there only reads
 * it once.
 */
#include "objects/containers/Subscriptions.h"

#include "communication/CommunicationDirectory.h"
#include "communication/TagSubscriber.h"
#include "platform/kit/CGUIObject.h"
#include "tags/TagValue.h"
#include "utility/GuiCallQueue.h"
#include "utility/UpdateObserver.h"

bool DirectoryReads::ReadTagSync(TagValue* tag) { return CommunicationDirectory::Instance().ReadTagSync(tag); }

uint32_t DirectoryReads::GetCommunicationCount() { return CommunicationDirectory::Instance().GetCommunicationCount(); }

bool DirectoryReads::PriorityReadSync(uint8_t index, const lq::Core::DataList& list)
{
    return CommunicationDirectory::Instance().PriorityReadSync(index, list);
}

ActivateRestrictedDataModelAccess::ActivateRestrictedDataModelAccess(std::vector<TagValue*> tags)
    : m_tags(std::move(tags))
{
    // The flag stays set for the life of this object, on the tags given at creation; tags bound
    // later are not touched, and the given ones must outlive it.
    for (TagValue* tag : m_tags) {
        tag->GetData()->ExchangeFlag(true);
    }
    m_active = true;
}

ActivateRestrictedDataModelAccess::~ActivateRestrictedDataModelAccess()
{
    if (!m_active) {
        return;
    }
    for (TagValue* tag : m_tags) {
        tag->GetData()->ExchangeFlag(false);
    }
    m_active = false;
}

namespace KTN::Controls {

Subscriptions::Subscriptions(const CGUIObject* owner, bool standalone, SubscriptionReadsAbs* reads)
    : m_owner(owner), m_standalone(standalone), m_reads(reads != nullptr ? reads : &m_directoryReads)
{
    m_processObservers.max_load_factor(1.0f);
    m_processObservers.rehash(11);
    m_systemObservers.max_load_factor(1.0f);
    m_systemObservers.rehash(11);
}

// An end of deferral may still be queued; it shares m_alive and does nothing once that is false.
// Deactivating may call BeginDeferral on the observers, so they must still exist here.
Subscriptions::~Subscriptions()
{
    *m_alive = false;
    if (m_active) {
        Deactivate();
    }
}

Subscriptions::PairMap& Subscriptions::MapOf(const TagValue* tag)
{
    return tag->IsSystemValue() ? m_systemObservers : m_processObservers;
}

void Subscriptions::Add(TagValue* tag, UpdateObserver* observer)
{
    if (tag == nullptr) {
        return;
    }
    if (m_standalone) {
        m_reads->ReadTagSync(tag);
        return;
    }
    tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
    Observer pair{observer, false};
    if (m_owner != nullptr && m_owner->Invisible) {
        Defer(pair);
    }
    ++m_useCounts[tag];
    MapOf(tag).emplace(tag, pair);
    if (m_active && !tag->IsSystemValue()) {
        TagSubscriptionManager::Instance().AddUse(tag);
    }
}

void Subscriptions::Remove(TagValue* tag, UpdateObserver* observer)
{
    if (tag == nullptr || m_standalone) {
        return;
    }
    tag->GetData()->RemoveObserver(observer);
    // The count falls before the pair is looked for, so call this only for a pair added earlier. 2
    // becomes 1 and the tag stays; 1 becomes 0 and Tags no longer lists it.
    if (auto count = m_useCounts.find(tag); count != m_useCounts.end() && --count->second == 0) {
        m_useCounts.erase(count);
    }
    PairMap& map = MapOf(tag);
    const auto [first, last] = map.equal_range(tag);
    for (auto it = first; it != last; ++it) {
        if (it->second.observer == observer) {
            EndDeferral(it->second);
            map.erase(it);
            if (m_active && !tag->IsSystemValue()) {
                TagSubscriptionManager::Instance().ReleaseUse(tag);
            }
            break;
        }
    }
    // The data object drops every registration of the observer at once; a second pair of the
    // same object and tag still wants its updates.
    const auto [from, to] = map.equal_range(tag);
    // The range is fetched anew above because the erased entry may have been its start.
    for (auto it = from; it != to; ++it) {
        if (it->second.observer == observer) {
            tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
            break;
        }
    }
}

int Subscriptions::Activate()
{
    if (m_active) {
        return 1;
    }
    // One use per pair, not per tag: two observers of one tag take two, and Deactivate releases
    // two.
    for (const auto& [tag, observer] : m_processObservers) {
        TagSubscriptionManager::Instance().AddUse(tag);
    }
    m_active = true;
    GuiCallQueue::Instance().Post([this, alive = m_alive] {
        if (*alive) {
            EndDeferralAll();
        }
    });
    return 1;
}

void Subscriptions::Defer(Observer& pair)
{
    // The flag keeps BeginDeferral and EndDeferral in step: a pair still deferred since it was
    // added is not deferred a second time by Deactivate.
    if (!pair.deferred) {
        pair.deferred = true;
        pair.observer->BeginDeferral();
    }
}

void Subscriptions::EndDeferral(Observer& pair)
{
    if (pair.deferred) {
        pair.deferred = false;
        pair.observer->EndDeferral();
    }
}

void Subscriptions::EndDeferralAll()
{
    // An observer's end of deferral runs its updates, which may bind or unbind tags: the flags are
    // cleared first, the deferrals ended afterwards.
    std::vector<UpdateObserver*> ending;
    for (PairMap* map : {&m_processObservers, &m_systemObservers}) {
        for (auto& pair : *map) {
            if (pair.second.deferred) {
                pair.second.deferred = false;
                ending.push_back(pair.second.observer);
            }
        }
    }
    // An observer with two deferred pairs is listed twice, matching its two BeginDeferral calls.
    for (UpdateObserver* observer : ending) {
        observer->EndDeferral();
    }
}

int Subscriptions::Deactivate()
{
    if (!m_active) {
        return 1;
    }
    for (auto& [tag, pair] : m_processObservers) {
        Defer(pair);
        TagSubscriptionManager::Instance().ReleaseUse(tag);
    }
    for (auto& entry : m_systemObservers) {
        Defer(entry.second);
    }
    m_active = false;
    return 1;
}

std::vector<TagValue*> Subscriptions::Tags() const
{
    std::vector<TagValue*> tags;
    tags.reserve(m_useCounts.size());
    for (const auto& entry : m_useCounts) {
        tags.push_back(entry.first);
    }
    return tags;
}

void Subscriptions::ReadAllNow()
{
    const std::vector<TagValue*> tags = Tags();
    const uint32_t count = m_reads->GetCommunicationCount();
    // One read per communication index, made even when its list is empty. With three
    // communications and tags on 0, 2 and 2, none of them the internal index, the lists hold 1, 0
    // and 2 entries. A tag whose index is not below the count is left out.
    for (uint32_t n = 0; n < count; ++n) {
        lq::Core::DataList list;
        for (TagValue* tag : tags) {
            if (tag->GetCommIndex() == n && n != TagValue::InternalCommIndex) {
                list.push_back(tag->GetData());
            }
        }
        m_reads->PriorityReadSync(static_cast<uint8_t>(n), list);
    }
}

std::shared_ptr<ActivateRestrictedDataModelAccess> Subscriptions::CreateRestrictedAccess()
{
    return std::make_shared<ActivateRestrictedDataModelAccess>(Tags());
}

void Subscriptions::Reattach()
{
    if (m_standalone) {
        return;
    }
    // Restores what Detach took away without asking m_active, so the two calls must alternate; a
    // second Reattach would take every use again.
    for (const auto& [tag, pair] : m_processObservers) {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(pair.observer));
        TagSubscriptionManager::Instance().AddUse(tag);
    }
}

void Subscriptions::Detach()
{
    if (m_standalone) {
        return;
    }
    // The pairs stay in the map for Reattach. System observers remain registered.
    for (const auto& [tag, pair] : m_processObservers) {
        tag->GetData()->RemoveObserver(pair.observer);
        TagSubscriptionManager::Instance().ReleaseUse(tag);
    }
}

void Subscriptions::DetachAll()
{
    // Covers both maps but releases no uses: Deactivate has to come first, as in
    // SubscribedControl::Close.
    for (const PairMap* map : {&m_processObservers, &m_systemObservers}) {
        for (const auto& [tag, pair] : *map) {
            tag->GetData()->RemoveObserver(pair.observer);
        }
    }
}

uint32_t Subscriptions::UseCount(TagValue* tag) const
{
    const auto it = m_useCounts.find(tag);
    return it == m_useCounts.end() ? 0 : it->second;
}

} // namespace KTN::Controls
