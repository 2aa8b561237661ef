// Requests that name a screen object must not outlive it: a screen deleted while its objects'
// requests wait (or by a handler earlier in the same pass) leaves nothing that runs on it.

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class Target final : public GuiRequestTarget {
public:
    void RefreshTable(bool, int32_t) override {}
    void SubScreenScrollEnd() override {}
    void ShowNativeControls(int32_t) override {}
    void ShowPage(bool) override {}
    void OpenVideo() override {}
};

// Handlers that only record which object they were given (never touch it), so a request that
// would reach a deleted object shows in the log instead of as undefined behaviour.
class GuiRequestLifetimeTest : public ::testing::Test {
protected:
    GuiRequestLifetimeTest()
    {
        GuiRequestQueue::Handlers handlers;
        for (size_t kind = 0; kind < handlers.size(); ++kind) {
            handlers[kind] = [this, kind](void* object, int32_t value) {
                ran.push_back(std::to_string(kind) + ":" + std::to_string(value) + Name(object));
                if (auto it = onRun.find(object); it != onRun.end() && value == 0) {
                    it->second();
                }
            };
        }
        handlers[4] = nullptr;
        queue.SetHandlers(handlers);
    }

    std::string Name(void* object) const
    {
        if (object == keep.get()) {
            return "keep";
        }
        return object == gonePointer ? "gone" : "";
    }

    GuiRequestQueue queue;
    std::vector<std::string> ran;
    std::map<void*, std::function<void()>> onRun;
    std::unique_ptr<Target> keep = std::make_unique<Target>();
    std::unique_ptr<Target> gone = std::make_unique<Target>();
    void* gonePointer = gone.get();
};

TEST_F(GuiRequestLifetimeTest, ARequestOfADeletedObjectIsDroppedForEveryObjectKind)
{
    const int32_t objectKinds[] = {GuiRequest::RefreshTable,         GuiRequest::SubScreenScrollEnd, GuiRequest::ObjectRestore,
                                   GuiRequest::ScreenOrObjectUpdate, GuiRequest::SubScreenShowPage, GuiRequest::OpenVideo,
                                   GuiRequest::RefreshTableFull};
    for (const int32_t kind : objectKinds) {
        queue.Post(kind, 0, *gone, 0);
        queue.Post(kind, 0, *keep, 0);
    }
    gone.reset();
    EXPECT_EQ(queue.RunPending(true), 7u);
    EXPECT_EQ(ran, (std::vector<std::string>{"1:0keep", "5:0keep", "6:0keep", "7:0keep", "9:0keep", "10:0keep", "12:0keep"}));
}

TEST_F(GuiRequestLifetimeTest, AnObjectDeletedByAnEarlierHandlerOfThePassDoesNotRun)
{
    // The first handler leaves the screen: the object goes, and its owner's cancel cannot reach
    // the pass already taken.
    onRun[keep.get()] = [this] {
        queue.Cancel(GuiRequest::RefreshTable, gone.get(), 0);
        gone.reset();
    };
    queue.Post(GuiRequest::RefreshTable, 0, *keep, 0);
    queue.Post(GuiRequest::RefreshTable, 0, *gone, 0);
    queue.Post(GuiRequest::SubScreenShowPage, 0, *keep, 1);
    queue.Post(GuiRequest::UpdateClock, 0, nullptr, 0);
    queue.RunPending(true);
    EXPECT_EQ(ran, (std::vector<std::string>{"1:0keep", "9:1keep", "8:0"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(GuiRequestLifetimeTest, AKeptTokenOfADeletedObjectPostsNothingAndItsStaleRequestIsNoMatch)
{
    const std::weak_ptr<const void> token = gone->RequestLifetime();
    queue.Post(GuiRequest::ObjectRestore, 0, *gone, 0);
    gone.reset();
    // A holder that kept the pointer and the token restores after the object went.
    Target* dangling = static_cast<Target*>(gonePointer);
    EXPECT_EQ(queue.Post(GuiRequest::ObjectRestore, 0, dangling, token, 0), 1u);
    EXPECT_EQ(queue.PendingCount(), 1u);
    // A new object at the same address gets a request of its own, not the dead one's place.
    auto reborn = std::make_unique<Target>();
    EXPECT_EQ(queue.Post(GuiRequest::ObjectRestore, 0, dangling, reborn->RequestLifetime(), 0), 1u);
    EXPECT_EQ(queue.RunPending(true), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"6:0gone"}));
}

TEST_F(GuiRequestLifetimeTest, ACopiedTargetHasATokenOfItsOwn)
{
    auto copy = std::make_unique<Target>(*keep);
    const std::weak_ptr<const void> token = copy->RequestLifetime();
    copy.reset();
    EXPECT_TRUE(token.expired());
    EXPECT_FALSE(keep->RequestLifetime().expired());
}

} // namespace
