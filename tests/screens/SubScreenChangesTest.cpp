// The sub-screen containers across screen changes: the registry holds the containers of the
// screen shown, a screen kept loaded brings its containers back when it is shown again, buttons
// waiting for a container of one screen do not reach a container of the next, nor do those of a
// screen read ahead reach the shown screen's container of that id, a screen read anew
// for another language keeps its containers' pages, and going back shows the page a screen was
// left at.

#include "gui/GuiRequestHandlers.h"
#include "gui/GuiRequestQueue.h"
#include "objects/containers/SubScreenContainer.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

using namespace ScreensTest;

namespace {

constexpr std::uint16_t kChangesButtonsHidden = 0x0040;
constexpr std::uint16_t kChangesSnap = 0x0010;

// Outlives the screen manager, whose containers cancel their requests when they go.
struct ChangesQueueHolder {
    GuiRequestContext context;
    GuiRequestQueue queue{GuiRequest::MakeHandlers(context)};
};

class SubScreenChangesTest : public testing::Test, protected ChangesQueueHolder, public ScreensFixture {
protected:
    // A container of three pages under `containerId` (0: none), and navigation buttons (function,
    // container id) before it.
    void AddScreen(std::uint16_t id, std::uint32_t containerId,
                   std::vector<std::pair<std::uint16_t, std::uint32_t>> buttons = {},
                   std::vector<std::uint16_t> links = {1, 2, 3}, std::uint16_t extraFlags = 0)
    {
        ProjectWriter::ScreenFile file;
        file.Settings().rect = {0, 0, static_cast<std::int16_t>(kWidth), static_cast<std::int16_t>(kHeight)};
        for (const auto& [function, target] : buttons) {
            ProjectWriter::ScreenRecords::ButtonRecord button;
            button.functionId = function;
            button.argument1 = target;
            file.Add(ProjectWriter::ScreenRecords::Button({0, 200, 40, 230}, button, 0, {}));
        }
        if (containerId != 0) {
            ProjectWriter::ScreenRecords::SubScreenRecord record;
            record.flags = static_cast<std::uint16_t>(kChangesButtonsHidden | kChangesSnap | extraFlags);
            ProjectWriter::ObjectRecord container = ProjectWriter::ScreenRecords::SubScreen({10, 10, 110, 60}, record);
            container.Header().objectNumber = static_cast<std::uint16_t>(containerId);
            for (std::uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
                container.AddChild(ProjectWriter::ScreenRecords::BackgroundComposite({0, 0, 100, 50}, colour));
            }
            file.Add(std::move(container));
        }
        // Linked with each other, the screens stay loaded when they are left.
        std::vector<ProjectWriter::ProjectFolder::LinkedScreen> linked;
        for (std::uint16_t other : links) {
            if (other != id) {
                linked.push_back({other, 255, 10});
            }
        }
        project.AddScreenFile(id, std::move(file), std::move(linked));
    }
    void Go(std::uint16_t id) { ASSERT_EQ(Manager().ChangeScreen(id, 0, false, false), 1); }
    SubScreenContainer* ShownContainer()
    {
        for (CGUIObject* child : Manager().GetCurrentScreen()->GetChildren()) {
            if (auto* container = dynamic_cast<SubScreenContainer*>(child)) {
                return container;
            }
        }
        return nullptr;
    }
    CGUIObject* ShownButton() { return Manager().GetCurrentScreen()->GetChild(0); }
    // Runs the background loading until the screen is read (or, with `part`, only begun).
    SubscribedControl* ReadAhead(std::uint16_t id, bool part = false)
    {
        ScreenLoadManager& loads = Manager().GetLoads();
        for (int pass = 0; pass < 20 && loads.FindCached(id) == nullptr; ++pass) {
            Manager().ProcessLoadQueue();
            if (part && loads.IsLoadingInBackground()) {
                return nullptr;
            }
        }
        return loads.FindCached(id);
    }
    SubScreenRegistry& Registry() { return Manager().GetSubScreens(); }
};

} // namespace

TEST_F(SubScreenChangesTest, AScreenShownAgainFromTheCacheBringsItsContainerBack)
{
    AddScreen(1, 5);
    AddScreen(2, 0);
    Go(1);
    SubScreenContainer* first = ShownContainer();
    ASSERT_NE(first, nullptr);
    Go(2);
    EXPECT_EQ(Registry().Find(5), nullptr) << "the screen left took its container along";
    Go(1);
    ASSERT_EQ(ShownContainer(), first) << "kept loaded, not read again";
    EXPECT_EQ(Registry().Find(5), first);
    project.AddNameOnly(7);
    EXPECT_EQ(Manager().ChangeScreen(7, 0, false, false), 0);
    EXPECT_EQ(Registry().Find(5), first) << "a change that failed leaves the screen shown as it was";

    // A navigation button read now (as on a pop-up over the screen) reaches the container.
    CGUIObject last(nullptr, 0, 0, 10 * kPx, 10 * kPx);
    Registry().RegisterNavigationButton(5, last, static_cast<std::uint16_t>(SubScreenFunction::Last));
    EXPECT_TRUE(Registry().PendingButtons(5, SubScreenFunction::Last).empty());
    ASSERT_TRUE(first->LastPage());
    EXPECT_TRUE(last.Invisible) << "hidden by the container at its last page";
    Registry().ForgetButton(last);
}

TEST_F(SubScreenChangesTest, AScreenShownAgainSetsItsContainersScrollBarsAgain)
{
    constexpr std::uint16_t kScrollBarShown = 0x0008;
    AddScreen(1, 5, {}, {1, 2, 3}, kScrollBarShown);
    AddScreen(2, 0);
    Go(1);
    SubScreenContainer* container = ShownContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->GetHorizontalScrollBar()->Invisible);
    Go(2);
    // While the screen is kept, its container lost its bar (as a layout for another size would).
    container->SetHorizontalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    container->UpdateLayout();
    ASSERT_TRUE(container->GetHorizontalScrollBar()->Invisible);
    Go(1);
    ASSERT_EQ(ShownContainer(), container);
    EXPECT_FALSE(container->GetHorizontalScrollBar()->Invisible) << "set again before the screen was shown";
}

TEST_F(SubScreenChangesTest, ButtonsWaitingOnOneScreenDoNotReachTheContainerOfTheNext)
{
    // Screen 2's previous-page button names container 9, which only screen 3 has.
    AddScreen(2, 0, {{static_cast<std::uint16_t>(SubScreenFunction::Previous), 9}});
    AddScreen(3, 9, {{static_cast<std::uint16_t>(SubScreenFunction::Previous), 9}});
    Go(2);
    CGUIObject* stranger = ShownButton();
    ASSERT_EQ(Registry().PendingButtons(9, SubScreenFunction::Previous), std::vector<CGUIObject*>{stranger});
    Go(3);
    EXPECT_FALSE(stranger->Invisible) << "left alone by screen 3's container";
    EXPECT_TRUE(ShownButton()->Invisible) << "screen 3's own button, hidden at the first page";
    // Screen 2's button waits on for a container of its own screen, while screen 2 is kept.
    EXPECT_EQ(Registry().PendingButtons(9, SubScreenFunction::Previous),
              (std::vector<CGUIObject*>{stranger, ShownButton()}));
}

TEST_F(SubScreenChangesTest, TheLanguageChangeKeepsThePageOfTheScreenReadAnew)
{
    project.requests = &queue;
    AddScreen(1, 5);
    AddScreen(2, 5);
    Go(1);
    queue.RunPending(true);
    SubScreenContainer* before = ShownContainer();
    ASSERT_TRUE(before->GotoPage(2));

    Manager().ReloadCurrentScreen();
    SubScreenContainer* again = ShownContainer();
    ASSERT_NE(again, before) << "read anew";
    EXPECT_EQ(Registry().Find(5), again);
    EXPECT_EQ(again->CurrentPage(), 2u);
    queue.RunPending(true);
    EXPECT_TRUE(again->IsRestorePending());
    Step();
    EXPECT_FALSE(again->IsRestorePending());
    EXPECT_EQ(again->CurrentPage(), 2u);
    EXPECT_EQ(again->GetScrollPosX(), 200 * kPx);

    // An ordinary change to a screen with a container of that id starts at its first page.
    Go(2);
    queue.RunPending(true);
    EXPECT_EQ(ShownContainer()->CurrentPage(), 0u);
}

TEST_F(SubScreenChangesTest, GoingBackShowsThePageTheScreenWasLeftAtAndGoingForwardTheFirst)
{
    AddScreen(1, 5);
    AddScreen(2, 0);
    const auto go = [this](std::uint16_t id) {
        ScreenChangeCall(Manager(), id, 0).Invoke();
        Step();
    };
    go(1);
    SubScreenContainer* container = ShownContainer();
    ASSERT_TRUE(container->GotoPage(2));
    go(2);
    PreviousScreenCommand::Post(Manager(), 0);
    Step();
    ASSERT_EQ(CurrentId(), 1);
    EXPECT_EQ(container->CurrentPage(), 2u) << "back to where it was left";

    go(2);
    go(1);
    EXPECT_EQ(container->CurrentPage(), 0u) << "opened anew by a forward change";
}

TEST_F(SubScreenChangesTest, TheButtonsOfAScreenReadAheadReachOnlyItsOwnContainer)
{
    constexpr auto kLast = static_cast<std::uint16_t>(SubScreenFunction::Last);
    AddScreen(1, 5, {}, {2});
    AddScreen(2, 5, {{kLast, 5}}, {1});
    Go(1);
    SubScreenContainer* shown = ShownContainer();
    SubscribedControl* ahead = ReadAhead(2);
    ASSERT_NE(ahead, nullptr);
    CGUIObject* aheadButton = ahead->GetChild(0);
    EXPECT_EQ(Registry().Find(5), shown);

    ASSERT_TRUE(shown->LastPage());
    EXPECT_FALSE(aheadButton->Invisible) << "screen 1's container at its last page leaves it alone";
    // One registered now for screen 2 (as when it follows the container in the file) does too.
    CGUIObject later(nullptr, 0, 0, 10 * kPx, 10 * kPx);
    Registry().RegisterNavigationButton(5, later, kLast, std::uint16_t{2});
    EXPECT_FALSE(later.Invisible);

    Go(2);
    ASSERT_EQ(Manager().GetCurrentScreen(), ahead);
    ASSERT_EQ(Registry().Find(5), ShownContainer());
    ASSERT_TRUE(ShownContainer()->LastPage());
    EXPECT_TRUE(aheadButton->Invisible) << "hidden by its own container at the last page";
    EXPECT_TRUE(later.Invisible);
    ASSERT_TRUE(ShownContainer()->FirstPage(true));
    EXPECT_FALSE(aheadButton->Invisible);
    Registry().ForgetButton(later);
}

TEST_F(SubScreenChangesTest, AButtonReadBeforeAChangeToItsScreenStillReachesTheContainerReadAfter)
{
    constexpr auto kLast = static_cast<std::uint16_t>(SubScreenFunction::Last);
    AddScreen(1, 0, {}, {2});
    AddScreen(2, 5, {{kLast, 5}}, {1});
    Go(1);
    ASSERT_EQ(ReadAhead(2, true), nullptr) << "the button read, the container not yet";
    Go(2);
    ASSERT_TRUE(ShownContainer()->LastPage());
    EXPECT_TRUE(ShownButton()->Invisible);
}
