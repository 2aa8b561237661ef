// Background loading reads a queued screen one record per GUI-loop step; a change to a screen
// being loaded finishes that load; the screens a shown screen links to are queued; a screen that
// cannot be read in the background is reported and the loader goes on with the next.

#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

// Steps the load queue by hand with ProcessLoadQueue, whose result tells whether the pass had
// work, and looks at the cache between passes. Showing a screen queues it and the ones it links
// to; a pass uses up a request that is already cached or reads one record, and a screen appears in
// the cache after its last record. The start screen 1 links to screen 2, whose three records let a
// test stop halfway. ObjectsOf needs a screen that is cached.
class ScreenLoadingTest : public testing::Test, public ScreensFixture {
protected:
    ScreenLoadingTest() : ScreensFixture(1)
    {
        project.AddScreen(1, 1, {{2, 255, 10}});
        project.AddScreen(2, 3);
    }
    ScreenLoadManager& Loads() { return Manager().GetLoads(); }
    std::size_t ObjectsOf(std::uint16_t id) { return Loads().FindCached(id)->GetNumberOfChildren(); }
};

} // namespace

TEST_F(ScreenLoadingTest, AQueuedScreenIsReadOneRecordPerStep)
{
    Manager().ShowStartScreen();
    EXPECT_TRUE(Manager().ProcessLoadQueue()) << "the screen shown is cached: its request costs a pass";
    EXPECT_FALSE(Loads().IsLoadingInBackground());
    EXPECT_TRUE(Manager().ProcessLoadQueue()) << "header and the first record";
    EXPECT_TRUE(Loads().IsLoadingInBackground());
    EXPECT_EQ(Loads().FindCached(2), nullptr);
    EXPECT_TRUE(Manager().ProcessLoadQueue());
    EXPECT_EQ(Loads().FindCached(2), nullptr);
    // Asked with count, since operator[] would add the entry it looks for.
    EXPECT_EQ(project.numbers.count(ScreenLoadManager::kLoadingStateValue), 0u);
    EXPECT_TRUE(Manager().ProcessLoadQueue()) << "the last record";
    ASSERT_NE(Loads().FindCached(2), nullptr);
    EXPECT_EQ(ObjectsOf(2), 3u);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1}) << "kept hidden";
    EXPECT_FALSE(Manager().ProcessLoadQueue()) << "nothing left";
    EXPECT_EQ(project.numbers[ScreenLoadManager::kLoadingStateValue], 1) << "the queue was found empty";

    SubscribedControl* loaded = Loads().FindCached(2);
    Manager().ChangeScreen(2, 0, false, false);
    EXPECT_EQ(Manager().GetCurrentScreen(), loaded) << "the change takes what was loaded";
}

TEST_F(ScreenLoadingTest, AChangeToTheScreenBeingLoadedFinishesThatLoad)
{
    Manager().ShowStartScreen();
    Manager().ProcessLoadQueue();
    // The first pass went to the cached screen 1; this one reads the header and the first of
    // screen 2's three records. The change then has two left to read, and reading all three again
    // into the same screen would give four.
    Manager().ProcessLoadQueue();
    ASSERT_TRUE(Loads().IsLoadingInBackground());
    Manager().ChangeScreen(std::uint16_t{2}, std::uint8_t{0});
    ASSERT_EQ(CurrentId(), 2);
    EXPECT_FALSE(Loads().IsLoadingInBackground());
    EXPECT_EQ(ObjectsOf(2), 3u) << "every record once";
    EXPECT_EQ(Loads().GetCachedCount(), 2u) << "1 stays: the history ranks it";
}

TEST_F(ScreenLoadingTest, TheScreensAShownScreenLinksToAreQueued)
{
    // A link gives id, kind and rank, and higher ranks load first: 2 and the keyboard 5 at rank
    // 10, then 4, then the link from 3 to itself.
    project.AddScreen(3, 1, {{2, 255, 10}, {5, 3, 10}, {4, 255, 5}, {3, 255, 1}});
    project.AddScreen(4);
    Manager().ChangeScreen(3, 0, false, false);
    EXPECT_EQ(Loads().GetQueuedCount(), 5u) << "itself, its links and the keyboard, in rank order";
    int steps = 0;
    // The final call returns false and is not counted, so the steps are 1 + 3 + 1 + 1 + 1 = 7.
    while (Manager().ProcessLoadQueue()) {
        ++steps;
    }
    EXPECT_EQ(steps, 7) << "3 cached, three records of 2, the keyboard, one of 4, 3 again";
    EXPECT_NE(Loads().FindCached(2), nullptr);
    EXPECT_NE(Loads().FindCached(4), nullptr);
    const std::vector<std::string> reported = messages.Texts();
    ASSERT_EQ(reported.size(), 1u) << "only the keyboard, which has no file";
    EXPECT_NE(reported[0].find("Invalid Screen Id<5>"), std::string::npos) << reported[0];
    EXPECT_EQ(Loads().FindCachedPopup(5, 3), nullptr);
}

TEST_F(ScreenLoadingTest, AnUnreadableQueuedScreenIsReportedAndTheNextOneRead)
{
    project.AddNameOnly(7);
    // Rank 20 puts the missing screen 7 ahead of 2, so 2 is read only if the loader gets past the
    // failure.
    project.AddScreen(5, 1, {{7, 255, 20}, {2, 255, 10}});
    Manager().ChangeScreen(5, 0, false, false);
    while (Manager().ProcessLoadQueue()) {
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Missing_7.mgf"), std::string::npos);
    EXPECT_EQ(Loads().FindCached(7), nullptr);
    EXPECT_NE(Loads().FindCached(2), nullptr);
}
