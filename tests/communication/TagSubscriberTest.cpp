// The tag subscriber under several threads: use counts and lists change as one step, and the
// subscriber calls nobody while it holds its lock.

#include "CommTestSupport.h"

#include "communication/CommunicationErrors.h"

#include <atomic>

using namespace CommTest;

namespace {

// Runs a call on another thread and waits for it whenever a system message is posted, as a GUI
// thread waiting for a worker would.
class WaitingObserver final : public SystemMessage::Observer {
public:
    explicit WaitingObserver(std::function<void()> call) : m_call(std::move(call)) {}
    void OnMessage(std::uint32_t, const std::string&, SystemMessage::Level, SystemMessage::Action) override
    {
        std::thread(m_call).join();
    }

private:
    std::function<void()> m_call;
};

class TagSubscriberTest : public CommEnvironment {
public:
    void SetUpTwoTags()
    {
        ProjectBuilder builder;
        builder.commIni.Sim(0, "A");
        first = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
        second = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(2)));
        ASSERT_TRUE(RunSetup(builder));
    }
    TagSubscriber& Subscriber() { return static_cast<TagSubscriber&>(TagSubscriptionManager::Instance().Get()); }

    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

TEST_F(TagSubscriberTest, CountingFromSeveralThreadsKeepsCountsAndListsTogether)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTwoTags());
    TagValue* value = Tag(first);
    constexpr int Threads = 4;
    constexpr int Rounds = 500;
    std::vector<std::thread> users;
    for (int t = 0; t < Threads; ++t) {
        users.emplace_back([value] {
            auto& subscriptions = TagSubscriptionManager::Instance();
            for (int i = 0; i < Rounds; ++i) {
                subscriptions.AddUse(value);
                subscriptions.ReleaseUse(value);
            }
        });
    }
    for (auto& user : users) {
        user.join();
    }
    // Every 0 -> 1 step was listed once and every 1 -> 0 step once: they pair up.
    const auto subscribed = Subscriber().GetSubscribeList(0);
    const auto dropped = Subscriber().GetDropList(0);
    EXPECT_GE(subscribed.size(), 1u);
    EXPECT_EQ(subscribed.size(), dropped.size());
    EXPECT_FALSE(Subscriber().Unsubscribe(value)) << "the use count is back at 0";
}

TEST_F(TagSubscriberTest, ARefusedUpdateIsReportedWithoutTheLockAndOfferedAgainFirst)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTwoTags());
    auto& subscriptions = TagSubscriptionManager::Instance();
    auto plc = lq::Sim::Plc::Get(0);
    subscriptions.AddUse(Tag(first));
    // The report of the refusal makes another thread count a tag in and waits for it: a
    // subscriber holding its lock while it reports would never see that thread finish.
    SystemMessage::Dispatcher::AddObserver(
        std::make_shared<WaitingObserver>([this] { TagSubscriptionManager::Instance().AddUse(Tag(second)); }));
    plc->RefuseNext(lq::detail::Operation::Subscribe, 1);
    plc->Clear();
    subscriptions.UpdateSubscriptions();
    EXPECT_TRUE(messages->Contains("Internal Error when trying to update subscriptions"));
    EXPECT_EQ((lq::Core::DataList{Tag(first)->GetData(), Tag(second)->GetData()}), Subscriber().GetSubscribeList(0))
        << "the refused list goes back in front of what was counted meanwhile";

    plc->Clear();
    subscriptions.UpdateSubscriptions();
    EXPECT_EQ((std::vector<std::string>{"Subscribe(c=0, add=2, drop=0)"}), plc->Calls());
    EXPECT_TRUE(plc->IsSubscribed(Tag(first)->GetData()));
    EXPECT_TRUE(plc->IsSubscribed(Tag(second)->GetData()));
    EXPECT_TRUE(Subscriber().GetSubscribeList(0).empty());
}

TEST_F(TagSubscriberTest, ATagOfACommunicationBeyondTheCountIsANamedError)
{
    ASSERT_NO_FATAL_FAILURE(SetUpTwoTags());
    TagSubscriber subscriber; // count 0: no communication has lists
    EXPECT_THROW(subscriber.Subscribe(Tag(first)), KTN::DeSer::Tag::InvalidCommIndex);
    EXPECT_FALSE(subscriber.Unsubscribe(Tag(first))) << "nothing was counted";
}

} // namespace
