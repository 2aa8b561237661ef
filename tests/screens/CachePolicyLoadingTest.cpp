// The screen loading with its caches on memory set by hand: the memory stages through real screen
// changes and background loads, the configured count of 0, the start of the image cache with its
// refusal and its prefetch switch.

#include "platform/kit/image/CGUIImageCache.h"
#include "shell/SplashScreen.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

using namespace ScreensTest;

namespace {

// These tests set the free memory by hand and watch how the screen loading reacts when screens
// change or load in the background. Below the minimum plus 1 MiB, stage 0 limits preloading; below
// the bare minimum, stage 1 empties the cache and switches caching off until memory is back. Tests
// change the project's values first, then trigger a screen change or ProcessLoadQueue, and compare
// the cached count, the preload list and the screens still under the manager. The last cases cover
// the image cache, which starts and ends with a manager.
constexpr std::uint64_t kPolicyMiB = 0x100000;
// 1 GiB, which the tests use as free memory that satisfies both stages.
constexpr std::uint64_t kPolicyPlenty = std::uint64_t{1} << 30;

// Writes each splash message into a list owned by the test. Only a reference is held, so the list
// has to outlive the splash screen.
class PolicyTestSplash final : public SplashScreenModel {
public:
    explicit PolicyTestSplash(std::vector<std::string>& shown) : m_shown(shown) {}
    void ShowMessage(const std::string& text) override { m_shown.push_back(text); }
    void Redraw() override {}
    std::shared_ptr<SplashScreenPhoenixAbs> MakePhoenix() override
    {
        return std::make_shared<SplashScreenPhoenix<SplashScreenModelNull>>();
    }

private:
    std::vector<std::string>& m_shown;
};

class CachePolicyLoadingTest : public testing::Test, public ScreensFixture {
protected:
    CachePolicyLoadingTest() : ScreensFixture(1) {}
    // The image cache is reached through static calls and would otherwise stay for the next test.
    // This body runs before the fixture base is destroyed.
    ~CachePolicyLoadingTest() override { CGUIImageCache::Delete(); }
    ScreenLoadManager& Loads() { return Manager().GetLoads(); }
    // Each call of ProcessLoadQueue does one piece of work and returns false when there is none
    // left, so afterwards all that may be preloaded has been read.
    void Drain()
    {
        while (Manager().ProcessLoadQueue()) {
        }
    }
    // Lists the screens still alive under the manager in child order, whether shown or hidden,
    // which tells a deleted screen from one merely dropped from the cache.
    std::vector<std::uint16_t> ChildIds()
    {
        std::vector<std::uint16_t> ids;
        CollectIds(Manager(), ids);
        return ids;
    }
    // Below stage 0's threshold (minimum + 1 MiB), above stage 1's (the minimum): the image
    // cache of the test project holds nothing and has no room left.
    std::uint64_t StageZeroShort() const { return project.minimumFree + kPolicyMiB - 1; }
    // One byte under the minimum is enough, as the tests expect HasMemory to fail here at stage 1.
    std::uint64_t StageOneShort() const { return project.minimumFree - 1; }

private:
    // Goes down through plain containers but stops at a screen, so objects lying inside a screen
    // are not listed.
    static void CollectIds(const CGUICompositeObject& parent, std::vector<std::uint16_t>& ids)
    {
        for (CGUIObject* child : parent.GetChildren()) {
            if (auto* screen = dynamic_cast<SubscribedControl*>(child)) {
                ids.push_back(screen->GetId());
            } else if (auto* box = dynamic_cast<CGUICompositeObject*>(child)) {
                CollectIds(*box, ids);
            }
        }
    }
};

} // namespace

TEST_F(CachePolicyLoadingTest, PreloadingIsLimitedAtStageZeroAndCachingStopsAndResumesAtStageOne)
{
    // Each preload entry holds an id, a kind and a rank. After draining, 1, 3 and 5 are cached,
    // which makes the count of 3 that later becomes the limit.
    project.AddScreen(1, 1, {{3, 255, 10}, {5, 255, 5}});
    project.AddScreen(2);
    project.AddScreen(3);
    project.AddScreen(4);
    project.AddScreen(5);
    Manager().ShowStartScreen();
    Drain();
    ASSERT_EQ(Loads().GetCachedCount(), 3u);
    EXPECT_EQ(Loads().GetMemoryStage(), 0);

    project.memory.free = StageZeroShort();
    // The policy acts during this change. Screens 1 and 2 stay cached, while 3 and 5 drop out
    // because the new list names neither.
    Manager().ChangeScreen(std::uint16_t{2}, std::uint8_t{0});
    EXPECT_EQ(Loads().GetMemoryStage(), 1);
    EXPECT_EQ(Loads().GetPreloadLimit(), 3u) << "the screens cached when memory got short";
    EXPECT_EQ(Loads().GetPreloadList(), (std::vector<PreloadItem>{{1, 255, 10}, {2, 255, 255}})) << "from the history";
    EXPECT_EQ(Loads().GetCachedCount(), 2u) << "3 and 5 ranked no more";
    EXPECT_TRUE(Loads().IsCachingOn());

    project.memory.free = kPolicyPlenty;
    EXPECT_TRUE(Manager().GetLoads().GetPolicy().HasMemory());
    project.memory.free = StageOneShort();
    // At stage 1 the bare minimum counts, without the extra 1 MiB of stage 0.
    EXPECT_FALSE(Manager().GetLoads().GetPolicy().HasMemory());
    Manager().ChangeScreen(std::uint16_t{4}, std::uint8_t{0});
    EXPECT_FALSE(Loads().IsCachingOn());
    EXPECT_FALSE(Loads().IsPreloadingOn());
    EXPECT_EQ(Loads().GetCachedCount(), 0u) << "everything discarded, 4 itself not kept";
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(ChildIds(), (std::vector<std::uint16_t>{2, 4})) << "the rest is deleted; 2 goes once it is left";
    EXPECT_FALSE(Manager().ProcessLoadQueue()) << "nothing is preloaded";

    project.memory.free = kPolicyPlenty;
    // One change with enough memory undoes both stages. Screen 4 is still a child here because it
    // is the one just left, as 2 was before.
    Manager().ChangeScreen(std::uint16_t{5}, std::uint8_t{0});
    EXPECT_TRUE(Loads().IsCachingOn());
    EXPECT_TRUE(Loads().IsPreloadingOn());
    EXPECT_EQ(Loads().GetMemoryStage(), 0);
    EXPECT_EQ(Loads().GetPreloadLimit(), ScreenLoadManager::kNoPreloadLimit);
    EXPECT_NE(Loads().FindCached(5), nullptr) << "kept again";
    EXPECT_EQ(ChildIds(), (std::vector<std::uint16_t>{4, 5}));
}

TEST_F(CachePolicyLoadingTest, ScreensAreNotReadInTheBackgroundWithoutMemory)
{
    project.AddScreen(1, 1, {{2, 255, 10}});
    project.AddScreen(2);
    Manager().ShowStartScreen();
    project.memory.free = project.minimumFree; // not more than the minimum
    Drain();
    EXPECT_EQ(Loads().FindCached(2), nullptr);
    project.memory.free = kPolicyPlenty;
    // Changing to the screen already shown asks for its preloads again, so 2 gets a second chance
    // now that memory is back.
    Manager().ChangeScreen(1, 0, false, false);
    Drain();
    EXPECT_NE(Loads().FindCached(2), nullptr);
}

TEST_F(CachePolicyLoadingTest, TheScreenATransitionLeavesSurvivesCachingBeingSwitchedOff)
{
    project.transitions = true;
    project.AddScreen(1, 1, {{5, 255, 10}, {6, 255, 5}});
    project.AddScreen(2);
    project.AddScreen(3, 1, {{4, 255, 10}});
    project.AddScreen(4, 3);
    project.AddScreen(5);
    project.AddScreen(6);
    Manager().ShowStartScreen();
    Drain();
    project.memory.free = StageZeroShort();
    Manager().ChangeScreen(2, 0, false, false); // stage 0 acts: at most 3 screens preloaded
    ASSERT_EQ(Loads().GetMemoryStage(), 1);

    project.memory.free = kPolicyPlenty;
    // The transition keeps this change pending, and screen 2 is drawn until it ends.
    Manager().ChangeScreen(3, 2, false, false);
    ASSERT_TRUE(Manager().IsChangePending());
    Manager().ProcessLoadQueue(); // 3: cached
    Manager().ProcessLoadQueue(); // 4: header and first record
    ASSERT_TRUE(Loads().IsLoadingInBackground());
    // Memory runs short while 4 is half read, and stage 1 acts only once that screen is finished.
    project.memory.free = StageOneShort();
    Manager().ProcessLoadQueue();
    Manager().ProcessLoadQueue(); // 4 is finished: stage 1 empties the cache
    ASSERT_FALSE(Loads().IsCachingOn());
    const std::vector<std::uint16_t> ids = ChildIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 2), ids.end()) << "still drawn by the transition";

    // After the whole transition time nothing needs screen 2 any more, and 3 alone is visible.
    Step(project.transitionMs);
    EXPECT_FALSE(Manager().IsChangePending());
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{3});
}

TEST_F(CachePolicyLoadingTest, ACacheCountOfZeroKeepsAndPreloadsNothing)
{
    project.cacheCount = 0;
    project.AddScreen(1, 1, {{2, 255, 10}});
    project.AddScreen(2);
    Manager().ShowStartScreen();
    EXPECT_FALSE(Loads().IsPreloadingOn());
    EXPECT_EQ(Loads().GetCachedCount(), 0u);
    EXPECT_FALSE(Manager().ProcessLoadQueue());
    // A screen read again is a new object without this mark, so the value tells reuse from a new
    // reading.
    Manager().GetCurrentScreen()->SetAuxWord(77); // marks this reading of screen 1
    Manager().ChangeScreen(std::uint16_t{2}, std::uint8_t{0});
    Manager().ChangeScreen(std::uint16_t{1}, std::uint8_t{0});
    EXPECT_NE(Manager().GetCurrentScreen()->GetAuxWord(), 77) << "read anew";
    EXPECT_EQ(ChildIds(), (std::vector<std::uint16_t>{2, 1})) << "the first reading of 1 was deleted";
}

TEST_F(CachePolicyLoadingTest, AKeyboardForScreen65000IsKeptInTheListButNotQueued)
{
    project.AddScreen(1, 1, {{65000, 3, 50}, {65001, 3, 40}});
    Manager().ShowStartScreen();
    EXPECT_EQ(Loads().GetPreloadList(),
              (std::vector<PreloadItem>{{1, 255, 255}, {65000, 3, 50}, {65001, 3, 40}}));
    // Nothing drains the queue before this, so the count is what showing the start screen put in:
    // two of the three list entries.
    EXPECT_EQ(Loads().GetQueuedCount(), 2u) << "1 and the keyboard 65001";
}

TEST_F(CachePolicyLoadingTest, TheImageCacheIsStartedWithTheLoadingUnlessMemoryIsShort)
{
    struct Case {
        // The free memory and the prefetch switch are the inputs; cache and splash are what the
        // manager's start must lead to.
        std::string name;
        std::uint64_t free;
        bool noPrefetch;
        bool cache;
        std::vector<std::string> splash;
    };
    // The boundary itself still counts as enough, and one byte less refuses the cache.
    const std::uint64_t threshold = project.minimumFree + kPolicyMiB;
    const Case cases[] = {
        {"plenty of memory", kPolicyPlenty, false, true, {"Prefetching images..."}},
        {"-noimageprefetch", kPolicyPlenty, true, true, {}},
        {"at the threshold", threshold, false, true, {"Prefetching images..."}},
        {"below the threshold", threshold - 1, false, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> splash;
        // The splash screen must exist before the manager, whose constructor starts the image
        // cache and reports the prefetch.
        SplashScreen::Create(std::make_shared<PolicyTestSplash>(splash));
        TestSupport::MessageRecorder recorder;
        project.memory.free = c.free;
        project.noImagePrefetch = c.noPrefetch;
        {
            // A manager of its own in an inner block, so that the check after the block sees what
            // its destruction leaves behind.
            ScreenManager manager(nullptr, project, 1);
            EXPECT_EQ(CGUIImageCache::Exists(), c.cache) << c.name;
            EXPECT_EQ(recorder.Texts(),
                      c.cache ? std::vector<std::string>{}
                              : std::vector<std::string>{
                                    "Cannot initiate image cache: Runtime running low on memory (free RAM) ! "})
                << c.name;
        }
        EXPECT_FALSE(CGUIImageCache::Exists()) << c.name << ": it goes with the loading";
        EXPECT_EQ(splash, c.splash) << c.name;
        // Destroyed inside the loop because the splash screen refers to this round's list.
        SplashScreen::Destroy();
    }
}

TEST_F(CachePolicyLoadingTest, SuspendingCachingShrinksTheImageCacheAndResumingGivesItsSizeBack)
{
    project.AddScreen(1);
    project.noImagePrefetch = true; // the cache keeps the size chosen from the free memory
    Manager().ShowStartScreen();
    const std::int64_t size = Loads().GetImageCacheSize();
    // Suspending cuts the cache to 0x200000 bytes (2 MiB), so a smaller starting size would show
    // no shrinking.
    ASSERT_GT(size, 0x200000);
    Loads().ResumeCaching();
    EXPECT_EQ(Loads().GetImageCacheSize(), size) << "nothing to give back without a suspension";
    Loads().SuspendCaching();
    // The second call must not remember the already reduced 2 MiB as the size to give back.
    Loads().SuspendCaching();
    EXPECT_EQ(Loads().GetImageCacheSize(), 0x200000);
    EXPECT_FALSE(Loads().GetPolicy().GetImagePolicy()->InUse());
    // Suspensions are not counted: one resume ends both.
    Loads().ResumeCaching();
    EXPECT_EQ(Loads().GetImageCacheSize(), size) << "the size from before the first suspension";
    EXPECT_TRUE(Loads().GetPolicy().GetImagePolicy()->InUse());
}
