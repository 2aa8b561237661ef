// Background loading reads a queued screen one record per GUI-loop step; a change to a screen
// being loaded finishes that load; the screens a shown screen links to are queued; a screen that
// cannot be read in the background is reported and the loader goes on with the next.

#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

class ScreenLoadingTest : public testing::Test, public ScreensFixture {
protected:
    ScreenLoadingTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        project.AddScreen(2, 3);
    }
    ScreenLoadManager& Loads() { return Manager().GetLoads(); }
    std::size_t ObjectsOf(std::uint16_t id) { return Loads().FindCached(id)->GetNumberOfChildren(); }
};

} // namespace

TEST_F(ScreenLoadingTest, AQueuedScreenIsReadOneRecordPerStep)
{
    Manager().ShowStartScreen();
    Loads().SetQueue({2});
    EXPECT_TRUE(Manager().ProcessLoadQueue()) << "header and the first record";
    EXPECT_TRUE(Loads().IsLoadingInBackground());
    EXPECT_EQ(Loads().FindCached(2), nullptr);
    EXPECT_TRUE(Manager().ProcessLoadQueue());
    EXPECT_EQ(Loads().FindCached(2), nullptr);
    EXPECT_TRUE(Manager().ProcessLoadQueue()) << "the last record";
    ASSERT_NE(Loads().FindCached(2), nullptr);
    EXPECT_EQ(ObjectsOf(2), 3u);
    EXPECT_EQ(VisibleScreens(), std::vector<std::uint16_t>{1}) << "kept hidden";
    EXPECT_FALSE(Manager().ProcessLoadQueue()) << "nothing left";

    SubscribedControl* loaded = Loads().FindCached(2);
    Manager().ChangeScreen(2, 0, false, false);
    EXPECT_EQ(Manager().GetCurrentScreen(), loaded) << "the change takes what was loaded";
}

TEST_F(ScreenLoadingTest, AChangeToTheScreenBeingLoadedFinishesThatLoad)
{
    Manager().ShowStartScreen();
    Loads().SetQueue({2});
    Manager().ProcessLoadQueue();
    ASSERT_TRUE(Loads().IsLoadingInBackground());
    ASSERT_EQ(Manager().ChangeScreen(2, 0, false, false), 1);
    EXPECT_FALSE(Loads().IsLoadingInBackground());
    EXPECT_EQ(ObjectsOf(2), 3u) << "every record once";
    EXPECT_EQ(Loads().GetCachedCount(), 2u);
}

TEST_F(ScreenLoadingTest, TheScreensAShownScreenLinksToAreQueued)
{
    project.AddScreen(3, 1, {{2, 255, 10}, {5, 3, 10}, {4, 255, 5}, {3, 255, 1}});
    project.AddScreen(4);
    Manager().ChangeScreen(3, 0, false, false);
    EXPECT_EQ(Loads().GetQueuedCount(), 2u) << "main screens other than itself; keyboards wait for their loader";
    int steps = 0;
    while (Manager().ProcessLoadQueue()) {
        ++steps;
    }
    EXPECT_EQ(steps, 4) << "three records of 2, one of 4";
    EXPECT_NE(Loads().FindCached(2), nullptr);
    EXPECT_NE(Loads().FindCached(4), nullptr);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ScreenLoadingTest, AnUnreadableQueuedScreenIsReportedAndTheNextOneRead)
{
    project.AddNameOnly(7);
    Manager().ShowStartScreen();
    Loads().SetQueue({7, 2});
    while (Manager().ProcessLoadQueue()) {
    }
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Missing_7.mgf"), std::string::npos);
    EXPECT_EQ(Loads().FindCached(7), nullptr);
    EXPECT_NE(Loads().FindCached(2), nullptr);
}
