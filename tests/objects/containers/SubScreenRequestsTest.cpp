// Sub-screen containers with the GUI request queue: the layout after visibility changes waits for
// the queue and is made once per pass, a destroyed container's requests never run, the page kept
// across a screen read anew for another language, and the focus on the current page.

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "objects/containers/BackgroundComposite.h"
#include "objects/containers/ContainerReaders.h"
#include "objects/containers/SubScreenContainer.h"
#include "platform/kit/CGUIEventHandler.h"
#include "tests/objects/support/DrawnScreenFixture.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace RequestRecords = ProjectWriter::ScreenRecords;

namespace {

constexpr uint32_t kRequestsRed = 0xFFFF0000u;
constexpr uint32_t kRequestsGreen = 0xFF00FF00u;
constexpr uint32_t kRequestsBlue = 0xFF0000FFu;
constexpr uint32_t kRequestsYellow = 0xFFFFFF00u;

// The destructor body deletes the screen's objects while `queue` and `context` still exist,
// because members are destroyed after the body has run. Deleting them later would leave the
// registry pointing at a queue that is gone.
class SubScreenRequestsTest : public ObjectsTest::DrawnScreenTest {
protected:
    SubScreenRequestsTest()
    {
        RegisterContainerReaders(readers);
        subScreens.SetRequestQueue(&queue);
    }
    ~SubScreenRequestsTest() override { world.root.DeleteAllObjects(); }

    // A snapping container of 100 x 50 at (50, 20), id 77, with red, green, blue and yellow
    // pages; the page of `conditional` (0 to 3) is shown while tag 13 is on.
    void Build(int conditional = 1)
    {
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 2;
        screen.Settings().rect = {0, 0, 200, 120};
        RequestRecords::SubScreenRecord record;
        record.flags = 0x0010;
        ProjectWriter::ObjectRecord container = RequestRecords::SubScreen({50, 20, 150, 70}, record);
        container.Header().objectNumber = 77;
        int index = 0;
        for (uint32_t colour : {kRequestsRed, kRequestsGreen, kRequestsBlue, kRequestsYellow}) {
            ProjectWriter::ObjectRecord page = RequestRecords::BackgroundComposite({0, 0, 100, 50}, colour);
            // The index is compared before it is counted up, so a `conditional` of 1 marks the
            // green page. A value outside 0 to 3 leaves the four pages without a condition.
            if (index++ == conditional) {
                page.Header().itemTags[0] = 13;
                page.Header().itemTagCount = 1;
            }
            container.AddChild(std::move(page));
        }
        screen.Add(std::move(container));
    }
    SubScreenContainer& Container() { return Object<SubScreenContainer>(0); }
    // `index` counts the pages in the order Build added them, hidden ones included, so it does not
    // shift when the condition hides a page. A child of another type gives null.
    BackgroundComposite* Page(SubScreenContainer& container, std::size_t index)
    {
        return dynamic_cast<BackgroundComposite*>(container.GetContainer()->GetChild(index));
    }
    size_t RunRequests() { return queue.RunPending(true); }

    GuiRequestContext context;
    // The handlers are made from `context`, so `context` has to stay declared before the queue.
    GuiRequestQueue queue{GuiRequest::MakeHandlers(context)};
    // The tag starts at 1, so the conditional page is visible until a test sets it to 0.
    TagValue* condition = tags.Make(13, 1);
};

} // namespace

TEST_F(SubScreenRequestsTest, VisibilityChangesOfOnePassLayOutOnceAfterwardsKeepingTheShownPage)
{
    Build();
    Show();
    SubScreenContainer& sub = Container();
    // Running the activation's requests first means that whatever is pending later comes from the
    // tag changes alone.
    EXPECT_EQ(RunRequests(), 2u) << "the layout and the scroll end of the activation";
    ASSERT_TRUE(sub.GotoPage(2));

    Set(condition, 0);
    Set(condition, 1);
    Set(condition, 0);
    const std::vector<GuiRequestQueue::Request> pending = queue.Pending();
    ASSERT_EQ(pending.size(), 1u) << "equal requests of one pass are one";
    EXPECT_EQ(pending[0].kind, GuiRequest::SubScreenShowPage);
    EXPECT_EQ(pending[0].value, 0);
    EXPECT_EQ(sub.VisibleCount(), 4u) << "the layout waits for the queue";

    EXPECT_EQ(RunRequests(), 1u);
    EXPECT_EQ(sub.VisibleCount(), 3u);
    // CurrentPage counts visible pages: with green hidden the row is red, blue, yellow, so blue
    // moves from 2 to 1. GotoPage takes the index among all pages, which is why 1 is the hidden
    // green page below and is refused.
    EXPECT_EQ(sub.CurrentPage(), 1u);
    EXPECT_EQ(sub.CurrentPageObject(), Page(sub, 2)) << "the blue page, now the second visible one";
    Draw();
    EXPECT_EQ(At(100, 40), kRequestsBlue);
    EXPECT_FALSE(sub.GotoPage(1)) << "the hidden green page";
}

TEST_F(SubScreenRequestsTest, RequestsOfADestroyedContainerNeverRun)
{
    Build();
    Show();
    Set(condition, 0);
    std::vector<int32_t> kinds;
    for (const GuiRequestQueue::Request& request : queue.Pending()) {
        kinds.push_back(request.kind);
    }
    // The queue was not run after Show, so the activation's two requests still wait. Two show-page
    // requests stand side by side, so an equal kind alone does not merge them.
    EXPECT_EQ(kinds, (std::vector<int32_t>{GuiRequest::SubScreenShowPage, GuiRequest::SubScreenScrollEnd,
                                           GuiRequest::SubScreenShowPage}));
    delete shown;
    shown = nullptr;
    EXPECT_EQ(RunRequests(), 0u) << "the scroll end as well as both show-page requests";
}

TEST_F(SubScreenRequestsTest, ScreenReadAnewRestoresThePageByItsIndexAmongAllPages)
{
    // Hiding red moves the later pages one place forward, so the two ways of counting differ:
    // index 2 is blue among all pages but yellow among the visible ones.
    Build(0);
    SubscribedControl& before = Show();
    RunRequests();
    ASSERT_TRUE(Container().GotoPage(2));
    {
        // As the language change reads the screen shown anew; the red page is hidden meanwhile.
        const SubScreenRegistry::FlagScope reloading(subScreens.reloading);
        // The flag has to cover both the leaving of the old screen and the showing of the new one,
        // so both happen inside this scope.
        before.Deactivate();
        delete &before;
        subScreens.ClearContainers();
        condition->SetFromInt32(0);
        Show();
    }
    shown->NotifyLanguageChanged();
    SubScreenContainer& again = Container();
    // The restore goes in stages: nothing is pending after Show, running the queue arms it, and
    // the next Draw carries it out and clears it.
    EXPECT_FALSE(again.IsRestorePending()) << "armed until the scroll end ran";
    RunRequests();
    EXPECT_TRUE(again.IsRestorePending());
    Draw();
    EXPECT_FALSE(again.IsRestorePending());
    EXPECT_EQ(again.VisibleCount(), 3u);
    EXPECT_EQ(again.CurrentPage(), 1u);
    EXPECT_EQ(again.CurrentPageObject(), Page(again, 2)) << "the third page, not the third visible one";
    EXPECT_EQ(again.GetScrollPosX(), 100 * ObjectsTest::kPx) << "the view where that page is now";
    EXPECT_TRUE(Page(again, 2)->IsFocussed());
    EXPECT_EQ(At(100, 40), kRequestsBlue);

    // Outside a reading anew the screen opens at its first page, as before.
    shown->Deactivate();
    shown->Show();
    RunRequests();
    EXPECT_EQ(again.CurrentPage(), 0u);
}

TEST_F(SubScreenRequestsTest, TheCurrentPageTakesTheFocusWhenTheScreenIsShown)
{
    Build();
    Show();
    SubScreenContainer& sub = Container();
    EXPECT_TRUE(Page(sub, 0)->IsFocussed());
    ASSERT_TRUE(sub.GotoPage(2));
    // Shown again without a Deactivate in between, the container stays on page 2, and the focus
    // moves there from the first page.
    shown->Show();
    EXPECT_TRUE(Page(sub, 2)->IsFocussed());
    EXPECT_FALSE(Page(sub, 0)->IsFocussed());
}
