#pragma once
// The tag subscriber: every user of a tag's PLC value counts itself in and out; a tag whose use
// count leaves 0 goes on its communication's subscribe list, one whose count returns to 0 on
// its drop list. UpdateSubscriptions hands each communication its two lists in one call.
// A communication that refuses its lists keeps them for the next update.

#include "platform/lq/DataList.h"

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

class TagSubscriberNull final : public TagSubscriberAbs {
public:
    bool Subscribe(TagValue*) override { return true; }
    bool Unsubscribe(TagValue*) override { return true; }
    void Update() override {}
    void SetCommunicationCount(std::uint32_t count) override { m_count = count; }
    std::uint8_t GetCommunicationCount() const override { return static_cast<std::uint8_t>(m_count); }

private:
    std::uint32_t m_count = 0;
};

class TagSubscriberBase : public TagSubscriberAbs {
public:
    bool Subscribe(TagValue* tag) override;
    bool Unsubscribe(TagValue* tag) override;
    std::uint8_t GetCommunicationCount() const override { return static_cast<std::uint8_t>(m_count); }

protected:
    virtual void ScheduleSubscribe(TagValue* tag) = 0;
    virtual void ScheduleUnsubscribe(TagValue* tag) = 0;
    std::uint32_t m_count = 0;
};

class TagSubscriber final : public TagSubscriberBase {
public:
    TagSubscriber() = default;
    TagSubscriber(const TagSubscriber& other);

    void Update() override;
    void SetCommunicationCount(std::uint32_t count) override;

    // What is scheduled for a communication (tests).
    lq::Core::DataList GetSubscribeList(std::uint8_t index) const;
    lq::Core::DataList GetDropList(std::uint8_t index) const;

protected:
    void ScheduleSubscribe(TagValue* tag) override;
    void ScheduleUnsubscribe(TagValue* tag) override;

private:
    mutable std::recursive_mutex m_mutex;
    std::vector<lq::Core::DataList> m_subscribe;
    std::vector<lq::Core::DataList> m_drop;
};

class TagSubscriptionManager {
public:
    static TagSubscriptionManager& Instance();

    bool AddUse(TagValue* tag) { return m_subscriber->Subscribe(tag); }
    bool ReleaseUse(TagValue* tag) { return m_subscriber->Unsubscribe(tag); }
    void UpdateSubscriptions() { m_subscriber->Update(); }
    void SetCommunicationCount(std::uint32_t count) { m_subscriber->SetCommunicationCount(count); }
    void Replace(const TagSubscriber& subscriber);
    void InstallTagSubscriber();
    // Back to the do-nothing subscriber (tests).
    void Reset();
    TagSubscriberAbs& Get() { return *m_subscriber; }

private:
    TagSubscriptionManager() : m_subscriber(std::make_unique<TagSubscriberNull>()) {}
    std::unique_ptr<TagSubscriberAbs> m_subscriber;
};
