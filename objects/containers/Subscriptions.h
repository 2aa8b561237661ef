#pragma once
// The tag subscriptions of one screen: which object observes which tag, the counting of the
// screen's tags in and out of the tag subscription manager when the screen is activated and
// deactivated, and the deferral of the objects' updates while the screen is not shown. A
// stand-alone screen (kind 1) subscribes nothing: its tags are read once when bound, and again on
// request. GUI thread only.
//
// The counts stay balanced: a pair added while the screen is active is counted in at once, a
// pair removed while active is counted out, and activating or deactivating twice in a row does
// nothing the second time, so a tag that another screen shows is never counted out by mistake.
// The deferrals likewise: each pair ends the deferral it began, also when it is removed first.

#include "platform/lq/DataList.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CGUIObject;
class TagValue;
class UpdateObserver;

// The synchronous reads a stand-alone screen makes; the communication directory's by default.
class SubscriptionReadsAbs {
public:
    virtual ~SubscriptionReadsAbs() = default;
    virtual bool ReadTagSync(TagValue* tag) = 0;
    virtual uint32_t GetCommunicationCount() = 0;
    virtual bool PriorityReadSync(uint8_t index, const lq::Core::DataList& list) = 0;
};

class DirectoryReads final : public SubscriptionReadsAbs {
public:
    bool ReadTagSync(TagValue* tag) override;
    uint32_t GetCommunicationCount() override;
    bool PriorityReadSync(uint8_t index, const lq::Core::DataList& list) override;
};

// While it lives, the data objects of its tags have their flag word set.
class ActivateRestrictedDataModelAccess {
public:
    explicit ActivateRestrictedDataModelAccess(std::vector<TagValue*> tags);
    ~ActivateRestrictedDataModelAccess();
    ActivateRestrictedDataModelAccess(const ActivateRestrictedDataModelAccess&) = delete;
    ActivateRestrictedDataModelAccess& operator=(const ActivateRestrictedDataModelAccess&) = delete;
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
    std::vector<TagValue*> m_tags;
};

namespace KTN::Controls {

class Subscriptions {
public:
    // The owner's kit Invisible flag decides whether a new observer starts deferred; reads are
    // borrowed (null: the communication directory's).
    Subscriptions(const CGUIObject* owner, bool standalone, SubscriptionReadsAbs* reads = nullptr);
    ~Subscriptions();
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;

    bool MayActivate() const { return !m_standalone; }
    void Add(TagValue* tag, UpdateObserver* observer);
    void Remove(TagValue* tag, UpdateObserver* observer);
    int Activate();
    int Deactivate();
    void EndDeferralAll();
    void ReadAllNow();
    std::shared_ptr<ActivateRestrictedDataModelAccess> CreateRestrictedAccess();
    void Reattach();
    void Detach();
    void DetachAll();

    bool IsActive() const { return m_active; }
    uint32_t UseCount(TagValue* tag) const;
    std::size_t PairCount() const { return m_processObservers.size() + m_systemObservers.size(); }

private:
    // The observer of a pair, and whether the pair holds one deferral of it: each deferral the
    // subscriptions begin is ended exactly once, by EndDeferralAll or when the pair goes.
    struct Observer {
        UpdateObserver* observer = nullptr;
        bool deferred = false;
    };
    using PairMap = std::unordered_multimap<TagValue*, Observer>;
    static void Defer(Observer& pair);
    static void EndDeferral(Observer& pair);
    PairMap& MapOf(const TagValue* tag);
    std::vector<TagValue*> Tags() const;

    const CGUIObject* m_owner;
    PairMap m_processObservers;
    PairMap m_systemObservers;
    bool m_active = false;
    bool m_standalone;
    std::unordered_map<TagValue*, uint32_t> m_useCounts;
    DirectoryReads m_directoryReads;
    SubscriptionReadsAbs* m_reads;
    // Posted calls check it: a destroyed screen's pending EndDeferralAll does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace KTN::Controls
