#pragma once
// The tag subscriber: every user of a tag's PLC value counts itself in and out; a tag whose use
// count leaves 0 goes on its communication's subscribe list, one whose count returns to 0 on
// its drop list. UpdateSubscriptions hands each communication its two lists in one call.
// A communication that refuses its lists keeps them for the next update.

#include "platform/lq/DataList.h"
#include "platform/os/Replaceable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TagValue;

class TagSubscriberAbs {
public:
    virtual ~TagSubscriberAbs() = default;
    virtual bool Subscribe(TagValue* tag) = 0;
    virtual bool Unsubscribe(TagValue* tag) = 0;
    virtual void Update() = 0;
    virtual void SetCommunicationCount(std::uint32_t count) = 0;
    virtual std::uint8_t GetCommunicationCount() const = 0;
};

// What answers while no subscriber is installed: it counts nothing and remembers only the
// communication count, which an installed subscriber takes over.
class TagSubscriberNull final : public TagSubscriberAbs {
public:
    bool Subscribe(TagValue*) override { return true; }
    bool Unsubscribe(TagValue*) override { return true; }
    void Update() override {}
    void SetCommunicationCount(std::uint32_t count) override { m_count = count; }
    std::uint8_t GetCommunicationCount() const override { return static_cast<std::uint8_t>(m_count.load()); }

private:
    std::atomic<std::uint32_t> m_count{0};
};

// The use counting. One lock guards the tags' use counts, the communication count and the lists
// of the derived subscriber, so that a transition and its list entry are one step for every
// other thread; nothing outside the subscriber is called while it is held.
class TagSubscriberBase : public TagSubscriberAbs {
public:
    bool Subscribe(TagValue* tag) override;
    bool Unsubscribe(TagValue* tag) override;
    std::uint8_t GetCommunicationCount() const override;

protected:
    // Called with m_mutex held.
    virtual void ScheduleSubscribe(TagValue* tag) = 0;
    virtual void ScheduleUnsubscribe(TagValue* tag) = 0;

    mutable std::mutex m_mutex;
    std::uint32_t m_count = 0;
};

class TagSubscriber final : public TagSubscriberBase {
public:
    TagSubscriber() = default;
    TagSubscriber(const TagSubscriber& other);
    TagSubscriber& operator=(const TagSubscriber&) = delete;

    // Hands each communication the lists collected so far. The lists are taken out under the
    // lock and offered outside it; lists a communication refuses go back in front of what was
    // collected meanwhile, and the next update offers them again.
    void Update() override;
    void SetCommunicationCount(std::uint32_t count) override;

    // What is scheduled for a communication (tests).
    lq::Core::DataList GetSubscribeList(std::uint8_t index) const;
    lq::Core::DataList GetDropList(std::uint8_t index) const;

protected:
    // A tag of a communication index beyond the count: KTN::DeSer::Tag::InvalidCommIndex.
    void ScheduleSubscribe(TagValue* tag) override;
    void ScheduleUnsubscribe(TagValue* tag) override;

private:
    void PutBack(std::uint32_t index, lq::Core::DataList subscribe, lq::Core::DataList drop);

    std::vector<lq::Core::DataList> m_subscribe;
    std::vector<lq::Core::DataList> m_drop;
};

// The subscriber the users reach; the do-nothing subscriber until the tag module installs one.
using TagSubscriberSlot = Os::Replaceable<TagSubscriberAbs, TagSubscriberNull>;

// The users' way to the subscriber in the slot, and the owner of the one it installed. Replace,
// InstallTagSubscriber and Reset belong to start-up, shut-down and tests: the subscriber they
// replace is deleted, so no other thread may be counting tags at that time.
class TagSubscriptionManager {
public:
    static TagSubscriptionManager& Instance();

    bool AddUse(TagValue* tag) { return TagSubscriberSlot::Get().Subscribe(tag); }
    bool ReleaseUse(TagValue* tag) { return TagSubscriberSlot::Get().Unsubscribe(tag); }
    void UpdateSubscriptions() { TagSubscriberSlot::Get().Update(); }
    void SetCommunicationCount(std::uint32_t count) { TagSubscriberSlot::Get().SetCommunicationCount(count); }
    // Installs a copy of the subscriber with the communication count of the current one.
    void Replace(const TagSubscriber& subscriber);
    void InstallTagSubscriber();
    // Back to the do-nothing subscriber with count 0 (tests).
    void Reset();
    TagSubscriberAbs& Get() { return TagSubscriberSlot::Get(); }

    ~TagSubscriptionManager();
    TagSubscriptionManager(const TagSubscriptionManager&) = delete;
    TagSubscriptionManager& operator=(const TagSubscriptionManager&) = delete;

private:
    TagSubscriptionManager() = default;

    std::mutex m_ownerLock; // Replace and Reset against each other
    std::unique_ptr<TagSubscriberAbs> m_installed;
};
