// The screen cache keeps what the preload list names and lets the rest go once it is no longer
// shown; the memory stages act at their exact thresholds, the image cache's free room counting as
// taken and 4 GiB free never being short.

#include "objects/containers/SubscribedControl.h"
#include "screens/MemoryStage.h"
#include "screens/ScreenCache.h"
#include "tests/platform/kit/KitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the screen cache and the memory stage trigger through recording hosts and compares what
// they asked for. The cache gets raw pointers to objects the test cases own; an object that drops
// out of the preload list, or is discarded directly, waits among the discarded ones until
// ReleaseDiscarded finds it out of use and hands it to the host. The trigger is fed free memory
// and image cache room, and its host calls are noted as one text, so their order is checked too.
// Releases accumulate within a case, so a comparison also shows that nothing was released twice.
constexpr std::uint8_t kCacheMain = PreloadItem::kMainScreen;

class CacheTestKeyboard final : public SubscribedControl {
public:
    CacheTestKeyboard(std::uint16_t id) : SubscribedControl(nullptr, nullptr, CGUIRect(0, 0, 10, 10), id, kKeyboard) {}
    bool IsKeyboard() const override { return true; }
};

// Records the releases instead of deleting: the case owns the objects.
class CacheTestHost final : public ScreenCacheHostAbs {
public:
    bool IsShownScreen(const SubscribedControl& object) const override
    {
        // Compares addresses, not ids, so a second copy of a screen with the same id does not
        // count as shown.
        return &object == current || &object == leaving;
    }
    std::uint16_t GetRequestedScreenId() const override { return requested; }
    // With no current screen this answers 0xFFFF, which is also the default of `requested`;
    // neither matches the id of an object under test.
    std::uint16_t GetCurrentScreenId() const override { return current != nullptr ? current->GetId() : 0xFFFF; }
    std::int32_t GetConfiguredCacheCount() const override { return count; }
    void ReleaseScreen(SubscribedControl& screen) override { released.push_back("screen " + std::to_string(screen.GetId())); }
    void ReleasePopup(SubscribedControl& popup) override { released.push_back("popup " + std::to_string(popup.GetId())); }

    const SubscribedControl* current = nullptr;
    const SubscribedControl* leaving = nullptr;
    std::uint16_t requested = 0xFFFF;
    std::int32_t count = -1;
    std::vector<std::string> released;
};

std::unique_ptr<SubscribedControl> CacheTestScreen(std::uint16_t id)
{
    return std::make_unique<SubscribedControl>(nullptr, nullptr, CGUIRect(0, 0, 10, 10), id, 0);
}

class CacheTestStageHost final : public MemoryStageHostAbs {
public:
    // Fixed at 5, which is where "limit 5" in the expected actions comes from: the trigger limits
    // preloading to what is already cached.
    std::uint32_t GetCachedCount() const override { return 5; }
    void SetPreloadLimit(std::uint32_t limit) override { Note("limit " + std::to_string(limit)); }
    void ResetPreloadLimit() override { Note("no limit"); }
    void ClearQueue() override { Note("clear queue"); }
    bool IsCachingOn() const override { return cachingOn; }
    void SuspendCaching() override { Note("suspend"); }
    void ResumeCaching() override { Note("resume"); }
    void ResumePreloading() override { Note("preload"); }
    void StopPreloading() override { Note("stop preload"); }
    void ClearCache() override { Note("clear cache"); }
    void ReleaseDiscarded() override { Note("release"); }

    // The first action goes in bare and later ones after a comma: "limit 5", then "clear queue",
    // gives "limit 5, clear queue".
    void Note(const std::string& action) { actions += actions.empty() ? action : ", " + action; }
    bool cachingOn = true;
    std::string actions;
};

} // namespace

TEST(ScreenCacheTest, ThePreloadListDecidesWhatStays)
{
    KitTest::World world(nullptr, 100, 100);
    CacheTestHost host;
    ScreenCache cache(host);
    auto one = CacheTestScreen(1);
    auto two = CacheTestScreen(2);
    auto keyboard = std::make_unique<CacheTestKeyboard>(4);
    cache.Store(1, kCacheMain, one.get());
    cache.Store(2, kCacheMain, two.get());
    cache.Store(4, 3, keyboard.get());
    // The key of id 1 and this kind is taken by `one`, so the call must leave that entry alone
    // rather than replace it.
    cache.Store(1, kCacheMain, two.get());
    EXPECT_EQ(cache.Find(1, kCacheMain), one.get()) << "a key is stored once";
    EXPECT_EQ(cache.Find(4, kCacheMain), nullptr) << "kind is part of the key";

    cache.SetPreloadList({{1, kCacheMain, 0}, {2, kCacheMain, 0}, {4, 3, 0}});
    EXPECT_EQ(cache.GetCount(), 3) << "all listed";
    EXPECT_FALSE(cache.HasDiscarded());

    // Screen 2 is missing from the new list and moves to the discarded ones; 9 is listed but was
    // not stored, which adds nothing. Of the three entries, 1 and 4 remain.
    cache.SetPreloadList({{1, kCacheMain, 0}, {4, 3, 0}, {9, kCacheMain, 0}});
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.Find(2, kCacheMain), nullptr);
    host.current = two.get();
    cache.ReleaseDiscarded();
    EXPECT_TRUE(host.released.empty()) << "the screen shown is not deleted";
    cache.ReleaseDiscarded();
    EXPECT_TRUE(host.released.empty()) << "nor at a later call while it is shown";
    host.current = one.get();
    cache.ReleaseDiscarded();
    EXPECT_EQ(host.released, std::vector<std::string>{"screen 2"});
    EXPECT_FALSE(cache.HasDiscarded());

    // The cache empties at once although screen 1 is current. The release call that follows takes
    // the keyboard and holds 1 back.
    cache.DiscardAll();
    EXPECT_EQ(cache.GetCount(), 0);
    cache.ReleaseDiscarded();
    EXPECT_EQ(host.released, (std::vector<std::string>{"screen 2", "popup 4"})) << "1 is shown";
}

TEST(ScreenCacheTest, ADiscardedObjectIsDeletedOnlyWhenNotInUse)
{
    KitTest::World world(nullptr, 100, 100);
    struct Case {
        std::string name;
        std::int32_t count;
        bool current;
        bool leaving;
        std::uint16_t requested;
        std::uint16_t currentId; // of another screen that is shown; 0 none
        bool keyboard;
        std::uint8_t kind;
        std::string released; // "" kept
    };
    // A screen is held back while it is current or a transition draws it, or when its id is the
    // requested one. The last reason lapses with a cache count of 0, and also when the current
    // screen already has the requested id: in the fifth row 7 is requested and a different object
    // with id 7 is current. The keyboard row shows that being current does not hold a keyboard
    // back.
    const Case cases[] = {
        {"the current screen", -1, true, false, 0xFFFF, 0, false, kCacheMain, ""},
        {"the screen a transition still draws", -1, false, true, 0xFFFF, 0, false, kCacheMain, ""},
        {"the screen a change asks for", -1, false, false, 7, 3, false, kCacheMain, ""},
        {"the screen asked for, with a cache count of 0", 0, false, false, 7, 3, false, kCacheMain, "screen 7"},
        {"the screen asked for while another copy is current", 5, false, false, 7, 7, false, kCacheMain, "screen 7"},
        {"a keyboard, even when shown", -1, true, false, 0xFFFF, 0, true, 3, "popup 7"},
        {"a pop-up goes through the pop-up release", -1, false, false, 0xFFFF, 0, false, 3, "popup 7"},
        {"any other screen", -1, false, false, 8, 3, false, kCacheMain, "screen 7"},
    };
    for (const Case& c : cases) {
        CacheTestHost host;
        host.count = c.count;
        host.requested = c.requested;
        ScreenCache cache(host);
        std::unique_ptr<SubscribedControl> object =
            c.keyboard ? std::make_unique<CacheTestKeyboard>(7) : CacheTestScreen(7);
        auto other = CacheTestScreen(c.currentId);
        // `current` takes precedence over `currentId`. `other` is built for each row, with id 0
        // where the row names none, but it is shown only for a nonzero `currentId`.
        host.current = c.current ? object.get() : (c.currentId != 0 ? other.get() : nullptr);
        host.leaving = c.leaving ? object.get() : nullptr;
        cache.Discard(object.get(), c.kind);
        cache.ReleaseDiscarded();
        EXPECT_EQ(host.released, c.released.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.released})
            << c.name;
        EXPECT_EQ(cache.HasDiscarded(), c.released.empty()) << c.name << ": kept for a later call";
    }
}

TEST(MemoryStageTest, StagesActAtTheirExactThresholds)
{
    constexpr std::uint64_t kStageMiB = 0x100000;
    // Stage 0 needs this minimum, one more MiB and the room: 3145728 + 1048576 + 327680 = 4521984
    // bytes, so 4521983 is short. Stage 1 does without the extra MiB and needs 3473408 bytes.
    constexpr std::uint64_t kMinimum = 3 * kStageMiB;
    constexpr std::uint64_t kRoom = 0x50000;            // what the image cache may still fill
    // Larger than 4 GiB, so the room alone exceeds the free memory in both rows that use it.
    // Exactly 4 GiB free passes all the same, while one byte less is measured against the room and
    // is short.
    constexpr std::uint64_t kHugeRoom = 5 * (kStageMiB << 10); // 5 GiB
    constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
    struct Case {
        std::string name;
        int stage;
        bool cachingOn;
        std::uint64_t free;
        std::uint64_t room;
        std::string actions;
        int stageAfter;
    };
    // Enough memory in stage 1 leads back to stage 0 when caching is off; with caching still on,
    // the trigger does nothing and stays in stage 1.
    const Case cases[] = {
        {"stage 0, one byte short", 0, true, kMinimum + kStageMiB + kRoom - 1, kRoom, "limit 5, clear queue", 1},
        {"stage 0, just enough", 0, true, kMinimum + kStageMiB + kRoom, kRoom, "", 0},
        {"stage 0, 4 GiB is never short", 0, true, k4GiB, kHugeRoom, "", 0},
        {"stage 0, one byte below 4 GiB can be", 0, true, k4GiB - 1, kHugeRoom, "limit 5, clear queue", 1},
        {"stage 1, one byte short", 1, true, kMinimum + kRoom - 1, kRoom,
         "stop preload, suspend, clear cache, release", 1},
        {"stage 1, enough while caching is off", 1, false, kMinimum + kRoom, kRoom, "resume, preload, no limit", 0},
        {"stage 1, enough while caching is on", 1, true, kMinimum + kRoom, kRoom, "", 1},
    };
    for (const Case& c : cases) {
        CacheTestStageHost host;
        PrefetchTrigger trigger(host, kMinimum);
        // A new trigger starts in stage 0, and a check with nothing free moves it to stage 1. The
        // actions noted on the way are dropped so that the row sees those of its own check alone.
        if (c.stage == 1) {
            trigger.Check(0, 0);
            host.actions.clear();
        }
        ASSERT_EQ(trigger.GetStage(), c.stage) << c.name;
        host.cachingOn = c.cachingOn;
        trigger.Check(c.free, c.room);
        EXPECT_EQ(host.actions, c.actions) << c.name;
        EXPECT_EQ(trigger.GetStage(), c.stageAfter) << c.name;
    }
}
